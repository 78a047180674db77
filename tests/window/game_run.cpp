/*
 * Runs the game on a virtual X display and lets a test watch and steer it. The constructor brings
 * up the display first and then what connects to it: the X connection, the recorder of drawn texts
 * and, if asked for, openbox. Start launches the game there in the run's directory, and the window
 * lookups and WaitForExit use the process it made, so Start has to come before them. A window or
 * an exit that does not come in time is thrown as an error, while WaitForMessage just returns
 * false.
 */
#include "game_run.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace window_test {

namespace {

// Xlib's default handler ends the whole process on an error such as BadWindow, which a window
// destroyed between being listed and being asked about would cause. The handler is set for the
// process, not for one connection.
int IgnoreErrors(Display* /*Connection*/, XErrorEvent* /*Error*/) { return 0; }

// Every window of the display, top-level or not: a window manager puts the programs' windows
// into frames of its own.
std::vector<WindowId> AllWindows(const std::string& DisplayName) {
  XSetErrorHandler(IgnoreErrors);
  Display* Connection = XOpenDisplay(DisplayName.c_str());
  if (Connection == nullptr) {
    throw std::runtime_error("cannot connect to the X display " + DisplayName);
  }
  std::vector<WindowId> Found;
  // Windows still to be asked for their children, starting from the root; the root itself is not
  // put into Found.
  std::vector<Window> Left{DefaultRootWindow(Connection)};
  while (!Left.empty()) {
    const Window Parent = Left.back();
    Left.pop_back();
    Window Root = 0;
    Window ItsParent = 0;
    Window* Children = nullptr;
    unsigned Count = 0;
    // A window that has gone since it was listed gives 0 here and is passed over, its children
    // with it.
    if (XQueryTree(Connection, Parent, &Root, &ItsParent, &Children, &Count) != 0) {
      for (unsigned I = 0; I < Count; ++I) {
        Found.push_back(Children[I]);
        Left.push_back(Children[I]);
      }
      if (Children != nullptr) {
        XFree(Children);
      }
    }
  }
  XCloseDisplay(Connection);
  return Found;
}

// Extra server arguments for a depth other than 24: 1802 by 1202 at depth 16 gives "-screen 0
// 1802x1202x16".
std::vector<std::string> ServerOptions(const GameRunOptions& Options) {
  if (Options.Depth == 24) {
    return {};
  }
  // A later -screen 0 stands in for the one VirtualDisplay gives.
  return {"-screen", "0",
          std::to_string(Options.Width) + "x" + std::to_string(Options.Height) + "x" +
              std::to_string(Options.Depth)};
}

}  // namespace

GameRun::GameRun(const GameRunOptions& Options) {
  // -noreset: the server keeps its state (an output switched off) between clients.
  std::vector<std::string> Server = ServerOptions(Options);
  Server.emplace_back("-noreset");
  FDisplay = std::make_unique<VirtualDisplay>(Options.Width, Options.Height, Server);
  FX = std::make_unique<XConnection>(FDisplay->Name());
  FDrawnTexts = std::make_unique<DrawnTextRecorder>(FDisplay->Name());
  if (Options.WindowManager) {
    LaunchOptions Manager;
    Manager.Arguments = {"openbox", "--sm-disable"};
    Manager.Environment = {{"DISPLAY", FDisplay->Name()}};
    Manager.OutputFile = FDirectory.Path() / "window-manager";
    FWindowManager = std::make_unique<ChildProcess>(Manager);
    // Up once it names its check window on the root.
    if (!WaitUntil([&] {
          LaunchOptions Ask;
          Ask.Arguments = {"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"};
          Ask.Environment = {{"DISPLAY", FDisplay->Name()}};
          Ask.OutputFile = FDirectory.Path() / "wm-check";
          // xprop can exit with 0 though the property is not set, so its output must also hold a
          // window id.
          return RunToEnd(Ask, Patience).IsExitCode(0) &&
                 ReadText(Ask.OutputFile).find("window id") != std::string::npos;
        })) {
      throw std::runtime_error("openbox did not start");
    }
  }
}

// The game goes before the window manager, and both before the members are destroyed, so the
// display is still there when they end.
GameRun::~GameRun() {
  FGame.reset();
  FWindowManager.reset();
}

void GameRun::UseDefaultPictures() const {
  for (const std::string& File : PictureFiles) {
    // Overwriting lets this be called again, or over pictures already written; copy_file would
    // otherwise throw on an existing file.
    std::filesystem::copy_file(DefaultPicturesDirectory() / File, FDirectory.Path() / File,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

void GameRun::Start(const std::vector<std::string>& Arguments) {
  // The former game goes first, so that two never share the display and the output file.
  FGame.reset();
  LaunchOptions Options;
  Options.Arguments = {GameExecutable().string()};
  Options.Arguments.insert(Options.Arguments.end(), Arguments.begin(), Arguments.end());
  Options.WorkingDirectory = FDirectory.Path();
  Options.OutputFile = FDirectory.Path() / "output";
  // LC_ALL would outrank LANG, and the last two variables could lead SDL away from the virtual
  // display, so all three are taken out.
  Options.Environment = {{"DISPLAY", FDisplay->Name()},
                         {"LANG", "C.UTF-8"},
                         {"LC_ALL", std::nullopt},
                         {"SDL_VIDEODRIVER", std::nullopt},
                         {"WAYLAND_DISPLAY", std::nullopt}};
#ifdef FIMBO_LSAN_SUPPRESSIONS
  // Options the caller has set for the leak checker take precedence over the suppressions built in
  // here.
  if (std::getenv("LSAN_OPTIONS") == nullptr) {
    Options.Environment.emplace_back("LSAN_OPTIONS", "suppressions=" FIMBO_LSAN_SUPPRESSIONS);
  }
#endif
  FGame = std::make_unique<ChildProcess>(Options);
}

ExitStatus GameRun::Close(WindowId Window) {
  FX->SendDeleteWindow(Window);
  return WaitForExit();
}

WindowId GameRun::GameWindow() {
  std::optional<WindowId> Found;
  WaitUntil([&] {
    for (const WindowId Window : AllWindows(FDisplay->Name())) {
      const auto State = FX->StateOf(Window);
      // The process id tells the game's window from the window manager's frames and other
      // programs' windows.
      if (State && State->Viewable && FX->ProcessIdOf(Window) == FGame->Pid()) {
        Found = Window;
        return true;
      }
    }
    // True here only stops the waiting early once the game has ended; Found stays empty and the
    // error below reports how it ended.
    return FGame->WaitForExit(0ms).has_value();
  });
  if (!Found) {
    throw std::runtime_error("the game's window did not appear (" + State() + ")");
  }
  return *Found;
}

WindowId GameRun::MessageBox() {
  std::optional<WindowId> Found;
  WaitUntil([&] {
    for (const WindowId Window : AllWindows(FDisplay->Name())) {
      const auto State = FX->StateOf(Window);
      // The box is known by its title rather than its process; either name property will do.
      if (State && State->Viewable &&
          (FX->Utf8NameOf(Window) == MessageBoxTitle || FX->NameOf(Window) == MessageBoxTitle)) {
        Found = Window;
        return true;
      }
    }
    return FGame->WaitForExit(0ms).has_value();
  });
  if (!Found) {
    throw std::runtime_error("no message box appeared (" + State() + ")");
  }
  return *Found;
}

// Sends Return, gives the box a second to go, and sends it again if it is still viewable, until
// the outer wait runs out. A box that was unmapped counts as gone just as a destroyed one does.
void GameRun::DismissMessageBox(WindowId Box) {
  // A key that comes while the box is still settling on the screen can be lost.
  const bool Gone = WaitUntil([&] {
    Xdotool({"key", "--window", std::to_string(Box), "Return"});
    return WaitUntil(
        [&] {
          const auto State = FX->StateOf(Box);
          return !State || !State->Viewable;
        },
        1s);
  });
  if (!Gone) {
    throw std::runtime_error("the message box did not go on Return");
  }
}

bool GameRun::WaitForMessage(const std::string& Message) {
  // The recorded texts run together, the button's label right after the message: "GRATULUJEM" is
  // looked for as "GRATULUJEMOK". A longer message that merely begins with these words does not
  // match.
  return WaitUntil([&] { return FDrawnTexts->Text().find(Message + "OK") != std::string::npos; });
}

ExitStatus GameRun::WaitForExit() {
  if (const auto Ended = FGame->WaitForExit(Patience)) {
    return *Ended;
  }
  throw std::runtime_error("the game did not end");
}

std::string GameRun::Output() const { return ReadText(FDirectory.Path() / "output"); }

std::string GameRun::State() {
  // A wait of 0 ms only asks whether the game has ended, so this can be called while it runs.
  const auto Ended = FGame ? FGame->WaitForExit(0ms) : std::nullopt;
  return Ended ? "the game ended with " + Ended->Describe() + "; it wrote: " + Output()
               : "the game is running";
}

bool GameRun::CursorIsHidden() {
  Display* Connection = XOpenDisplay(FDisplay->Name().c_str());
  if (Connection == nullptr) {
    throw std::runtime_error("cannot connect to the X display " + FDisplay->Name());
  }
  XFixesCursorImage* Image = XFixesGetCursorImage(Connection);
  // No image counts as not hidden, so a failed request cannot pass for a hidden cursor.
  bool Hidden = Image != nullptr;
  if (Image != nullptr) {
    const std::size_t Count = static_cast<std::size_t>(Image->width) * Image->height;
    for (std::size_t I = 0; I < Count; ++I) {
      // The shift leaves the alpha byte: 0xFF000000 gives 255, a visible black pixel, and one such
      // pixel settles the answer as not hidden.
      Hidden = Hidden && (Image->pixels[I] >> 24U) == 0;  // ARGB: no alpha, nothing shown
    }
    XFree(Image);
  }
  XCloseDisplay(Connection);
  return Hidden;
}

void GameRun::Xdotool(const std::vector<std::string>& Arguments) const {
  LaunchOptions Options;
  Options.Arguments = {"xdotool"};
  Options.Arguments.insert(Options.Arguments.end(), Arguments.begin(), Arguments.end());
  Options.Environment = {{"DISPLAY", FDisplay->Name()}};
  // Returns only after xdotool has ended, so a keydown has been sent before the caller goes on to
  // its next step.
  const ExitStatus Ran = RunToEnd(Options, Patience);
  if (!Ran.IsExitCode(0)) {
    // Arguments must not be empty, since its first element names the command in the error.
    throw std::runtime_error("xdotool " + Arguments.front() + " ended with " + Ran.Describe());
  }
}

}  // namespace window_test
