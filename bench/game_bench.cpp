// What one tick of the game costs on the 800 x 600 canvas with the default pictures, beside the
// least any full redraw must pay (copying one 800 x 600 frame) and the floor program's tick
// (bench/floor.cpp), and the canvas's two kinds of drawing. No display is needed: the window's
// surface is one in memory.
//
// Each tick and frame copy is measured twice: with warm caches (the loop runs them back to back)
// and with cold ones (a large buffer is written between iterations, untimed), which is what the
// running game meets after sleeping 100 ms on a busy machine.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "runtime/random.h"
#include "screen/frame_presenter.h"
#include "unit1.h"

namespace {

constexpr int FieldWidth = 800;
constexpr int FieldHeight = 600;

// Runs the benchmarks in the game's directory, where the build drew the default pictures.
class TInGameDirectory {
 public:
  TInGameDirectory() : FPrevious(std::filesystem::current_path()) {
    std::filesystem::current_path(FIMBO_GAME_DIR);
  }
  TInGameDirectory(const TInGameDirectory&) = delete;
  TInGameDirectory& operator=(const TInGameDirectory&) = delete;
  ~TInGameDirectory() {
    std::error_code Ignored;
    std::filesystem::current_path(FPrevious, Ignored);
  }

 private:
  std::filesystem::path FPrevious;
};

// Pushes everything else out of the caches: writes a buffer several times the size of the
// last-level cache. Called with the timing paused.
void EvictCaches() {
  static std::vector<std::uint8_t> Buffer(std::size_t{96} << 20U);
  for (std::size_t I = 0; I < Buffer.size(); I += 64) {
    ++Buffer[I];
  }
  benchmark::DoNotOptimize(Buffer.data());
  benchmark::ClobberMemory();
}

// Iterations of the cold variants: each one also pays an untimed eviction of about 10 ms.
constexpr benchmark::IterationCount ColdIterations = 200;

bool Cold(const benchmark::State& State) { return State.range(0) != 0; }

// The main window as the program creates it, playing one fixed game.
class TGame {
 public:
  TGame() {
    Form1 = &FForm;
    FForm.DoCreate();
    // FormCreate seeded from the clock; replay one game instead, so that runs compare.
    SetRandSeed(1);
    Hra = THra::Create(*C);
  }
  TGame(const TGame&) = delete;
  TGame& operator=(const TGame&) = delete;
  ~TGame() {
    FForm.DoDestroy();
    Form1 = nullptr;
    C = nullptr;
    Smer.clear();
    Tuk = 0;
  }

  TForm1& Form() { return FForm; }

 private:
  TInGameDirectory FDirectory;
  TForm1 FForm;
};

void LoadSprite(TBitmap& Sprite, const std::string& FileName) {
  Sprite.LoadFromFile(FileName);
  Sprite.TransparentColor = Sprite.Canvas.Pixels(0, 0);
  Sprite.Transparent = true;
}

// One timer event of the running game: gravity on its cadence, then Tik (move, draw the
// background, the figure and the ten keys).
void BM_TimerTick(benchmark::State& State) {
  TGame Game;
  for (auto Iteration : State) {
    static_cast<void>(Iteration);
    if (Cold(State)) {
      State.PauseTiming();
      EvictCaches();
      State.ResumeTiming();
    }
    Game.Form().Timer1Timer(Game.Form().Timer1);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_TimerTick)->ArgName("cold")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimerTick)
    ->ArgName("cold")
    ->Arg(1)
    ->Iterations(ColdIterations)
    ->Unit(benchmark::kMicrosecond);

struct SurfaceDeleter {
  void operator()(SDL_Surface* Surface) const { SDL_FreeSurface(Surface); }
};

// One timer event as the running game has it: the tick, then its frame composed on the window's
// surface (32-bit XRGB, as on X11) from what the canvas recorded as changed.
void BM_TimerTickShown(benchmark::State& State) {
  TGame Game;
  const std::unique_ptr<SDL_Surface, SurfaceDeleter> Screen(SDL_CreateRGBSurfaceWithFormat(
      0, FieldWidth + 1, FieldHeight + 1, 32, SDL_PIXELFORMAT_RGB888));
  TFramePresenter Presenter(Game.Form());
  Presenter.Compose(*Screen);
  double Shown = 0;
  double Rects = 0;
  for (auto Iteration : State) {
    static_cast<void>(Iteration);
    if (Cold(State)) {
      State.PauseTiming();
      EvictCaches();
      State.ResumeTiming();
    }
    Game.Form().Timer1Timer(Game.Form().Timer1);
    Presenter.Compose(*Screen);
    benchmark::ClobberMemory();
    for (const SDL_Rect& Rect : Presenter.ChangedRects()) {
      Shown += static_cast<double>(Rect.w) * Rect.h;
    }
    Rects += static_cast<double>(Presenter.ChangedRects().size());
  }
  State.SetItemsProcessed(State.iterations());
  // What each frame sent to the window: pixels and rectangles.
  State.counters["pixels"] = benchmark::Counter(Shown, benchmark::Counter::kAvgIterations);
  State.counters["rects"] = benchmark::Counter(Rects, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TimerTickShown)->ArgName("cold")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimerTickShown)
    ->ArgName("cold")
    ->Arg(1)
    ->Iterations(ColdIterations)
    ->Unit(benchmark::kMicrosecond);

// The floor program's tick: eleven sprites move, and each one's old place is copied from the
// background and its new place from the canvas to the window's surface (same pixel format: a
// plain copy of rows, as SDL's blit between surfaces of one format does). The floor program's
// sprites are 56 x 30; the game's keys are 60 x 44 (and its figure 48 x 72).
void BM_FloorTick(benchmark::State& State) {
  const auto SpriteWidth = static_cast<int>(State.range(1));
  const auto SpriteHeight = static_cast<int>(State.range(2));
  constexpr int SurfaceWidth = FieldWidth + 1;
  const std::vector<TColor> Background(static_cast<std::size_t>(FieldWidth) * FieldHeight,
                                       RGBToColor(40, 90, 160));
  // A frame of its own, as the floor program holds two.
  const std::vector<TColor> Canvas(Background.size(), RGBToColor(200, 180, 20));
  std::vector<TColor> Surface(static_cast<std::size_t>(SurfaceWidth) * (FieldHeight + 1));
  const auto CopyPlace = [&](const std::vector<TColor>& From, int Left, int Top) {
    for (int Y = Top; Y < Top + SpriteHeight; ++Y) {
      std::memcpy(Surface.data() + static_cast<std::ptrdiff_t>(Y) * SurfaceWidth + Left,
                  From.data() + static_cast<std::ptrdiff_t>(Y) * FieldWidth + Left,
                  static_cast<std::size_t>(SpriteWidth) * sizeof(TColor));
    }
  };
  std::array<std::array<int, 2>, 11> Places{};
  for (std::size_t I = 0; I < Places.size(); ++I) {
    Places[I] = {40 + static_cast<int>(I) * 64, 20 + static_cast<int>(I % 4) * 60};
  }
  for (auto Iteration : State) {
    static_cast<void>(Iteration);
    if (Cold(State)) {
      State.PauseTiming();
      EvictCaches();
      State.ResumeTiming();
    }
    for (auto& [Left, Top] : Places) {
      CopyPlace(Background, Left, Top);
      Left = 40 + (Left - 40 + 3) % 600;
      Top = 20 + (Top - 20 + 2) % 450;
      CopyPlace(Canvas, Left, Top);
    }
    benchmark::DoNotOptimize(Surface.data());
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_FloorTick)
    ->ArgNames({"cold", "w", "h"})
    ->Args({0, 56, 30})
    ->Args({0, 60, 44})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorTick)
    ->ArgNames({"cold", "w", "h"})
    ->Args({1, 56, 30})
    ->Args({1, 60, 44})
    ->Iterations(ColdIterations)
    ->Unit(benchmark::kMicrosecond);

// Copying one 800 x 600 frame: the least a full redraw costs.
void BM_FrameCopy(benchmark::State& State) {
  const std::vector<TColor> From(static_cast<std::size_t>(FieldWidth) * FieldHeight,
                                 RGBToColor(40, 90, 160));
  std::vector<TColor> To(From.size());
  for (auto Iteration : State) {
    static_cast<void>(Iteration);
    if (Cold(State)) {
      State.PauseTiming();
      EvictCaches();
      State.ResumeTiming();
    }
    std::copy(From.begin(), From.end(), To.begin());
    benchmark::DoNotOptimize(To.data());
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(From.size()) *
                          static_cast<std::int64_t>(sizeof(TColor)));
}
BENCHMARK(BM_FrameCopy)->ArgName("cold")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameCopy)
    ->ArgName("cold")
    ->Arg(1)
    ->Iterations(ColdIterations)
    ->Unit(benchmark::kMicrosecond);

// TCanvas::Draw of the opaque background over the whole field, drawn whole: the field holds
// another picture each time (two backgrounds take turns).
void BM_DrawOpaqueBackground(benchmark::State& State) {
  const TInGameDirectory Directory;
  TBitmap Field(FieldWidth, FieldHeight);
  TBitmap Background;
  Background.LoadFromFile("pozadie.bmp");
  TBitmap Other(FieldWidth, FieldHeight);
  for (auto Iteration : State) {
    static_cast<void>(Iteration);
    Field.Canvas.Draw(0, 0, Background);
    Field.Canvas.Draw(0, 0, Other);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * 2 * Background.Width() * Background.Height());
  State.SetLabel("pixels/s");
}
BENCHMARK(BM_DrawOpaqueBackground)->Unit(benchmark::kMicrosecond);

// The background drawn again where it was, over eleven 60 x 44 sprites drawn since: only their
// places are copied back.
void BM_RedrawBackgroundOverSprites(benchmark::State& State) {
  const TInGameDirectory Directory;
  TBitmap Field(FieldWidth, FieldHeight);
  TBitmap Background;
  Background.LoadFromFile("pozadie.bmp");
  TBitmap Key;
  LoadSprite(Key, "kluc1.bmp");
  Field.Canvas.Draw(0, 0, Background);
  for (auto Iteration : State) {
    static_cast<void>(Iteration);
    State.PauseTiming();
    for (int I = 0; I < 11; ++I) {
      Field.Canvas.Draw(40 + I * 64, 20 + (I % 4) * 60, Key);
    }
    State.ResumeTiming();
    Field.Canvas.Draw(0, 0, Background);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RedrawBackgroundOverSprites)->Unit(benchmark::kMicrosecond);

// TCanvas::Draw of a transparent sprite (a key frame, whose corner colour is left out) inside
// the field.
void BM_DrawTransparentSprite(benchmark::State& State) {
  const TInGameDirectory Directory;
  TBitmap Field(FieldWidth, FieldHeight);
  TBitmap Key;
  LoadSprite(Key, "kluc1.bmp");
  for (auto Iteration : State) {
    static_cast<void>(Iteration);
    Field.Canvas.Draw(370, 280, Key);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * Key.Width() * Key.Height());
  State.SetLabel("pixels/s, " + std::to_string(Key.Width()) + " x " + std::to_string(Key.Height()));
}
BENCHMARK(BM_DrawTransparentSprite);

}  // namespace

BENCHMARK_MAIN();
