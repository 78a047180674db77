// Pictures that ask for more than they hold: refused, naming the file, before anything as large
// as their claim is allocated or read; the largest pictures within the limits still load; a
// file loaded again shares its decoded pixels; and running out of memory is said as such.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "bmp_writer.h"
#include "graphics/graphics.h"
#include "support/bmp_builder.h"
#include "support/case_names.h"

namespace {

using bmp_builder::Fields;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int64_t MegaByte = std::int64_t{1024} * 1024;

// A directory of its own for each test, removed with it.
class PictureDirectory : public testing::Test {
 public:
  PictureDirectory(const PictureDirectory&) = delete;
  PictureDirectory& operator=(const PictureDirectory&) = delete;

 protected:
  PictureDirectory() {
    std::string Template =
        (std::filesystem::temp_directory_path() / "fimbo-limits-XXXXXX").string();
    if (mkdtemp(Template.data()) == nullptr) {
      throw std::runtime_error("mkdtemp " + Template);
    }
    FDirectory = Template;
  }
  ~PictureDirectory() override {
    std::error_code Ignored;
    std::filesystem::remove_all(FDirectory, Ignored);
  }
  [[nodiscard]] std::string PathOf(const std::string& Name) const {
    return (FDirectory / Name).string();
  }

 private:
  std::filesystem::path FDirectory;
};

// A figure of /proc/self/status (VmRSS, VmHWM), in bytes.
std::int64_t StatusFigure(const std::string& Name) {
  std::ifstream Status("/proc/self/status");
  std::string Line;
  while (std::getline(Status, Line)) {
    if (Line.rfind(Name + ":", 0) == 0) {
      return std::stoll(Line.substr(Name.size() + 1)) * 1024;
    }
  }
  throw std::runtime_error("no " + Name + " in /proc/self/status");
}

// Resident memory taken since it was made: the peak (VmHWM, reset when made) less what was
// resident then, so the sanitizers' and the test program's own memory count for nothing.
class TResidentPeak {
 public:
  TResidentPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
    AtStart = StatusFigure("VmRSS");
  }
  [[nodiscard]] std::int64_t Taken() const { return StatusFigure("VmHWM") - AtStart; }

 private:
  std::int64_t AtStart = 0;
};

Fields Header(std::int32_t Width, std::int32_t Height, int Bits, std::uint32_t Compression) {
  Fields File;
  File.Width = Width;
  File.Height = Height;
  File.Bits = static_cast<std::uint16_t>(Bits);
  File.Compression = Compression;
  if (Bits <= 8) {
    File.Palette.assign(std::size_t{1} << static_cast<unsigned>(Bits), {10, 20, 30, 0});
  }
  return File;
}

// Every row of a 24-bit picture present, in one colour.
Fields Filled24(std::int32_t Width, std::int32_t Height) {
  Fields File = Header(Width, Height, 24, bmp_builder::Rgb);
  const std::size_t Row = (static_cast<std::size_t>(Width) * 3 + 3) / 4 * 4;
  File.Pixels.assign(Row * static_cast<std::size_t>(Height), 0x40);
  return File;
}

struct TOversized {
  const char* Name;
  std::function<void(const std::string& Path)> Write;
};

using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

std::vector<TOversized> OversizedCases() {
  return {
      // 2 MB of RLE8 for 16384 x 16384 pixels, ending the picture at once: 1 GiB decoded.
      // (Just enough bytes that runs of 255 pixels could code them all.)
      {"RleBomb",
       [](const std::string& Path) {
         Fields File = Header(16384, 16384, 8, bmp_builder::Rle8);
         File.Pixels.assign(2150000, 0);
         File.Pixels[1] = 1;
         bmp::WriteBytes(Path, bmp_builder::Bytes(File));
       }},
      // Every row there, but one side beyond the limit, or the pixels in all.
      {"WiderThanTheLimit",
       [](const std::string& Path) {
         bmp::WriteBytes(Path, bmp_builder::Bytes(Filled24(8193, 2)));
       }},
      {"MorePixelsThanTheLimit",
       [](const std::string& Path) {
         Fields File = Header(5000, 4000, 1, bmp_builder::Rgb);
         File.Pixels.assign(std::size_t{628} * 4000, 0xFF);
         bmp::WriteBytes(Path, bmp_builder::Bytes(File));
       }},
      // A 4000 x 3000 header over 1 kB of rows.
      {"HeaderClaimsMoreThanTheFile",
       [](const std::string& Path) {
         Fields File = Header(4000, 3000, 24, bmp_builder::Rgb);
         File.Pixels.assign(1024, 0x40);
         bmp::WriteBytes(Path, bmp_builder::Bytes(File));
       }},
      // A valid 800 x 600 picture followed by holes up to 4 GB: nothing of it is on the disk.
      {"SparseFourGigabytes",
       [](const std::string& Path) {
         bmp::WriteBytes(Path, bmp_builder::Bytes(Filled24(800, 600)));
         std::filesystem::resize_file(Path, std::uintmax_t{4} * 1024 * 1024 * 1024);
       }},
  };
}

class OversizedPicture : public PictureDirectory, public testing::WithParamInterface<TOversized> {};

TEST_P(OversizedPicture, IsRefusedNamingTheFileWithoutTakingItsClaim) {
  const std::string Path = PathOf("kluc0.bmp");
  GetParam().Write(Path);
  const TResidentPeak Peak;
  TBitmap Bitmap;
  try {
    Bitmap.LoadFromFile(Path);
    FAIL() << "loaded as " << Bitmap.Width() << " x " << Bitmap.Height();
  } catch (const EInvalidGraphic& Error) {
    EXPECT_EQ(std::string(Error.what()), "Wrong image format: \"" + Path + "\"");
  }
  EXPECT_EQ(Bitmap.Width(), 0);
  // The claims are of 1 GiB and more; the files themselves are at most 2.5 MB.
  EXPECT_LT(Peak.Taken(), 64 * MegaByte);
}

INSTANTIATE_TEST_SUITE_P(Cases, OversizedPicture, testing::ValuesIn(OversizedCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(PictureDirectory, APhotographOf4000By3000Loads) {
  const std::string Path = PathOf("pozadie.bmp");
  bmp::Image Photo(4000, 3000, {10, 200, 30});
  Photo.At(3999, 0) = {250, 1, 2};  // the top row's last pixel
  bmp::Write24(Path, Photo);
  TBitmap Bitmap;
  ASSERT_NO_THROW(Bitmap.LoadFromFile(Path));
  EXPECT_EQ(Bitmap.Width(), 4000);
  EXPECT_EQ(Bitmap.Height(), 3000);
  EXPECT_EQ(Bitmap.Canvas.Pixels(3999, 0), RGBToColor(250, 1, 2));
  EXPECT_EQ(Bitmap.Canvas.Pixels(0, 2999), RGBToColor(10, 200, 30));
}

// The ten keys load the same four frames: decoded once, shared, and still each key's own.
TEST_F(PictureDirectory, AFileLoadedAgainSharesItsPixelsUntilOneBitmapIsWritten) {
  const std::string Path = PathOf("kluc0.bmp");
  bmp::Write24(Path, bmp::Image(3, 2, {0, 0, 255}));
  TBitmap First;
  TBitmap Second;
  First.LoadFromFile(Path);
  Second.LoadFromFile(Path);
  EXPECT_EQ(First.LayoutPixels().data(), Second.LayoutPixels().data()) << "decoded twice";

  // A write goes to the written bitmap alone, and its record of changes says where.
  const std::uint64_t FirstCount = First.ChangeCount();
  const std::uint64_t SecondCount = Second.ChangeCount();
  Second.Canvas.SetPixel(1, 1, clWhite);
  EXPECT_EQ(Second.Canvas.Pixels(1, 1), clWhite);
  EXPECT_EQ(First.Canvas.Pixels(1, 1), RGBToColor(0, 0, 255));
  EXPECT_EQ(First.ChangeCount(), FirstCount);
  const auto Changes = Second.ChangesSince(SecondCount);
  ASSERT_TRUE(Changes.has_value());
  ASSERT_EQ(Changes->size(), 1U);
  EXPECT_EQ((*Changes)[0].Left, 1);
  EXPECT_EQ((*Changes)[0].Top, 1);

  // A canvas that drew the first, opaque, and draws it again after the second was written,
  // shows the first unchanged.
  TBitmap Field(3, 2);
  Field.Canvas.Draw(0, 0, First);
  Field.Canvas.Draw(0, 0, First);
  EXPECT_EQ(Field.Scanlines(), First.Scanlines());

  // A file written anew (another time) is decoded anew; what was loaded before stays as it was.
  const auto Written = std::filesystem::last_write_time(Path);
  bmp::Write24(Path, bmp::Image(3, 2, {255, 0, 0}));
  std::filesystem::last_write_time(Path, Written + std::chrono::seconds(1));
  TBitmap Third;
  Third.LoadFromFile(Path);
  EXPECT_EQ(Third.Canvas.Pixels(0, 0), RGBToColor(255, 0, 0));
  EXPECT_EQ(First.Canvas.Pixels(0, 0), RGBToColor(0, 0, 255));
}

// --- Running out of memory ----------------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif
#else
constexpr bool AddressSanitizer = false;
#endif

std::int64_t AddressSpaceNow() {
  std::ifstream Statm("/proc/self/statm");
  std::int64_t Size = 0;
  Statm >> Size;
  return Size * 4096;
}

// In a child process: loads Path with Room bytes of address space to spare; ends with 1 and
// the error's text on standard error when that fails.
void LoadWithRoom(const std::string& Path, std::int64_t Room) {
  const auto Limit = static_cast<rlim_t>(AddressSpaceNow() + Room);
  const rlimit Space{Limit, Limit};
  setrlimit(RLIMIT_AS, &Space);
  TBitmap Bitmap;
  try {
    Bitmap.LoadFromFile(Path);
  } catch (const std::exception& Error) {
    std::cerr << Error.what() << '\n';
    std::_Exit(1);
  }
  std::_Exit(0);
}

struct TMemoryCase {
  const char* Name;
  std::int64_t Room;  // address space left beyond what the process holds
};

class OutOfMemory : public PictureDirectory, public testing::WithParamInterface<TMemoryCase> {};

// As ulimit -v does to the game: the address space ends a little beyond what is in use, so a
// valid 36 MB picture cannot be read (8 MB left) or cannot be decoded (52 MB left).
TEST_P(OutOfMemory, SaysSoNamingTheFile) {
  if (AddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space";
  }
  const std::string Path = PathOf("pozadie.bmp");
  bmp::Write24(Path, bmp::Image(4000, 3000, {10, 200, 30}));
  const std::int64_t Room = GetParam().Room;
  EXPECT_EXIT(LoadWithRoom(Path, Room), testing::ExitedWithCode(1),
              "Not enough memory to load \"" + Path + "\"");
}

INSTANTIATE_TEST_SUITE_P(Cases, OutOfMemory,
                         testing::Values(TMemoryCase{"WhileReading", 8 * MegaByte},
                                         TMemoryCase{"WhileDecoding", 52 * MegaByte}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
