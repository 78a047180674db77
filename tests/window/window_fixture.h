// What the window tests share: the game they start and where it is, the pictures they give it,
// and WindowTest, one test's X server with its game and the ways to watch them.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bmp_writer.h"
#include "pictures.h"
#include "process.h"
#include "support/scratch_directory.h"
#include "x_display.h"

namespace window_test {

using namespace std::chrono_literals;

// Spelled out byte by byte so that it does not depend on how this file is read:
// "Fimbo a kľúče - Orlenda".
inline const std::string Caption =
    "Fimbo a k\xC4\xBE\xC3\xBA\xC4\x8D"
    "e - Orlenda";
inline const std::string MessageBoxTitle = "Fimbo";

inline constexpr Rect WindowPlace{504, 111, 801, 601};
inline constexpr Rect Playfield{0, 0, 800, 600};
// Keys keep their top edge within 0 ... 400 at the end of every tick.
inline constexpr int KeysLowestTop = 400;

// The screen is wide enough that a message box, which SDL centres on it, stays clear of the
// game's window and every pixel of the frame below it can be seen.
inline constexpr int ScreenWidth = 3200;
inline constexpr int ScreenHeight = 1200;

// The longest wait for anything the game is to do: ten times what it needs on a busy machine.
inline constexpr auto Patience = 10s;

inline const std::array<std::string, 6> PictureFiles{"pozadie.bmp", "fimbo.bmp", "kluc0.bmp",
                                                     "kluc1.bmp",   "kluc2.bmp", "kluc3.bmp"};

// The game the build made, or the one FIMBO_EXECUTABLE names.
std::filesystem::path GameExecutable();

// Where the build put the default pictures: beside the game.
std::filesystem::path DefaultPicturesDirectory();

// Asks Condition again every few milliseconds until it holds or Limit has passed.
bool WaitUntil(const std::function<bool()>& Condition, std::chrono::milliseconds Limit = Patience);

std::string ReadText(const std::filesystem::path& Path);

// A folder of a test's own, where its game plays and writes.
class TemporaryDirectory : public test_support::ScratchDirectory {
 public:
  TemporaryDirectory() : ScratchDirectory("fimbo-window") {}
};

// The tests' own pictures: a plain background, a square figure, small keys.
inline constexpr bmp::Rgb PlainBackground{40, 90, 160};
inline constexpr bmp::Rgb FigureColour{200, 60, 30};
inline constexpr bmp::Rgb KeyColour{250, 210, 0};
inline constexpr int FigureSize = 40;
inline constexpr int FloorY = Playfield.Height - FigureSize;
// Small keys fly no lower than row 400 + 8, far above the figure's catch point, which stays
// below row 500 in these tests.
inline constexpr int KeyWidth = 12;
inline constexpr int KeyHeight = 8;

// Six pictures made by a test, written where the game will look for them.
struct GamePictures {
  bmp::Image Pozadie;
  bmp::Image Fimbo;
  bmp::Image Kluc;  // all four frames

  void WriteTo(const std::filesystem::path& Directory) const;
};

// The first frame of a game: the background with the figure standing in the bottom-left corner.
bmp::Image StartFrame(const bmp::Image& Pozadie, const bmp::Image& Fimbo);

// One test's X server, its game, and what it needs to watch them.
class WindowTest : public ::testing::Test {
 protected:
  WindowTest() = default;
  // On a screen of Width x Height instead.
  WindowTest(int Width, int Height) : Display{Width, Height} {}

  void TearDown() override;

  // Copies the default pictures into the game's directory, but Leave.
  void UseDefaultPictures(const std::vector<std::string>& Leave = {}) const;

  void StartGame(const std::string& Language = "C.UTF-8");

  // The game's window, once it is on the screen.
  WindowId GameWindow();
  std::optional<WindowId> FindGameWindow();

  // The message box, once it is on the screen.
  WindowId MessageBox();
  std::optional<WindowId> FindMessageBox();

  // Presses Return in the box until it goes: a key that comes while the box is still
  // settling on the screen can be lost.
  void DismissMessageBox(WindowId Box);

  // Waits until a message box has said Message: that text and nothing more, and then the
  // label of its button. False if none did.
  bool WaitForMessage(const std::string& Message);

  ExitStatus WaitForExit();
  bool Exited();
  std::string GameState();
  [[nodiscard]] std::string GameOutput() const;

  // The game's client area as it is on the screen.
  bmp::Image ClientPixels(WindowId Window);

  // Waits until the client area equals Expected within Area; returns what differed last.
  Differences WaitForPixels(WindowId Window, const bmp::Image& Expected, const Rect& Area);

  void Xdotool(std::vector<std::string> Arguments) const;

  // What StartGame starts the game with besides: a command it is given to ("nohup",
  // "prlimit"), variables, a standard error of its own (-1: the output file's).
  std::vector<std::string> Wrapper;
  std::vector<std::pair<std::string, std::optional<std::string>>> GameEnvironment;
  int GameStandardError = -1;

  TemporaryDirectory Directory;
  VirtualDisplay Display{ScreenWidth, ScreenHeight};
  XConnection X{Display.Name()};
  DrawnTextRecorder DrawnTexts{Display.Name()};
  // Last, so that it goes first: the game ends before its X server does.
  std::unique_ptr<ChildProcess> Game;

 private:
  [[nodiscard]] std::filesystem::path OutputPath() const { return Directory.Path() / "output"; }

  void ShowWhatWasOnTheScreen();
};

}  // namespace window_test
