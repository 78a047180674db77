// The pictures the game plays: the default ones with the caption and the first frame, its own
// where the directory holds none, names in another case, and pictures that cannot be read or
// loaded in the memory there is.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "window_fixture.h"

namespace window_test {
namespace {

using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

// --- The window with the default pictures --------------------------------------------------------

struct Locale {
  const char* Name;
  const char* Lang;
};

class DefaultPictures : public WindowTest, public ::testing::WithParamInterface<Locale> {};

TEST_P(DefaultPictures, ShowsTheCaptionThePlaceAndTheFirstFrame) {
  UseDefaultPictures();
  const bmp::Image Pozadie = ReadBmp24(Directory.Path() / "pozadie.bmp");
  const bmp::Image Fimbo = ReadBmp24(Directory.Path() / "fimbo.bmp");
  const bmp::Image Kluc = ReadBmp24(Directory.Path() / "kluc1.bmp");
  StartGame(GetParam().Lang);
  const WindowId Window = GameWindow();

  EXPECT_EQ(X.Utf8NameOf(Window), Caption);
  EXPECT_EQ(X.NameOf(Window), Caption) << "as a window manager that reads only WM_NAME shows it";
  // No window manager moves it: the client area is where the game put it.
  EXPECT_EQ(X.StateOf(Window)->Place, WindowPlace);

  // Below the keys' reach the first ticks draw exactly the background and the figure; the
  // column right of and the row below the playfield stay the window's grey.
  const bmp::Image Expected =
      ClientArea(StartFrame(Pozadie, Fimbo), WindowPlace.Width, WindowPlace.Height);
  const int KeysReach = KeysLowestTop + Kluc.Height + 1;
  const Rect BelowTheKeys{0, KeysReach, WindowPlace.Width, WindowPlace.Height - KeysReach};
  const Differences Below = WaitForPixels(Window, Expected, BelowTheKeys);
  EXPECT_EQ(Below.Count, 0) << Below.FirstFew;

  const bmp::Image Shown = ClientPixels(Window);
  const Differences RightStrip = Compare(Shown, Expected, {800, 0, 1, 601});
  EXPECT_EQ(RightStrip.Count, 0) << RightStrip.FirstFew;
  const Differences BottomStrip = Compare(Shown, Expected, {0, 600, 801, 1});
  EXPECT_EQ(BottomStrip.Count, 0) << BottomStrip.FirstFew;
  // Above, ten keys cover at most their own area of the background.
  const Differences Above = Compare(Shown, Expected, {0, 0, 800, KeysReach});
  EXPECT_GT(Above.Count, 0) << "no key was drawn";
  EXPECT_LE(Above.Count, 10 * Kluc.Width * Kluc.Height) << Above.FirstFew;
}

// The caption comes out right whatever the user's locale says about characters.
INSTANTIATE_TEST_SUITE_P(Locales, DefaultPictures,
                         ::testing::Values(Locale{"Utf8Locale", "C.UTF-8"}, Locale{"CLocale", "C"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// --- The pictures the game carries ---------------------------------------------------------------

// Started in a directory that holds none of the six, the game plays its own: the pictures the
// build drew beside it, which it carries.
TEST_F(WindowTest, PlaysItsOwnPicturesWhereTheDirectoryHoldsNone) {
  std::ofstream(Directory.Path() / "notes.txt") << "not a picture of the game's\n";
  const bmp::Image Pozadie = ReadBmp24(DefaultPicturesDirectory() / "pozadie.bmp");
  const bmp::Image Fimbo = ReadBmp24(DefaultPicturesDirectory() / "fimbo.bmp");
  const bmp::Image Kluc = ReadBmp24(DefaultPicturesDirectory() / "kluc1.bmp");
  StartGame();
  const WindowId Window = GameWindow();
  const bmp::Image Expected =
      ClientArea(StartFrame(Pozadie, Fimbo), WindowPlace.Width, WindowPlace.Height);
  const int KeysReach = KeysLowestTop + Kluc.Height + 1;
  const Differences Below = WaitForPixels(Window, Expected, {0, KeysReach, 800, 600 - KeysReach});
  EXPECT_EQ(Below.Count, 0) << Below.FirstFew;
}

// --- A picture that cannot be read ---------------------------------------------------------------

struct UnreadablePicture {
  const char* Name;
  std::vector<std::string> Left;  // default pictures not copied
  const char* NotABitmap;         // a file written with text instead, or nullptr
  const char* Message;
};

class UnreadablePictures : public WindowTest,
                           public ::testing::WithParamInterface<UnreadablePicture> {};

TEST_P(UnreadablePictures, NamesTheFileAndEndsWithExitCode1) {
  const UnreadablePicture& Case = GetParam();
  UseDefaultPictures(Case.Left);
  if (Case.NotABitmap != nullptr) {
    std::ofstream(Directory.Path() / Case.NotABitmap) << "not a picture\n";
  }
  StartGame();
  const WindowId Box = MessageBox();
  EXPECT_TRUE(WaitForMessage(Case.Message)) << "the box does not say " << Case.Message;
  // No window but the box was ever mapped: no frame was drawn anywhere.
  const std::vector<WindowId> Mapped = X.MappedWindows();
  EXPECT_TRUE(std::all_of(Mapped.begin(), Mapped.end(), [&](WindowId W) { return W == Box; }))
      << Mapped.size() << " windows were mapped";
  EXPECT_FALSE(FindGameWindow().has_value());

  DismissMessageBox(Box);
  EXPECT_TRUE(WaitForExit().IsExitCode(1)) << GameState();
  EXPECT_NE(GameOutput().find(Case.Message), std::string::npos) << GameOutput();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadablePictures,
    ::testing::Values(
        UnreadablePicture{"OnlyTheBackground",
                          {PictureFiles.begin() + 1, PictureFiles.end()},
                          nullptr,
                          "Unable to open file \"fimbo.bmp\""},
        UnreadablePicture{
            "NoBackground", {"pozadie.bmp"}, nullptr, "Unable to open file \"pozadie.bmp\""},
        UnreadablePicture{
            "KeyFrameNotABitmap", {"kluc2.bmp"}, "kluc2.bmp", "Wrong image format: \"kluc2.bmp\""}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// --- Memory ----------------------------------------------------------------------------------

// The game under address-space limits (ulimit -v) from too little to start at all up to more
// than it needs, with a 4000 x 3000 background to load: at every limit it either cannot start,
// or says that memory ran out (naming the picture it was loading), or loads the pictures and
// goes on to say that there is no display (there is none here). Never a wrong format, never a
// signal; and some limit stops it on the background.
TEST(MemoryLimits, OutOfMemoryIsSaidAsSuchNamingThePicture) {
  TemporaryDirectory Directory;
  for (const std::string& File : PictureFiles) {
    std::filesystem::copy_file(DefaultPicturesDirectory() / File, Directory.Path() / File);
  }
  std::filesystem::remove(Directory.Path() / "pozadie.bmp");
  bmp::Write24(Directory.Path() / "pozadie.bmp", PlacePattern(4000, 3000));
  const std::string NoDisplay =
      "Cannot open the game window: no display is available (DISPLAY is not set)\n";
  const std::string OnBackground = "Not enough memory to load \"pozadie.bmp\"\n";
  int StoppedOnBackground = 0;
  int Loaded = 0;
  for (int Megabytes = 20; Megabytes <= 400; Megabytes += 10) {
    LaunchOptions Options;
    Options.Arguments = {"sh", "-c",
                         "ulimit -v " + std::to_string(Megabytes * 1024) + " && exec \"$0\"",
                         GameExecutable().string()};
    Options.WorkingDirectory = Directory.Path();
    Options.OutputFile = Directory.Path() / "output";
    Options.Environment = {{"DISPLAY", std::nullopt},
                           {"WAYLAND_DISPLAY", std::nullopt},
                           {"SDL_VIDEODRIVER", std::nullopt}};
    const ExitStatus Status = RunToEnd(Options, Patience);
    const std::string Said = ReadText(Options.OutputFile);
    SCOPED_TRACE(std::to_string(Megabytes) + " MB: " + Status.Describe() + ", said: " + Said);
    ASSERT_TRUE(Status.Exited);
    if (Status.Code == 127) {
      continue;  // too little for the dynamic loader: the game never started
    }
    ASSERT_EQ(Status.Code, 1);
    EXPECT_EQ(Said.find("Wrong image format"), std::string::npos);
    EXPECT_EQ(Said.find("bad_alloc"), std::string::npos);
    const bool Named = Said.rfind("Not enough memory to load \"", 0) == 0;
    EXPECT_TRUE(Said == NoDisplay || Said == "Not enough memory\n" || Named);
    StoppedOnBackground += Said == OnBackground ? 1 : 0;
    Loaded += Said == NoDisplay ? 1 : 0;
  }
  EXPECT_GT(StoppedOnBackground, 0) << "no limit stopped the game on the background";
  EXPECT_GT(Loaded, 0) << "no limit let the game load its pictures";
}

// --- Pictures named as on Windows ---------------------------------------------------------------

// Archives from Windows often carry the names in upper case: the game plays them, as the
// Windows build does, not its own.
TEST_F(WindowTest, PlaysThePicturesNamedInAnotherCase) {
  const GamePictures Pictures{PlacePattern(Playfield.Width, Playfield.Height),
                              Sprite(FigureSize, FigureSize, FigureColour),
                              bmp::Image(KeyWidth, KeyHeight, KeyColour)};
  Pictures.WriteTo(Directory.Path());
  for (const auto& [Written, Renamed] :
       std::vector<std::pair<std::string, std::string>>{{"pozadie.bmp", "POZADIE.BMP"},
                                                        {"fimbo.bmp", "FIMBO.BMP"},
                                                        {"kluc0.bmp", "KLUC0.BMP"},
                                                        {"kluc1.bmp", "KLUC1.BMP"},
                                                        {"kluc2.bmp", "Kluc2.Bmp"},
                                                        {"kluc3.bmp", "KLUC3.bmp"}}) {
    std::filesystem::rename(Directory.Path() / Written, Directory.Path() / Renamed);
  }
  StartGame();
  const WindowId Window = GameWindow();
  const bmp::Image Expected = ClientArea(StartFrame(Pictures.Pozadie, Pictures.Fimbo),
                                         WindowPlace.Width, WindowPlace.Height);
  const int KeysReach = KeysLowestTop + KeyHeight + 1;
  const Differences Below = WaitForPixels(Window, Expected, {0, KeysReach, 800, 600 - KeysReach});
  EXPECT_EQ(Below.Count, 0) << Below.FirstFew;
}

}  // namespace
}  // namespace window_test
