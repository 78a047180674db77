// The memory the files the program carries take while they are not read.
#pragma once

#include <cstdint>
#include <span>

// Called by TBitmap::LoadFromFile once it has decoded a built-in file (Bytes, static data of
// the program): the whole pages inside Bytes leave the process's resident memory (on Linux;
// elsewhere it does nothing). They are the program file's own, unchanged: read again, they
// come back from it as they were.
void LetPagesGo(std::span<const std::uint8_t> Bytes);
