// make_page_limits OUTPUT_FILE
//
// Writes the limits the web page checks before it hands the program a file, as a script of
// the page (limits.js): the largest picture file the game reads (MaxBmpFileSize, bmp_file.h),
// so that the page refuses a larger one by its size alone, as the game does, unread.

#include <exception>
#include <fstream>
#include <iostream>

#include "graphics/bmp_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_page_limits OUTPUT_FILE\n";
    return 2;
  }
  try {
    std::ofstream File(argv[1], std::ios::binary | std::ios::trunc);
    File << "// Written by tools/make_page_limits from the game's own limits.\n"
            "'use strict';\n"
            "// The largest picture file the game reads, in bytes; larger ones it refuses unread.\n"
            "const MaxPictureFileSize = "
         << MaxBmpFileSize << ";\n";
    if (!File.flush()) {
      std::cerr << "make_page_limits: cannot write " << argv[1] << '\n';
      return 1;
    }
  } catch (const std::exception& Error) {
    std::cerr << "make_page_limits: " << Error.what() << '\n';
    return 1;
  }
  return 0;
}
