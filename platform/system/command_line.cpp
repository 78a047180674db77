#include "system/command_line.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace {

// Writes the parts in turn and flushes them; false when Stream did not take them all (errno
// from the write that failed).
bool Write(std::FILE* Stream, std::initializer_list<std::string_view> Parts) {
  for (const std::string_view Part : Parts) {
    if (std::fwrite(Part.data(), 1, Part.size(), Stream) != Part.size()) {
      return false;
    }
  }
  return std::fflush(Stream) == 0;
}

// What the answer on Out came to: 0, or 1 with one line on Err when Out could not take it
// (standard output a full disk, a pipe whose reader has gone), as the standard tools do.
int Written(bool Taken, std::FILE* Err, std::string_view Name) {
  if (Taken) {
    return 0;
  }
  const int Error = errno;
  Write(Err, {Name, ": cannot write to standard output", Error != 0 ? ": " : "",
              Error != 0 ? std::strerror(Error) : "", "\n"});
  return 1;
}

}  // namespace

std::optional<int> AnswerOptions(std::span<const std::string_view> Arguments,
                                 const TProgramTexts& Texts, std::FILE* Out, std::FILE* Err,
                                 TPlayOptions& Play) {
  if (Arguments.empty()) {
    return std::nullopt;
  }
  if (Arguments.size() == 1 && Arguments[0] == "--fullscreen") {
    Play.FullScreen = true;
    return std::nullopt;
  }
  const auto IsHelp = [](std::string_view Argument) {
    return Argument == "--help" || Argument == "-h";
  };
  const auto IsVersion = [](std::string_view Argument) {
    return Argument == "--version" || Argument == "-v";
  };
  // One option alone: "--help --version" is not a combination this program knows.
  // errno from the write that failed, if one did.
  errno = 0;
  if (Arguments.size() == 1 && IsHelp(Arguments[0])) {
    return Written(Write(Out, {Texts.Usage}), Err, Texts.Name);
  }
  if (Arguments.size() == 1 && IsVersion(Arguments[0])) {
    return Written(Write(Out, {Texts.Name, " ", Texts.Version, "\n"}), Err, Texts.Name);
  }
  const bool FirstKnown =
      IsHelp(Arguments[0]) || IsVersion(Arguments[0]) || Arguments[0] == "--fullscreen";
  const std::string_view Unknown = FirstKnown ? Arguments[1] : Arguments[0];
  Write(Err, {Texts.Name, ": unknown option \"", Unknown, "\"\n", Texts.Usage});
  return 2;
}
