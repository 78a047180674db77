// One game on one private X server for the window tests of full screen and of the screens the
// game cannot use: the server (of a chosen size and depth, with or without a window manager),
// a directory of pictures, the game started there, and the looks a test takes at it.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bmp_writer.h"
#include "pictures.h"
#include "process.h"
#include "x_display.h"

namespace window_test {

using namespace std::chrono_literals;

// The longest wait for anything the game is to do: ten times what it needs on a busy machine.
inline constexpr auto GamePatience = 10s;

// Asks Condition again every few milliseconds until it holds or Limit has passed.
template <class TCondition>
bool WaitFor(TCondition&& Condition, std::chrono::milliseconds Limit = GamePatience);

// The game the build made, or the one FIMBO_EXECUTABLE names (window_fixture.cpp).
std::filesystem::path GameExecutable();

struct GameRunOptions {
  int Width = 1802;
  int Height = 1202;
  int Depth = 24;
  bool WindowManager = false;  // openbox on the display, started before the game
};

class GameRun {
 public:
  explicit GameRun(const GameRunOptions& Options);
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;
  ~GameRun();

  [[nodiscard]] const std::filesystem::path& Directory() const { return FDirectory; }
  [[nodiscard]] const std::string& DisplayName() const { return FDisplay->Name(); }
  XConnection& X() { return *FX; }
  DrawnTextRecorder& DrawnTexts() { return *FDrawnTexts; }

  // The game's own pictures copied into the directory.
  void UseDefaultPictures() const;
  // Starts the game in the directory with Arguments; a game started before is ended first.
  void Start(const std::vector<std::string>& Arguments = {});
  // Closes the game's window as a window manager does and waits for the end.
  ExitStatus Close(WindowId Window);

  // The game's window once it is shown (throws when none comes).
  WindowId GameWindow();
  // A message box of the game's once it is shown (throws when none comes).
  WindowId MessageBox();
  void DismissMessageBox(WindowId Box);
  // Whether a box has said Message, then its button's label, within the patience.
  bool WaitForMessage(const std::string& Message);

  ExitStatus WaitForExit();
  [[nodiscard]] std::string Output() const;  // what the game wrote so far
  std::string State();                       // for failure messages

  // Whether the mouse cursor where the pointer is shows nothing (every pixel clear), as a
  // program's hidden cursor does; by the XFIXES extension.
  bool CursorIsHidden();

  // Runs xdotool with Arguments on the display; throws when it fails.
  void Xdotool(const std::vector<std::string>& Arguments) const;

 private:
  std::filesystem::path FDirectory;
  std::unique_ptr<VirtualDisplay> FDisplay;
  std::unique_ptr<XConnection> FX;
  std::unique_ptr<DrawnTextRecorder> FDrawnTexts;
  std::unique_ptr<ChildProcess> FWindowManager;
  // Last, so that it goes first: the game ends before its X server does.
  std::unique_ptr<ChildProcess> FGame;
};

template <class TCondition>
bool WaitFor(TCondition&& Condition, std::chrono::milliseconds Limit) {
  const auto Deadline = std::chrono::steady_clock::now() + Limit;
  while (!Condition()) {
    if (std::chrono::steady_clock::now() >= Deadline) {
      return false;
    }
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

}  // namespace window_test
