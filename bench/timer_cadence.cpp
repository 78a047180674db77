// timer_cadence [SECONDS]
//
// Runs the game's main window with the real event loop (SDL_WaitEventTimeout between timer
// deadlines) for SECONDS (default 10) and reports the cadence of its 100 ms timer: the time of
// every Timer1 event, taken when its handler starts, then the mean interval, the shortest and
// longest, and the worst deviation from 100 ms. Needs a display (DISPLAY); SDL_VIDEODRIVER
// picks another driver by name, but the dummy one has no event wait and polls instead.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <vector>

#include "application/application.h"
#include "runtime/dialogs.h"
#include "unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double Interval = 100.0;

double Milliseconds(Clock::duration Span) {
  return std::chrono::duration<double, std::milli>(Span).count();
}

}  // namespace

int main(int argc, char** argv) {
  const double Seconds = argc > 1 ? std::strtod(argv[1], nullptr) : 10.0;
  if (argc > 2 || Seconds < 1.0) {
    std::cerr << "usage: timer_cadence [SECONDS, at least 1]\n";
    return 2;
  }
  const auto Events = static_cast<std::size_t>(Seconds * 1000.0 / Interval) + 1;
  std::vector<Clock::time_point> Times;
  Times.reserve(Events);
  Clock::time_point Created;
  try {
    std::filesystem::current_path(FIMBO_GAME_DIR);
    RequireDerivedFormResource = true;
    Application.Initialize();
    Created = Clock::now();
    Application.CreateForm(Form1);
    const TNotifyEvent Tick = Form1->Timer1->OnTimer;
    Form1->Timer1->OnTimer = [&Times, &Tick, Events](TObject* Sender) {
      Times.push_back(Clock::now());
      Tick(Sender);
      if (Times.size() == Events) {
        Halt(0);
      }
    };
    Application.Run();
  } catch (const EHalt&) {
    // The last event was measured.
  } catch (const std::exception& Error) {
    std::cerr << "timer_cadence: " << Error.what() << '\n';
    return 1;
  }
  if (Times.size() < 2) {
    std::cerr << "timer_cadence: the window closed after " << Times.size() << " events\n";
    return 1;
  }

  std::vector<double> Intervals;
  for (std::size_t I = 1; I < Times.size(); ++I) {
    Intervals.push_back(Milliseconds(Times[I] - Times[I - 1]));
  }
  double Sum = 0.0;
  double Worst = 0.0;
  long Short = 0;
  for (const double Each : Intervals) {
    Sum += Each;
    Worst = std::max(Worst, std::abs(Each - Interval));
    Short += Each < 95.0 ? 1 : 0;
  }
  const auto [Shortest, Longest] = std::minmax_element(Intervals.begin(), Intervals.end());
  std::printf(
      "timer events:              %zu over %.1f s (first %.1f ms after the form's creation)\n",
      Times.size(), Milliseconds(Times.back() - Times.front()) / 1000.0,
      Milliseconds(Times.front() - Created));
  std::printf("mean interval:             %.3f ms\n", Sum / static_cast<double>(Intervals.size()));
  std::printf("shortest, longest:         %.3f ms, %.3f ms\n", *Shortest, *Longest);
  std::printf("worst deviation from 100:  %.3f ms\n", Worst);
  std::printf("intervals under 95 ms:     %ld\n", Short);
  return 0;
}
