#include "screen/frame_presenter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "screen/window_present.h"
#include "sdl/sdl_handles.h"

namespace {

// The window's own background, seen wherever no image control covers the client area.
constexpr std::uint8_t BackgroundGrey = 240;

// The window surface layouts written directly: 32-bit 0x??RRGGBB (X11, Windows), converted from
// the canvas's 0x00BBGGRR, and the canvas's own 0x00BBGGRR (the web page's surface), copied.
// Any other is left to SDL's converting blit.
enum class TLayout { Xrgb, Xbgr, Other };

TLayout LayoutOf(const SDL_Surface& Screen) {
  switch (Screen.format->format) {
    case SDL_PIXELFORMAT_RGB888:
    case SDL_PIXELFORMAT_ARGB8888:
      return TLayout::Xrgb;
    case SDL_PIXELFORMAT_BGR888:
      return TLayout::Xbgr;
    default:
      return TLayout::Other;
  }
}

// A colour of the canvas (0x00BBGGRR) as a pixel of a 32-bit 0x??RRGGBB surface.
constexpr std::uint32_t XrgbOf(TColor Color) {
  return 0xFF000000U | ((Color & 0xFFU) << 16U) | (Color & 0xFF00U) | ((Color >> 16U) & 0xFFU);
}

// Writes Count pixels of the canvas to a surface of layout Layout (Xrgb or Xbgr).
void WritePixels(TLayout Layout, const TColor* From, std::uint32_t* To, int Count) {
  if (Layout == TLayout::Xbgr) {
    std::memcpy(To, From, static_cast<std::size_t>(Count) * sizeof(TColor));
    return;
  }
  for (int X = 0; X < Count; ++X) {
    To[X] = XrgbOf(From[X]);
  }
}

std::uint32_t* SurfaceRow(SDL_Surface& Screen, int Y) {
  return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(Screen.pixels) +
                                          static_cast<std::ptrdiff_t>(Y) * Screen.pitch);
}

// Writes the part Part of Picture (in the picture's coordinates, inside it and inside the
// surface), placed at (Left, Top), to the surface.
void WritePart(TLayout Layout, const TBitmap& Picture, const TRect& Part, int Left, int Top,
               SDL_Surface& Screen) {
  if (Layout == TLayout::Other) {
    // A view of the picture's pixels for SDL to convert; SDL only reads through it.
    const SurfacePtr Source(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<TColor*>(Picture.Scanlines().data()), Picture.Width(), Picture.Height(), 32,
        Picture.Width() * static_cast<int>(sizeof(TColor)), SDL_PIXELFORMAT_XBGR8888));
    if (Source) {
      SDL_Rect From{Part.Left, Part.Top, Part.Right - Part.Left, Part.Bottom - Part.Top};
      SDL_Rect To{Left + Part.Left, Top + Part.Top, From.w, From.h};
      SDL_BlitSurface(Source.get(), &From, &Screen, &To);
    }
    return;
  }
  for (int Y = Part.Top; Y < Part.Bottom; ++Y) {
    const TColor* From =
        Picture.Scanlines().data() + static_cast<std::ptrdiff_t>(Y) * Picture.Width();
    WritePixels(Layout, From + Part.Left, SurfaceRow(Screen, Top + Y) + Left + Part.Left,
                Part.Right - Part.Left);
  }
}

// The part of Part (picture coordinates) that lies on the surface when the picture is placed
// at (Left, Top).
TRect OnSurface(const TRect& Part, int Left, int Top, const SDL_Surface& Screen) {
  return {std::max(Part.Left, -Left), std::max(Part.Top, -Top),
          std::min(Part.Right, Screen.w - Left), std::min(Part.Bottom, Screen.h - Top)};
}

// Joins rectangles whose union is no larger than the two together: a sprite's old and new
// places between two frames mostly overlap. Fewer, larger rectangles are fewer requests to
// the window system, and no pixel is converted twice.
void JoinOverlapping(std::vector<TRect>& Parts) {
  bool Joined = true;
  while (Joined) {
    Joined = false;
    for (std::size_t I = 0; I < Parts.size(); ++I) {
      for (std::size_t J = I + 1; J < Parts.size(); ++J) {
        const TRect Both = Union(Parts[I], Parts[J]);
        if (Area(Both) <= Area(Parts[I]) + Area(Parts[J])) {
          Parts[I] = Both;
          Parts[J] = Parts.back();
          Parts.pop_back();
          Joined = true;
          J = I;
        }
      }
    }
  }
}

std::vector<SDL_Rect> PlacesOf(const TForm& Form) {
  std::vector<SDL_Rect> Places;
  for (const auto& Image : Form.Images()) {
    Places.push_back({Image->Left, Image->Top, Image->Picture.Width(), Image->Picture.Height()});
  }
  return Places;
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

}  // namespace

// The surface keeps the frame shown last, so only what the pictures recorded as changed since
// is written and put on the screen: no copy of the frame shown, no compare. A surface SDL made
// anew (its userdata does not name the form: after a resize, say) is composed whole, background
// first; so is every frame while image controls overlap (a change under one would cover the
// other).
void TFramePresenter::Present(SDL_Window& Window) {
  SDL_Surface* Screen = SDL_GetWindowSurface(&Window);
  if (Screen == nullptr) {
    return;
  }
  if (Compose(*Screen)) {
    PresentWholeSurface(Window);
  } else {
    PresentSurfaceRects(Window, FChanged);
  }
}

bool TFramePresenter::Compose(SDL_Surface& Screen) {
  FChanged.clear();
  std::vector<SDL_Rect> Places = PlacesOf(*FForm);
  if (Screen.userdata != FForm || !SamePlaces(Places, FPlaces) || AnyOverlap(Places)) {
    ComposeWhole(Screen);
    Screen.userdata = const_cast<TForm*>(FForm);
    FPlaces = std::move(Places);
    FShowWhole = false;
    return true;
  }
  const TLayout Layout = LayoutOf(Screen);
  const auto Images = FForm->Images();
  for (std::size_t I = 0; I < Images.size(); ++I) {
    const TImage& Image = *Images[I];
    const TBitmap& Picture = Image.Picture;
    const auto Changes = Picture.ChangesSince(FShownChangeCounts[I]);
    FShownChangeCounts[I] = Picture.ChangeCount();
    if (Changes) {
      FParts.assign(Changes->begin(), Changes->end());
    } else {
      FParts.assign(1, TRect{0, 0, Picture.Width(), Picture.Height()});
    }
    JoinOverlapping(FParts);
    for (const TRect& Change : FParts) {
      const TRect Part = OnSurface(Change, Image.Left, Image.Top, Screen);
      if (IsEmpty(Part)) {
        continue;
      }
      WritePart(Layout, Picture, Part, Image.Left, Image.Top, Screen);
      FChanged.push_back({Image.Left + Part.Left, Image.Top + Part.Top, Part.Right - Part.Left,
                          Part.Bottom - Part.Top});
    }
  }
  const bool Whole = FShowWhole;
  FShowWhole = false;
  return Whole;
}

void TFramePresenter::ComposeWhole(SDL_Surface& Screen) {
  const TLayout Layout = LayoutOf(Screen);
  SDL_FillRect(&Screen, nullptr,
               SDL_MapRGB(Screen.format, BackgroundGrey, BackgroundGrey, BackgroundGrey));
  FShownChangeCounts.clear();
  for (const auto& Image : FForm->Images()) {
    const TBitmap& Picture = Image->Picture;
    FShownChangeCounts.push_back(Picture.ChangeCount());
    const TRect Part =
        OnSurface({0, 0, Picture.Width(), Picture.Height()}, Image->Left, Image->Top, Screen);
    if (!IsEmpty(Part)) {
      WritePart(Layout, Picture, Part, Image->Left, Image->Top, Screen);
    }
  }
}
