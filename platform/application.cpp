#include "application.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <iostream>
#include <string_view>
#include <utility>

#if defined(__unix__)
#include <langinfo.h>
#endif

#include "dialogs.h"
#include "keys.h"
#include "timer_schedule.h"

TApplication Application;

namespace {

// The window's own background, seen wherever no image control covers the client area.
constexpr std::uint8_t BackgroundGrey = 240;

struct WindowDeleter {
  void operator()(SDL_Window* Window) const { SDL_DestroyWindow(Window); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;

struct SurfaceDeleter {
  void operator()(SDL_Surface* Surface) const { SDL_FreeSurface(Surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// X11 sets a window's UTF-8 caption only when the C library's character type is UTF-8, so
// a user's UTF-8 locale is taken as it is, and any other falls back to C.UTF-8 for LC_CTYPE
// alone (which changes nothing else the program does).
void UseUtf8CharacterType() {
  std::setlocale(LC_CTYPE, "");
#if defined(__unix__)
  const char* Codeset = nl_langinfo(CODESET);
  if (Codeset == nullptr || std::string_view(Codeset) != "UTF-8") {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
      std::setlocale(LC_CTYPE, "en_US.UTF-8");
    }
  }
#endif
}

std::string SdlError() { return SDL_GetError(); }

// Copies Picture to (Left, Top) of a 32-bit 0x??RRGGBB surface, clipped, swapping red and blue
// on the way. The usual window format on X11; SDL's general converting blit costs several
// times more per frame.
void CopyToXrgb(const TBitmap& Picture, int Left, int Top, SDL_Surface& Screen) {
  const int FromX = std::max(0, -Left);
  const int FromY = std::max(0, -Top);
  const int ToX = std::min(Picture.Width(), Screen.w - Left);
  const int ToY = std::min(Picture.Height(), Screen.h - Top);
  if (FromX >= ToX || FromY >= ToY) {
    return;
  }
  const TColor* Source = Picture.Scanlines().data();
  auto* Pixels = static_cast<std::uint8_t*>(Screen.pixels);
  for (int Y = FromY; Y < ToY; ++Y) {
    const TColor* From = Source + static_cast<std::ptrdiff_t>(Y) * Picture.Width();
    auto* To = reinterpret_cast<std::uint32_t*>(Pixels + static_cast<std::ptrdiff_t>(Top + Y) *
                                                             Screen.pitch) +
               Left;
    for (int X = FromX; X < ToX; ++X) {
      const TColor Color = From[X];
      To[X] = 0xFF000000U | ((Color & 0xFFU) << 16U) | (Color & 0xFF00U) | ((Color >> 16U) & 0xFFU);
    }
  }
}

}  // namespace

// The native side of the application: SDL's video subsystem and one window per shown form.
struct TApplication::TWindowSystem {
  struct TShownForm {
    TForm* Form;
    WindowPtr Window;
  };

  bool VideoReady = false;
  TMessageBoxHandler PreviousMessageBox;
  std::vector<TShownForm> Shown;

  // Composes the form's client area (background, then each image control unscaled at its
  // place) in the window's back buffer and shows it whole, so a frame never flickers.
  static void Paint(const TShownForm& Target) {
    SDL_Surface* Screen = SDL_GetWindowSurface(Target.Window.get());
    if (Screen == nullptr) {
      return;  // No surface while the window is minimised on some systems: nothing to show.
    }
    SDL_FillRect(Screen, nullptr,
                 SDL_MapRGB(Screen->format, BackgroundGrey, BackgroundGrey, BackgroundGrey));
    for (const auto& Image : Target.Form->Images()) {
      const TBitmap& Picture = Image->Picture;
      if (Picture.Width() == 0 || Picture.Height() == 0) {
        continue;
      }
      if (Screen->format->format == SDL_PIXELFORMAT_RGB888 ||
          Screen->format->format == SDL_PIXELFORMAT_ARGB8888) {
        CopyToXrgb(Picture, Image->Left, Image->Top, *Screen);
        continue;
      }
      // Any other window format: a view of the image's pixels for SDL to convert; SDL only
      // reads through it.
      const SurfacePtr Source(SDL_CreateRGBSurfaceWithFormatFrom(
          const_cast<TColor*>(Picture.Scanlines().data()), Picture.Width(), Picture.Height(), 32,
          Picture.Width() * static_cast<int>(sizeof(TColor)), SDL_PIXELFORMAT_XBGR8888));
      if (Source) {
        SDL_Rect Place{Image->Left, Image->Top, Picture.Width(), Picture.Height()};
        SDL_BlitSurface(Source.get(), nullptr, Screen, &Place);
      }
    }
    SDL_UpdateWindowSurface(Target.Window.get());
  }

  void PaintAll() const {
    for (const TShownForm& Target : Shown) {
      Paint(Target);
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

  // Handles one event; returns false when the event loop must end.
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
            Paint(*Target);
            return true;
          default:
            return true;
        }
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        Word Key = VirtualKeyFromSdlKey(Event.key.keysym.sym);
        TShownForm* Target = FormOfWindow(Event.key.windowID);
        if (Key == 0 || Target == nullptr) {
          return true;
        }
        const TShiftState Shift = ShiftStateFromSdlMod(Event.key.keysym.mod);
        if (Event.type == SDL_KEYDOWN) {
          Target->Form->DoKeyDown(Key, Shift);
        } else {
          Target->Form->DoKeyUp(Key, Shift);
        }
        return true;
      }
      default:
        return true;
    }
  }
};

TApplication::TApplication() : FWindowSystem(std::make_unique<TWindowSystem>()) {}

TApplication::~TApplication() {
  DestroyForms();
  if (FWindowSystem->VideoReady) {
    SetMessageBoxHandler(std::move(FWindowSystem->PreviousMessageBox));
    SDL_Quit();
  }
}

void TApplication::Initialize() {
  if (FWindowSystem->VideoReady) {
    return;
  }
  UseUtf8CharacterType();
  SDL_SetMainReady();
  // A plain window surface: no GPU renderer, which costs far more memory and time per frame
  // than blitting one 800 x 600 picture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Video alone: the joystick and sensor subsystems would make the event wait poll.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw Exception("Cannot open the game window: no display is available (" + SdlError() + ")");
  }
  // Without a display SDL falls back to drivers that draw nowhere; the game would then run
  // unseen. Those are taken only when asked for by name (SDL_VIDEODRIVER).
  const std::string_view Driver = SDL_GetCurrentVideoDriver();
  if (SDL_getenv("SDL_VIDEODRIVER") == nullptr && (Driver == "offscreen" || Driver == "dummy")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw Exception("Cannot open the game window: no display is available (is DISPLAY set?)");
  }
  SDL_StopTextInput();
  FWindowSystem->VideoReady = true;
  FWindowSystem->PreviousMessageBox = SetMessageBoxHandler([this](const std::string& Text) {
    // The box is modal and nothing repaints behind it: show the latest frame first.
    FWindowSystem->PaintAll();
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, Title.c_str(), Text.c_str(),
                                 nullptr) != 0) {
      std::cerr << Text << '\n';
    }
  });
}

void TApplication::AddForm(std::unique_ptr<TForm> Form) {
  FForms.push_back(std::move(Form));
  try {
    FForms.back()->DoCreate();
  } catch (...) {
    FForms.back()->DoDestroy();
    FForms.pop_back();
    throw;
  }
}

void TApplication::Run() {
  if (!FWindowSystem->VideoReady) {
    throw Exception("Application.Run called before Application.Initialize");
  }
  TTimerSchedule Schedule([] { return SDL_GetTicks64(); });
  try {
    for (const auto& Form : FForms) {
      // The window starts hidden and resizable (SDL would otherwise fix its size), and is
      // shown only once it has a frame to show.
      WindowPtr Window(SDL_CreateWindow(Form->Caption.c_str(), Form->Left, Form->Top,
                                        Form->ClientWidth, Form->ClientHeight,
                                        SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE));
      if (!Window) {
        throw Exception("Cannot create the window \"" + Form->Caption + "\": " + SdlError());
      }
      FWindowSystem->Shown.push_back({Form.get(), std::move(Window)});
      for (const auto& Timer : Form->Timers()) {
        Schedule.Add(*Timer);
      }
    }
    for (const auto& Target : FWindowSystem->Shown) {
      SDL_ShowWindow(Target.Window.get());
      TWindowSystem::Paint(Target);
    }
    bool Running = !FWindowSystem->Shown.empty();
    while (Running) {
      // Sleep in the event wait until the next event or the next timer deadline.
      const std::int64_t Wait = Schedule.WaitTime();
      SDL_Event Event;
      if (SDL_WaitEventTimeout(
              &Event, Wait < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(Wait, INT_MAX))) !=
          0) {
        Running = FWindowSystem->Dispatch(Event);
        while (Running && SDL_PollEvent(&Event) != 0) {
          Running = FWindowSystem->Dispatch(Event);
        }
      }
      if (Running && Schedule.FireDue()) {
        FWindowSystem->PaintAll();
      }
    }
  } catch (...) {
    DestroyForms();
    throw;
  }
  DestroyForms();
}

void TApplication::DestroyForms() {
  // OnDestroy first, while every form and its canvas still exist: handlers release what
  // refers to them.
  std::for_each(FForms.rbegin(), FForms.rend(), [](const auto& Form) { Form->DoDestroy(); });
  FWindowSystem->Shown.clear();
  FForms.clear();
}

void TApplication::ShowException(const std::exception& Error) {
  std::cerr << Error.what() << '\n';
  // Fails when there is no display to show it on; standard error has the text then.
  static_cast<void>(
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Title.c_str(), Error.what(), nullptr));
}
