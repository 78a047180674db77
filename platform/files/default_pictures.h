// The game's own six pictures, played when the working directory holds none of them.
#pragma once

#include <span>

#include "files/built_in_files.h"

// Called by the entry. On the desktop and on Windows: the pictures tools/make_pictures draws at
// build time, compiled in (default_pictures.cpp, written by it), so that the game plays from
// any directory. Empty in the web build (default_pictures_web.cpp): its page always writes the
// pictures it plays, and its download stays small.
std::span<const TBuiltInFile> DefaultPictures();
