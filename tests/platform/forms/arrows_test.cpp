// The arrow table: each device's name of each arrow reaches a form as the arrow's key code.
#include "input/arrows.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "forms/send_keys.h"
#include "input/arrow_event.h"
#include "input/input_devices.h"
#include "input/stick_direction.h"
#include "virtual_devices.h"

namespace {

// Only the four arrows' codes are arrows: every other code, the neighbours of 37-40 among them,
// goes to the form as the key it is.
TEST(ArrowOfKey, OnlyTheFourArrowCodesAreArrows) {
  EXPECT_EQ(ArrowOfKey(37), TArrow::Left);
  EXPECT_EQ(ArrowOfKey(38), TArrow::Up);
  EXPECT_EQ(ArrowOfKey(39), TArrow::Right);
  EXPECT_EQ(ArrowOfKey(40), TArrow::Down);
  for (int Code = 0; Code <= std::numeric_limits<Word>::max(); ++Code) {
    if (Code < VK_LEFT || Code > VK_DOWN) {
      EXPECT_FALSE(ArrowOfKey(static_cast<Word>(Code)).has_value()) << Code;
    }
  }
}

// What each device calls one arrow, and the code the form must receive for it.
struct TDeviceNames {
  SDL_Keycode Keyboard;
  int Page;  // the page's pad sends the arrow's virtual-key code
  SDL_GameControllerButton Dpad;
  Uint8 Hat;
  Sint16 StickX;
  Sint16 StickY;
  Word Code;
};

constexpr std::array<TDeviceNames, 4> Names{{
    {SDLK_LEFT, 37, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_HAT_LEFT, -20000, 0, 37},
    {SDLK_UP, 38, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_HAT_UP, 0, -20000, 38},
    {SDLK_RIGHT, 39, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_HAT_RIGHT, 20000, 0, 39},
    {SDLK_DOWN, 40, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_HAT_DOWN, 0, 20000, 40},
}};

class ArrowTable : public testing::Test {
 protected:
  void SetUp() override {
    Devices.Open();
    // The virtual devices need SDL's controllers, which otherwise wait for a real one.
    Devices.StartControllers();
    ASSERT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0U) << SDL_GetError();
    Form.OnKeyDown = [this](TObject* /*Sender*/, Word& Key, TShiftState /*Shift*/) {
      Received.push_back(Key);
    };
  }
  void TearDown() override {
    while (SDL_NumJoysticks() > 0) {
      SDL_JoystickDetachVirtual(0);
    }
    Pump();
    Devices.Close();
  }

  // Every queued event through the devices, as the event loop hands them on; the codes the
  // form received since the last call.
  std::vector<Word> Pump() {
    TGameControllers::ReadDevices();
    SDL_Event Event;
    while (SDL_PollEvent(&Event) != 0) {
      Devices.Handle(Event,
                     [this](TArrow Arrow, bool Pressed) { SendArrow(Form, Arrow, Pressed); });
    }
    return std::exchange(Received, {});
  }

  SDL_Joystick& Attach(const SDL_VirtualJoystickDesc& Desc) {
    const int Index = SDL_JoystickAttachVirtualEx(&Desc);
    EXPECT_GE(Index, 0) << SDL_GetError();
    const SDL_JoystickID Id = SDL_JoystickGetDeviceInstanceID(Index);
    Pump();
    return *SDL_JoystickFromInstanceID(Id);
  }

  TInputDevices Devices;
  TForm Form{nullptr};
  std::vector<Word> Received;
};

TEST_F(ArrowTable, EachDevicesNameOfEachArrowReachesTheFormAsItsCode) {
  SDL_Joystick& Controller = Attach(ControllerDesc());
  SDL_Joystick& Joystick = Attach(JoystickDesc());
  ASSERT_EQ(Devices.GameControllers().Count(), 2U);
  using Codes = std::vector<Word>;
  for (const TDeviceNames& Arrow : Names) {
    SCOPED_TRACE(Arrow.Code);
    // The keyboard: its key's virtual-key code, on the keys' road.
    SendKey(Form, VirtualKeyFromSdlKey(Arrow.Keyboard), true, 0);
    EXPECT_EQ(Pump(), Codes{Arrow.Code});
    // The page's pad: its code, queued as an arrow.
    QueueArrow(*ArrowOfKey(static_cast<Word>(Arrow.Page)), true);
    EXPECT_EQ(Pump(), Codes{Arrow.Code});
    // A game controller's d-pad button.
    SDL_JoystickSetVirtualButton(&Controller, Arrow.Dpad, SDL_PRESSED);
    EXPECT_EQ(Pump(), Codes{Arrow.Code});
    SDL_JoystickSetVirtualButton(&Controller, Arrow.Dpad, SDL_RELEASED);
    Pump();
    // A plain joystick's hat, then its stick, and the pure stick's arrow.
    SDL_JoystickSetVirtualHat(&Joystick, 0, Arrow.Hat);
    EXPECT_EQ(Pump(), Codes{Arrow.Code});
    SDL_JoystickSetVirtualHat(&Joystick, 0, SDL_HAT_CENTERED);
    SDL_JoystickSetVirtualAxis(&Joystick, 0, Arrow.StickX);
    SDL_JoystickSetVirtualAxis(&Joystick, 1, Arrow.StickY);
    EXPECT_EQ(Pump(), Codes{Arrow.Code});
    SDL_JoystickSetVirtualAxis(&Joystick, 0, 0);
    SDL_JoystickSetVirtualAxis(&Joystick, 1, 0);
    Pump();
    const std::optional<TArrow> Stick = StickDirection(Arrow.StickX, Arrow.StickY, std::nullopt);
    ASSERT_TRUE(Stick.has_value());
    EXPECT_EQ(RowOf(*Stick).Key, Arrow.Code);
  }
}

// Queued arrows keep their place among the other events of SDL's queue.
TEST_F(ArrowTable, QueuedArrowsKeepTheirPlaceInTheQueue) {
  SDL_Event Key{};
  Key.type = SDL_KEYDOWN;
  Key.key.keysym.sym = SDLK_a;
  QueueArrow(TArrow::Up, true);
  SDL_PushEvent(&Key);
  QueueArrow(TArrow::Up, false);
  std::vector<std::string> Seen;
  SDL_Event Event;
  while (SDL_PollEvent(&Event) != 0) {
    if (const std::optional<TArrowChange> Change = ArrowOfEvent(Event)) {
      Seen.push_back(std::to_string(RowOf(Change->Arrow).Key) +
                     (Change->Pressed ? " down" : " up"));
    } else if (Event.type == SDL_KEYDOWN) {
      Seen.emplace_back("key");
    }
  }
  EXPECT_EQ(Seen, (std::vector<std::string>{"38 down", "key", "38 up"}));
}

}  // namespace
