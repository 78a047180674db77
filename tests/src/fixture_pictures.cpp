#include "fixture_pictures.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace fixture {

namespace {

// A fresh, empty directory of our own under the system's temporary directory.
std::filesystem::path MakeScratchDirectory() {
  std::string Template = (std::filesystem::temp_directory_path() / "fimbo-test-XXXXXX").string();
  if (mkdtemp(Template.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + Template);
  }
  return Template;
}

void WriteText(const std::filesystem::path& Path, const std::string& Text) {
  std::ofstream File(Path, std::ios::binary | std::ios::trunc);
  File << Text;
  if (!File) {
    throw std::runtime_error("cannot write " + Path.string());
  }
}

}  // namespace

void Pictures::SetKeySize(int Width, int Height) {
  for (std::size_t Frame = 0; Frame < Kluc.size(); ++Frame) {
    Kluc[Frame] = Sprite(Width, Height, KeyFrameColours[Frame]);
  }
}

PictureDirectory::PictureDirectory(const Pictures& Set, const std::optional<BrokenFile>& Broken)
    : FPrevious(std::filesystem::current_path()), FPath(MakeScratchDirectory()) {
  const std::array<const bmp::Image*, 6> Images{&Set.Fimbo,   &Set.Pozadie, &Set.Kluc[0],
                                                &Set.Kluc[1], &Set.Kluc[2], &Set.Kluc[3]};
  try {
    for (std::size_t I = 0; I < Images.size(); ++I) {
      const std::string& Name = FilesInCreationOrder[I];
      if (!Broken || Broken->FileName != Name) {
        bmp::Write24(FPath / Name, *Images[I]);
      } else if (Broken->Kind == Defect::NotABitmap) {
        WriteText(FPath / Name, "this is not a picture\n");
      }
    }
    std::filesystem::current_path(FPath);
  } catch (...) {
    std::error_code Ignored;
    std::filesystem::remove_all(FPath, Ignored);
    throw;
  }
}

PictureDirectory::~PictureDirectory() {
  std::error_code Ignored;
  std::filesystem::current_path(FPrevious, Ignored);
  std::filesystem::remove_all(FPath, Ignored);
}

MessageBoxRecorder::MessageBoxRecorder(TOnShow OnShow)
    : FOnShow(std::move(OnShow)), FPrevious(SetMessageBoxHandler([this](const std::string& Text) {
        FTexts.push_back(Text);
        if (FOnShow) {
          FOnShow(Text);
        }
      })) {}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHandler(std::move(FPrevious)); }

}  // namespace fixture
