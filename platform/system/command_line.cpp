#include "system/command_line.h"

std::optional<int> AnswerOptions(std::span<const std::string_view> Arguments,
                                 const TProgramTexts& Texts, std::ostream& Out, std::ostream& Err) {
  if (Arguments.empty()) {
    return std::nullopt;
  }
  // One option alone: "--help --version" is not a combination this program knows.
  if (Arguments.size() == 1 && Arguments[0] == "--help") {
    Out << Texts.Usage << std::flush;
    return 0;
  }
  if (Arguments.size() == 1 && Arguments[0] == "--version") {
    Out << Texts.Name << ' ' << Texts.Version << '\n' << std::flush;
    return 0;
  }
  const std::string_view Unknown =
      Arguments[0] == "--help" || Arguments[0] == "--version" ? Arguments[1] : Arguments[0];
  Err << Texts.Name << ": unknown option \"" << Unknown << "\"\n" << Texts.Usage << std::flush;
  return 2;
}
