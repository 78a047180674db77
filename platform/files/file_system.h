// What the picture loader and the choice of the built-in pictures ask of the file system. On
// Linux and the web from POSIX's calls: std::filesystem's code in the C++ library would keep
// about 0.2 MB of that library resident for the whole game, for a start's few questions. On
// Windows from std::filesystem, which knows its names and its file times.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a file is as far as it can be told without opening it: one rewritten, replaced or cut
// shows another size or time.
struct TFileFacts {
  bool Regular = false;  // a plain file (links followed)
  std::uint64_t Size = 0;
  std::int64_t Written = 0;  // its last write, in the file system's own ticks
  bool operator==(const TFileFacts&) const = default;
};

// The facts of the entry Name (links followed); nullopt when there is none or it cannot be
// asked about.
std::optional<TFileFacts> FactsOf(const std::string& Name);

// Whether an entry of exactly that name exists, of any kind (a dangling link too).
bool EntryExists(const std::string& Name);

// Name's directory ("" for none) and its last part.
struct TNameParts {
  std::string Directory;
  std::string Last;
};
TNameParts PartsOf(const std::string& Name);

// Directory and Last as one name again ("" for the working directory: Last).
std::string Joined(const std::string& Directory, const std::string& Last);

// The names of the entries of Directory ("" for the working directory), without "." and "..";
// nullopt when it cannot be read.
std::optional<std::vector<std::string>> EntriesOf(const std::string& Directory);

// Name made absolute (from the working directory); nullopt when that cannot be told.
std::optional<std::string> FullName(const std::string& Name);
