// The X side of the window tests: a private X server, a connection that reads windows and
// screen pixels from it, and a recorder of the texts that clients draw.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bmp_writer.h"
#include "pictures.h"
#include "process.h"

namespace window_test {

// An X window's id. Xlib's own headers stay in the .cpp files: their macros (None, Bool,
// Status, ...) clash with everything else.
using WindowId = unsigned long;

// Xvfb on a display number it picks itself (-displayfd), so that a test meets neither another
// X server nor another test. No window manager runs on it: windows stay where their programs
// put them, and the keyboard focus goes where a test sets it.
class VirtualDisplay {
 public:
  // Throws std::runtime_error when the server is not up within 10 s. Options go to Xvfb
  // ("-auth", FILE: only clients that have a cookie of FILE's may connect).
  VirtualDisplay(int Width, int Height, const std::vector<std::string>& Options = {});
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  ~VirtualDisplay();

  [[nodiscard]] const std::string& Name() const { return FName; }  // ":N"

  // Sends the server the signal Number (SIGKILL, SIGTERM: the display going away). Every
  // connection to it is dead then: close them, without a word to the server, first.
  void Signal(int Number);

 private:
  std::unique_ptr<ChildProcess> FServer;
  std::string FName;
};

struct WindowState {
  Rect Place;  // on the screen, without borders
  bool Viewable = false;
};

struct SizeLimits {
  std::optional<std::pair<int, int>> Minimum;
  std::optional<std::pair<int, int>> Maximum;
};

// One connection to a display. From its opening on it notes every window mapped on the screen.
class XConnection {
 public:
  explicit XConnection(const std::string& DisplayName);  // throws if it cannot connect
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;
  ~XConnection();

  // The screen's top-level windows, bottom first. A window can vanish at any moment, so every
  // question about one may find nothing.
  std::vector<WindowId> TopLevelWindows();
  std::optional<WindowState> StateOf(WindowId Window);
  std::optional<long> ProcessIdOf(WindowId Window);  // _NET_WM_PID
  // _NET_WM_NAME exactly as stored, when it is of type UTF8_STRING.
  std::optional<std::string> Utf8NameOf(WindowId Window);
  // WM_NAME in UTF-8, as a window manager that reads only it shows it: UTF-8 text as stored,
  // STRING read as Latin-1; nullopt for anything else.
  std::optional<std::string> NameOf(WindowId Window);
  SizeLimits SizeLimitsOf(WindowId Window);  // from WM_NORMAL_HINTS

  // Every top-level window mapped since the connection was opened, in order.
  std::vector<WindowId> MappedWindows();

  // The screen's pixels in Area, as the player sees them.
  bmp::Image Screenshot(const Rect& Area);
  // The same, from two looks in a row that agree: a frame that a program is still putting on
  // the screen piece by piece is never taken. Throws if the screen does not settle in 10 s.
  bmp::Image SteadyScreenshot(const Rect& Area);

  // What a window manager sends when the user closes a window.
  void SendDeleteWindow(WindowId Window);
  // What xkill does: the server closes the connection of the client that made Window.
  void KillClient(WindowId Window);
  void Focus(WindowId Window);
  // The key that types the keysym From types To from now on, with or without Shift, and no
  // other key types To.
  void RemapKey(const std::string& From, const std::string& To);

 private:
  struct TState;
  std::unique_ptr<TState> F;
};

// Records the strings that any client of a display draws as text (core text requests, which
// is how SDL's message boxes write), from its creation on; by the X RECORD extension.
class DrawnTextRecorder {
 public:
  explicit DrawnTextRecorder(const std::string& DisplayName);  // throws if it cannot record
  DrawnTextRecorder(const DrawnTextRecorder&) = delete;
  DrawnTextRecorder& operator=(const DrawnTextRecorder&) = delete;
  ~DrawnTextRecorder();

  // Everything drawn so far, in the order drawn, in UTF-8. (SDL's boxes draw character by
  // character, the text first, then the button's label, again on every repaint.)
  std::string Text();

 private:
  struct TState;
  std::unique_ptr<TState> F;
};

}  // namespace window_test
