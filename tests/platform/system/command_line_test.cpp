#include "system/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view Usage = "Usage: fimbo [--help | --version]\n";
constexpr TProgramTexts Texts{"fimbo", "1.0.0", Usage};

struct TCase {
  const char* Name;
  std::vector<std::string_view> Arguments;
  std::optional<int> ExitCode;
  std::string Out;
  std::string Err;
};
void PrintTo(const TCase& Case, std::ostream* Out) { *Out << Case.Name; }

class Options : public ::testing::TestWithParam<TCase> {};

TEST_P(Options, AnswerOrLetTheGameRun) {
  const TCase& Case = GetParam();
  std::ostringstream Out;
  std::ostringstream Err;
  EXPECT_EQ(AnswerOptions(Case.Arguments, Texts, Out, Err), Case.ExitCode);
  EXPECT_EQ(Out.str(), Case.Out);
  EXPECT_EQ(Err.str(), Case.Err);
}

const std::string UsageText(Usage);

// A standard output that takes nothing, as /dev/full or a pipe whose reader has gone.
class TRefusingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type /*Character*/) override { return traits_type::eof(); }
  std::streamsize xsputn(const char* /*Text*/, std::streamsize /*Count*/) override { return 0; }
};

TEST(Options, AnAnswerThatCannotBeWrittenIsSaidOnceAndEndsWithExitCode1) {
  for (const std::string_view Option : {"--help", "--version"}) {
    SCOPED_TRACE(Option);
    TRefusingBuffer Refusing;
    std::ostream Out(&Refusing);
    std::ostringstream Err;
    const std::vector<std::string_view> Arguments{Option};
    EXPECT_EQ(AnswerOptions(Arguments, Texts, Out, Err), 1);
    const std::string Said = Err.str();
    EXPECT_EQ(Said.rfind("fimbo: cannot write to standard output", 0), 0U) << Said;
    EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Options,
    ::testing::Values(
        TCase{"None", {}, std::nullopt, "", ""}, TCase{"Help", {"--help"}, 0, UsageText, ""},
        TCase{"Version", {"--version"}, 0, "fimbo 1.0.0\n", ""},
        TCase{"Unknown",
              {"--fullscreen"},
              2,
              "",
              "fimbo: unknown option \"--fullscreen\"\n" + UsageText},
        TCase{"ShortHelpIsUnknown", {"-h"}, 2, "", "fimbo: unknown option \"-h\"\n" + UsageText},
        TCase{"AFileName",
              {"pozadie.bmp"},
              2,
              "",
              "fimbo: unknown option \"pozadie.bmp\"\n" + UsageText},
        TCase{"HelpAndMore",
              {"--help", "extra"},
              2,
              "",
              "fimbo: unknown option \"extra\"\n" + UsageText}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
