// The web page writes the six pictures into the program's file system before every game: the
// program carries none of its own.
#include "files/default_pictures.h"

std::span<const TBuiltInFile> DefaultPictures() { return {}; }
