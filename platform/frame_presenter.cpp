#include "frame_presenter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "window_present.h"

namespace {

// The window's own background, seen wherever no image control covers the client area.
constexpr std::uint8_t BackgroundGrey = 240;

struct SurfaceDeleter {
  void operator()(SDL_Surface* Surface) const { SDL_FreeSurface(Surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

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

// Copies Picture to (Left, Top) of a surface of layout Layout (Xrgb or Xbgr), clipped. SDL's
// general converting blit costs several times more per frame.
void CopyPicture(TLayout Layout, const TBitmap& Picture, int Left, int Top, SDL_Surface& Screen) {
  const TClip Clip = ClipTo(Picture, Left, Top, Screen);
  for (int Y = Clip.FromY; Y < Clip.ToY; ++Y) {
    const TColor* From =
        Picture.Scanlines().data() + static_cast<std::ptrdiff_t>(Y) * Picture.Width();
    WritePixels(Layout, From + Clip.FromX, SurfaceRow(Screen, Top + Y) + Left + Clip.FromX,
                Clip.ToX - Clip.FromX);
  }
}

// Pixels compared, copied and converted together when a frame is brought up to date.
constexpr int RunLength = 64;

// Brings the part of a surface of layout Layout (Xrgb or Xbgr) under Picture, placed at (Left,
// Top) and clipped, up to date with it. LastShown holds the picture as it was last put there
// (same size; brought up to date too): comparing against it in the canvas's own format is a
// plain memory compare, and between two frames of the game most of the field stays as it was,
// so most of the surface is neither converted nor written. Adds to Changed one rectangle for
// each band of consecutive rows that changed, as wide as the changes in the band.
void UpdatePicture(TLayout Layout, const TBitmap& Picture, std::vector<TColor>& LastShown, int Left,
                   int Top, SDL_Surface& Screen, std::vector<SDL_Rect>& Changed) {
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
          WritePixels(Layout, From + X, To + X, Count);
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

}  // namespace

// The surface keeps the frame shown last, so usually only the pixels that changed since are
// written and put on the screen. A surface SDL made anew (its userdata does not name the form:
// after a resize, say) is composed whole, background first; so is every frame on a surface
// layout written through SDL's blit.
void TFramePresenter::Present(SDL_Window& Window) {
  SDL_Surface* Screen = SDL_GetWindowSurface(&Window);
  if (Screen == nullptr) {
    return;
  }
  const TLayout Layout = LayoutOf(*Screen);
  std::vector<SDL_Rect> Places = PlacesOf(*FForm);
  if (Layout == TLayout::Other || Screen->userdata != FForm || !SamePlaces(Places, FPlaces)) {
    ComposeWhole(*Screen);
    Screen->userdata = Layout == TLayout::Other ? nullptr : const_cast<TForm*>(FForm);
    FPlaces = std::move(Places);
    FShownPictures.clear();
    for (const auto& Image : FForm->Images()) {
      FShownPictures.push_back(Layout == TLayout::Other ? std::vector<TColor>()
                                                        : Image->Picture.Scanlines());
    }
    FShowWhole = false;
    PresentWholeSurface(Window);
    return;
  }
  std::vector<SDL_Rect> Changed;
  const auto Images = FForm->Images();
  for (std::size_t I = 0; I < Images.size(); ++I) {
    const TImage& Image = *Images[I];
    UpdatePicture(Layout, Image.Picture, FShownPictures[I], Image.Left, Image.Top, *Screen,
                  Changed);
  }
  if (FShowWhole) {
    FShowWhole = false;
    PresentWholeSurface(Window);
  } else {
    PresentSurfaceRects(Window, Changed);
  }
}

void TFramePresenter::ComposeWhole(SDL_Surface& Screen) const {
  const TLayout Layout = LayoutOf(Screen);
  SDL_FillRect(&Screen, nullptr,
               SDL_MapRGB(Screen.format, BackgroundGrey, BackgroundGrey, BackgroundGrey));
  for (const auto& Image : FForm->Images()) {
    const TBitmap& Picture = Image->Picture;
    if (Picture.Width() == 0 || Picture.Height() == 0) {
      continue;
    }
    if (Layout != TLayout::Other) {
      CopyPicture(Layout, Picture, Image->Left, Image->Top, Screen);
      continue;
    }
    // Any other surface format: a view of the image's pixels for SDL to convert; SDL only reads
    // through it.
    const SurfacePtr Source(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<TColor*>(Picture.Scanlines().data()), Picture.Width(), Picture.Height(), 32,
        Picture.Width() * static_cast<int>(sizeof(TColor)), SDL_PIXELFORMAT_XBGR8888));
    if (Source) {
      SDL_Rect Place{Image->Left, Image->Top, Picture.Width(), Picture.Height()};
      SDL_BlitSurface(Source.get(), nullptr, &Screen, &Place);
    }
  }
}
