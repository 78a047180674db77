/*
 * Puts the six pictures on disk for a test, with one left out or spoiled on request, and records
 * message box texts. Each helper sets up in its constructor and holds until its destruction. The
 * recorder hands the earlier handler back, so nested recorders must end in reverse order.
 */
#include "fixture_pictures.h"

#include <fstream>
#include <stdexcept>
#include <utility>

namespace fixture {

namespace {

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

PictureDirectory::PictureDirectory(const Pictures& Set, const std::optional<BrokenFile>& Broken) {
  const std::array<const bmp::Image*, 6> Images{&Set.Fimbo,   &Set.Pozadie, &Set.Kluc[0],
                                                &Set.Kluc[1], &Set.Kluc[2], &Set.Kluc[3]};
  for (std::size_t I = 0; I < Images.size(); ++I) {
    const std::string& Name = FilesInCreationOrder[I];
    if (!Broken || Broken->FileName != Name) {
      bmp::Write24(Path() / Name, *Images[I]);
    } else if (Broken->Kind == Defect::NotABitmap) {
      WriteText(Path() / Name, "this is not a picture\n");
    }
  }
}

// FPrevious is declared last, so FTexts and FOnShow exist before the handler is installed.
MessageBoxRecorder::MessageBoxRecorder(TOnShow OnShow)
    : FOnShow(std::move(OnShow)), FPrevious(SetMessageBoxHandler([this](const std::string& Text) {
        FTexts.push_back(Text);
        if (FOnShow) {
          FOnShow(Text);
        }
      })) {}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHandler(std::move(FPrevious)); }

}  // namespace fixture
