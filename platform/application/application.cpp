#include "application/application.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "application/event_wait.h"
#include "application/full_screen.h"
#include "application/message_box.h"
#include "application/timer_schedule.h"
#include "forms/send_keys.h"
#include "input/input_devices.h"
#include "input/key_event.h"
#include "runtime/dialogs.h"
#include "screen/frame_presenter.h"
#include "screen/window_icon.h"
#include "screen/window_placement.h"
#include "screen/window_present.h"
#include "sdl/sdl_handles.h"
#include "system/character_type.h"
#include "system/display_connection.h"
#include "system/freed_memory.h"
#include "system/stop_signals.h"

// Never destroyed: the entry ends it with Terminate, and nothing of it runs at exit, where a
// static destructor would tear down SDL after the statics it uses are gone.
TApplication& Application = *new TApplication;

namespace {

std::string SdlError() { return SDL_GetError(); }

// The timers' clock: milliseconds of a clock that never jumps (SDL's, where the C++ library's
// would keep 64 kB more of that library resident).
std::uint64_t Milliseconds() { return SDL_GetTicks64(); }

// Held while a box is up, which may stay for as long as the player likes: no word about a
// display that does not answer meanwhile. The way on from the box is bounded again.
class TPatienceRelaxed {
 public:
  explicit TPatienceRelaxed(TDisplayPatience* Patience) : FPatience(Patience) {
    if (FPatience != nullptr) {
      FPatience->Relax();
    }
  }
  TPatienceRelaxed(const TPatienceRelaxed&) = delete;
  TPatienceRelaxed& operator=(const TPatienceRelaxed&) = delete;
  ~TPatienceRelaxed() {
    if (FPatience != nullptr) {
      FPatience->Expect(0);
    }
  }

 private:
  TDisplayPatience* FPatience;
};

#ifdef FIMBO_TEST_HOOKS
// For the window tests of a display lost while the game closes (builds with tests only):
// FIMBO_TEST_PAUSE_BEFORE_WINDOWS_GO=MS says so on standard error and waits MS milliseconds
// before the windows are destroyed, so that a test can take the display away just then.
void PauseBeforeTheWindowsGo() {
  const char* Pause = SDL_getenv("FIMBO_TEST_PAUSE_BEFORE_WINDOWS_GO");
  if (Pause != nullptr) {
    std::fprintf(stderr, "test hook: the windows go in %s ms\n", Pause);
    SDL_Delay(static_cast<Uint32>(std::strtoul(Pause, nullptr, 10)));
  }
}
#endif

}  // namespace

// The native side of the application: SDL's video subsystem, one window per shown form, and
// the forms' timers.
struct TApplication::TWindowSystem {
  struct TShownForm {
    TForm* Form;
    WindowPtr Window;
    // After the window, so destroyed before it: the presenter gives back the picture it keeps
    // in the window's surface.
    TFramePresenter Presenter;
    TFullScreen FullScreen;

    // F11, Alt+Enter, --fullscreen: the window and its frames between the desktop and full
    // screen.
    void SwitchFullScreen() {
      FullScreen.Toggle(*Window);
      Presenter.SetFullScreen(FullScreen.On());
    }
  };

  bool Initialized = false;
  bool VideoReady = false;
  // Set when no window system could be reached: no box is tried then, which would only fail
  // the same way (and have Xlib say its reason a second time).
  bool NoDisplay = false;
  // From the connecting to the display on, until Terminate.
  std::unique_ptr<TDisplayPatience> Patience;
  TMessageBoxHandler PreviousMessageBox;
  std::vector<TShownForm> Shown;
  TTimerSchedule Schedule{Milliseconds};
  TInputDevices Devices;

  // Shows the latest frame of every form (Everything: after a timer event or before a message
  // box), or only of those whose windows asked for it.
  void PaintAll(bool Everything) {
    for (TShownForm& Target : Shown) {
      if (Everything || Target.Presenter.WholeAsked()) {
        Target.Presenter.Present(*Target.Window);
      }
    }
  }

  // The shown form an event belongs to. Key-ups sent when the window loses the focus carry no
  // window, so anything unmatched goes to the main form.
  TShownForm* FormOfWindow(Uint32 WindowId) {
    for (TShownForm& Target : Shown) {
      if (SDL_GetWindowID(Target.Window.get()) == WindowId) {
        return &Target;
      }
    }
    return Shown.empty() ? nullptr : Shown.data();
  }

  // Handles one event; returns false when the event loop must end. A window that needs
  // showing again is only marked: it is painted once after all waiting events.
  bool Dispatch(const SDL_Event& Event) {
    switch (Event.type) {
      case SDL_QUIT:
        return false;
      case SDL_WINDOWEVENT: {
        TShownForm* Target = FormOfWindow(Event.window.windowID);
        if (Target == nullptr) {
          return true;
        }
        switch (Event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            return Target != Shown.data();  // Closing the main window ends the program.
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            Target->Presenter.ShowWholeNext();
            return true;
          default:
            return true;
        }
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // Switching full screen is the window's: the key still goes on to the form, as every
        // key does.
        if (Event.type == SDL_KEYDOWN && IsFullScreenKey(Event.key) && !Shown.empty()) {
          FormOfWindow(Event.key.windowID)->SwitchFullScreen();
        }
        const std::optional<TKeyChange> Key = KeyOfEvent(Event.key);
        TShownForm* Target = FormOfWindow(Event.key.windowID);
        if (!Key || Target == nullptr) {
          return true;
        }
        SendKey(*Target->Form, Key->Key, Key->Pressed, Key->Shift);
        return true;
      }
      default:
        // The devices steer the main form, as the keys do when no window has them.
        Devices.Handle(Event, [this](TArrow Arrow, bool Pressed) {
          if (!Shown.empty()) {
            SendArrow(*Shown.front().Form, Arrow, Pressed);
          }
        });
        return true;
    }
  }
};

TApplication::TApplication()
    : Title(FIMBO_SHORT_NAME), FWindowSystem(std::make_unique<TWindowSystem>()) {}

TApplication::~TApplication() = default;

void TApplication::Terminate() {
  DestroyForms();
  if (FWindowSystem->Initialized) {
    FWindowSystem->Initialized = false;
    FWindowSystem->VideoReady = false;
    SetMessageBoxHandler(std::move(FWindowSystem->PreviousMessageBox));
    FWindowSystem->Devices.Close();
    SDL_Quit();
    SetGameConnected(false);
  }
  FWindowSystem->Patience.reset();
}

void TApplication::Initialize() {
  if (FWindowSystem->Initialized) {
    return;
  }
  UseUtf8CharacterType();
  ReturnFreedMemory();
  EndProcessOnLostDisplay();
  IgnoreClosingWindowsBadWindow();
  CatchStopSignals();
  SDL_SetMainReady();
  // The stop signals are the application's own (stop_signals.h), also while a box is up.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A plain window surface: no GPU renderer, which costs far more memory and time per frame
  // than blitting one 800 x 600 picture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  FWindowSystem->Initialized = true;
  // SDL shows its message boxes without its video subsystem, so this box works from here on.
  FWindowSystem->PreviousMessageBox = SetMessageBoxHandler([this](const std::string& Text) {
    // The box is modal and nothing repaints behind it: show the latest frame first.
    FWindowSystem->PaintAll(true);
    // Dismissing a message box goes on with the program, as closing the window would end it.
    const TStopSignalsEndWith WhileUp(0);
    const TDisplayWatch Watch(
        FWindowSystem->Shown.empty() ? nullptr : FWindowSystem->Shown.front().Window.get());
    TPatienceRelaxed Relaxed(FWindowSystem->Patience.get());
    if (FWindowSystem->NoDisplay || !ShowMessageBox(TMessageBoxKind::Information, Title, Text)) {
      std::fprintf(stderr, "%s\n", Text.c_str());
    }
  });
}

void TApplication::OpenWindowSystem() {
  if (FWindowSystem->VideoReady) {
    return;
  }
  ChooseVideoDriver();
  FWindowSystem->NoDisplay = false;
  if (!FWindowSystem->Patience) {
    FWindowSystem->Patience = std::make_unique<TDisplayPatience>();
  }
  FWindowSystem->Patience->Expect(0);
  // Video, and the game controllers below; no sensors, which would make the event wait poll.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    // A stop signal that broke off the connecting ends the game as a stop does.
    if (StopAsked()) {
      throw EHalt{0};
    }
    // SDL shows its boxes on the display without its video; a driver asked for by name may
    // have failed while that display works.
    FWindowSystem->NoDisplay = !VideoDriverAskedFor();
    throw Exception("Cannot open the game window: " + NoDisplayReason(SdlError()));
  }
  // Without a display SDL falls back to drivers that draw nowhere; the game would then run
  // unseen. Those are taken only when asked for by name (SDL_VIDEODRIVER).
  const std::string_view Driver = SDL_GetCurrentVideoDriver();
  if (!VideoDriverAskedFor() && (Driver == "offscreen" || Driver == "dummy")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    FWindowSystem->NoDisplay = true;
    throw Exception("Cannot open the game window: " + NoDisplayReason(""));
  }
  SDL_StopTextInput();
  FWindowSystem->VideoReady = true;
  SetGameConnected(true);
  // Without controllers the game plays on the keys alone.
  FWindowSystem->Devices.Open();
}

void TApplication::AddForm(std::unique_ptr<TForm> Form) {
  FForms.push_back(std::move(Form));
  TForm& Created = *FForms.back();
  // The timers run from the form's creation, before its OnCreate, as they do in a form loaded
  // from its layout: the first event comes one interval after that, however long the window
  // then takes to appear.
  TTimerSchedule& Schedule = FWindowSystem->Schedule;
  for (const auto& Timer : Created.Timers()) {
    Schedule.Add(*Timer);
  }
  try {
    Created.DoCreate();
  } catch (...) {
    for (const auto& Timer : Created.Timers()) {
      Schedule.Remove(*Timer);
    }
    Created.DoDestroy();
    FForms.pop_back();
    throw;
  }
}

namespace {

// Moves a new, hidden window into the usable area of the display it opens on when the form's
// place would leave a part of it off that area (a small screen, a scaled one, a panel).
void FitOnDisplay(SDL_Window& Window, const TForm& Form) {
  const int Display = SDL_GetWindowDisplayIndex(&Window);
  SDL_Rect Usable;
  if (Display < 0 || SDL_GetDisplayUsableBounds(Display, &Usable) != 0) {
    return;
  }
  TWindowFrame Frame;
  if (SDL_GetWindowBordersSize(&Window, &Frame.Top, &Frame.Left, &Frame.Bottom, &Frame.Right) !=
      0) {
    Frame = {};
  }
  const TScreenPoint Wanted{Form.Left, Form.Top};
  const TScreenPoint Place = PlaceWindow({Usable.x, Usable.y, Usable.w, Usable.h}, Wanted,
                                         Form.ClientWidth, Form.ClientHeight, Frame);
  if (Place != Wanted) {
    SDL_SetWindowPosition(&Window, Place.X, Place.Y);
  }
}

}  // namespace

void TApplication::ShowForms() {
  if (!FWindowSystem->Initialized) {
    throw Exception("Application.ShowForms called before Application.Initialize");
  }
  OpenWindowSystem();
  std::vector<TWindowSystem::TShownForm>& Shown = FWindowSystem->Shown;
  const std::size_t First = Shown.size();
  for (std::size_t I = First; I < FForms.size(); ++I) {
    TForm& Form = *FForms[I];
    // The window starts hidden, and is shown only once it has a frame to show.
    WindowPtr Window(SDL_CreateWindow(Form.Caption.c_str(), Form.Left, Form.Top, Form.ClientWidth,
                                      Form.ClientHeight,
                                      SDL_WINDOW_HIDDEN | PlatformWindowFlags()));
    if (!Window) {
      throw Exception("Cannot create the window \"" + Form.Caption + "\": " + SdlError());
    }
    if (SDL_GetWindowPixelFormat(Window.get()) == SDL_PIXELFORMAT_UNKNOWN &&
        SDL_GetWindowSurface(Window.get()) == nullptr) {
      throw Exception("Cannot show the window \"" + Form.Caption +
                      "\": " + UndrawableScreenReason(*Window, SdlError()));
    }
    SetGameIcon(*Window);
    FitOnDisplay(*Window, Form);
    Shown.push_back({&Form, std::move(Window), TFramePresenter(Form), {}});
  }
  if (FullScreenAtStart && First == 0 && !Shown.empty()) {
    Shown.front().SwitchFullScreen();
  }
  for (std::size_t I = First; I < Shown.size(); ++I) {
    SDL_ShowWindow(Shown[I].Window.get());
    Shown[I].Presenter.Present(*Shown[I].Window);
  }
}

void TApplication::PaintForms() { FWindowSystem->PaintAll(true); }

void TApplication::Run() {
  if (!FWindowSystem->Initialized) {
    throw Exception("Application.Run called before Application.Initialize");
  }
  try {
    if (!StopAsked()) {  // a stop signal while the forms were made: no window shown at all
      ShowForms();
    }
    TTimerSchedule& Schedule = FWindowSystem->Schedule;
    bool Running = !FWindowSystem->Shown.empty();
    while (Running && !StopAsked()) {
      // Sleep in the event wait until the next event or the next timer deadline.
      const std::int64_t Wait = Schedule.WaitTime();
      if (Wait < 0) {
        FWindowSystem->Patience->Relax();
      } else {
        FWindowSystem->Patience->Expect(
            static_cast<int>(std::min<std::int64_t>(Wait, INT_MAX / 2)));
      }
      SDL_Event Event;
      if (WaitForEvent(
              Event, Wait < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(Wait, INT_MAX)),
              FWindowSystem->Devices,
              FWindowSystem->Shown.empty() ? nullptr : FWindowSystem->Shown.front().Window.get()) !=
          0) {
        Running = FWindowSystem->Dispatch(Event);
        while (Running && SDL_PollEvent(&Event) != 0) {
          Running = FWindowSystem->Dispatch(Event);
        }
      }
      if (Running) {
        // A tick's frame and any window's request to be shown again: one paint each.
        FWindowSystem->PaintAll(Schedule.FireDue());
      }
    }
  } catch (...) {
    DestroyForms();
    throw;
  }
  DestroyForms();
}

void TApplication::DestroyForms() {
  // Taken out first, so that a second call (from an error on the way) finds nothing left to
  // destroy twice.
  std::vector<std::unique_ptr<TForm>> Forms = std::move(FForms);
  FForms.clear();
  std::vector<TWindowSystem::TShownForm> Shown = std::move(FWindowSystem->Shown);
  FWindowSystem->Shown.clear();
  // OnDestroy first, while every form and its canvas still exist: handlers release what
  // refers to them.
  std::for_each(Forms.rbegin(), Forms.rend(), [](const auto& Form) { Form->DoDestroy(); });
#ifdef FIMBO_TEST_HOOKS
  if (!Shown.empty()) {
    PauseBeforeTheWindowsGo();
  }
#endif
  Shown.clear();
  for (const auto& Form : Forms) {
    for (const auto& Timer : Form->Timers()) {
      FWindowSystem->Schedule.Remove(*Timer);
    }
  }
}

void TApplication::ShowException(const std::exception& Error) {
  // Memory that ran out outside the pictures' loading (which names the file) is said plainly,
  // not as the library's type name.
  const char* Text =
      dynamic_cast<const std::bad_alloc*>(&Error) != nullptr ? "Not enough memory" : Error.what();
  // From here on the program heads for exit code 1, also when a stop signal ends it.
  EndStoppedWith(1);
  // A failed write (a pipe whose reader has gone) changes nothing: the box still comes.
  std::fprintf(stderr, "%s\n", Text);
  if (FWindowSystem->NoDisplay) {
    return;
  }
  const TStopSignalsEndWith WhileUp(1);
  TPatienceRelaxed Relaxed(FWindowSystem->Patience.get());
  // Fails when there is no display to show it on; standard error has the text then.
  static_cast<void>(ShowMessageBox(TMessageBoxKind::Error, Title, Text));
}
