/*
 * Runs AnswerOptions on lists of arguments and checks all it gives back: the exit code, the text
 * on each of two streams, and the play options it fills in. No exit code means the game is to run;
 * 0 means the question was answered, 2 an argument was refused, and 1 the answer could not be
 * written. The streams are temporary files, written during the call and read back after it. The
 * failing output is /dev/full, so that test needs a system that has this device.
 */
#include "system/command_line.h"
#include "support/case_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view Usage = "Usage: fimbo [--fullscreen | --help | --version]\n";
constexpr TProgramTexts Texts{"fimbo", "1.0.0", Usage};

// The arguments are views, so they must point at text that outlives the case, as string literals
// do.
struct TCase {
  const char* Name;
  std::vector<std::string_view> Arguments;
  std::optional<int> ExitCode;
  std::string Out;
  std::string Err;
  bool FullScreen = false;  // what the game is told to play
};
using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

// unique_ptr calls its deleter only for a pointer that is not null, so fclose never gets a null
// from a failed open.
struct TFileCloser {
  // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): the handle's one owner is this deleter
  void operator()(std::FILE* File) const { std::fclose(File); }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

// A stream that keeps what is written to it, as a terminal or a file does.
class TCapture {
 public:
  // tmpfile gives null on failure, hence the tests check Stream() before anything is written or
  // read.
  TCapture() : File(std::tmpfile()) {}
  [[nodiscard]] std::FILE* Stream() const { return File.get(); }
  [[nodiscard]] std::string Text() const {
    // Going from writing to reading on one stream needs a reposition or a flush between; rewind
    // does this and goes back to the first character.
    std::rewind(File.get());
    std::string Taken;
    // An int, not a char, so that a byte of 0xFF is not taken for EOF.
    for (int Character = std::fgetc(File.get()); Character != EOF;
         Character = std::fgetc(File.get())) {
      Taken.push_back(static_cast<char>(Character));
    }
    return Taken;
  }

 private:
  TFile File;
};

class Options : public ::testing::TestWithParam<TCase> {};

TEST_P(Options, AnswerOrLetTheGameRun) {
  const TCase& Case = GetParam();
  const TCapture Out;
  const TCapture Err;
  ASSERT_NE(Out.Stream(), nullptr);
  ASSERT_NE(Err.Stream(), nullptr);
  TPlayOptions Play;
  EXPECT_EQ(AnswerOptions(Case.Arguments, Texts, Out.Stream(), Err.Stream(), Play), Case.ExitCode);
  EXPECT_EQ(Out.Text(), Case.Out);
  EXPECT_EQ(Err.Text(), Case.Err);
  EXPECT_EQ(Play.FullScreen, Case.FullScreen);
}

// A std::string, so that the cases below can append it to a literal with +.
const std::string UsageText(Usage);

TEST(Options, AnAnswerThatCannotBeWrittenIsSaidOnceAndEndsWithExitCode1) {
  for (const std::string_view Option : {"--help", "-h", "--version", "-v"}) {
    SCOPED_TRACE(Option);
    // A standard output that takes nothing: a full disk.
    const TFile Full(std::fopen("/dev/full", "w"));
    ASSERT_NE(Full, nullptr);
    const TCapture Err;
    ASSERT_NE(Err.Stream(), nullptr);
    const std::vector<std::string_view> Arguments{Option};
    TPlayOptions Play;
    // The short answer fits in the stream's buffer, so the full disk shows only once that is
    // flushed. To return 1, the call has to flush and check the result itself, not leave it to
    // fclose.
    EXPECT_EQ(AnswerOptions(Arguments, Texts, Full.get(), Err.Stream(), Play), 1);
    const std::string Said = Err.Text();
    // rfind from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(Said.rfind("fimbo: cannot write to standard output", 0), 0U) << Said;
    EXPECT_NE(Said.find(std::strerror(ENOSPC)), std::string::npos) << Said;
    EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said;
  }
}

// Options do not combine: a second argument is refused even if it is valid alone, as -v is after
// --fullscreen. Nothing may then have reached the output, and FullScreen stays false, so the
// arguments have to be judged together before the first is acted on.
INSTANTIATE_TEST_SUITE_P(
    Cases, Options,
    ::testing::Values(
        TCase{"None", {}, std::nullopt, "", ""}, TCase{"Help", {"--help"}, 0, UsageText, ""},
        TCase{"ShortHelp", {"-h"}, 0, UsageText, ""},
        TCase{"Version", {"--version"}, 0, "fimbo 1.0.0\n", ""},
        TCase{"ShortVersion", {"-v"}, 0, "fimbo 1.0.0\n", ""},
        TCase{"FullScreen", {"--fullscreen"}, std::nullopt, "", "", true},
        TCase{"Unknown", {"--full"}, 2, "", "fimbo: unknown option \"--full\"\n" + UsageText},
        TCase{"ShortFullScreenIsUnknown",
              {"-f"},
              2,
              "",
              "fimbo: unknown option \"-f\"\n" + UsageText},
        TCase{"AFileName",
              {"pozadie.bmp"},
              2,
              "",
              "fimbo: unknown option \"pozadie.bmp\"\n" + UsageText},
        TCase{"HelpAndMore",
              {"--help", "extra"},
              2,
              "",
              "fimbo: unknown option \"extra\"\n" + UsageText},
        TCase{"FullScreenAndMore",
              {"--fullscreen", "-v"},
              2,
              "",
              "fimbo: unknown option \"-v\"\n" + UsageText}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
