#include "system/command_line.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// What the answer on Out came to: 0, or 1 with one line on Err when Out could not take it
// (standard output a full disk, a pipe whose reader has gone), as the standard tools do.
int Written(std::ostream& Out, std::ostream& Err, std::string_view Name) {
  if (Out) {
    return 0;
  }
  const int Error = errno;
  Err << Name << ": cannot write to standard output"
      << (Error != 0 ? std::string(": ") + std::strerror(Error) : std::string()) << '\n'
      << std::flush;
  return 1;
}

}  // namespace

std::optional<int> AnswerOptions(std::span<const std::string_view> Arguments,
                                 const TProgramTexts& Texts, std::ostream& Out, std::ostream& Err) {
  if (Arguments.empty()) {
    return std::nullopt;
  }
  // One option alone: "--help --version" is not a combination this program knows.
  // errno from the write that failed, if one did.
  errno = 0;
  if (Arguments.size() == 1 && Arguments[0] == "--help") {
    Out << Texts.Usage << std::flush;
    return Written(Out, Err, Texts.Name);
  }
  if (Arguments.size() == 1 && Arguments[0] == "--version") {
    Out << Texts.Name << ' ' << Texts.Version << '\n' << std::flush;
    return Written(Out, Err, Texts.Name);
  }
  const std::string_view Unknown =
      Arguments[0] == "--help" || Arguments[0] == "--version" ? Arguments[1] : Arguments[0];
  Err << Texts.Name << ": unknown option \"" << Unknown << "\"\n" << Texts.Usage << std::flush;
  return 2;
}
