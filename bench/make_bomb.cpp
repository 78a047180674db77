// make_bomb FILE
//
// Writes a picture bomb: an RLE8 BMP of 2 MB whose header claims 16384 x 16384 pixels (1 GiB
// decoded) and whose data ends the picture at once. scripts/measure-bomb gives it to the game.
#include <cstdint>
#include <exception>
#include <iostream>

#include "bmp_builder.h"
#include "bmp_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_bomb FILE\n";
    return 2;
  }
  try {
    bmp_builder::Fields File;
    File.Width = 16384;
    File.Height = 16384;
    File.Bits = 8;
    File.Compression = bmp_builder::Rle8;
    File.Palette.assign(256, {200, 100, 50, 0});
    File.Pixels.assign(2150000, 0);  // just more than the RLE runs could need
    File.Pixels[1] = 1;              // end of picture
    bmp::WriteBytes(argv[1], bmp_builder::Bytes(File));
  } catch (const std::exception& Error) {
    std::cerr << "make_bomb: " << Error.what() << '\n';
    return 1;
  }
  return 0;
}
