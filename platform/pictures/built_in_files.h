// Files compiled into the program, read by the bitmaps in place of files on disk.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// One file compiled into the program: its name and its whole content, both static.
struct TBuiltInFile {
  std::string_view Name;
  std::span<const std::uint8_t> Bytes;
};

// Called by the entry before any picture is read, with files that live as long as the
// program. When the working directory holds none of their names (in any case, as
// FilesNamedInAnyCase finds them), TBitmap::LoadFromFile reads those names from Files from then
// on; when it holds any of them (the player brings pictures of their own), every name is read
// from the directory, and a missing one is named as missing.
// Each call decides afresh. Returns whether Files are used.
bool UseBuiltInFilesWhenNoneOnDisk(std::span<const TBuiltInFile> Files);

// Called by TBitmap::LoadFromFile: the built-in file of that name when built-in files are in
// use, or nullptr.
const TBuiltInFile* FindBuiltInFile(std::string_view Name);
