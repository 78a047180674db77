// Long games on the software canvas, driven the way the window drives them: arrow keys through
// FormKeyDown and FormKeyUp, and every tick through Timer1Timer, which adds gravity on every
// third one. One runs a million ticks of random arrows and checks the game's invariants after
// each; the other steers the figure to every key until the game ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fixture_pictures.h"
#include "runtime/random.h"
#include "runtime/sysutils.h"
#include "unit1.h"
#include "unit_state.h"

namespace {

using fixture::MessageBoxRecorder;
using fixture::PictureDirectory;
using fixture::Pictures;

constexpr std::uint32_t GameSeed = 20240611;
constexpr std::array<Word, 4> Arrows{VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN};

class LongGame : public UnitState {
 protected:
  // The window's creation handler seeds the generator from the clock; the game is made once
  // more after a fixed seed, so that every run plays the same game.
  static void StartSeededGame(TForm1& Form) {
    Form.DoCreate();
    SetRandSeed(GameSeed);
    Hra = THra::Create(*C);
  }
};

// What is wrong with the game after a tick, or nothing. Called a million times: the text is
// made only when something is wrong.
std::optional<std::string> BrokenInvariant(THra& Game) {
  const auto& Keys = THraAccess::Kluc(Game);
  if (Game.AktPocetK != static_cast<int>(Keys.size())) {
    return "AktPocetK " + IntToStr(Game.AktPocetK) + " but " + std::to_string(Keys.size()) +
           " keys";
  }
  for (std::size_t Slot = 0; Slot < Keys.size(); ++Slot) {
    const TKluc& Key = *Keys[Slot];
    auto Which = [Slot] { return "key " + std::to_string(Slot) + ": "; };
    if (Key.Faza < 0 || Key.Faza > 3) {
      return Which() + "Faza " + IntToStr(Key.Faza);
    }
    if (Key.Y < 0 || Key.Y > 400) {
      return Which() + "top edge " + IntToStr(Key.Y);
    }
    // Horizontally a key may overshoot an edge by at most its speed (3).
    if (Key.X < -3 || Key.X + Key.W > 803) {
      return Which() + "from x " + IntToStr(Key.X) + " to " + IntToStr(Key.X + Key.W);
    }
  }
  return std::nullopt;
}

TEST_F(LongGame, AMillionTicksOfRandomArrowsKeepEveryInvariant) {
  // Drawing costs most of a tick, so the pictures are small, on the game's own 800 x 600
  // canvas: the rules read only the canvas's size and the sprites' sizes. The figure is wider
  // than the field: it cannot move sideways (its edge stops hold it at X = 0) but rises and
  // falls freely, and its catch point x = 810 lies right of anything a key reaches (803), so
  // all ten keys fly for the whole run.
  Pictures Set;
  Set.Pozadie = bmp::Image(8, 8, fixture::BackgroundColour);
  Set.Fimbo = fixture::Sprite(810, 1, fixture::FigureColour);
  Set.SetKeySize(4, 2);
  const PictureDirectory Directory(Set);
  TForm1 Form;
  StartSeededGame(Form);
  ASSERT_EQ(C->Width(), 800);
  ASSERT_EQ(C->Height(), 600);
  const TFimbo& Figure = THraAccess::Fimbo(*Hra);

  // The player presses an arrow before one tick in four and lets one go before another.
  std::mt19937 Player(7);
  int HighestFigure = 600;
  constexpr int Ticks = 1'000'000;
  for (int Tick = 1; Tick <= Ticks; ++Tick) {
    Word Key = Arrows.at(Player() % Arrows.size());
    switch (Player() % 4) {
      case 0:
        Form.DoKeyDown(Key, 0);
        break;
      case 1:
        Form.DoKeyUp(Key, 0);
        break;
      default:
        break;
    }
    try {
      Form.Timer1->DoTimer();
    } catch (const Exception& Error) {
      FAIL() << "tick " << Tick << ": " << Error.what();
    } catch (const EHalt& Stop) {
      FAIL() << "tick " << Tick << ": the game ended with " << Stop.ExitCode;
    }
    if (const std::optional<std::string> Problem = BrokenInvariant(*Hra)) {
      FAIL() << "tick " << Tick << ": " << *Problem;
    }
    HighestFigure = std::min(HighestFigure, Figure.Y.Value());
  }
  EXPECT_EQ(Hra->AktPocetK, 10);
  // The arrows did move the figure: it flew up through the keys' rows.
  EXPECT_LT(HighestFigure, 400);
}

// The arrow that brings the figure's catch point (the middle of its right edge) closer to the
// nearest key, or none.
std::optional<Word> Steer(THra& Game) {
  const TFimbo& Figure = THraAccess::Fimbo(Game);
  const int CatchX = (Figure.X + Figure.W).Value();
  const int CatchY = (Figure.Y + Figure.H / 2).Value();
  const TKluc* Nearest = nullptr;
  int NearestDistance = 0;
  for (const auto& Key : THraAccess::Kluc(Game)) {
    const int Distance = std::abs((Key->X + Key->W / 2).Value() - CatchX) +
                         std::abs((Key->Y + Key->H / 2).Value() - CatchY);
    if (Nearest == nullptr || Distance < NearestDistance) {
      Nearest = Key.get();
      NearestDistance = Distance;
    }
  }
  if (Nearest == nullptr) {
    return std::nullopt;
  }
  // Aim where the key will be after the next tick (it moves twice), at a speed that shrinks
  // as the figure closes in, plus the key's own.
  auto WantedSpeed = [](int From, int To, int KeySpeed) {
    return std::clamp((To - From) / 4, -8, 8) + 2 * KeySpeed;
  };
  const int WantDX = WantedSpeed(CatchX, (Nearest->X + Nearest->W / 2 + 2 * Nearest->DX).Value(),
                                 Nearest->DX.Value());
  const int WantDY = WantedSpeed(CatchY, (Nearest->Y + Nearest->H / 2 + 2 * Nearest->DY).Value(),
                                 Nearest->DY.Value());
  const int OffX = WantDX - Figure.DX.Value();
  const int OffY = WantDY - Figure.DY.Value();
  if (OffY != 0 && std::abs(OffY) >= std::abs(OffX)) {
    return OffY < 0 ? VK_UP : VK_DOWN;
  }
  if (OffX != 0) {
    return OffX < 0 ? VK_LEFT : VK_RIGHT;
  }
  // On course: against gravity, or no arrow.
  return Figure.DX == 0 ? std::nullopt : std::optional<Word>(VK_UP);
}

TEST_F(LongGame, ASteeredFigureCatchesEveryKeyAndTheGameEnds) {
  const PictureDirectory Directory;
  TForm1 Form;
  StartSeededGame(Form);
  const MessageBoxRecorder Box;
  std::optional<int> ExitCode;
  int Tick = 0;
  constexpr int Limit = 20'000;
  while (!ExitCode && Tick < Limit) {
    ++Tick;
    // Each tick the player holds one arrow, or lets go of every one.
    if (const std::optional<Word> Arrow = Steer(*Hra)) {
      Word Key = *Arrow;
      Form.DoKeyDown(Key, 0);
    } else {
      Word Key = VK_LEFT;
      Form.DoKeyUp(Key, 0);
    }
    try {
      Form.Timer1->DoTimer();
    } catch (const EHalt& Stop) {
      ExitCode = Stop.ExitCode;
    }
    if (const std::optional<std::string> Problem = BrokenInvariant(*Hra)) {
      FAIL() << "tick " << Tick << ": " << *Problem;
    }
  }
  ASSERT_EQ(ExitCode, 0) << "after " << Tick << " ticks, " << Hra->AktPocetK << " keys left";
  EXPECT_EQ(Box.Texts(), std::vector<std::string>{"GRATULUJEM"});
  EXPECT_EQ(Hra->AktPocetK, 0);
  EXPECT_FALSE(Form.Timer1->Enabled);
  Form.DoDestroy();
  EXPECT_EQ(Hra, nullptr);
}

}  // namespace
