// What the C library keeps of the memory the program frees.
#pragma once

// Called by Application.Initialize, once, before any picture is read: large blocks (a
// picture's file, its decoded rows) go back to the operating system when they are freed,
// instead of staying in the process's heap for later. On Linux glibc otherwise raises its
// thresholds after the first such block and keeps about half a megabyte of a start's freed
// memory resident for the whole game. Does nothing where the C library gives no such choice
// (Windows, the web).
void ReturnFreedMemory();
