// What showing one frame of the game in its window costs: bringing the window's surface up to
// date with the canvas and presenting it (on X11: XShmPutImage of what changed and a round trip
// to the server). Runs on the display in DISPLAY; without one, on SDL's dummy driver, which
// presents nowhere, so that only the composition is measured.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "application/application.h"
#include "runtime/dialogs.h"
#include "runtime/random.h"
#include "unit1.h"

namespace {

// Every frame after a tick of the game: the keys and the figure moved, the rest is as it was.
void BM_ShowFrameAfterTick(benchmark::State& State) {
  for (auto Iteration : State) {
    static_cast<void>(Iteration);
    State.PauseTiming();
    Form1->Timer1Timer(Form1->Timer1);
    State.ResumeTiming();
    Application.PaintForms();
  }
}
BENCHMARK(BM_ShowFrameAfterTick)->Unit(benchmark::kMicrosecond);

// A frame in which nothing changed (a paint with no tick before it).
void BM_ShowUnchangedFrame(benchmark::State& State) {
  for (auto Iteration : State) {
    static_cast<void>(Iteration);
    Application.PaintForms();
  }
}
BENCHMARK(BM_ShowUnchangedFrame)->Unit(benchmark::kMicrosecond);

// The worst case: every pixel differs from the frame before (the game's frame and plain white,
// in turn).
void BM_ShowWholeNewFrame(benchmark::State& State) {
  bool White = false;
  for (auto Iteration : State) {
    static_cast<void>(Iteration);
    State.PauseTiming();
    White = !White;
    if (White) {
      C->Brush.Color = clWhite;
      C->FillRect(TRect{0, 0, C->Width(), C->Height()});
    } else {
      Form1->Timer1Timer(Form1->Timer1);
    }
    State.ResumeTiming();
    Application.PaintForms();
  }
}
BENCHMARK(BM_ShowWholeNewFrame)->Unit(benchmark::kMicrosecond);

// The video driver the benchmarks run on, as SDL will pick it.
std::string VideoDriver() {
  if (const char* Asked = std::getenv("SDL_VIDEODRIVER"); Asked != nullptr) {
    return Asked;
  }
  if (const char* Display = std::getenv("DISPLAY"); Display != nullptr) {
    return std::string("x11 (DISPLAY=") + Display + ")";
  }
  return "wayland";
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 2;
  }
  // The application refuses SDL's display-less drivers unless they are asked for by name.
  if (std::getenv("SDL_VIDEODRIVER") == nullptr && std::getenv("DISPLAY") == nullptr &&
      std::getenv("WAYLAND_DISPLAY") == nullptr) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  }
  try {
    std::filesystem::current_path(FIMBO_GAME_DIR);
    RequireDerivedFormResource = true;
    Application.Initialize();
    Application.CreateForm(Form1);
    // Replay one fixed game, so that runs compare.
    SetRandSeed(1);
    Hra = THra::Create(*C);
    Application.ShowForms();
    benchmark::AddCustomContext("video driver", VideoDriver());
    benchmark::RunSpecifiedBenchmarks();
  } catch (const EHalt& Stop) {
    return Stop.ExitCode;
  } catch (const std::exception& Error) {
    std::cerr << "window_bench: " << Error.what() << '\n';
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
