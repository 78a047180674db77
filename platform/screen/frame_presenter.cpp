#include "screen/frame_presenter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "screen/scaled_frame.h"
#include "screen/window_present.h"
#include "sdl/sdl_handles.h"

namespace {

// The window's own background, seen wherever no image control covers the client area.
constexpr std::uint8_t BackgroundGrey = 240;

// How a window surface takes the pictures' pixels: as they are (32 bits, red and blue where
// the picture's layout keeps them, the top byte unused), made opaque (the same with alpha), or
// through SDL's converting blit (any other).
enum class TTaking { AsTheyAre, Opaque, Converted };

TTaking TakingOf(const SDL_Surface& Screen, TPixelLayout Layout) {
  const bool Xrgb = Layout == TPixelLayout::Xrgb;
  switch (Screen.format->format) {
    case SDL_PIXELFORMAT_XRGB8888:
      return Xrgb ? TTaking::AsTheyAre : TTaking::Converted;
    case SDL_PIXELFORMAT_ARGB8888:
      return Xrgb ? TTaking::Opaque : TTaking::Converted;
    case SDL_PIXELFORMAT_XBGR8888:
      return Xrgb ? TTaking::Converted : TTaking::AsTheyAre;
    case SDL_PIXELFORMAT_ABGR8888:
      return Xrgb ? TTaking::Converted : TTaking::Opaque;
    default:
      return TTaking::Converted;
  }
}

// Writes the part Part of Picture (in the picture's coordinates, inside it and inside the
// surface), placed at (Left, Top), to the surface.
void WritePart(const TBitmap& Picture, const TRect& Part, int Left, int Top, SDL_Surface& Screen) {
  const std::span<const TPixel> Pixels = Picture.LayoutPixels();
  const TTaking Taking = TakingOf(Screen, Picture.PixelLayout());
  if (Taking == TTaking::Converted) {
    // A view of the picture's pixels for SDL to convert; SDL only reads through it.
    const SurfacePtr Source(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<TPixel*>(Pixels.data()), Picture.Width(), Picture.Height(), 32,
        static_cast<int>(Picture.LayoutStride()) * static_cast<int>(sizeof(TPixel)),
        Picture.PixelLayout() == TPixelLayout::Xrgb ? SDL_PIXELFORMAT_XRGB8888
                                                    : SDL_PIXELFORMAT_XBGR8888));
    if (Source) {
      SDL_Rect From{Part.Left, Part.Top, Part.Right - Part.Left, Part.Bottom - Part.Top};
      SDL_Rect To{Left + Part.Left, Top + Part.Top, From.w, From.h};
      SDL_BlitSurface(Source.get(), &From, &Screen, &To);
    }
    return;
  }
  const auto Count = static_cast<std::size_t>(Part.Right - Part.Left);
  const std::ptrdiff_t Stride = Picture.LayoutStride();
  const std::ptrdiff_t Pitch = Screen.pitch;
  auto* Surface = static_cast<std::uint8_t*>(Screen.pixels);
  // Offsets of the row's first pixel in the picture and (in bytes) on the surface.
  std::ptrdiff_t From = (static_cast<std::ptrdiff_t>(Part.Top) * Stride) + Part.Left;
  std::ptrdiff_t To = (static_cast<std::ptrdiff_t>(Top + Part.Top) * Pitch) +
                      (static_cast<std::ptrdiff_t>(Left + Part.Left) * 4);
  const std::ptrdiff_t End = From + (static_cast<std::ptrdiff_t>(Part.Bottom - Part.Top) * Stride);
  if (Taking == TTaking::AsTheyAre) {
    for (; From != End; From += Stride, To += Pitch) {
      std::memcpy(Surface + To, Pixels.data() + From, Count * sizeof(TPixel));
    }
    return;
  }
  for (; From != End; From += Stride, To += Pitch) {
    for (std::size_t X = 0; X < Count; ++X) {
      const std::uint32_t Pixel = Pixels[static_cast<std::size_t>(From) + X] | 0xFF000000U;
      std::memcpy(Surface + To + (X * 4), &Pixel, sizeof Pixel);
    }
  }
}

// The part of Part (picture coordinates) that lies on the surface when the picture is placed
// at (Left, Top).
TRect OnSurface(const TRect& Part, int Left, int Top, const SDL_Surface& Screen) {
  return {std::max(Part.Left, -Left), std::max(Part.Top, -Top),
          std::min(Part.Right, Screen.w - Left), std::min(Part.Bottom, Screen.h - Top)};
}

void PlacesOf(const TForm& Form, std::vector<SDL_Rect>& Places) {
  Places.clear();
  for (const auto& Image : Form.Images()) {
    Places.push_back({Image->Left, Image->Top, Image->Picture.Width(), Image->Picture.Height()});
  }
}

bool SamePlaces(const std::vector<SDL_Rect>& A, const std::vector<SDL_Rect>& B) {
  return std::equal(A.begin(), A.end(), B.begin(), B.end(),
                    [](const SDL_Rect& X, const SDL_Rect& Y) { return SDL_RectEquals(&X, &Y); });
}

bool AnyOverlap(const std::vector<SDL_Rect>& Places) {
  for (std::size_t I = 0; I < Places.size(); ++I) {
    for (std::size_t J = I + 1; J < Places.size(); ++J) {
      if (SDL_HasIntersection(&Places[I], &Places[J]) == SDL_TRUE) {
        return true;
      }
    }
  }
  return false;
}

// Whether Screen may hold Picture's pixels placed at (Left, Top): it takes them as they are,
// and they lie inside it.
bool CanHold(const SDL_Surface& Screen, const TBitmap& Picture, int Left, int Top) {
  return TakingOf(Screen, Picture.PixelLayout()) == TTaking::AsTheyAre && !SDL_MUSTLOCK(&Screen) &&
         Screen.pitch % static_cast<int>(sizeof(TPixel)) == 0 && Picture.Width() > 0 &&
         Picture.Height() > 0 && Left >= 0 && Top >= 0 && Picture.Width() <= Screen.w - Left &&
         Picture.Height() <= Screen.h - Top;
}

}  // namespace

struct TFramePresenter::TPictureInSurface {
  TBitmap* Picture = nullptr;  // an image control's: the form outlives the presenter
  std::size_t Image = 0;
  const SDL_Surface* Surface = nullptr;
  const TPixel* Rows = nullptr;
  // The window watched for a change of size, and its size when the picture was put in it.
  Uint32 WindowId = 0;
  bool Watching = false;
  int WindowWidth = 0;
  int WindowHeight = 0;

  TPictureInSurface() = default;
  TPictureInSurface(const TPictureInSurface&) = delete;
  TPictureInSurface& operator=(const TPictureInSurface&) = delete;
  TPictureInSurface(TPictureInSurface&&) = delete;
  TPictureInSurface& operator=(TPictureInSurface&&) = delete;
  ~TPictureInSurface() {
    GiveBack();
    if (Watching) {
      SDL_DelEventWatch(OnEvent, this);
    }
  }

  // Whether the picture's pixels are still where they were put: the bitmap replaces them when
  // it loads a file or changes its size.
  [[nodiscard]] bool Holds() const { return Picture != nullptr && Picture->PlacedPixels() == Rows; }

  void GiveBack() noexcept {
    if (Holds()) {
      Picture->TakePixelsBack();
    }
    Picture = nullptr;
    Surface = nullptr;
    Rows = nullptr;
  }

  // SDL's event watch, called as an event is queued: a window whose size changed has its
  // surface freed by SDL at the next SDL_GetWindowSurface, so the picture leaves it now. Called
  // on any thread that queues events; the size of a window changes on the main thread alone.
  static int OnEvent(void* Kept, SDL_Event* Event) {
    auto& This = *static_cast<TPictureInSurface*>(Kept);
    if (Event->type == SDL_WINDOWEVENT && Event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
        Event->window.windowID == This.WindowId) {
      This.GiveBack();
    }
    return 0;
  }
};

struct TFramePresenter::TFullScreenFrame {
  // The client area as the window shows it unscaled; made at the first full-screen frame.
  SurfacePtr Client;
  std::optional<TScaledFrame> Scaled;
  std::vector<SDL_Rect> Shown;  // kept between frames for its memory
};

TFramePresenter::TFramePresenter(const TForm& Form) : FForm(&Form) {}
TFramePresenter::TFramePresenter(TForm& Form) : FForm(&Form), FChangeableForm(&Form) {}
TFramePresenter::TFramePresenter(TFramePresenter&&) noexcept = default;
TFramePresenter& TFramePresenter::operator=(TFramePresenter&&) noexcept = default;
TFramePresenter::~TFramePresenter() = default;

void TFramePresenter::SetFullScreen(bool FullScreen) {
  if (FullScreen == (FFullScreen != nullptr)) {
    return;
  }
  GivePictureBack();
  FFullScreen = FullScreen ? std::make_unique<TFullScreenFrame>() : nullptr;
  FShowWhole = true;
}

void TFramePresenter::GivePictureBack() {
  if (FKept) {
    FKept->GiveBack();
  }
}

bool TFramePresenter::InSurface(std::size_t Image, const SDL_Surface& Screen) const {
  return FKept && FKept->Image == Image && FKept->Surface == &Screen && FKept->Holds();
}

// Puts the largest picture that Screen can hold as it is in Screen, at its place: its canvas
// then draws there. Only while no image control overlaps another, so nothing else is written
// over its pixels.
void TFramePresenter::KeepPictureIn(SDL_Surface& Screen) {
  if (FChangeableForm == nullptr || (FKept && FKept->Picture != nullptr)) {
    return;
  }
  const auto Images = FChangeableForm->Images();
  std::size_t Best = Images.size();
  std::int64_t BestArea = 0;
  for (std::size_t I = 0; I < Images.size(); ++I) {
    const TImage& Image = *Images[I];
    const std::int64_t ItsArea =
        static_cast<std::int64_t>(Image.Picture.Width()) * Image.Picture.Height();
    if (ItsArea > BestArea && CanHold(Screen, Image.Picture, Image.Left, Image.Top)) {
      Best = I;
      BestArea = ItsArea;
    }
  }
  if (Best == Images.size()) {
    return;
  }
  if (!FKept) {
    FKept = std::make_unique<TPictureInSurface>();
  }
  TImage& Image = *Images[Best];
  auto* Rows = static_cast<TPixel*>(static_cast<void*>(
      static_cast<std::uint8_t*>(Screen.pixels) +
      (static_cast<std::ptrdiff_t>(Image.Top) * Screen.pitch) +
      (static_cast<std::ptrdiff_t>(Image.Left) * static_cast<std::ptrdiff_t>(sizeof(TPixel)))));
  if (!Image.Picture.PlacePixelsIn(Rows, Screen.pitch / static_cast<int>(sizeof(TPixel)))) {
    return;
  }
  FKept->Picture = &Image.Picture;
  FKept->Image = Best;
  FKept->Surface = &Screen;
  FKept->Rows = Rows;
}

void TFramePresenter::WatchWindow(SDL_Window& Window) {
  if (!FKept) {
    FKept = std::make_unique<TPictureInSurface>();
  }
  if (!FKept->Watching) {
    FKept->WindowId = SDL_GetWindowID(&Window);
    SDL_AddEventWatch(TPictureInSurface::OnEvent, FKept.get());
    FKept->Watching = true;
  }
}

// Adds Part to Parts, joined with each one whose union with it is no larger than the two
// together: a sprite's old and new places between two frames mostly overlap. Fewer, larger
// rectangles are fewer requests to the window system. The latest first (the same sprite's other
// place, mostly); only the growing rectangle is compared again after a join.
void TFramePresenter::AddJoined(std::vector<TPart>& Parts, TRect Part) {
  std::int64_t PartArea = Area(Part);
  for (std::size_t I = Parts.size(); I > 0;) {
    --I;
    const TRect Both = Union(Parts[I].Rect, Part);
    const std::int64_t BothArea = Area(Both);
    if (BothArea <= Parts[I].Area + PartArea) {
      Part = Both;
      PartArea = BothArea;
      Parts[I] = Parts.back();
      Parts.pop_back();
      I = Parts.size();
    }
  }
  Parts.push_back({Part, PartArea});
}

// The surface keeps the frame shown last, so only what the pictures recorded as changed since
// is written and put on the screen: no copy of the frame shown, no compare. A surface SDL made
// anew (its userdata does not name the form: after a resize, say) is composed whole, background
// first; so is every frame while image controls overlap (a change under one would cover the
// other).
void TFramePresenter::Present(SDL_Window& Window) {
  const bool MayKeep = FChangeableForm != nullptr;
  if (MayKeep) {
    WatchWindow(Window);
    // Also where the watch missed it (no memory for it in SDL, say): a window of another size
    // gets a new surface.
    int Width = 0;
    int Height = 0;
    SDL_GetWindowSize(&Window, &Width, &Height);
    if (FKept->Picture != nullptr &&
        (Width != FKept->WindowWidth || Height != FKept->WindowHeight)) {
      FKept->GiveBack();
    }
    FKept->WindowWidth = Width;
    FKept->WindowHeight = Height;
  }
  SDL_Surface* Screen = SDL_GetWindowSurface(&Window);
  if (Screen == nullptr) {
    return;
  }
  if (FFullScreen) {
    PresentScaled(Window, *Screen);
    return;
  }
  if (Compose(*Screen, MayKeep ? TPictureHome::Surface : TPictureHome::Bitmap)) {
    PresentWholeSurface(Window);
  } else {
    PresentSurfaceRects(Window, FChanged);
  }
}

// The client area is composed on a surface of its own in the screen's format, where the canvas
// draws as it draws in the window's surface; what changed there is scaled onto the screen and
// sent. The window's surface is marked as holding the scaled frame (its userdata), so that a
// new one, or one that showed the window unscaled, is filled black and shown whole.
void TFramePresenter::PresentScaled(SDL_Window& Window, SDL_Surface& Screen) {
  TFullScreenFrame& Full = *FFullScreen;
  const bool FourBytes = Screen.format->BytesPerPixel == 4 && !SDL_MUSTLOCK(&Screen);
  if (!Full.Client) {
    Full.Client.reset(SDL_CreateRGBSurfaceWithFormat(
        0, FForm->ClientWidth, FForm->ClientHeight, 32,
        FourBytes ? Screen.format->format : static_cast<Uint32>(SDL_PIXELFORMAT_XRGB8888)));
    if (!Full.Client) {
      return;  // no memory for it: the next frame tries again
    }
  }
  SDL_Surface& Client = *Full.Client;
  bool Whole = Compose(Client, TPictureHome::Surface);
  if (!Full.Scaled || Full.Scaled->ScreenWidth() != Screen.w ||
      Full.Scaled->ScreenHeight() != Screen.h) {
    Full.Scaled.emplace(Client.w, Client.h, Screen.w, Screen.h);
    Whole = true;
  }
  if (Screen.userdata != &Full) {
    Whole = true;
  }
  const TScaledFrame& Scaled = *Full.Scaled;
  if (!FourBytes) {
    // A screen of another depth: SDL converts, copying pixels (sharp at any size).
    SDL_FillRect(&Screen, nullptr, SDL_MapRGB(Screen.format, 0, 0, 0));
    SDL_Rect To = Scaled.Shown();
    SDL_BlitScaled(&Client, nullptr, &Screen, &To);
    Screen.userdata = &Full;
    PresentWholeSurface(Window);
    return;
  }
  const auto* Frame = static_cast<const std::uint32_t*>(Client.pixels);
  auto* Pixels = static_cast<std::uint32_t*>(Screen.pixels);
  const int FrameStride = Client.pitch / 4;
  const int ScreenStride = Screen.pitch / 4;
  if (Whole) {
    SDL_FillRect(&Screen, nullptr, SDL_MapRGB(Screen.format, 0, 0, 0));
    Scaled.Scale(Frame, FrameStride, Pixels, ScreenStride, Scaled.Shown());
    Screen.userdata = &Full;
    PresentWholeSurface(Window);
    return;
  }
  Full.Shown.clear();
  for (const SDL_Rect& Change : FChanged) {
    const SDL_Rect Part = Scaled.ShownPart(Change);
    if (Part.w > 0 && Part.h > 0) {
      Scaled.Scale(Frame, FrameStride, Pixels, ScreenStride, Part);
      Full.Shown.push_back(Part);
    }
  }
  PresentSurfaceRects(Window, Full.Shown);
}

bool TFramePresenter::Compose(SDL_Surface& Screen, TPictureHome Home) {
  FChanged.clear();
  PlacesOf(*FForm, FPlacesNow);
  if (FKept && FKept->Picture != nullptr && (FKept->Surface != &Screen || !FKept->Holds())) {
    FKept->GiveBack();
  }
  if (Screen.userdata != FForm || !SamePlaces(FPlacesNow, FPlaces) || AnyOverlap(FPlacesNow)) {
    // The whole surface is written: a picture kept in it goes back first.
    GivePictureBack();
    ComposeWhole(Screen);
    if (Home == TPictureHome::Surface && !AnyOverlap(FPlacesNow)) {
      KeepPictureIn(Screen);
    }
    Screen.userdata = const_cast<TForm*>(FForm);
    std::swap(FPlaces, FPlacesNow);
    FShowWhole = false;
    return true;
  }
  const auto Images = FForm->Images();
  for (std::size_t I = 0; I < Images.size(); ++I) {
    const TImage& Image = *Images[I];
    const TBitmap& Picture = Image.Picture;
    const auto Changes = Picture.ChangesSince(FShownChangeCounts[I]);
    FShownChangeCounts[I] = Picture.ChangeCount();
    FParts.clear();
    if (Changes) {
      for (const TRect& Change : *Changes) {
        AddJoined(FParts, Change);
      }
    } else {
      FParts.push_back({TRect{0, 0, Picture.Width(), Picture.Height()}, 0});
    }
    for (const TPart& Change : FParts) {
      const TRect Part = OnSurface(Change.Rect, Image.Left, Image.Top, Screen);
      if (IsEmpty(Part)) {
        continue;
      }
      // A picture kept in the surface is there already, as it was drawn.
      if (!InSurface(I, Screen)) {
        WritePart(Picture, Part, Image.Left, Image.Top, Screen);
      }
      FChanged.push_back({Image.Left + Part.Left, Image.Top + Part.Top, Part.Right - Part.Left,
                          Part.Bottom - Part.Top});
    }
  }
  if (Home == TPictureHome::Surface) {
    KeepPictureIn(Screen);  // one whose pixels were replaced since, say
  }
  const bool Whole = FShowWhole;
  FShowWhole = false;
  return Whole;
}

void TFramePresenter::ComposeWhole(SDL_Surface& Screen) {
  SDL_FillRect(&Screen, nullptr,
               SDL_MapRGB(Screen.format, BackgroundGrey, BackgroundGrey, BackgroundGrey));
  FShownChangeCounts.clear();
  for (const auto& Image : FForm->Images()) {
    const TBitmap& Picture = Image->Picture;
    FShownChangeCounts.push_back(Picture.ChangeCount());
    const TRect Part =
        OnSurface({0, 0, Picture.Width(), Picture.Height()}, Image->Left, Image->Top, Screen);
    if (!IsEmpty(Part)) {
      WritePart(Picture, Part, Image->Left, Image->Top, Screen);
    }
  }
}
