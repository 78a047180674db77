// make_picture_sets OUT_DIR
//
// Writes the picture sets the measurements play besides the default pictures, each into a
// folder of its own below OUT_DIR (made when missing): the default background and figure with
// keys of another size, or with a larger figure. The keys are four frames of a ring whose
// corner colour is their transparent colour, the figure a face on its own transparent corner,
// so that a key at rest over the figure, or the figure over the keys, leaves much of what is
// beneath it showing. Prints each folder's name. The default pictures come from GAME_DIR
// (FIMBO_GAME_DIR), where the build draws them.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp_writer.h"

namespace {

struct TSet {
  const char* Name;
  int KeyWidth;  // 0: the default keys
  int KeyHeight;
  int FigureSide;  // 0: the default figure
};

// The seven sets of the measurements: the default, four key sizes, a large figure, and a large
// figure among large keys.
const std::vector<TSet> Sets{
    {"default", 0, 0, 0},
    {"keys-100x100", 100, 100, 0},
    {"keys-300x150", 300, 150, 0},
    {"keys-399x199", 399, 199, 0},
    {"keys-1000x1000", 1000, 1000, 0},
    {"figure-300x300", 0, 0, 300},
    {"figure-300x300-keys-300x150", 300, 150, 300},
};

constexpr bmp::Rgb Transparent{255, 0, 255};

// An elliptic ring inside Width x Height, its colour changing with the frame, on the
// transparent colour.
bmp::Image Key(int Width, int Height, int Frame) {
  bmp::Image Picture(Width, Height, Transparent);
  const double A = Width / 2.0;
  const double B = Height / 2.0;
  for (int Y = 0; Y < Height; ++Y) {
    for (int X = 0; X < Width; ++X) {
      const double U = (X + 0.5 - A) / A;
      const double V = (Y + 0.5 - B) / B;
      const double R = U * U + V * V;
      if (R <= 1.0 && R >= 0.45) {
        Picture.At(X, Y) = {static_cast<std::uint8_t>(200 + Frame * 15),
                            static_cast<std::uint8_t>(150 + ((X + Frame * 7) % 60)), 30};
      }
    }
  }
  return Picture;
}

// A round face of Side x Side on the transparent colour.
bmp::Image Figure(int Side) {
  bmp::Image Picture(Side, Side, Transparent);
  const double Middle = Side / 2.0;
  for (int Y = 0; Y < Side; ++Y) {
    for (int X = 0; X < Side; ++X) {
      const double U = (X + 0.5 - Middle) / Middle;
      const double V = (Y + 0.5 - Middle) / Middle;
      if (U * U + V * V <= 1.0) {
        const bool Eye = ((U + 0.35) * (U + 0.35) + (V + 0.3) * (V + 0.3) < 0.02) ||
                         ((U - 0.35) * (U - 0.35) + (V + 0.3) * (V + 0.3) < 0.02);
        Picture.At(X, Y) = Eye ? bmp::Rgb{20, 20, 90} : bmp::Rgb{60, 170, 80};
      }
    }
  }
  return Picture;
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc != 2) {
    std::fprintf(stderr, "usage: make_picture_sets OUT_DIR\n");
    return 2;
  }
  try {
    const std::filesystem::path Out = Argv[1];
    const std::filesystem::path Defaults = FIMBO_GAME_DIR;
    for (const TSet& Set : Sets) {
      const std::filesystem::path Folder = Out / Set.Name;
      std::filesystem::create_directories(Folder);
      for (const char* Name :
           {"pozadie.bmp", "fimbo.bmp", "kluc0.bmp", "kluc1.bmp", "kluc2.bmp", "kluc3.bmp"}) {
        std::filesystem::copy_file(Defaults / Name, Folder / Name,
                                   std::filesystem::copy_options::overwrite_existing);
      }
      if (Set.KeyWidth > 0) {
        for (int Frame = 0; Frame < 4; ++Frame) {
          bmp::Write24(Folder / ("kluc" + std::to_string(Frame) + ".bmp"),
                       Key(Set.KeyWidth, Set.KeyHeight, Frame));
        }
      }
      if (Set.FigureSide > 0) {
        bmp::Write24(Folder / "fimbo.bmp", Figure(Set.FigureSide));
      }
      std::printf("%s\n", Folder.string().c_str());
    }
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "make_picture_sets: %s\n", Error.what());
    return 1;
  }
  return 0;
}
