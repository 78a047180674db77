// Reading back the BMP files the tests and the build write, to compare them with what was meant.
#pragma once

#include <filesystem>

#include "bmp_writer.h"

namespace test_support {

// Reads a 24-bit uncompressed BMP as bmp::Write24 writes it (and so the default pictures); rows
// stored either way up. Throws std::runtime_error naming the file when it is not one.
bmp::Image ReadBmp24(const std::filesystem::path& Path);

}  // namespace test_support
