// Fixtures of the game's tests: the six pictures the game loads, written into a scratch working
// directory; a recorder for the message box; and the tests' way into THra's private parts.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "graphics/graphics.h"
#include "hraunit.h"
#include "runtime/dialogs.h"
#include "support/scratch_directory.h"
#include "support/sprite.h"

namespace fixture {

// Colours of the default pictures; every one differs from the others.
inline constexpr bmp::Rgb BackgroundColour{40, 90, 160};
inline constexpr bmp::Rgb FigureColour{200, 60, 30};
using test_support::TransparentColour;
inline constexpr std::array<bmp::Rgb, 4> KeyFrameColours{
    {{250, 210, 0}, {0, 180, 70}, {120, 0, 200}, {0, 200, 220}}};

inline constexpr int FigureWidth = 20;
inline constexpr int FigureHeight = 30;
inline constexpr int KeyWidth = 30;
inline constexpr int KeyHeight = 20;

// The canvas colour of a picture colour.
constexpr TColor ColorOf(bmp::Rgb Colour) { return RGBToColor(Colour.R, Colour.G, Colour.B); }

using test_support::Sprite;

// The six pictures of one game, plain by default; tests change what they need.
struct Pictures {
  bmp::Image Pozadie{800, 600, BackgroundColour};
  bmp::Image Fimbo = Sprite(FigureWidth, FigureHeight, FigureColour);
  std::array<bmp::Image, 4> Kluc{
      Sprite(KeyWidth, KeyHeight, KeyFrameColours[0]),
      Sprite(KeyWidth, KeyHeight, KeyFrameColours[1]),
      Sprite(KeyWidth, KeyHeight, KeyFrameColours[2]),
      Sprite(KeyWidth, KeyHeight, KeyFrameColours[3]),
  };

  // Redraws all four key frames at Width x Height, each in its default colour.
  void SetKeySize(int Width, int Height);
};

// The game's picture files, in the order in which the game loads them.
inline const std::array<std::string, 6> FilesInCreationOrder{
    "fimbo.bmp", "pozadie.bmp", "kluc0.bmp", "kluc1.bmp", "kluc2.bmp", "kluc3.bmp"};

enum class Defect { Missing, NotABitmap };

struct BrokenFile {
  std::string FileName;  // one of FilesInCreationOrder
  Defect Kind = Defect::Missing;
};

inline void PrintTo(const BrokenFile& File, std::ostream* Out) {
  *Out << File.FileName << (File.Kind == Defect::Missing ? " missing" : " not a bitmap");
}

// Writes the pictures into a fresh temporary directory and makes it the working directory, for
// as long as it lives; then the previous working directory comes back and the directory goes.
class PictureDirectory {
 public:
  explicit PictureDirectory(const Pictures& Set = Pictures{},
                            const std::optional<BrokenFile>& Broken = std::nullopt);
  PictureDirectory(const PictureDirectory&) = delete;
  PictureDirectory& operator=(const PictureDirectory&) = delete;
  ~PictureDirectory() = default;

  [[nodiscard]] const std::filesystem::path& Path() const { return FDirectory.Path(); }

 private:
  test_support::ScratchDirectory FDirectory;
  test_support::WorkingDirectory FInside{FDirectory.Path()};
};

// Stands in for the modal message box while it lives: records every text and, when given,
// calls OnShow at the moment the box would be open.
class MessageBoxRecorder {
 public:
  using TOnShow = std::function<void(const std::string& Text)>;

  explicit MessageBoxRecorder(TOnShow OnShow = {});
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;
  ~MessageBoxRecorder();

  [[nodiscard]] const std::vector<std::string>& Texts() const { return FTexts; }

 private:
  std::vector<std::string> FTexts;
  TOnShow FOnShow;
  TMessageBoxHandler FPrevious;
};

}  // namespace fixture

// The tests' way into the game's private parts (THra befriends it).
struct THraAccess {
  static TFimbo& Fimbo(THra& Game) { return *Game.Fimbo; }
  static std::vector<std::unique_ptr<TKluc>>& Kluc(THra& Game) { return Game.Kluc; }
  static void ZmazKluc(THra& Game, Integer I) { Game.ZmazKluc(I); }
};
