/*
 * Looks a file name up on disk: the exact spelling wins alone, otherwise entries of its directory
 * that differ only in ASCII case are returned.
 */
#include "pictures/file_names.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

char LowerAscii(char Letter) {
  return Letter >= 'A' && Letter <= 'Z' ? static_cast<char>(Letter - 'A' + 'a') : Letter;
}

bool SameButForCase(std::string_view A, std::string_view B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
           return LowerAscii(X) == LowerAscii(Y);
         });
}

}  // namespace

std::vector<std::string> FilesNamedInAnyCase(const std::string& FileName) {
  std::error_code Error;
  const std::filesystem::path Path(FileName);
  // Links are not followed, so a dangling one still counts as the exact match.
  if (std::filesystem::exists(std::filesystem::symlink_status(Path, Error))) {
    return {FileName};
  }
  const std::string Wanted = Path.filename().string();
  if (Wanted.empty()) {
    return {};
  }
  const std::filesystem::path Directory = Path.parent_path();
  std::vector<std::string> Found;
  // A directory that cannot be opened sets Error, which skips the loop and leaves the result
  // empty.
  std::filesystem::directory_iterator Entry(Directory.empty() ? "." : Directory, Error);
  for (; !Error && Entry != std::filesystem::directory_iterator(); Entry.increment(Error)) {
    const std::string Name = Entry->path().filename().string();
    if (SameButForCase(Name, Wanted)) {
      Found.push_back((Directory / Name).string());
    }
  }
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(Found.begin(), Found.end());
  return Found;
}
