// Linux and the other X11 desktops: SDL on X11 (libX11, loaded by SDL, is the one this links),
// or on Wayland where a Wayland display is named.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): sigaction is POSIX, not C++
#include <time.h>    // NOLINT(modernize-deprecated-headers): timer_create is POSIX, not C++
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "system/display_connection.h"
#include "system/game_process.h"

namespace {

std::string Variable(const char* Name) {
  const char* Value = SDL_getenv(Name);
  return Value == nullptr ? std::string() : std::string(Value);
}

void Write(const char* Text) {
  std::size_t Left = std::strlen(Text);
  while (Left > 0) {
    const ssize_t Written = write(STDERR_FILENO, Text, Left);
    if (Written <= 0) {
      return;
    }
    Text += Written;
    Left -= static_cast<std::size_t>(Written);
  }
}

// Whether the game holds a connection of its own (SDL's video is up). Copied into a box's
// child process when SDL forks it.
std::atomic<bool> GameConnected{false};
// One line however many ways notice the loss at once.
std::atomic<bool> Reported{false};

// Async-signal-safe: write and _exit only; the program may be anywhere, even inside malloc.
[[noreturn]] void ReportLostAndEnd(const char* Name) {
  if (!Reported.exchange(true)) {
    Write("Lost the connection to the display \"");
    Write(Name != nullptr ? Name : "");
    Write("\"\n");
  }
  _exit(1);
}

// libX11 calls this when a connection fails (SDL's, or a message box's own); it must not
// return (libX11 would exit, running static destructors over a dead connection). SDL shows
// its boxes from a child process of the game: that one ends silently when the game has a
// connection of its own, which then fails too and says it.
int OnLostConnection(Display* Connection) {
  if (getpid() != GameProcess() && GameConnected) {
    _exit(1);
  }
  ReportLostAndEnd(Connection != nullptr ? DisplayString(Connection) : nullptr);
}

XErrorHandler XlibErrorHandler = nullptr;

// libX11 calls this for an error the server reports about one request (SDL installs its own
// in front, which calls this one). SDL wakes its event wait by sending an event to the game's
// window from a second connection; when the window is closed just then, the server may destroy
// the window before it delivers that event, and answers BadWindow, which Xlib's own handler
// would make an exit in the middle of the game's orderly end. That one is ignored; every other
// error goes on to Xlib's handler.
int OnRequestError(Display* Connection, XErrorEvent* Error) {
  if (Error->error_code == BadWindow && Error->request_code == X_SendEvent) {
    return 0;
  }
  return XlibErrorHandler != nullptr ? XlibErrorHandler(Connection, Error) : 0;
}

}  // namespace

void EndProcessOnLostDisplay() {
  RememberGameProcess();
  XSetIOErrorHandler(OnLostConnection);
}

void IgnoreClosingWindowsBadWindow() {
  // Before SDL's video starts, which keeps the handler it finds and calls it.
  XlibErrorHandler = XSetErrorHandler(OnRequestError);
}

void SetGameConnected(bool Connected) { GameConnected = Connected; }

struct TDisplayWatch::TState {
  std::array<int, 2> Stop{-1, -1};
  std::thread Watcher;
};

TDisplayWatch::TDisplayWatch(SDL_Window* Window) {
  SDL_SysWMinfo Info;
  SDL_VERSION(&Info.version);
  if (Window == nullptr || SDL_GetWindowWMInfo(Window, &Info) != SDL_TRUE ||
      Info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  auto State = std::make_unique<TState>();
  if (pipe2(State->Stop.data(), O_CLOEXEC) != 0) {
    return;
  }
  // Only the socket is watched, never read: Xlib's connection belongs to the waiting thread.
  // POLLRDHUP: the server closed it; pending events do not wake the watcher.
  const int Socket = ConnectionNumber(Info.info.x11.display);
  const std::string Name = DisplayString(Info.info.x11.display);
  const int StopRead = State->Stop[0];
  State->Watcher = std::thread([Socket, StopRead, Name] {
    std::array<pollfd, 2> Watched{{{Socket, POLLRDHUP, 0}, {StopRead, POLLIN, 0}}};
    while (poll(Watched.data(), Watched.size(), -1) < 0 && errno == EINTR) {
    }
    if (Watched[1].revents == 0 && (Watched[0].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
      ReportLostAndEnd(Name.c_str());
    }
  });
  F = std::move(State);
}

TDisplayWatch::~TDisplayWatch() {
  if (!F) {
    return;
  }
  // One byte into an empty pipe: it can neither block nor fail.
  const ssize_t Woken = write(F->Stop[1], "x", 1);
  static_cast<void>(Woken);
  F->Watcher.join();
  close(F->Stop[0]);
  close(F->Stop[1]);
}

namespace {

// What the patience's timer says, written before the timer is first set: the handler only
// writes it.
std::array<char, 512> PatienceText{};

void OnDisplayPatienceOver(int /*Signal*/) {
  const int SavedErrno = errno;
  Write(PatienceText.data());
  errno = SavedErrno;
}

// Which display the game connects to, for the user: "the display ":0"" or "the Wayland
// display "wayland-0"", or "" when none is named.
std::string DisplayNamed() {
  const std::string X11 = Variable("DISPLAY");
  if (!X11.empty()) {
    return "the display \"" + X11 + "\"";
  }
  const std::string Wayland = Variable("WAYLAND_DISPLAY");
  if (!Wayland.empty()) {
    return "the Wayland display \"" + Wayland + "\"";
  }
  return "";
}

// Whether the process has no file descriptors to spare: a connection to a display takes a few
// (its socket, the authority file, a second connection for SDL's wake-ups).
bool DescriptorsRanOut() {
  constexpr int Needed = 4;
  std::array<int, Needed> Opened{};
  int Count = 0;
  int Error = 0;
  while (Count < Needed) {
    const int Descriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (Descriptor < 0) {
      Error = errno;
      break;
    }
    Opened[static_cast<std::size_t>(Count++)] = Descriptor;
  }
  for (int I = 0; I < Count; ++I) {
    close(Opened[static_cast<std::size_t>(I)]);
  }
  return Count < Needed && (Error == EMFILE || Error == ENFILE);
}

}  // namespace

// The timer is set a little later than the patience asks (at most ReArmSlack), so that the
// event loop's Expect on every tick sets it again only once in ReArmSlack of play, where it would
// otherwise make a system call a tick: the line comes 5 to 6 s after the program went away.
constexpr std::int64_t ReArmSlackNanoseconds = 1'000'000'000;

std::int64_t MonotonicNanoseconds() {
  timespec Now{};
  clock_gettime(CLOCK_MONOTONIC, &Now);  // read in user space, no system call
  return std::int64_t{Now.tv_sec} * 1'000'000'000 + Now.tv_nsec;
}

struct TDisplayPatience::TState {
  timer_t Timer{};
  // When the timer is set to go off (CLOCK_MONOTONIC, ns); 0 while it is off.
  std::int64_t GoesOffAt = 0;
};

TDisplayPatience::TDisplayPatience() {
  std::string Text = DisplayNamed();
  Text = (Text.empty() ? std::string("the display") : Text) +
         " does not answer; still waiting (Ctrl+C to stop)\n";
  Text[0] = 'T';  // the start of a sentence
  const std::size_t Length = std::min(Text.size(), PatienceText.size() - 1);
  std::copy_n(Text.begin(), Length, PatienceText.begin());
  PatienceText[Length] = '\0';
  // A realtime signal of its own (none of SDL's or the C library's); SA_RESTART, so that the
  // call it interrupts goes on as if nothing happened (Xlib and xcb retry their waits).
  struct sigaction Action {};
  Action.sa_handler = OnDisplayPatienceOver;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESTART;
  sigevent Expiry{};
  Expiry.sigev_notify = SIGEV_SIGNAL;
  Expiry.sigev_signo = SIGRTMIN;
  auto State = std::make_unique<TState>();
  if (sigaction(SIGRTMIN, &Action, nullptr) == 0 &&
      timer_create(CLOCK_MONOTONIC, &Expiry, &State->Timer) == 0) {
    F = std::move(State);
  }
}

TDisplayPatience::~TDisplayPatience() {
  if (F) {
    timer_delete(F->Timer);
  }
}

void TDisplayPatience::Expect(int Milliseconds) {
  if (!F) {
    return;
  }
  const std::int64_t Due = MonotonicNanoseconds() +
                           (std::int64_t{Milliseconds} + DisplayPatienceMilliseconds) * 1'000'000;
  if (F->GoesOffAt >= Due && F->GoesOffAt <= Due + ReArmSlackNanoseconds) {
    return;  // set already, within the slack
  }
  F->GoesOffAt = Due + ReArmSlackNanoseconds;
  itimerspec At{};
  At.it_value.tv_sec = static_cast<time_t>(F->GoesOffAt / 1'000'000'000);
  At.it_value.tv_nsec = static_cast<long>(F->GoesOffAt % 1'000'000'000);
  timer_settime(F->Timer, TIMER_ABSTIME, &At, nullptr);
}

void TDisplayPatience::Relax() {
  if (F && F->GoesOffAt != 0) {
    const itimerspec Off{};
    timer_settime(F->Timer, 0, &Off, nullptr);
    F->GoesOffAt = 0;
  }
}

void ChooseVideoDriver() {
  if (!VideoDriverAskedFor() && Variable("WAYLAND_DISPLAY").empty()) {
    // Over an empty SDL_VIDEODRIVER too, which SDL would otherwise take as the driver's name.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  }
}

bool VideoDriverAskedFor() { return !Variable("SDL_VIDEODRIVER").empty(); }

std::string NoDisplayReason(const std::string& SdlReason) {
  if (VideoDriverAskedFor()) {
    return "the video driver \"" + Variable("SDL_VIDEODRIVER") + "\" (SDL_VIDEODRIVER) " +
           (SdlReason.empty() ? "draws nowhere" : "does not start: " + SdlReason);
  }
  if (DescriptorsRanOut()) {
    return "the program has run out of file descriptors (ulimit -n)";
  }
  const std::string Named = DisplayNamed();
  // SDL says "x11 not available" (any driver's name) when it could not connect: any other
  // reason came from a display it reached.
  const std::string_view NotReached = " not available";
  const bool Reached = !SdlReason.empty() && SdlReason != "No available video device" &&
                       !(SdlReason.size() >= NotReached.size() &&
                         SdlReason.compare(SdlReason.size() - NotReached.size(), NotReached.size(),
                                           NotReached) == 0);
  if (!Named.empty() && Reached) {
    return "SDL cannot use " + Named + ": " + SdlReason;
  }
  if (!Named.empty()) {
    return "cannot connect to " + Named;
  }
  return "no display is available (DISPLAY is not set)";
}

namespace {

// The X11 side of a window of SDL's; nullopt on Wayland or when SDL does not say.
std::optional<SDL_SysWMinfo> X11Info(SDL_Window& Window) {
  SDL_SysWMinfo Info;
  SDL_VERSION(&Info.version);
  if (SDL_GetWindowWMInfo(&Window, &Info) != SDL_TRUE || Info.subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  return Info;
}

// The window a property of Holder names (a WINDOW property), or 0.
::Window WindowProperty(Display* Connection, ::Window Holder, Atom Property) {
  Atom Type = 0;
  int Format = 0;
  unsigned long Items = 0;
  unsigned long Remaining = 0;
  unsigned char* Data = nullptr;
  ::Window Found = 0;
  if (XGetWindowProperty(Connection, Holder, Property, 0, 1, False, XA_WINDOW, &Type, &Format,
                         &Items, &Remaining, &Data) == Success &&
      Type == XA_WINDOW && Format == 32 && Items == 1 && Data != nullptr) {
    std::memcpy(&Found, Data, sizeof Found);
  }
  if (Data != nullptr) {
    XFree(Data);
  }
  return Found;
}

}  // namespace

std::string UndrawableScreenReason(SDL_Window& Window, const std::string& SdlReason) {
  const std::optional<SDL_SysWMinfo> Info = X11Info(Window);
  if (!Info) {
    return "the screen's pixel format is not one the game can draw on (" + SdlReason + ")";
  }
  Display* Connection = Info->info.x11.display;
  XWindowAttributes Attributes{};
  const int Depth = XGetWindowAttributes(Connection, Info->info.x11.window, &Attributes) != 0
                        ? Attributes.depth
                        : DefaultDepth(Connection, DefaultScreen(Connection));
  return "the screen of " + DisplayNamed() + " has a depth of " + std::to_string(Depth) +
         " bits, which the game cannot draw on (SDL: " + SdlReason + ")";
}

bool WindowSystemMakesFullScreen(SDL_Window& Window) {
  const std::optional<SDL_SysWMinfo> Info = X11Info(Window);
  if (!Info) {
    return true;
  }
  // A window manager that follows the desktop's conventions names its check window on the
  // root and on that window itself, and lists the full-screen state among those it supports.
  Display* Connection = Info->info.x11.display;
  const ::Window Root = DefaultRootWindow(Connection);
  const Atom Check = XInternAtom(Connection, "_NET_SUPPORTING_WM_CHECK", False);
  const ::Window Manager = WindowProperty(Connection, Root, Check);
  if (Manager == 0 || WindowProperty(Connection, Manager, Check) != Manager) {
    return false;
  }
  Atom Type = 0;
  int Format = 0;
  unsigned long Items = 0;
  unsigned long Remaining = 0;
  unsigned char* Data = nullptr;
  bool Supported = false;
  if (XGetWindowProperty(Connection, Root, XInternAtom(Connection, "_NET_SUPPORTED", False), 0,
                         4096, False, XA_ATOM, &Type, &Format, &Items, &Remaining,
                         &Data) == Success &&
      Type == XA_ATOM && Format == 32 && Data != nullptr) {
    const Atom FullScreen = XInternAtom(Connection, "_NET_WM_STATE_FULLSCREEN", False);
    for (unsigned long I = 0; I < Items; ++I) {
      Atom Listed = 0;
      std::memcpy(&Listed, Data + (I * sizeof(Atom)), sizeof Listed);
      Supported = Supported || Listed == FullScreen;
    }
  }
  if (Data != nullptr) {
    XFree(Data);
  }
  return Supported;
}
