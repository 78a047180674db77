// X11's window surfaces are XRGB8888 and a Windows DIB holds bytes B, G, R and one unused: the
// same 0x00RRGGBB.
#include "graphics/graphics.h"

TPixelLayout ScreenPixelLayout() { return TPixelLayout::Xrgb; }
