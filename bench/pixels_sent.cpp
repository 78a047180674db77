// A headless replay of the game (fixed seed, 300 ticks) that compares what each frame sends to
// the window with what really changed: the canvas is compared pixel by pixel before and after
// each tick, the changed pixels are grouped into their tight boxes (the bounding boxes of the
// 8-connected groups of changed pixels, joined where boxes overlap), and the frame presenter's
// rectangles for the same tick are counted. Prints per tick: pixels that changed, the tight
// boxes' pixels and count, the pixels and rectangles sent, and sent / tight. No display.
//
// Usage: pixels_sent [TICKS [PICTURE_DIR]]   (two replays: no arrow held, and arrows held at
// random; the pictures of PICTURE_DIR, by default the game's own, bench/make_picture_sets makes
// others)
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "graphics/rect.h"
#include "runtime/dialogs.h"
#include "runtime/random.h"
#include "screen/frame_presenter.h"
#include "unit1.h"

namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* Surface) const { SDL_FreeSurface(Surface); }
};

// The tight boxes of the pixels where Before and After differ (Width x Height each).
std::vector<TRect> TightBoxes(const std::vector<TColor>& Before, const std::vector<TColor>& After,
                              int Width, int Height, std::int64_t& Changed) {
  std::vector<std::uint8_t> Seen(Before.size(), 0);
  std::vector<TRect> Boxes;
  std::vector<int> Pending;
  Changed = 0;
  for (std::size_t Start = 0; Start < Before.size(); ++Start) {
    if (Seen[Start] != 0 || Before[Start] == After[Start]) {
      continue;
    }
    const int X0 = static_cast<int>(Start % static_cast<std::size_t>(Width));
    const int Y0 = static_cast<int>(Start / static_cast<std::size_t>(Width));
    TRect Box{X0, Y0, X0 + 1, Y0 + 1};
    Seen[Start] = 1;
    Pending.assign(1, static_cast<int>(Start));
    while (!Pending.empty()) {
      const int At = Pending.back();
      Pending.pop_back();
      ++Changed;
      const int X = At % Width;
      const int Y = At / Width;
      Box = Union(Box, {X, Y, X + 1, Y + 1});
      for (int DY = -1; DY <= 1; ++DY) {
        for (int DX = -1; DX <= 1; ++DX) {
          const int NX = X + DX;
          const int NY = Y + DY;
          if (NX < 0 || NY < 0 || NX >= Width || NY >= Height) {
            continue;
          }
          const auto Next = static_cast<std::size_t>(NY) * static_cast<std::size_t>(Width) +
                            static_cast<std::size_t>(NX);
          if (Seen[Next] == 0 && Before[Next] != After[Next]) {
            Seen[Next] = 1;
            Pending.push_back(static_cast<int>(Next));
          }
        }
      }
    }
    Boxes.push_back(Box);
  }
  // Boxes that overlap are one box.
  for (bool Joined = true; Joined;) {
    Joined = false;
    for (std::size_t I = 0; I < Boxes.size() && !Joined; ++I) {
      for (std::size_t J = I + 1; J < Boxes.size() && !Joined; ++J) {
        if (!IsEmpty(Intersection(Boxes[I], Boxes[J]))) {
          Boxes[I] = Union(Boxes[I], Boxes[J]);
          Boxes.erase(Boxes.begin() + static_cast<std::ptrdiff_t>(J));
          Joined = true;
        }
      }
    }
  }
  return Boxes;
}

struct TTotals {
  double Changed = 0;
  double Tight = 0;
  double TightRects = 0;
  double Sent = 0;
  double SentRects = 0;
  double WorstRatio = 0;
};

TTotals Replay(int Ticks, bool Arrows) {
  TForm1 Form;
  Form1 = &Form;
  Form.DoCreate();
  SetRandSeed(1);
  Hra = THra::Create(*C);
  const std::unique_ptr<SDL_Surface, SurfaceDeleter> Screen(
      SDL_CreateRGBSurfaceWithFormat(0, 801, 601, 32, SDL_PIXELFORMAT_RGB888));
  TFramePresenter Presenter(Form);
  Form.Timer1Timer(Form.Timer1);
  Presenter.Compose(*Screen);
  std::mt19937 Choice(5);
  const std::vector<std::string> Words{"", "vlavo", "vpravo", "hore", "dole"};
  TTotals Totals;
  for (int Tick = 0; Tick < Ticks && Hra && Hra->AktPocetK > 0; ++Tick) {
    if (Arrows && Tick % 10 == 0) {
      Smer = Words[Choice() % Words.size()];
    }
    const std::vector<TColor> Before = Form.Image1->Picture.Scanlines();
    try {
      Form.Timer1Timer(Form.Timer1);
    } catch (const EHalt&) {
      break;
    }
    const std::vector<TColor> After = Form.Image1->Picture.Scanlines();
    Presenter.Compose(*Screen);
    std::int64_t Changed = 0;
    const std::vector<TRect> Boxes = TightBoxes(Before, After, 800, 600, Changed);
    double Tight = 0;
    for (const TRect& Box : Boxes) {
      Tight += static_cast<double>(Area(Box));
    }
    double Sent = 0;
    for (const SDL_Rect& Rect : Presenter.ChangedRects()) {
      Sent += static_cast<double>(Rect.w) * Rect.h;
    }
    Totals.Changed += static_cast<double>(Changed);
    Totals.Tight += Tight;
    Totals.TightRects += static_cast<double>(Boxes.size());
    Totals.Sent += Sent;
    Totals.SentRects += static_cast<double>(Presenter.ChangedRects().size());
    if (Tight > 0) {
      Totals.WorstRatio = std::max(Totals.WorstRatio, Sent / Tight);
    }
  }
  Form.DoDestroy();
  Form1 = nullptr;
  C = nullptr;
  Smer.clear();
  Tuk = 0;
  return Totals;
}

}  // namespace

int main(int Argc, char** Argv) {
  const int Ticks = Argc > 1 ? std::atoi(Argv[1]) : 300;
  std::filesystem::current_path(Argc > 2 ? Argv[2] : FIMBO_GAME_DIR);
  for (const bool Arrows : {false, true}) {
    const TTotals Totals = Replay(Ticks, Arrows);
    const double N = Ticks;
    std::printf(
        "%s: per tick %.1f k pixels changed, tight boxes %.1f k pixels in %.1f rectangles; "
        "sent %.1f k pixels in %.1f rectangles: %.2f x the tight boxes (worst tick %.2f)\n",
        Arrows ? "arrows held at random" : "no arrow held", Totals.Changed / N / 1000,
        Totals.Tight / N / 1000, Totals.TightRects / N, Totals.Sent / N / 1000,
        Totals.SentRects / N, Totals.Tight > 0 ? Totals.Sent / Totals.Tight : 0.0,
        Totals.WorstRatio);
  }
  return 0;
}
