#include "application.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstring>
#include <iostream>
#include <string_view>
#include <utility>

#if defined(__unix__)
#include <langinfo.h>
#endif

#include "dialogs.h"
#include "event_wait.h"
#include "keys.h"
#include "timer_schedule.h"
#include "window_present.h"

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

// The timers' clock: milliseconds of a clock that never jumps.
std::uint64_t Milliseconds() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// A colour of the canvas (0x00BBGGRR) as a pixel of a 32-bit 0x??RRGGBB window surface, the
// usual window format on X11.
constexpr std::uint32_t XrgbOf(TColor Color) {
  return 0xFF000000U | ((Color & 0xFFU) << 16U) | (Color & 0xFF00U) | ((Color >> 16U) & 0xFFU);
}

// The part of a picture placed at (Left, Top) that lies on a surface: picture columns
// [FromX, ToX) of rows [FromY, ToY); empty when FromX >= ToX or FromY >= ToY.
struct TClip {
  int FromX;
  int FromY;
  int ToX;
  int ToY;
};

TClip ClipTo(const TBitmap& Picture, int Left, int Top, const SDL_Surface& Screen) {
  return {std::max(0, -Left), std::max(0, -Top), std::min(Picture.Width(), Screen.w - Left),
          std::min(Picture.Height(), Screen.h - Top)};
}

std::uint32_t* SurfaceRow(SDL_Surface& Screen, int Y) {
  return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(Screen.pixels) +
                                          static_cast<std::ptrdiff_t>(Y) * Screen.pitch);
}

// Converts Count pixels of the canvas to the window surface's format.
void ConvertToXrgb(const TColor* From, std::uint32_t* To, int Count) {
  for (int X = 0; X < Count; ++X) {
    To[X] = XrgbOf(From[X]);
  }
}

// Copies Picture to (Left, Top) of a 32-bit 0x??RRGGBB surface, clipped. SDL's general
// converting blit costs several times more per frame.
void CopyToXrgb(const TBitmap& Picture, int Left, int Top, SDL_Surface& Screen) {
  const TClip Clip = ClipTo(Picture, Left, Top, Screen);
  for (int Y = Clip.FromY; Y < Clip.ToY; ++Y) {
    const TColor* From =
        Picture.Scanlines().data() + static_cast<std::ptrdiff_t>(Y) * Picture.Width();
    ConvertToXrgb(From + Clip.FromX, SurfaceRow(Screen, Top + Y) + Left + Clip.FromX,
                  Clip.ToX - Clip.FromX);
  }
}

// Pixels compared, copied and converted together when a frame is brought up to date.
constexpr int RunLength = 64;

// Brings the part of a 32-bit 0x??RRGGBB surface under Picture, placed at (Left, Top) and
// clipped, up to date with it. LastShown holds the picture as it was last put there (same size;
// brought up to date too): comparing against it in the canvas's own format is a plain memory
// compare, and between two frames of the game most of the field stays as it was, so most of
// the surface is neither converted nor written. Adds to Changed one rectangle for each band of
// consecutive rows that changed, as wide as the changes in the band.
void UpdateXrgb(const TBitmap& Picture, std::vector<TColor>& LastShown, int Left, int Top,
                SDL_Surface& Screen, std::vector<SDL_Rect>& Changed) {
  const TClip Clip = ClipTo(Picture, Left, Top, Screen);
  if (Clip.FromX >= Clip.ToX || Clip.FromY >= Clip.ToY) {
    return;
  }
  int BandTop = -1;
  int BandLeft = 0;
  int BandRight = 0;
  for (int Y = Clip.FromY; Y < Clip.ToY; ++Y) {
    const std::ptrdiff_t Row = static_cast<std::ptrdiff_t>(Y) * Picture.Width();
    const TColor* From = Picture.Scanlines().data() + Row;
    TColor* Was = LastShown.data() + Row;
    int First = Clip.ToX;
    int Last = Clip.FromX;
    if (std::memcmp(From + Clip.FromX, Was + Clip.FromX,
                    static_cast<std::size_t>(Clip.ToX - Clip.FromX) * sizeof(TColor)) != 0) {
      std::uint32_t* To = SurfaceRow(Screen, Top + Y) + Left;
      for (int X = Clip.FromX; X < Clip.ToX; X += RunLength) {
        const int Count = std::min(RunLength, Clip.ToX - X);
        const std::size_t Bytes = static_cast<std::size_t>(Count) * sizeof(TColor);
        if (std::memcmp(From + X, Was + X, Bytes) != 0) {
          std::memcpy(Was + X, From + X, Bytes);
          ConvertToXrgb(From + X, To + X, Count);
          First = std::min(First, X);
          Last = X + Count;
        }
      }
    }
    if (First < Last) {
      if (BandTop < 0) {
        BandTop = Y;
        BandLeft = First;
        BandRight = Last;
      } else {
        BandLeft = std::min(BandLeft, First);
        BandRight = std::max(BandRight, Last);
      }
    } else if (BandTop >= 0) {
      Changed.push_back({Left + BandLeft, Top + BandTop, BandRight - BandLeft, Y - BandTop});
      BandTop = -1;
    }
  }
  if (BandTop >= 0) {
    Changed.push_back({Left + BandLeft, Top + BandTop, BandRight - BandLeft, Clip.ToY - BandTop});
  }
}

bool SamePlaces(const std::vector<SDL_Rect>& A, const std::vector<SDL_Rect>& B) {
  return std::equal(A.begin(), A.end(), B.begin(), B.end(),
                    [](const SDL_Rect& X, const SDL_Rect& Y) { return SDL_RectEquals(&X, &Y); });
}

}  // namespace

// The native side of the application: SDL's video subsystem, one window per shown form, and
// the forms' timers.
struct TApplication::TWindowSystem {
  struct TShownForm {
    TForm* Form;
    WindowPtr Window;
    // Where the image controls were when the window's surface was last composed whole, and
    // their pictures as last put on it.
    std::vector<SDL_Rect> Places;
    std::vector<std::vector<TColor>> ShownPictures;
    // The window system asked for the whole window (shown, exposed, resized): its content on
    // the screen may be gone, even where the frame did not change.
    bool ShowWhole = true;
  };

  bool VideoReady = false;
  TMessageBoxHandler PreviousMessageBox;
  std::vector<TShownForm> Shown;
  TTimerSchedule Schedule{Milliseconds};

  static std::vector<SDL_Rect> PlacesOf(const TForm& Form) {
    std::vector<SDL_Rect> Places;
    for (const auto& Image : Form.Images()) {
      Places.push_back({Image->Left, Image->Top, Image->Picture.Width(), Image->Picture.Height()});
    }
    return Places;
  }

  // Composes the form's client area (background, then each image control unscaled at its
  // place) on the window's surface and shows it. The surface keeps the frame shown last, so
  // usually only the pixels that changed since are written and put on the screen, in one
  // update once the whole frame is composed: a frame never shows half drawn and never
  // flickers. A surface SDL made anew (its userdata does not name the form: after a resize,
  // say) is composed whole, background first; so is every frame on a window format other
  // than 32-bit XRGB.
  static void Paint(TShownForm& Target) {
    SDL_Surface* Screen = SDL_GetWindowSurface(Target.Window.get());
    if (Screen == nullptr) {
      return;  // No surface while the window is minimised on some systems: nothing to show.
    }
    const bool Xrgb = Screen->format->format == SDL_PIXELFORMAT_RGB888 ||
                      Screen->format->format == SDL_PIXELFORMAT_ARGB8888;
    std::vector<SDL_Rect> Places = PlacesOf(*Target.Form);
    if (!Xrgb || Screen->userdata != Target.Form || !SamePlaces(Places, Target.Places)) {
      ComposeWhole(*Target.Form, *Screen, Xrgb);
      Screen->userdata = Xrgb ? Target.Form : nullptr;
      Target.Places = std::move(Places);
      Target.ShownPictures.clear();
      for (const auto& Image : Target.Form->Images()) {
        Target.ShownPictures.push_back(Xrgb ? Image->Picture.Scanlines() : std::vector<TColor>());
      }
      Target.ShowWhole = false;
      PresentWholeSurface(*Target.Window);
      return;
    }
    std::vector<SDL_Rect> Changed;
    const auto Images = Target.Form->Images();
    for (std::size_t I = 0; I < Images.size(); ++I) {
      const TImage& Image = *Images[I];
      UpdateXrgb(Image.Picture, Target.ShownPictures[I], Image.Left, Image.Top, *Screen, Changed);
    }
    if (Target.ShowWhole) {
      Target.ShowWhole = false;
      PresentWholeSurface(*Target.Window);
    } else {
      PresentSurfaceRects(*Target.Window, Changed);
    }
  }

  static void ComposeWhole(const TForm& Form, SDL_Surface& Screen, bool Xrgb) {
    SDL_FillRect(&Screen, nullptr,
                 SDL_MapRGB(Screen.format, BackgroundGrey, BackgroundGrey, BackgroundGrey));
    for (const auto& Image : Form.Images()) {
      const TBitmap& Picture = Image->Picture;
      if (Picture.Width() == 0 || Picture.Height() == 0) {
        continue;
      }
      if (Xrgb) {
        CopyToXrgb(Picture, Image->Left, Image->Top, Screen);
        continue;
      }
      // Any other window format: a view of the image's pixels for SDL to convert; SDL only
      // reads through it.
      const SurfacePtr Source(SDL_CreateRGBSurfaceWithFormatFrom(
          const_cast<TColor*>(Picture.Scanlines().data()), Picture.Width(), Picture.Height(), 32,
          Picture.Width() * static_cast<int>(sizeof(TColor)), SDL_PIXELFORMAT_XBGR8888));
      if (Source) {
        SDL_Rect Place{Image->Left, Image->Top, Picture.Width(), Picture.Height()};
        SDL_BlitSurface(Source.get(), nullptr, &Screen, &Place);
      }
    }
  }

  // Shows the latest frame of every form (Everything: after a timer event or before a message
  // box), or only of those whose windows asked for it.
  void PaintAll(bool Everything) {
    for (TShownForm& Target : Shown) {
      if (Everything || Target.ShowWhole) {
        Paint(Target);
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
            Target->ShowWhole = true;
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
    FWindowSystem->PaintAll(true);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, Title.c_str(), Text.c_str(),
                                 nullptr) != 0) {
      std::cerr << Text << '\n';
    }
  });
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

void TApplication::ShowForms() {
  if (!FWindowSystem->VideoReady) {
    throw Exception("Application.ShowForms called before Application.Initialize");
  }
  std::vector<TWindowSystem::TShownForm>& Shown = FWindowSystem->Shown;
  const std::size_t First = Shown.size();
  for (std::size_t I = First; I < FForms.size(); ++I) {
    TForm& Form = *FForms[I];
    // The window starts hidden and resizable (SDL would otherwise fix its size), and is shown
    // only once it has a frame to show.
    WindowPtr Window(SDL_CreateWindow(Form.Caption.c_str(), Form.Left, Form.Top, Form.ClientWidth,
                                      Form.ClientHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE));
    if (!Window) {
      throw Exception("Cannot create the window \"" + Form.Caption + "\": " + SdlError());
    }
    Shown.push_back({&Form, std::move(Window), {}, {}, true});
  }
  for (std::size_t I = First; I < Shown.size(); ++I) {
    SDL_ShowWindow(Shown[I].Window.get());
    TWindowSystem::Paint(Shown[I]);
  }
}

void TApplication::PaintForms() { FWindowSystem->PaintAll(true); }

void TApplication::Run() {
  if (!FWindowSystem->VideoReady) {
    throw Exception("Application.Run called before Application.Initialize");
  }
  try {
    ShowForms();
    TTimerSchedule& Schedule = FWindowSystem->Schedule;
    bool Running = !FWindowSystem->Shown.empty();
    while (Running) {
      // Sleep in the event wait until the next event or the next timer deadline.
      const std::int64_t Wait = Schedule.WaitTime();
      SDL_Event Event;
      if (WaitForEvent(Event,
                       Wait < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(Wait, INT_MAX))) !=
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
  // OnDestroy first, while every form and its canvas still exist: handlers release what
  // refers to them.
  std::for_each(FForms.rbegin(), FForms.rend(), [](const auto& Form) { Form->DoDestroy(); });
  FWindowSystem->Shown.clear();
  for (const auto& Form : FForms) {
    for (const auto& Timer : Form->Timers()) {
      FWindowSystem->Schedule.Remove(*Timer);
    }
  }
  FForms.clear();
}

void TApplication::ShowException(const std::exception& Error) {
  std::cerr << Error.what() << '\n';
  // Fails when there is no display to show it on; standard error has the text then.
  static_cast<void>(
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Title.c_str(), Error.what(), nullptr));
}
