/*
 * Answers questions about names through POSIX calls, and takes names apart and joins them by their
 * slashes. Failures come back as nullopt or false. An empty directory stands for the current one:
 * PartsOf gives it for a bare name, Joined then adds no slash, and EntriesOf opens ".".
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "files/file_system.h"

namespace {

struct TFolderCloser {
  void operator()(DIR* Folder) const { closedir(Folder); }
};

}  // namespace

std::optional<TFileFacts> FactsOf(const std::string& Name) {
  struct stat Entry {};
  // stat follows symbolic links: a link to a regular file counts as regular, and one whose target
  // is gone gives nullopt.
  if (stat(Name.c_str(), &Entry) != 0) {
    return std::nullopt;
  }
  TFileFacts Facts;
  Facts.Regular = S_ISREG(Entry.st_mode);
  if (Facts.Regular) {
    Facts.Size = static_cast<std::uint64_t>(Entry.st_size);
    // Nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
    Facts.Written = static_cast<std::int64_t>(Entry.st_mtim.tv_sec) * 1'000'000'000 +
                    static_cast<std::int64_t>(Entry.st_mtim.tv_nsec);
  }
  return Facts;
}

// lstat looks at the link itself, so a link without a target exists here although FactsOf finds
// nothing.
bool EntryExists(const std::string& Name) {
  struct stat Entry {};
  return lstat(Name.c_str(), &Entry) == 0;
}

TNameParts PartsOf(const std::string& Name) {
  const std::size_t Slash = Name.rfind('/');
  if (Slash == std::string::npos) {
    return {"", Name};
  }
  // "/x" lies in "/"; "a//x" in "a".
  const std::size_t End = Name.find_last_not_of('/', Slash);
  return {End == std::string::npos ? "/" : Name.substr(0, End + 1), Name.substr(Slash + 1)};
}

std::string Joined(const std::string& Directory, const std::string& Last) {
  if (Directory.empty()) {
    return Last;
  }
  return Directory.back() == '/' ? Directory + Last : Directory + "/" + Last;
}

std::optional<std::vector<std::string>> EntriesOf(const std::string& Directory) {
  const std::unique_ptr<DIR, TFolderCloser> Folder(
      opendir(Directory.empty() ? "." : Directory.c_str()));
  if (!Folder) {
    return std::nullopt;
  }
  std::vector<std::string> Names;
  while (const dirent* Entry = readdir(Folder.get())) {
    if (std::strcmp(Entry->d_name, ".") != 0 && std::strcmp(Entry->d_name, "..") != 0) {
      Names.emplace_back(Entry->d_name);
    }
  }
  return Names;
}

std::optional<std::string> FullName(const std::string& Name) {
  if (!Name.empty() && Name.front() == '/') {
    return Name;
  }
  std::string Directory(256, '\0');
  while (getcwd(Directory.data(), Directory.size()) == nullptr) {
    if (errno != ERANGE) {
      return std::nullopt;
    }
    Directory.resize(Directory.size() * 2);
  }
  // Cuts the zeros after the path; left in, they would stand between the directory and Name.
  Directory.resize(std::strlen(Directory.c_str()));
  return Joined(Directory, Name);
}
