/*
 * Checks the main window's unit: the layout a form is built from, then creation, arrow keys,
 * gravity and the end of the game. The tests on UnitState build a TForm1, drive it with its Do
 * methods or through the events themselves, and read the unit's variables Hra, C, Smer and Tuk.
 * The fixture puts those variables back before and after a test. Where a game is created, a
 * PictureDirectory has to exist first, because creation opens the picture files.
 */
#include "unit1.h"
#include "unit_state.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fixture_pictures.h"
#include "support/case_names.h"

namespace {

// Table cases print as their names in test listings.
using test_support::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest calls it

using fixture::BrokenFile;
using fixture::Defect;
using fixture::MessageBoxRecorder;
using fixture::PictureDirectory;
using fixture::Pictures;

// The caption in UTF-8, spelled out byte by byte so that it does not depend on how this file
// is read: "Fimbo a kľúče - Orlenda".
const std::string Caption =
    "Fimbo a k\xC4\xBE\xC3\xBA\xC4\x8D"
    "e - Orlenda";

TEST(Form1LayoutTest, DescribesTheWindowItIsCreatedFrom) {
  EXPECT_EQ(Form1Layout.Left, 504);
  EXPECT_EQ(Form1Layout.Top, 111);
  EXPECT_EQ(Form1Layout.ClientWidth, 801);
  EXPECT_EQ(Form1Layout.ClientHeight, 601);
  EXPECT_EQ(Form1Layout.Caption, Caption);
  EXPECT_EQ(Form1Layout.OnCreate, "FormCreate");
  EXPECT_EQ(Form1Layout.OnDestroy, "FormDestroy");
  EXPECT_EQ(Form1Layout.OnKeyDown, "FormKeyDown");
  EXPECT_EQ(Form1Layout.OnKeyUp, "FormKeyUp");
  ASSERT_EQ(Form1Layout.Timers.size(), 1U);
  EXPECT_EQ(Form1Layout.Timers[0].OnTimer, "Timer1Timer");

  // Building the form does not fire its creation event, so this test needs no picture files.
  TForm1 Form;
  EXPECT_EQ(Form.Left, 504);
  EXPECT_EQ(Form.Top, 111);
  EXPECT_EQ(Form.ClientWidth, 801);
  EXPECT_EQ(Form.ClientHeight, 601);
  EXPECT_EQ(Form.Caption, Caption);
  ASSERT_EQ(Form.Images().size(), 1U);
  ASSERT_NE(Form.Image1, nullptr);
  EXPECT_EQ(Form.Image1->Name, "Image1");
  EXPECT_EQ(Form.Image1->Left, 0);
  EXPECT_EQ(Form.Image1->Top, 0);
  EXPECT_EQ(Form.Image1->Canvas().Width(), 800);
  EXPECT_EQ(Form.Image1->Canvas().Height(), 600);
  ASSERT_EQ(Form.Timers().size(), 1U);
  ASSERT_NE(Form.Timer1, nullptr);
  EXPECT_EQ(Form.Timer1->Name, "Timer1");
  EXPECT_EQ(Form.Timer1->Interval, 100);
  EXPECT_TRUE(Form.Timer1->Enabled);
}

using Form1Handlers = UnitState;

// Calls the bound events directly, so a handler hooked to the wrong event shows up as a wrong
// Smer, Tuk or Hra.
TEST_F(Form1Handlers, TheFormEventsReachTheirHandlers) {
  const PictureDirectory Directory;
  TForm1 Form;
  ASSERT_TRUE(Form.OnCreate && Form.OnDestroy && Form.OnKeyDown && Form.OnKeyUp &&
              Form.Timer1->OnTimer);

  Form.OnCreate(&Form);
  ASSERT_NE(Hra, nullptr);
  Word Key = VK_LEFT;
  Form.OnKeyDown(&Form, Key, 0);
  EXPECT_EQ(Smer, "vlavo");
  Form.OnKeyUp(&Form, Key, 0);
  EXPECT_EQ(Smer, "ziadny");
  Form.Timer1->OnTimer(Form.Timer1);
  EXPECT_EQ(Tuk, 1);
  Form.OnDestroy(&Form);
  EXPECT_EQ(Hra, nullptr);
}

TEST_F(Form1Handlers, FormCreatePaintsTheCanvasWhiteAndStartsTheGame) {
  const PictureDirectory Directory;
  TForm1 Form;
  // Start from a count other than the fixture's 0, so that the check below proves creation resets
  // it.
  Tuk = 2;

  Form.DoCreate();

  EXPECT_EQ(C, &Form.Image1->Canvas());
  const std::vector<TColor>& Pixels = Form.Image1->Picture.Scanlines();
  ASSERT_EQ(Pixels.size(), 800U * 600U);
  EXPECT_TRUE(std::all_of(Pixels.begin(), Pixels.end(), [](TColor P) { return P == clWhite; }));
  ASSERT_NE(Hra, nullptr);
  EXPECT_EQ(Hra->AktPocetK, 10);
  EXPECT_EQ(Tuk, 0);
  EXPECT_TRUE(Form.DoubleBuffered);
  Form.DoDestroy();
}

// The ten keys share the four key frames: each of the six files is opened once, and only
// those six.
TEST_F(Form1Handlers, FormCreateOpensEachPictureFileOnce) {
  const PictureDirectory Directory;
  std::map<std::string, int> Opened;
  // The hook counts openings by file name. The earlier hook goes back before the checks, because
  // the lambda holds the local Opened by reference.
  const TFileOpenHook Previous =
      SetFileOpenHook([&Opened](const std::string& FileName) { ++Opened[FileName]; });
  TForm1 Form;
  Form.DoCreate();
  SetFileOpenHook(Previous);
  std::map<std::string, int> Once;
  for (const std::string& File : fixture::FilesInCreationOrder) {
    Once[File] = 1;
  }
  // Comparing whole maps catches a missing file, an extra one and a second opening alike.
  EXPECT_EQ(Opened, Once);
  Form.DoDestroy();
}

TEST_F(Form1Handlers, FormCreateLetsAPictureErrorThroughAndLeavesNoGame) {
  const PictureDirectory Directory(Pictures{}, BrokenFile{"kluc3.bmp", Defect::Missing});
  TForm1 Form;
  try {
    Form.DoCreate();
    FAIL() << "the window was created without kluc3.bmp";
  } catch (const EFOpenError& Error) {
    EXPECT_STREQ(Error.what(), "Unable to open file \"kluc3.bmp\"");
  }
  // The exception left creation before Hra was given a game, so DoDestroy below has to cope with a
  // null Hra.
  EXPECT_EQ(Hra, nullptr);
  // The application destroys a window whose creation failed.
  EXPECT_NO_THROW(Form.DoDestroy());
}

struct KeyEvent {
  bool Down;
  Word Key;
  std::string SmerAfter;
  TShiftState Shift = 0;
};

struct KeyCase {
  std::string Name;
  std::vector<KeyEvent> Events;
};

// UnitState empties Smer before each case, which is why non-arrows before any arrow can expect an
// empty word and not "ziadny".
class Form1Keys : public UnitState, public ::testing::WithParamInterface<KeyCase> {};

// Smer carries over from one event to the next within a case, so the order of events matters. No
// game is created: the key handlers work with Hra null.
TEST_P(Form1Keys, OnlyTheLatestArrowEventCounts) {
  TForm1 Form;
  int Step = 0;
  for (const KeyEvent& Event : GetParam().Events) {
    // A copy, because the handlers take the key by reference and could change it; Event.Key stays
    // as the value to compare with.
    Word Key = Event.Key;
    if (Event.Down) {
      Form.DoKeyDown(Key, Event.Shift);
    } else {
      Form.DoKeyUp(Key, Event.Shift);
    }
    EXPECT_EQ(Smer, Event.SmerAfter) << "event " << Step << ", key " << Event.Key;
    EXPECT_EQ(Key, Event.Key) << "the handler changed the key code";
    ++Step;
  }
}

// Letters, Escape, space, the quote key, no code at all, and the codes beside the arrows'.
constexpr std::array<Word, 7> NonArrows{'A', VK_ESCAPE, VK_SPACE, VK_OEM_7, 0, VK_HOME, 41};

// Each code is pressed and released, 14 events in all, and each event must leave Smer as it was.
std::vector<KeyEvent> PressAndReleaseNonArrows(const std::string& Smer) {
  std::vector<KeyEvent> Events;
  for (const Word Key : NonArrows) {
    Events.push_back({true, Key, Smer});
    Events.push_back({false, Key, Smer});
  }
  return Events;
}

std::vector<KeyEvent> WhileSteeringLeft() {
  std::vector<KeyEvent> Events{{true, VK_LEFT, "vlavo"}};
  for (const KeyEvent& Event : PressAndReleaseNonArrows("vlavo")) {
    Events.push_back(Event);
  }
  return Events;
}

// The last argument makes each case's Name part of the test's name, so Names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Form1Keys,
    ::testing::Values(
        KeyCase{"Left", {{true, VK_LEFT, "vlavo"}, {false, VK_LEFT, "ziadny"}}},
        KeyCase{"Up", {{true, VK_UP, "hore"}, {false, VK_UP, "ziadny"}}},
        KeyCase{"Right", {{true, VK_RIGHT, "vpravo"}, {false, VK_RIGHT, "ziadny"}}},
        KeyCase{"Down", {{true, VK_DOWN, "dole"}, {false, VK_DOWN, "ziadny"}}},
        KeyCase{"NonArrowsBeforeAnyArrow", PressAndReleaseNonArrows("")},
        KeyCase{"NonArrowsWhileSteering", WhileSteeringLeft()},
        // Right is still held when left goes up; its auto-repeat steers again.
        KeyCase{"ReleasingAnyArrowStopsSteering",
                {{true, VK_LEFT, "vlavo"},
                 {true, VK_RIGHT, "vpravo"},
                 {false, VK_LEFT, "ziadny"},
                 {true, VK_RIGHT, "vpravo"},
                 {false, VK_RIGHT, "ziadny"}}},
        KeyCase{"AutoRepeatSetsTheWordAgain",
                {{true, VK_UP, "hore"}, {true, VK_UP, "hore"}, {true, VK_UP, "hore"}}},
        KeyCase{"ShiftStateIsIgnored",
                {{true, VK_DOWN, "dole", ssShift | ssCtrl}, {false, VK_DOWN, "ziadny", ssAlt}}}),
    [](const ::testing::TestParamInfo<KeyCase>& Info) { return Info.param.Name; });

// Tuk counts the ticks since gravity last acted. The tick that finds it at 3 first adds 1 to DY
// and leaves Tuk at 1, so Y is 285 + 1 = 286 after tick 4 and 285 + 3 * 1 + 3 * 2 + 3 = 297 after
// tick 10.
TEST_F(Form1Handlers, GravityComesBeforeThe4th7th10thTick) {
  const PictureDirectory Directory;
  TForm1 Form;
  Form.DoCreate();
  // The figure hangs in the air with no speed and no word; the keys fly far above it.
  TFimbo& Fimbo = THraAccess::Fimbo(*Hra);
  Fimbo.X = 380;
  Fimbo.Y = 285;
  Fimbo.DX = 0;
  Fimbo.DY = 0;
  // With DY 0 the keys stay in their row at Y 20, so none is caught and the game cannot end during
  // the ten ticks.
  for (const auto& Key : THraAccess::Kluc(*Hra)) {
    Key->Y = 20;
    Key->DY = 0;
  }

  struct AfterTick {
    int Tuk, DY, Y;
  };
  // Gravity added before a tick already moves the figure in that tick.
  const std::array<AfterTick, 10> Expected{{{1, 0, 285},
                                            {2, 0, 285},
                                            {3, 0, 285},
                                            {1, 1, 286},
                                            {2, 1, 287},
                                            {3, 1, 288},
                                            {1, 2, 290},
                                            {2, 2, 292},
                                            {3, 2, 294},
                                            {1, 3, 297}}};
  for (std::size_t Tick = 0; Tick < Expected.size(); ++Tick) {
    Form.Timer1->DoTimer();
    EXPECT_EQ(Tuk, Expected.at(Tick).Tuk) << "tick " << Tick + 1;
    EXPECT_EQ(Fimbo.DY, Expected.at(Tick).DY) << "tick " << Tick + 1;
    EXPECT_EQ(Fimbo.Y, Expected.at(Tick).Y) << "tick " << Tick + 1;
  }
  Form.DoDestroy();
}

TEST_F(Form1Handlers, CatchingTheLastKeyEndsTheProgramThroughTheTimer) {
  // Wherever the keys start and fly in the first ticks, each covers the catch point (600, 320).
  Pictures Set;
  // The catch point is the middle of the figure's right edge. At 600 x 560 it lies at (600, 320)
  // when the figure stands at X 0 and Y 40, its bottom on the canvas's lower edge at 600.
  Set.Fimbo = fixture::Sprite(600, 560, fixture::FigureColour);
  Set.SetKeySize(399, 199);
  const PictureDirectory Directory(Set);
  TForm1 Form;
  Form.DoCreate();
  // Stays empty if no box is shown, so the check for false also proves that the callback ran.
  std::optional<bool> TimerEnabledWhenShown;
  const MessageBoxRecorder Box(
      [&](const std::string& /*Text*/) { TimerEnabledWhenShown = Form.Timer1->Enabled; });

  // A key that takes a freed slot sits out the rest of its tick: 10 -> 5 -> 2 -> 1 -> 0.
  for (const int Left : {5, 2, 1}) {
    // When a key is caught another fills its slot, and the walk goes on to the next slot. With
    // five keys, slots 0, 1 and 2 each lose one before the index reaches the count, which leaves
    // two.
    Form.Timer1->DoTimer();
    ASSERT_EQ(Hra->AktPocetK, Left);
  }
  EXPECT_TRUE(Box.Texts().empty());
  std::optional<int> ExitCode;
  try {
    // The last catch shows the box and then throws EHalt out of DoTimer; catching it here lets the
    // test check the exit code and the box.
    Form.Timer1->DoTimer();
  } catch (const EHalt& Stop) {
    ExitCode = Stop.ExitCode;
  }
  EXPECT_EQ(ExitCode, 0);
  EXPECT_EQ(Box.Texts(), std::vector<std::string>{"GRATULUJEM"});
  EXPECT_EQ(TimerEnabledWhenShown, false);
  Form.DoDestroy();
  EXPECT_EQ(Hra, nullptr);
}

}  // namespace
