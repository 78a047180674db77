// Picture files for TBitmap::LoadFromFile: found in any case, judged and read, decoded, and
// their decoded pixels kept while a bitmap holds them, so that a file loaded again is not
// opened again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graphics/graphics.h"

// A decoded picture: Width x Height pixels (both at least 1), shared with every bitmap that
// loaded the same file and never written in place.
struct TPictureFile {
  std::shared_ptr<std::vector<TPixel>> Pixels;
  int Width = 0;
  int Height = 0;
};

// The picture of the file FileName in Layout, as TBitmap::LoadFromFile describes it: throws
// EFOpenError, EAmbiguousFileName, EInvalidGraphic or EOutOfMemory, each naming the file.
TPictureFile LoadPictureFile(const std::string& FileName, TPixelLayout Layout);
