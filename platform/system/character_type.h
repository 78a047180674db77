// The C library's character type (LC_CTYPE), set once at the start from the user's locale.
#pragma once

// Called by TApplication before SDL's video starts: takes the user's character type. X11 sets
// a window's UTF-8 caption only when that type is UTF-8, so on Linux and the web a user's
// UTF-8 locale is taken as it is, and any other falls back to C.UTF-8 for LC_CTYPE alone
// (which changes nothing else the program does): character_type_posix.cpp; Windows takes the
// user's as it is (character_type_windows.cpp).
void UseUtf8CharacterType();
