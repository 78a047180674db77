#include "pictures/built_in_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// The files the entry switched on; empty when the working directory's files are read.
std::span<const TBuiltInFile> InUse;

// Whether the working directory holds an entry of that name, of any kind: a directory or a
// dangling link there is the player's too, and reading it fails with its name.
bool OnDisk(std::string_view Name) {
  std::error_code Error;
  return std::filesystem::exists(std::filesystem::symlink_status(Name, Error));
}

}  // namespace

bool UseBuiltInFilesWhenNoneOnDisk(std::span<const TBuiltInFile> Files) {
  const bool NoneOnDisk = std::none_of(Files.begin(), Files.end(),
                                       [](const TBuiltInFile& File) { return OnDisk(File.Name); });
  InUse = NoneOnDisk ? Files : std::span<const TBuiltInFile>();
  return NoneOnDisk && !Files.empty();
}

const TBuiltInFile* FindBuiltInFile(std::string_view Name) {
  const auto Found = std::find_if(InUse.begin(), InUse.end(),
                                  [Name](const TBuiltInFile& File) { return File.Name == Name; });
  return Found == InUse.end() ? nullptr : &*Found;
}
