// Game controllers and joysticks as arrows, with SDL's virtual joysticks standing in for
// devices: each check is the key events a form receives.
#include "input/game_controller.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "forms/forms.h"
#include "forms/send_keys.h"
#include "input/arrows.h"
#include "input/stick_direction.h"
#include "virtual_devices.h"

namespace {

class GameControllers : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Controllers.Open()) << SDL_GetError();
    Form.OnKeyDown = [this](TObject* /*Sender*/, Word& Key, TShiftState /*Shift*/) {
      Received.push_back("down " + std::to_string(Key));
    };
    Form.OnKeyUp = [this](TObject* /*Sender*/, Word& Key, TShiftState /*Shift*/) {
      Received.push_back("up " + std::to_string(Key));
    };
  }

  void TearDown() override {
    for (const SDL_JoystickID Id : Attached) {
      Detach(Id);
    }
    Controllers.Close();
  }

  // Plugs a device in and lets the controllers see it; returns its instance.
  SDL_JoystickID Attach(const SDL_VirtualJoystickDesc& Desc) {
    const int Index = SDL_JoystickAttachVirtualEx(&Desc);
    EXPECT_GE(Index, 0) << SDL_GetError();
    const SDL_JoystickID Id = SDL_JoystickGetDeviceInstanceID(Index);
    Attached.push_back(Id);
    Pump();
    return Id;
  }

  void Detach(SDL_JoystickID Id) {
    for (int Index = 0; Index < SDL_NumJoysticks(); ++Index) {
      if (SDL_JoystickGetDeviceInstanceID(Index) == Id) {
        SDL_JoystickDetachVirtual(Index);
      }
    }
    std::erase(Attached, Id);
    Pump();
  }

  // The device as the controllers opened it (borrowed).
  static SDL_Joystick& Device(SDL_JoystickID Id) {
    SDL_Joystick* Joystick = SDL_JoystickFromInstanceID(Id);
    EXPECT_NE(Joystick, nullptr);
    return *Joystick;
  }

  // Every event there is, as the event loop hands them on; returns what the form received
  // since the last call.
  std::vector<std::string> Pump() {
    TGameControllers::ReadDevices();
    SDL_Event Event;
    while (SDL_PollEvent(&Event) != 0) {
      Controllers.Handle(Event,
                         [this](TArrow Arrow, bool Pressed) { SendArrow(Form, Arrow, Pressed); });
    }
    return std::exchange(Received, {});
  }

  std::vector<std::string> Button(SDL_JoystickID Id, SDL_GameControllerButton Which, bool Down) {
    SDL_JoystickSetVirtualButton(&Device(Id), Which, Down ? SDL_PRESSED : SDL_RELEASED);
    return Pump();
  }

  std::vector<std::string> Axis(SDL_JoystickID Id, int Which, Sint16 Value) {
    SDL_JoystickSetVirtualAxis(&Device(Id), Which, Value);
    return Pump();
  }

  TGameControllers Controllers;
  TForm Form{nullptr};
  std::vector<std::string> Received;
  std::vector<SDL_JoystickID> Attached;
};

using Keys = std::vector<std::string>;

TEST_F(GameControllers, WithoutADeviceTheWaitLooksForOneOnlyOnceInAWhile) {
  constexpr Uint64 Every = TGameControllers::LookForDevicesEvery;
  static_assert(Every + 100 <= 1000, "a device plugged in is seen within a second at 10 ticks/s");
  const Uint64 Start = 5000;
  EXPECT_TRUE(Controllers.ReadDevicesWhenDue(Start)) << "the first wake-up looks";
  EXPECT_FALSE(Controllers.ReadDevicesWhenDue(Start + 100));
  EXPECT_FALSE(Controllers.ReadDevicesWhenDue(Start + Every - 1));
  EXPECT_TRUE(Controllers.ReadDevicesWhenDue(Start + Every));
  EXPECT_FALSE(Controllers.ReadDevicesWhenDue(Start + Every + 100));
  // A device plugged in (SDL counts a virtual one at once) is read on every wake-up.
  const SDL_JoystickID Id = Attach(ControllerDesc());
  EXPECT_TRUE(Controllers.ReadDevicesWhenDue(Start + Every + 200));
  EXPECT_TRUE(Controllers.ReadDevicesWhenDue(Start + Every + 300));
  SDL_JoystickSetVirtualButton(&Device(Id), SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
  ASSERT_TRUE(Controllers.ReadDevicesWhenDue(Start + Every + 400));
  SDL_Event Event;
  while (SDL_PollEvent(&Event) != 0) {
    Controllers.Handle(Event,
                       [this](TArrow Arrow, bool Pressed) { SendArrow(Form, Arrow, Pressed); });
  }
  EXPECT_EQ(std::exchange(Received, {}), (std::vector<std::string>{"down 37"}));
  Detach(Id);
  // Pulled out: back to looking now and then.
  EXPECT_TRUE(Controllers.ReadDevicesWhenDue(Start + 3 * Every));
  EXPECT_FALSE(Controllers.ReadDevicesWhenDue(Start + 3 * Every + 100));
}

TEST_F(GameControllers, TheDpadPressesAndLetsGoOfTheArrows) {
  const SDL_JoystickID Pad = Attach(ControllerDesc());
  ASSERT_EQ(Controllers.Count(), 1U);
  ASSERT_NE(SDL_GameControllerFromInstanceID(Pad), nullptr) << "SDL did not map the controller";
  struct TCase {
    SDL_GameControllerButton Button;
    const char* Code;
  };
  for (const auto& [Which, Code] : std::to_array<TCase>({
           {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "37"},
           {SDL_CONTROLLER_BUTTON_DPAD_UP, "38"},
           {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "39"},
           {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "40"},
       })) {
    EXPECT_EQ(Button(Pad, Which, true), Keys{std::string("down ") + Code});
    EXPECT_EQ(Button(Pad, Which, false), Keys{std::string("up ") + Code});
  }
  // Two held at once are two held keys: the second pressed, then each let go.
  EXPECT_EQ(Button(Pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true), Keys{"down 39"});
  EXPECT_EQ(Button(Pad, SDL_CONTROLLER_BUTTON_DPAD_UP, true), Keys{"down 38"});
  EXPECT_EQ(Button(Pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false), Keys{"up 39"});
  EXPECT_EQ(Button(Pad, SDL_CONTROLLER_BUTTON_DPAD_UP, false), Keys{"up 38"});
}

TEST_F(GameControllers, OtherButtonsAndAxesDoNothing) {
  const SDL_JoystickID Pad = Attach(ControllerDesc());
  for (const SDL_GameControllerButton Which :
       {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X,
        SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_BACK,
        SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
        SDL_CONTROLLER_BUTTON_RIGHTSTICK}) {
    EXPECT_EQ(Button(Pad, Which, true), Keys{}) << Which;
    EXPECT_EQ(Button(Pad, Which, false), Keys{}) << Which;
  }
  for (const int Which : {SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY,
                          SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT}) {
    EXPECT_EQ(Axis(Pad, Which, 32767), Keys{}) << Which;
    EXPECT_EQ(Axis(Pad, Which, 0), Keys{}) << Which;
  }
}

TEST_F(GameControllers, TheLeftStickCrossesItsDeadZoneOnceEachWay) {
  const SDL_JoystickID Pad = Attach(ControllerDesc());
  const TStickThresholds Limits;
  EXPECT_EQ(Axis(Pad, SDL_CONTROLLER_AXIS_LEFTX, 6000), Keys{}) << "drift";
  EXPECT_EQ(Axis(Pad, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(Limits.Press)),
            Keys{"down 39"});
  // Trembling between the thresholds: no chatter.
  for (int I = 0; I < 10; ++I) {
    const auto X = static_cast<Sint16>(I % 2 == 0 ? Limits.Press - 1000 : Limits.Press + 1000);
    EXPECT_EQ(Axis(Pad, SDL_CONTROLLER_AXIS_LEFTX, X), Keys{}) << X;
  }
  EXPECT_EQ(Axis(Pad, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(Limits.Release - 1)),
            Keys{"up 39"});
  EXPECT_EQ(Axis(Pad, SDL_CONTROLLER_AXIS_LEFTX, 0), Keys{});
  EXPECT_EQ(Axis(Pad, SDL_CONTROLLER_AXIS_LEFTY, -32768), Keys{"down 38"});
  EXPECT_EQ(Axis(Pad, SDL_CONTROLLER_AXIS_LEFTY, 0), Keys{"up 38"});
}

TEST_F(GameControllers, TheStickTakesTheStrongerAxisOneArrowAtATime) {
  const SDL_JoystickID Pad = Attach(ControllerDesc());
  EXPECT_EQ(Axis(Pad, SDL_CONTROLLER_AXIS_LEFTX, 25000), Keys{"down 39"});
  EXPECT_EQ(Axis(Pad, SDL_CONTROLLER_AXIS_LEFTY, 20000), Keys{}) << "right is still stronger";
  // Down clearly stronger now: right lets go first, then down is pressed.
  EXPECT_EQ(Axis(Pad, SDL_CONTROLLER_AXIS_LEFTY, 32767), (Keys{"up 39", "down 40"}));
  EXPECT_EQ(Axis(Pad, SDL_CONTROLLER_AXIS_LEFTX, -32768), Keys{}) << "left as strong as down";
  EXPECT_EQ(Axis(Pad, SDL_CONTROLLER_AXIS_LEFTY, 0), (Keys{"up 40", "down 37"}));
  EXPECT_EQ(Axis(Pad, SDL_CONTROLLER_AXIS_LEFTX, 0), Keys{"up 37"});
}

TEST_F(GameControllers, DevicesPluggedInAndPulledOutWhileRunning) {
  EXPECT_EQ(Controllers.Count(), 0U);
  const SDL_JoystickID First = Attach(ControllerDesc());
  EXPECT_EQ(Controllers.Count(), 1U);
  EXPECT_EQ(Button(First, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true), Keys{"down 39"});
  // Pulled out while right is held: the arrow is let go, once.
  Detach(First);
  EXPECT_EQ(Pump(), Keys{});
  EXPECT_EQ(Controllers.Count(), 0U);
  // Pulled out while the stick holds an arrow.
  const SDL_JoystickID Second = Attach(ControllerDesc());
  EXPECT_EQ(Axis(Second, SDL_CONTROLLER_AXIS_LEFTY, 32767), Keys{"down 40"});
  const SDL_JoystickID Third = Attach(ControllerDesc());
  EXPECT_EQ(Controllers.Count(), 2U);
  EXPECT_EQ(Button(Third, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), Keys{"down 37"});
  SDL_JoystickDetachVirtual(0);
  Attached.erase(Attached.begin());
  EXPECT_EQ(Pump(), Keys{"up 40"});
  EXPECT_EQ(Controllers.Count(), 1U);
  EXPECT_EQ(Button(Third, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false), Keys{"up 37"});
}

// A device plugged in with an arrow already held: that arrow is pressed as it arrives, although
// SDL reports no change of it.
TEST_F(GameControllers, ArrowsHeldAsADeviceIsPluggedInCountAtOnce) {
  for (const bool Mapped : {true, false}) {
    const SDL_VirtualJoystickDesc Desc = Mapped ? ControllerDesc() : JoystickDesc();
    const int Index = SDL_JoystickAttachVirtualEx(&Desc);
    ASSERT_GE(Index, 0) << SDL_GetError();
    const SDL_JoystickID Id = SDL_JoystickGetDeviceInstanceID(Index);
    Attached.push_back(Id);
    // Held before the controllers open it: set through a handle of the test's own.
    SDL_Joystick* Early = SDL_JoystickOpen(Index);
    ASSERT_NE(Early, nullptr);
    if (Mapped) {
      SDL_JoystickSetVirtualButton(Early, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_PRESSED);
    } else {
      SDL_JoystickSetVirtualHat(Early, 0, SDL_HAT_DOWN);
    }
    SDL_JoystickUpdate();
    EXPECT_EQ(Pump(), Keys{"down 40"}) << (Mapped ? "controller" : "joystick");
    Detach(Id);
    SDL_JoystickClose(Early);
    EXPECT_EQ(Pump(), Keys{});
  }
}

TEST_F(GameControllers, AJoystickWithoutAMappingSteersWithItsHatAndFirstTwoAxes) {
  const SDL_JoystickID Stick = Attach(JoystickDesc());
  ASSERT_EQ(Controllers.Count(), 1U);
  ASSERT_EQ(SDL_GameControllerFromInstanceID(Stick), nullptr) << "SDL mapped the joystick";
  auto Hat = [&](Uint8 Value) {
    SDL_JoystickSetVirtualHat(&Device(Stick), 0, Value);
    return Pump();
  };
  EXPECT_EQ(Hat(SDL_HAT_RIGHT), Keys{"down 39"});
  EXPECT_EQ(Hat(SDL_HAT_RIGHTUP), Keys{"down 38"});
  EXPECT_EQ(Hat(SDL_HAT_UP), Keys{"up 39"});
  EXPECT_EQ(Hat(SDL_HAT_CENTERED), Keys{"up 38"});
  EXPECT_EQ(Axis(Stick, 0, -32768), Keys{"down 37"});
  EXPECT_EQ(Axis(Stick, 0, 0), Keys{"up 37"});
  EXPECT_EQ(Axis(Stick, 1, 32767), Keys{"down 40"});
  EXPECT_EQ(Axis(Stick, 1, 0), Keys{"up 40"});
  SDL_JoystickSetVirtualButton(&Device(Stick), 0, SDL_PRESSED);
  EXPECT_EQ(Pump(), Keys{});
}

// With no device plugged in, the controllers cost the event wait nothing: SDL's wait polls only
// while a joystick is there, and no thread was started for them.
TEST(GameControllersWithoutDevices, StartNoThreadAndLeaveNoJoystick) {
  const auto Threads = [] {
    const std::filesystem::path Tasks("/proc/self/task");
    return std::distance(std::filesystem::directory_iterator(Tasks),
                         std::filesystem::directory_iterator());
  };
  if (!std::filesystem::exists("/proc/self/task")) {
    GTEST_SKIP() << "no /proc";
  }
  const auto Before = Threads();
  TGameControllers Controllers;
  ASSERT_TRUE(Controllers.Open()) << SDL_GetError();
  SDL_PumpEvents();
  EXPECT_EQ(SDL_NumJoysticks(), 0);
  EXPECT_EQ(Threads(), Before);
  Controllers.Close();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0U);
}

}  // namespace
