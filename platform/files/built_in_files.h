// Files compiled into the program, read by the bitmaps in place of files on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// One file compiled into the program: its name and its whole content, both static; and the
// storage it lies in with the other files (Bytes is part of it), which takes whole blocks of
// BuiltInBlock of its own and is given back whole once the file is decoded (the files not
// decoded yet are read from the program's file again when they are); empty: Bytes alone is.
struct TBuiltInFile {
  std::string_view Name;
  std::span<const std::uint8_t> Bytes;
  std::span<const std::uint8_t> Storage = {};
};

// The block the storage of the program's own files is aligned and padded to
// (default_pictures.cpp): the platform's, FIMBO_BUILT_IN_BLOCK (files/CMakeLists.txt).
inline constexpr std::size_t BuiltInBlock = FIMBO_BUILT_IN_BLOCK;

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
