// x11_close_window [--timeout SECONDS] [--after SECONDS] (--pid PID | --name TITLE)
//
// Closes a window the way a window manager does when the user clicks its close button: sends
// it the WM_DELETE_WINDOW message of the WM_PROTOCOLS protocol, which the program answers by
// closing in order. (xdotool windowclose destroys the window instead, which the program sees as
// an X error.) Waits until a viewable window of process PID (_NET_WM_PID), or one whose title
// is TITLE, takes that message; lets it live --after seconds more; then sends the message and
// prints the window's id. Uses the display of $DISPLAY.
//
// Exit code 0 when the message was sent, 1 when no such window appeared within --timeout
// seconds (default 30) or the display cannot be opened, 2 for a usage error.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/x11_wm_delete.h"

namespace {

struct XFreeDeleter {
  void operator()(void* Data) const { XFree(Data); }
};
template <class T>
using XPtr = std::unique_ptr<T, XFreeDeleter>;

struct DisplayCloser {
  void operator()(Display* Connection) const { XCloseDisplay(Connection); }
};

struct Options {
  double Timeout = 30;
  double After = 0;
  std::optional<long> Pid;
  std::optional<std::string> Name;
};

// A window may go away between finding it and asking about it; that is no error here.
int IgnoreErrors(Display* /*Connection*/, XErrorEvent* /*Error*/) { return 0; }

class Windows {
 public:
  explicit Windows(Display& Connection)
      : FConnection(Connection),
        FPid(Intern("_NET_WM_PID")),
        FName(Intern("_NET_WM_NAME")),
        FUtf8(Intern("UTF8_STRING")),
        FDelete(Intern("WM_DELETE_WINDOW")) {}

  // The first viewable window, anywhere in the tree, that matches and takes WM_DELETE_WINDOW.
  std::optional<Window> Find(const Options& Wanted) {
    return FindUnder(DefaultRootWindow(&FConnection), Wanted);
  }

  void SendDelete(Window Target) {
    SendWmDeleteWindow(FConnection, Target);
    XSync(&FConnection, False);
  }

 private:
  Atom Intern(const char* Name) { return XInternAtom(&FConnection, Name, False); }

  std::optional<Window> FindUnder(Window Parent, const Options& Wanted) {
    Window Root = 0;
    Window Up = 0;
    Window* Children = nullptr;
    unsigned int Count = 0;
    if (XQueryTree(&FConnection, Parent, &Root, &Up, &Children, &Count) == 0) {
      return std::nullopt;
    }
    const XPtr<Window> Owned(Children);
    for (unsigned int I = 0; I < Count; ++I) {
      if (Matches(Children[I], Wanted)) {
        return Children[I];
      }
      if (const std::optional<Window> Found = FindUnder(Children[I], Wanted)) {
        return Found;
      }
    }
    return std::nullopt;
  }

  bool Matches(Window Candidate, const Options& Wanted) {
    XWindowAttributes Attributes{};
    if (XGetWindowAttributes(&FConnection, Candidate, &Attributes) == 0 ||
        Attributes.map_state != IsViewable || !TakesDelete(Candidate)) {
      return false;
    }
    if (Wanted.Pid && PidOf(Candidate) != Wanted.Pid) {
      return false;
    }
    return !Wanted.Name || TitleOf(Candidate) == Wanted.Name;
  }

  bool TakesDelete(Window Candidate) {
    Atom* Protocols = nullptr;
    int Count = 0;
    if (XGetWMProtocols(&FConnection, Candidate, &Protocols, &Count) == 0) {
      return false;
    }
    const XPtr<Atom> Owned(Protocols);
    for (int I = 0; I < Count; ++I) {
      if (Protocols[I] == FDelete) {
        return true;
      }
    }
    return false;
  }

  // Up to 1024 items of the property, in its own type and format.
  std::optional<std::vector<unsigned char>> Property(Window Candidate, Atom Name, Atom Type,
                                                     int& Format, unsigned long& Items) {
    Atom ActualType = 0;
    unsigned long After = 0;
    unsigned char* Data = nullptr;
    if (XGetWindowProperty(&FConnection, Candidate, Name, 0, 1024, False, Type, &ActualType,
                           &Format, &Items, &After, &Data) != Success) {
      return std::nullopt;
    }
    const XPtr<unsigned char> Owned(Data);
    if (Data == nullptr || ActualType != Type) {
      return std::nullopt;
    }
    // Xlib hands 32-bit items back as longs.
    const std::size_t ItemSize = Format == 32 ? sizeof(long) : static_cast<std::size_t>(Format / 8);
    return std::vector<unsigned char>(Data, Data + Items * ItemSize);
  }

  std::optional<long> PidOf(Window Candidate) {
    int Format = 0;
    unsigned long Items = 0;
    const auto Bytes = Property(Candidate, FPid, XA_CARDINAL, Format, Items);
    if (!Bytes || Format != 32 || Items < 1) {
      return std::nullopt;
    }
    long Pid = 0;
    std::copy_n(Bytes->data(), sizeof Pid, reinterpret_cast<unsigned char*>(&Pid));
    return Pid;
  }

  // _NET_WM_NAME (UTF-8) when set, else WM_NAME.
  std::optional<std::string> TitleOf(Window Candidate) {
    int Format = 0;
    unsigned long Items = 0;
    if (const auto Bytes = Property(Candidate, FName, FUtf8, Format, Items)) {
      return std::string(Bytes->begin(), Bytes->end());
    }
    if (const auto Bytes = Property(Candidate, XA_WM_NAME, XA_STRING, Format, Items)) {
      return std::string(Bytes->begin(), Bytes->end());
    }
    return std::nullopt;
  }

  Display& FConnection;
  Atom FPid;
  Atom FName;
  Atom FUtf8;
  Atom FDelete;
};

std::optional<Options> Parse(int argc, char** argv) {
  Options Parsed;
  const std::vector<std::string_view> Arguments(argv + 1, argv + argc);
  for (std::size_t I = 0; I + 1 < Arguments.size(); I += 2) {
    const std::string Value(Arguments[I + 1]);
    char* End = nullptr;
    if (Arguments[I] == "--timeout") {
      Parsed.Timeout = std::strtod(Value.c_str(), &End);
    } else if (Arguments[I] == "--after") {
      Parsed.After = std::strtod(Value.c_str(), &End);
    } else if (Arguments[I] == "--pid") {
      Parsed.Pid = std::strtol(Value.c_str(), &End, 10);
    } else if (Arguments[I] == "--name") {
      Parsed.Name = Value;
      continue;
    } else {
      return std::nullopt;
    }
    if (End == Value.c_str() || *End != '\0') {
      return std::nullopt;
    }
  }
  if (Arguments.size() % 2 != 0 || (!Parsed.Pid && !Parsed.Name)) {
    return std::nullopt;
  }
  return Parsed;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> Wanted = Parse(argc, argv);
  if (!Wanted) {
    std::fputs(
        "usage: x11_close_window [--timeout SECONDS] [--after SECONDS] (--pid PID | --name "
        "TITLE)\n",
        stderr);
    return 2;
  }
  const std::unique_ptr<Display, DisplayCloser> Connection(XOpenDisplay(nullptr));
  if (!Connection) {
    std::fputs("x11_close_window: cannot open the display $DISPLAY\n", stderr);
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  Windows Tree(*Connection);

  using Clock = std::chrono::steady_clock;
  const auto Deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(Wanted->Timeout));
  std::optional<Window> Target;
  while (!(Target = Tree.Find(*Wanted))) {
    if (Clock::now() >= Deadline) {
      std::fputs("x11_close_window: no such window\n", stderr);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(Wanted->After));
  Tree.SendDelete(*Target);
  std::printf("0x%lx\n", *Target);
  return 0;
}
