/*
 * Starts the game as a child process on a test's own X server and watches it from outside through
 * window properties, pixels, recorded text and captured output. Nearly everything is polled:
 * WaitUntil repeats a query until it holds, and the finders and comparisons are the conditions it
 * repeats. StartGame has to run before the methods that look for the game or ask about its exit,
 * since they dereference Game. Steps a test cannot go on without throw when they fail, while
 * WaitForMessage and WaitForPixels hand their result back to be asserted.
 */
#include "window_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace window_test {

std::filesystem::path GameExecutable() {
  if (const char* Override = std::getenv("FIMBO_EXECUTABLE")) {
    return Override;
  }
  return FIMBO_EXECUTABLE;
}

// Follows the override in GameExecutable, so a game named by FIMBO_EXECUTABLE needs the pictures
// beside it too.
std::filesystem::path DefaultPicturesDirectory() { return GameExecutable().parent_path(); }

bool WaitUntil(const std::function<bool()>& Condition, std::chrono::milliseconds Limit) {
  const auto Deadline = std::chrono::steady_clock::now() + Limit;
  // Condition is asked before the clock is read, so it runs at least once even with a zero Limit,
  // and a slow Condition can overrun Limit.
  while (!Condition()) {
    if (std::chrono::steady_clock::now() >= Deadline) {
      return false;
    }
    std::this_thread::sleep_for(3ms);
  }
  return true;
}

std::string ReadText(const std::filesystem::path& Path) {
  // A file that cannot be opened reads as an empty string, so polling output that is not there yet
  // does no harm.
  std::ifstream File(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
}

void GamePictures::WriteTo(const std::filesystem::path& Directory) const {
  bmp::Write24(Directory / "pozadie.bmp", Pozadie);
  bmp::Write24(Directory / "fimbo.bmp", Fimbo);
  for (int Frame = 0; Frame < 4; ++Frame) {
    bmp::Write24(Directory / ("kluc" + std::to_string(Frame) + ".bmp"), Kluc);
  }
}

bmp::Image StartFrame(const bmp::Image& Pozadie, const bmp::Image& Fimbo) {
  bmp::Image Frame = Pozadie;
  // A figure 40 high gets its top at 600 - 40 = 560, so its feet touch the bottom of the
  // playfield.
  DrawSprite(Frame, Fimbo, 0, Playfield.Height - Fimbo.Height);
  return Frame;
}

void WindowTest::TearDown() {
  if (HasFailure()) {
    ShowWhatWasOnTheScreen();
  }
}

void WindowTest::UseDefaultPictures(const std::vector<std::string>& Leave) const {
  for (const std::string& File : PictureFiles) {
    if (std::find(Leave.begin(), Leave.end(), File) == Leave.end()) {
      // copy_file throws if the target exists, so a test that writes its own version of a picture
      // beforehand must name it in Leave.
      std::filesystem::copy_file(DefaultPicturesDirectory() / File, Directory.Path() / File);
    }
  }
}

void WindowTest::StartGame(const std::string& Language) {
  LaunchOptions Options;
  // The wrapper comes first and the game is its last argument: {"nohup"} runs as nohup followed by
  // the game's path.
  Options.Arguments = Wrapper;
  Options.Arguments.push_back(GameExecutable().string());
  Options.WorkingDirectory = Directory.Path();
  Options.OutputFile = OutputPath();
  Options.StandardError = GameStandardError;
  // LC_ALL and LC_CTYPE take precedence over LANG, so values inherited from the tester's shell
  // would otherwise defeat Language.
  Options.Environment = {{"DISPLAY", Display.Name()}, {"LANG", Language},
                         {"LC_ALL", std::nullopt},    {"LC_CTYPE", std::nullopt},
                         {"LANGUAGE", std::nullopt},  {"SDL_VIDEODRIVER", std::nullopt}};
  // Appended after the defaults so that a test can name the same variable again, as the case that
  // sets SDL_VIDEODRIVER to "bogus" does.
  Options.Environment.insert(Options.Environment.end(), GameEnvironment.begin(),
                             GameEnvironment.end());
#ifdef FIMBO_LSAN_SUPPRESSIONS
  if (std::getenv("LSAN_OPTIONS") == nullptr) {
    Options.Environment.emplace_back("LSAN_OPTIONS", "suppressions=" FIMBO_LSAN_SUPPRESSIONS);
  }
#endif
  Game = std::make_unique<ChildProcess>(Options);
}

WindowId WindowTest::GameWindow() {
  std::optional<WindowId> Found;
  // An exit also ends the wait, so a game that dies at the start is reported at once and not after
  // the full Patience. Shown can therefore be true with Found empty, which is why both are checked
  // below.
  const bool Shown = WaitUntil([&] {
    Found = FindGameWindow();
    return Found.has_value() || Exited();
  });
  if (!Shown || !Found) {
    throw std::runtime_error("the game's window did not appear (" + GameState() + ")");
  }
  return *Found;
}

std::optional<WindowId> WindowTest::FindGameWindow() {
  for (const WindowId Window : X.TopLevelWindows()) {
    const auto State = X.StateOf(Window);
    // Pid is that of the process StartGame launched, so under a wrapper this matches only if the
    // wrapper turns into the game by exec, as nohup does.
    if (State && State->Viewable && X.ProcessIdOf(Window) == Game->Pid()) {
      return Window;
    }
  }
  return std::nullopt;
}

WindowId WindowTest::MessageBox() {
  std::optional<WindowId> Found;
  const bool Shown = WaitUntil([&] {
    Found = FindMessageBox();
    return Found.has_value() || Exited();
  });
  if (!Shown || !Found) {
    throw std::runtime_error("no message box appeared (" + GameState() + ")");
  }
  return *Found;
}

std::optional<WindowId> WindowTest::FindMessageBox() {
  for (const WindowId Window : X.TopLevelWindows()) {
    const auto State = X.StateOf(Window);
    // The whole title is compared, so the game's own window, whose longer caption also begins with
    // "Fimbo", does not match. Either name property is enough.
    if (State && State->Viewable &&
        (X.Utf8NameOf(Window) == MessageBoxTitle || X.NameOf(Window) == MessageBoxTitle)) {
      return Window;
    }
  }
  return std::nullopt;
}

void WindowTest::DismissMessageBox(WindowId Box) {
  // Each round presses Return once and gives the box a second to go before the next press, so the
  // outer 10 s allow about ten presses.
  const bool Gone = WaitUntil([&] {
    Xdotool({"key", "--window", std::to_string(Box), "Return"});
    return WaitUntil(
        [&] {
          const auto State = X.StateOf(Box);
          return !State || !State->Viewable;
        },
        1s);
  });
  if (!Gone) {
    throw std::runtime_error("the message box did not go on Return");
  }
}

bool WindowTest::WaitForMessage(const std::string& Message) {
  return WaitUntil([&] { return DrawnTexts.Text().find(Message + "OK") != std::string::npos; });
}

ExitStatus WindowTest::WaitForExit() {
  if (const auto Status = Game->WaitForExit(Patience)) {
    return *Status;
  }
  throw std::runtime_error("the game did not end");
}

bool WindowTest::Exited() { return Game->WaitForExit(0ms).has_value(); }

std::string WindowTest::GameState() {
  const auto Status = Game->WaitForExit(0ms);
  return Status ? "the game ended with " + Status->Describe() + "; it wrote: " + GameOutput()
                : "the game is running";
}

std::string WindowTest::GameOutput() const { return ReadText(OutputPath()); }

bmp::Image WindowTest::ClientPixels(WindowId Window) {
  const auto State = X.StateOf(Window);
  if (!State) {
    throw std::runtime_error("the game's window is gone");
  }
  return X.SteadyScreenshot(State->Place);
}

Differences WindowTest::WaitForPixels(WindowId Window, const bmp::Image& Expected,
                                      const Rect& Area) {
  Differences Last;
  // The result of the wait is not needed: Last.Count is 0 on success, and after a timeout Last
  // holds the final mismatch for the test to print.
  WaitUntil([&] {
    const bmp::Image Shown = ClientPixels(Window);
    if (Shown.Width != Expected.Width || Shown.Height != Expected.Height) {
      // Images of different sizes are not compared pixel by pixel; a count of 1 keeps the wait
      // going, for example while a window asked to become 1000 x 800 is still 801 x 601.
      Last = {1, "the client area is " + std::to_string(Shown.Width) + " x " +
                     std::to_string(Shown.Height)};
      return false;
    }
    Last = Compare(Shown, Expected, Area);
    return Last.Count == 0;
  });
  return Last;
}

void WindowTest::Xdotool(std::vector<std::string> Arguments) const {
  LaunchOptions Options;
  Arguments.insert(Arguments.begin(), "xdotool");
  Options.Arguments = std::move(Arguments);
  Options.Environment = {{"DISPLAY", Display.Name()}};
  const ExitStatus Status = RunToEnd(Options, Patience);
  if (!Status.IsExitCode(0)) {
    // Arguments has been moved from, so the name comes from Options; index 1 is the caller's first
    // argument, such as "keydown", and callers must pass at least one.
    throw std::runtime_error("xdotool " + Options.Arguments[1] + " ended with " +
                             Status.Describe());
  }
}

void WindowTest::ShowWhatWasOnTheScreen() {
  std::ostringstream Report;
  // A test can fail before StartGame, and GameState needs a game to ask.
  if (Game) {
    Report << GameState() << "\n";
  }
  Report << "text drawn: \"" << DrawnTexts.Text() << "\"";
  LaunchOptions Tree;
  Tree.Arguments = {"xwininfo", "-root", "-tree"};
  Tree.Environment = {{"DISPLAY", Display.Name()}};
  Tree.OutputFile = Directory.Path() / "windows";
  // A missing or stuck xwininfo must not cost the rest of the report, so its error becomes a line
  // of it.
  try {
    RunToEnd(Tree, Patience);
    Report << "\nwindows:\n" << ReadText(Tree.OutputFile);
  } catch (const std::exception& Error) {
    Report << "\nno list of windows: " << Error.what();
  }
  std::cerr << Report.str() << '\n';
}

}  // namespace window_test
