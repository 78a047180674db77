// measure_game GAME_DIR SECONDS RUNS [SERVER_PID [PROGRAM]]
//
// Starts the game (GAME_DIR/fimbo, or PROGRAM, an absolute path, such as the floor program; in
// GAME_DIR) RUNS times on the X display in DISPLAY, lets it
// run SECONDS each time, watches its window from outside and reports, for each run and as the
// median of the runs, on standard output:
//   - when the window was first seen mapped, when it showed the white canvas and when it first
//     showed a frame of the game (most of the sampled pixels as in GAME_DIR/pozadie.bmp, or, in
//     a GAME_DIR without it, where the game plays its own pictures, the one beside PROGRAM; or,
//     where large pictures cover the field, a quarter of them neither black nor white), in
//     milliseconds from the moment just before the game's process was created, with the probe's
//     own resolution (the look before, which did not see it yet);
//   - the CPU time the game used per second of play, from its first frame to SECONDS after
//     start (all its threads, from /proc/PID/task/*/schedstat, in nanoseconds), and the same
//     for the X server when SERVER_PID is given;
//   - its peak resident memory (VmHWM) just before it is closed.
// Then it closes the window as a window manager would (WM_DELETE_WINDOW) and checks that the
// game exits with 0. After each run one line "result RUN FIRST_FRAME_MS CPU_MS_PER_S PEAK_KB"
// is for scripts (scripts/measure-game pairs the game's runs with the floor's). Exits 1 when
// something could not be measured.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "graphics/graphics.h"
#include "support/x11_wm_delete.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The playfield's place in the game window and the rows looked at for the first frame. The
// first tick draws the opaque background over the whole field, so any of them turns.
constexpr int FieldWidth = 800;
constexpr std::array<int, 5> SampledRows{0, 150, 300, 450, 599};
constexpr auto PollPause = 200us;
constexpr auto StartLimit = 10s;
constexpr auto ExitLimit = 5s;

double Milliseconds(Clock::duration Span) {
  return std::chrono::duration<double, std::milli>(Span).count();
}

// CPU time of every thread of process Pid so far, in nanoseconds; nothing once it is gone.
std::optional<std::uint64_t> CpuNanoseconds(pid_t Pid) {
  std::error_code Error;
  const std::filesystem::path Tasks = "/proc/" + std::to_string(Pid) + "/task";
  std::uint64_t Total = 0;
  bool Any = false;
  for (const auto& Task : std::filesystem::directory_iterator(Tasks, Error)) {
    std::ifstream In(Task.path() / "schedstat");
    std::uint64_t OnCpu = 0;
    if (In >> OnCpu) {
      Total += OnCpu;
      Any = true;
    }
  }
  if (Error || !Any) {
    return std::nullopt;
  }
  return Total;
}

// One line "Key:   value kB" of /proc/PID/status, in kB.
std::optional<long> StatusKilobytes(pid_t Pid, const std::string& Key) {
  std::ifstream In("/proc/" + std::to_string(Pid) + "/status");
  std::string Line;
  while (std::getline(In, Line)) {
    if (Line.rfind(Key + ":", 0) == 0) {
      return std::strtol(Line.c_str() + Key.size() + 1, nullptr, 10);
    }
  }
  return std::nullopt;
}

// Errors about a window that went away between two requests are expected here; the default
// handler would end the probe.
int IgnoreXError(Display* /*Server*/, XErrorEvent* /*Error*/) { return 0; }

struct DisplayCloser {
  void operator()(Display* Server) const { XCloseDisplay(Server); }
};

// What a look at the window found: not painted yet, the white canvas before the first tick, or
// a frame of the game (the background with the sprites over it).
enum class TLook { Unpainted, White, Game };

class TWatcher {
 public:
  explicit TWatcher(Display& Server)
      : FServer(Server), FPidAtom(XInternAtom(&Server, "_NET_WM_PID", False)) {}

  // The top-level window whose _NET_WM_PID is Pid, if there is one.
  std::optional<Window> FindWindowOf(pid_t Pid) {
    Window Root = 0;
    Window Parent = 0;
    Window* Children = nullptr;
    unsigned int Count = 0;
    if (XQueryTree(&FServer, DefaultRootWindow(&FServer), &Root, &Parent, &Children, &Count) == 0) {
      return std::nullopt;
    }
    std::optional<Window> Found;
    for (unsigned int I = 0; I < Count && !Found; ++I) {
      if (PidOf(Children[I]) == Pid) {
        Found = Children[I];
      }
    }
    if (Children != nullptr) {
      XFree(Children);
    }
    return Found;
  }

  bool IsMapped(Window Target) {
    XWindowAttributes Attributes{};
    return XGetWindowAttributes(&FServer, Target, &Attributes) != 0 &&
           Attributes.map_state == IsViewable;
  }

  // What the sampled rows of the playfield show; nothing when the window cannot be read.
  std::optional<TLook> Look(Window Target, const TBitmap& Background) {
    long White = 0;
    long LikeBackground = 0;
    long Coloured = 0;
    long Total = 0;
    for (const int Row : SampledRows) {
      XImage* Image = XGetImage(&FServer, Target, 0, Row, FieldWidth, 1, AllPlanes, ZPixmap);
      if (Image == nullptr) {
        return std::nullopt;
      }
      const bool Rgb =
          Image->red_mask == 0xFF0000U && Image->green_mask == 0xFF00U && Image->blue_mask == 0xFFU;
      for (int X = 0; X < FieldWidth && Rgb; ++X) {
        const unsigned long Pixel = XGetPixel(Image, X, 0) & 0xFFFFFFU;
        White += Pixel == 0xFFFFFFU ? 1 : 0;
        Coloured += Pixel != 0xFFFFFFU && Pixel != 0 ? 1 : 0;
        const TColor Expected = Background.Canvas.Pixels(X, Row);
        const unsigned long ExpectedPixel =
            ((Expected & 0xFFU) << 16U) | (Expected & 0xFF00U) | ((Expected >> 16U) & 0xFFU);
        LikeBackground += Pixel == ExpectedPixel ? 1 : 0;
        ++Total;
      }
      XDestroyImage(Image);
      if (!Rgb) {
        return std::nullopt;
      }
    }
    if (White == Total) {
      return TLook::White;
    }
    // Keys and the figure may cover some of the sampled pixels; most show the background.
    // Pictures that cover most of the field (large keys) are told from a window not painted
    // yet (black, or the root window's black and white weave) by their colours: the first look
    // after the white canvas where a quarter of the samples are neither black nor white.
    return LikeBackground * 2 > Total || Coloured * 4 > Total ? TLook::Game : TLook::Unpainted;
  }

  // Asks the window to close, as a window manager does when its close button is pressed.
  void RequestClose(Window Target) {
    SendWmDeleteWindow(FServer, Target);
    XFlush(&FServer);
  }

 private:
  std::optional<pid_t> PidOf(Window Candidate) {
    Atom Type = 0;
    int Format = 0;
    unsigned long Items = 0;
    unsigned long After = 0;
    unsigned char* Data = nullptr;
    std::optional<pid_t> Pid;
    if (XGetWindowProperty(&FServer, Candidate, FPidAtom, 0, 1, False, XA_CARDINAL, &Type, &Format,
                           &Items, &After, &Data) == Success &&
        Data != nullptr) {
      if (Type == XA_CARDINAL && Format == 32 && Items == 1) {
        Pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(Data));
      }
      XFree(Data);
    }
    return Pid;
  }

  Display& FServer;
  Atom FPidAtom;
};

// Waits for Pid to end, at most Limit; its exit status, or nothing when it did not end.
std::optional<int> WaitForExit(pid_t Pid, Clock::duration Limit) {
  const auto Deadline = Clock::now() + Limit;
  while (Clock::now() < Deadline) {
    int ExitStatus = 0;
    const pid_t Ended = waitpid(Pid, &ExitStatus, WNOHANG);
    if (Ended == Pid) {
      return ExitStatus;
    }
    if (Ended < 0) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(10ms);
  }
  return std::nullopt;
}

// Raised when a run could not be measured; says why.
struct EMeasurement {
  std::string Reason;
};

// Ends the game, if it still runs, and reports why the run failed.
[[noreturn]] void Fail(const std::string& Reason, pid_t Game) {
  if (Game > 0) {
    kill(Game, SIGKILL);
    waitpid(Game, nullptr, 0);
  }
  throw EMeasurement{Reason};
}

struct TRun {
  double MappedMs;
  std::optional<double> WhiteMs;
  double FirstFrameMs;
  double NotYetMs;
  double WidestGapMs;
  long Looks;
  double PlaySeconds;
  double GameCpuMsPerSecond;
  std::optional<double> ServerCpuMsPerSecond;
  long PeakKb;
};

pid_t StartGame(const std::filesystem::path& GameDir, const std::filesystem::path& Program) {
  const pid_t Game = fork();
  if (Game < 0) {
    Fail("fork failed", 0);
  }
  if (Game == 0) {
    if (chdir(GameDir.c_str()) == 0) {
      execl(Program.c_str(), Program.filename().c_str(), static_cast<char*>(nullptr));
    }
    std::perror("measure_game: cannot start the game");
    _exit(127);
  }
  return Game;
}

TRun MeasureOnce(TWatcher& Watcher, const TBitmap& Background, const std::filesystem::path& GameDir,
                 const std::filesystem::path& Program, double Seconds, pid_t Server) {
  const auto Start = Clock::now();
  const pid_t Game = StartGame(GameDir, Program);

  // Look as often as the server answers (with a short pause) until the first frame of the game
  // shows. It appeared after the server answered the look before (which still saw something
  // else) began, and before the look that saw it ended: the report gives both.
  std::optional<Window> GameWindow;
  std::optional<Clock::time_point> Mapped;
  std::optional<Clock::time_point> FirstWhite;
  std::optional<Clock::time_point> FirstFrame;
  Clock::time_point NotYet = Start;
  Clock::duration WidestGap{};
  long Looks = 0;
  Clock::time_point PreviousBegin = Start;
  while (!FirstFrame) {
    const auto Begin = Clock::now();
    if (Begin - Start > StartLimit) {
      Fail("no frame of the game within 10 s", Game);
    }
    if (waitpid(Game, nullptr, WNOHANG) == Game) {
      Fail("the game ended before its first frame", 0);
    }
    if (!GameWindow) {
      GameWindow = Watcher.FindWindowOf(Game);
    }
    if (GameWindow && Watcher.IsMapped(*GameWindow)) {
      if (!Mapped) {
        Mapped = Begin;
      }
      const std::optional<TLook> Seen = Watcher.Look(*GameWindow, Background);
      const auto End = Clock::now();
      if (Seen == TLook::Game) {
        FirstFrame = End;
      } else if (Seen) {
        NotYet = Begin;
        if (Seen == TLook::White && !FirstWhite) {
          FirstWhite = End;
        }
      }
      if (Looks > 0) {
        WidestGap = std::max(WidestGap, Begin - PreviousBegin);
      }
      PreviousBegin = Begin;
      ++Looks;
    }
    std::this_thread::sleep_for(PollPause);
  }

  const std::optional<std::uint64_t> GameCpuAtFrame = CpuNanoseconds(Game);
  const std::optional<std::uint64_t> ServerCpuAtFrame =
      Server > 0 ? CpuNanoseconds(Server) : std::nullopt;
  const auto PlayFrom = Clock::now();
  std::this_thread::sleep_until(
      Start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Seconds)));
  const std::optional<std::uint64_t> GameCpuAtEnd = CpuNanoseconds(Game);
  const std::optional<std::uint64_t> ServerCpuAtEnd =
      Server > 0 ? CpuNanoseconds(Server) : std::nullopt;
  const auto PlayEnd = Clock::now();
  const std::optional<long> PeakKb = StatusKilobytes(Game, "VmHWM");
  if (!GameCpuAtFrame || !GameCpuAtEnd || !PeakKb) {
    Fail("the game ended during the measurement", Game);
  }

  Watcher.RequestClose(*GameWindow);
  const std::optional<int> ExitStatus = WaitForExit(Game, ExitLimit);
  if (!ExitStatus) {
    Fail("the game did not end within 5 s of WM_DELETE_WINDOW", Game);
  }
  if (!WIFEXITED(*ExitStatus) || WEXITSTATUS(*ExitStatus) != 0) {
    Fail("the game did not exit with 0 when its window was closed", 0);
  }

  TRun Run{};
  Run.MappedMs = Milliseconds(*Mapped - Start);
  if (FirstWhite) {
    Run.WhiteMs = Milliseconds(*FirstWhite - Start);
  }
  Run.FirstFrameMs = Milliseconds(*FirstFrame - Start);
  Run.NotYetMs = Milliseconds(NotYet - Start);
  Run.WidestGapMs = Milliseconds(WidestGap);
  Run.Looks = Looks;
  Run.PlaySeconds = std::chrono::duration<double>(PlayEnd - PlayFrom).count();
  Run.GameCpuMsPerSecond =
      static_cast<double>(*GameCpuAtEnd - *GameCpuAtFrame) / 1e6 / Run.PlaySeconds;
  if (ServerCpuAtFrame && ServerCpuAtEnd) {
    Run.ServerCpuMsPerSecond =
        static_cast<double>(*ServerCpuAtEnd - *ServerCpuAtFrame) / 1e6 / Run.PlaySeconds;
  }
  Run.PeakKb = *PeakKb;
  return Run;
}

void Print(const TRun& Run) {
  std::printf("  window mapped:           %.1f ms after start\n", Run.MappedMs);
  if (Run.WhiteMs) {
    std::printf("  white canvas seen:       %.1f ms after start\n", *Run.WhiteMs);
  }
  std::printf(
      "  first frame of the game: %.1f ms after start (not there yet at %.1f ms; %ld "
      "looks, at most %.2f ms apart)\n",
      Run.FirstFrameMs, Run.NotYetMs, Run.Looks, Run.WidestGapMs);
  std::printf("  game CPU per second:     %.3f ms (%.3f %% of one core) over %.1f s of play\n",
              Run.GameCpuMsPerSecond, Run.GameCpuMsPerSecond / 10.0, Run.PlaySeconds);
  if (Run.ServerCpuMsPerSecond) {
    std::printf("  X server CPU per second: %.3f ms (%.3f %% of one core)\n",
                *Run.ServerCpuMsPerSecond, *Run.ServerCpuMsPerSecond / 10.0);
  }
  std::printf("  peak resident memory:    %.1f MB (VmHWM %ld kB)\n",
              static_cast<double>(Run.PeakKb) / 1024.0, Run.PeakKb);
}

template <class TValue>
double Median(const std::vector<TRun>& Runs, TValue Value) {
  std::vector<double> Values(Runs.size());
  std::transform(Runs.begin(), Runs.end(), Values.begin(), Value);
  std::sort(Values.begin(), Values.end());
  const std::size_t Middle = Values.size() / 2;
  return Values.size() % 2 == 1 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 6) {
    std::cerr << "usage: measure_game GAME_DIR SECONDS RUNS [SERVER_PID [PROGRAM]]\n";
    return 2;
  }
  const std::filesystem::path GameDir = argv[1];
  const double Seconds = std::strtod(argv[2], nullptr);
  const long Runs = std::strtol(argv[3], nullptr, 10);
  const pid_t Server = argc >= 5 ? static_cast<pid_t>(std::strtol(argv[4], nullptr, 10)) : 0;
  const std::filesystem::path Program = argc == 6 ? std::filesystem::path(argv[5]) : "./fimbo";
  if (Seconds < 2.0 || Runs < 1) {
    std::cerr << "measure_game: SECONDS must be at least 2 and RUNS at least 1\n";
    return 2;
  }

  const std::unique_ptr<Display, DisplayCloser> Connection(XOpenDisplay(nullptr));
  if (!Connection) {
    std::cerr << "measure_game: cannot open the display (is DISPLAY set?)\n";
    return 1;
  }
  XSetErrorHandler(IgnoreXError);
  TBitmap Background;
  try {
    const std::filesystem::path Reference =
        std::filesystem::exists(GameDir / "pozadie.bmp") ? GameDir : Program.parent_path();
    Background.LoadFromFile((Reference / "pozadie.bmp").string());
  } catch (const std::exception& Error) {
    std::cerr << "measure_game: " << Error.what() << '\n';
    return 1;
  }
  if (Background.Width() < FieldWidth || Background.Height() <= SampledRows.back()) {
    std::cerr << "measure_game: pozadie.bmp is smaller than the playfield\n";
    return 1;
  }
  TWatcher Watcher(*Connection);

  std::vector<TRun> Measured;
  Measured.reserve(static_cast<std::size_t>(Runs));
  for (long I = 1; I <= Runs; ++I) {
    try {
      Measured.push_back(MeasureOnce(Watcher, Background, GameDir, Program, Seconds, Server));
    } catch (const EMeasurement& Failure) {
      std::cerr << "measure_game: run " << I << ": " << Failure.Reason << '\n';
      return 1;
    }
    std::printf("run %ld of %ld:\n", I, Runs);
    Print(Measured.back());
    std::printf("result %ld %.1f %.3f %ld\n", I, Measured.back().FirstFrameMs,
                Measured.back().GameCpuMsPerSecond, Measured.back().PeakKb);
    std::fflush(stdout);
  }

  std::printf("median of %ld runs:\n", Runs);
  std::printf("  first frame of the game: %.1f ms after start\n",
              Median(Measured, [](const TRun& Run) { return Run.FirstFrameMs; }));
  const double GameCpu = Median(Measured, [](const TRun& Run) { return Run.GameCpuMsPerSecond; });
  std::printf("  game CPU per second:     %.3f ms (%.3f %% of one core)\n", GameCpu,
              GameCpu / 10.0);
  if (Server > 0) {
    const double ServerCpu =
        Median(Measured, [](const TRun& Run) { return Run.ServerCpuMsPerSecond.value_or(0.0); });
    std::printf("  X server CPU per second: %.3f ms (%.3f %% of one core)\n", ServerCpu,
                ServerCpu / 10.0);
  }
  const double PeakKb =
      Median(Measured, [](const TRun& Run) { return static_cast<double>(Run.PeakKb); });
  std::printf("  peak resident memory:    %.1f MB\n", PeakKb / 1024.0);
  return 0;
}
