// One game on one private X server for the window tests of full screen and of the screens the
// game cannot use: the server (of a chosen size and depth, with or without a window manager),
// a directory of pictures, the game started there, and the looks a test takes at it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "window_fixture.h"

namespace window_test {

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

  [[nodiscard]] const std::filesystem::path& Directory() const { return FDirectory.Path(); }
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
  TemporaryDirectory FDirectory;
  std::unique_ptr<VirtualDisplay> FDisplay;
  std::unique_ptr<XConnection> FX;
  std::unique_ptr<DrawnTextRecorder> FDrawnTexts;
  std::unique_ptr<ChildProcess> FWindowManager;
  // Last, so that it goes first: the game ends before its X server does.
  std::unique_ptr<ChildProcess> FGame;
};

}  // namespace window_test
