// The page's canvas takes bytes R, G, B and alpha: TColor's own 0x00BBGGRR.
#include "graphics/graphics.h"

TPixelLayout ScreenPixelLayout() { return TPixelLayout::Xbgr; }
