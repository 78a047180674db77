/*
 * Resolves a name to the entries on disk it may mean: an exact match wins alone, otherwise the
 * directory is scanned for names equal but for ASCII case.
 */
#include "files/file_names.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "files/file_system.h"

namespace {

char LowerAscii(char Letter) {
  return Letter >= 'A' && Letter <= 'Z' ? static_cast<char>(Letter - 'A' + 'a') : Letter;
}

bool SameButForCase(std::string_view A, std::string_view B) {
  // The sizes are compared first because std::equal reads B as far as A is long.
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
           return LowerAscii(X) == LowerAscii(Y);
         });
}

}  // namespace

std::vector<std::string> FilesNamedInAnyCase(const std::string& FileName) {
  if (EntryExists(FileName)) {
    return {FileName};
  }
  const TNameParts Parts = PartsOf(FileName);
  if (Parts.Last.empty()) {
    return {};
  }
  std::vector<std::string> Found;
  if (const std::optional<std::vector<std::string>> Names = EntriesOf(Parts.Directory)) {
    for (const std::string& Name : *Names) {
      if (SameButForCase(Name, Parts.Last)) {
        Found.push_back(Joined(Parts.Directory, Name));
      }
    }
  }
  // EntriesOf promises no order, so the result is sorted.
  std::sort(Found.begin(), Found.end());
  return Found;
}
