#include "files/built_in_files.h"

#include <algorithm>
#include <string>

#include "files/file_names.h"

namespace {

// The files the entry switched on; empty when the working directory's files are read.
std::span<const TBuiltInFile> InUse;

// Whether the working directory holds an entry of that name in any case, of any kind: a
// directory or a dangling link there is the player's too, and reading it fails with its name.
bool OnDisk(std::string_view Name) { return !FilesNamedInAnyCase(std::string(Name)).empty(); }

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
