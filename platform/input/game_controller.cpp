/*
 * Turns SDL's device events into arrow presses and releases. ReadDevicesWhenDue has SDL queue the
 * changes; the events then come to Handle, which finds the device by its instance id and passes
 * the new state to SetPad or MoveStick. These two keep what each device holds and send only the
 * differences, so an event that changes no arrow sends nothing. Pad and stick are tracked apart,
 * each sending its own presses and releases.
 */
#include "input/game_controller.h"

#include <utility>

#include "input/stick_direction.h"

namespace {

// An arrow's bit in TDevice::Pad: its place in the arrow table.
std::uint8_t PadBit(TArrow Arrow) {
  // Left is 1, Up 2, Right 4 and Down 8, so the four fit in Pad together.
  return static_cast<std::uint8_t>(1U << static_cast<unsigned>(Arrow));
}

std::optional<TArrow> ArrowOfDpadButton(Uint8 Button) {
  for (const TArrowRow& Row : Arrows) {
    if (Row.DpadButton == Button) {
      return Row.Arrow;
    }
  }
  return std::nullopt;
}

// A diagonal of the hat holds both of its arrows.
std::uint8_t PadOfHat(Uint8 Hat) {
  // A hat pushed up and left gives 1 | 2 = 3; a centred hat matches no row and gives 0, which lets
  // everything go.
  std::uint8_t Pad = 0;
  for (const TArrowRow& Row : Arrows) {
    if ((Hat & Row.HatDirection) != 0) {
      Pad |= PadBit(Row.Arrow);
    }
  }
  return Pad;
}

}  // namespace

bool TGameControllers::Open() {
  if (!FOpen) {
    // Set before the subsystem starts, so that SDL's event pump does not update the joysticks by
    // itself.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    // FOpen stays false on failure, so a later call tries again; once true, it keeps starts and
    // quits in balance.
    FOpen = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  }
  return FOpen;
}

bool TGameControllers::ReadDevicesWhenDue(Uint64 Now) {
  if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) {
    return false;
  }
  if (SDL_NumJoysticks() == 0) {
    // With the last look at 1000, a call at 1899 is turned away and one at 1900 looks. The first
    // call has no last look and goes ahead at once.
    if (FLastLook && Now - *FLastLook < LookForDevicesEvery) {
      return false;
    }
    FLastLook = Now;
  }
  ReadDevices();
  return true;
}

void TGameControllers::Close() {
  // The devices are closed while SDL's subsystem still runs; their handles must not outlive it. A
  // second call finds no devices and FOpen false, so the destructor may follow an explicit Close.
  FDevices.clear();
  if (FOpen) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    FOpen = false;
  }
}

// The pointer is good only until FDevices next grows or shrinks.
TGameControllers::TDevice* TGameControllers::Find(SDL_JoystickID Id) {
  for (TDevice& Device : FDevices) {
    if (Device.Id == Id) {
      return &Device;
    }
  }
  return nullptr;
}

void TGameControllers::Add(int DeviceIndex, const TArrowSink& Send) {
  TDevice Device;
  if (SDL_IsGameController(DeviceIndex) == SDL_TRUE) {
    Device.Controller.reset(SDL_GameControllerOpen(DeviceIndex));
    if (Device.Controller) {
      Device.Id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(Device.Controller.get()));
    }
  } else {
    Device.Joystick.reset(SDL_JoystickOpen(DeviceIndex));
    if (Device.Joystick) {
      Device.Id = SDL_JoystickInstanceID(Device.Joystick.get());
    }
  }
  // A device that cannot be opened (gone again already, say) is left out.
  if (Device.Id < 0 || Find(Device.Id) != nullptr) {
    // Id is still -1 when opening failed. For a device already listed, the second handle goes with
    // the local Device; SDL counts openings, so the listed one stays open.
    return;
  }
  FDevices.push_back(std::move(Device));
  // What is held as it is plugged in counts at once: SDL reports no change for it.
  TDevice& Added = FDevices.back();
  if (Added.Controller) {
    SDL_GameController* Controller = Added.Controller.get();
    std::uint8_t Pad = 0;
    for (const TArrowRow& Row : Arrows) {
      if (SDL_GameControllerGetButton(Controller,
                                      static_cast<SDL_GameControllerButton>(Row.DpadButton)) != 0) {
        Pad |= PadBit(Row.Arrow);
      }
    }
    SetPad(Added, Pad, Send);
    MoveStick(Added, SDL_GameControllerGetAxis(Controller, SDL_CONTROLLER_AXIS_LEFTX),
              SDL_GameControllerGetAxis(Controller, SDL_CONTROLLER_AXIS_LEFTY), Send);
  } else {
    SDL_Joystick* Joystick = Added.Joystick.get();
    if (SDL_JoystickNumHats(Joystick) > 0) {
      SetPad(Added, PadOfHat(SDL_JoystickGetHat(Joystick, 0)), Send);
    }
    // A stick needs both axes; with fewer, X and Y keep their centred 0.
    if (SDL_JoystickNumAxes(Joystick) >= 2) {
      MoveStick(Added, SDL_JoystickGetAxis(Joystick, 0), SDL_JoystickGetAxis(Joystick, 1), Send);
    }
  }
}

void TGameControllers::Remove(SDL_JoystickID Id, const TArrowSink& Send) {
  for (auto Device = FDevices.begin(); Device != FDevices.end(); ++Device) {
    if (Device->Id == Id) {
      // The releases are sent before the erase, since they read the device's state and no later
      // event could let these arrows go.
      SetPad(*Device, 0, Send);
      if (Device->Stick) {
        Send(*Device->Stick, false);
      }
      FDevices.erase(Device);
      return;
    }
  }
}

void TGameControllers::SetPad(TDevice& Device, std::uint8_t Pad, const TArrowSink& Send) {
  // Releases go out in a first pass and presses in a second. From Left (1) to Up (2), Left is let
  // go and then Up pressed; from Left to Left and Up (3), only Up is sent.
  const std::uint8_t Before = std::exchange(Device.Pad, Pad);
  for (const TArrowRow& Row : Arrows) {
    if ((Before & PadBit(Row.Arrow)) != 0 && (Pad & PadBit(Row.Arrow)) == 0) {
      Send(Row.Arrow, false);
    }
  }
  for (const TArrowRow& Row : Arrows) {
    if ((Before & PadBit(Row.Arrow)) == 0 && (Pad & PadBit(Row.Arrow)) != 0) {
      Send(Row.Arrow, true);
    }
  }
}

void TGameControllers::MoveStick(TDevice& Device, std::optional<std::int32_t> X,
                                 std::optional<std::int32_t> Y, const TArrowSink& Send) {
  // SDL reports one axis an event, so the axis not given keeps its last value and the direction is
  // judged from both.
  Device.X = X.value_or(Device.X);
  Device.Y = Y.value_or(Device.Y);
  const std::optional<TArrow> Now = StickDirection(Device.X, Device.Y, Device.Stick);
  if (Now == Device.Stick) {
    return;
  }
  // The arrow held first lets go, then the new one is pressed, as a finger moving between
  // two keys does.
  if (const std::optional<TArrow> Before = std::exchange(Device.Stick, Now)) {
    Send(*Before, false);
  }
  if (Now) {
    Send(*Now, true);
  }
}

void TGameControllers::Handle(const SDL_Event& Event, const TArrowSink& Send) {
  switch (Event.type) {
    // Here which is a device index, good only for opening; in the other events handled below it is
    // the instance id that Find compares.
    case SDL_JOYDEVICEADDED:
      Add(Event.jdevice.which, Send);
      return;
    case SDL_JOYDEVICEREMOVED:
      Remove(Event.jdevice.which, Send);
      return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      TDevice* Device = Find(Event.cbutton.which);
      const std::optional<TArrow> Arrow = ArrowOfDpadButton(Event.cbutton.button);
      if (Device != nullptr && Device->Controller && Arrow) {
        const std::uint8_t Bit = PadBit(*Arrow);
        // With Left held (1), pressing Up gives 3; letting Left go then gives 2. The other bits
        // are kept because the event tells of one button only.
        SetPad(*Device,
               Event.type == SDL_CONTROLLERBUTTONDOWN ? (Device->Pad | Bit) : (Device->Pad & ~Bit),
               Send);
      }
      return;
    }
    case SDL_CONTROLLERAXISMOTION: {
      TDevice* Device = Find(Event.caxis.which);
      // Events may still be queued for a device that was removed or never opened; they are
      // dropped.
      if (Device == nullptr || !Device->Controller) {
        return;
      }
      if (Event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        MoveStick(*Device, Event.caxis.value, std::nullopt, Send);
      } else if (Event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        MoveStick(*Device, std::nullopt, Event.caxis.value, Send);
      }
      return;
    }
    // A game controller is a joystick too, and SDL sends its joystick events as well: only the
    // plain joysticks' count here.
    case SDL_JOYHATMOTION: {
      TDevice* Device = Find(Event.jhat.which);
      if (Device != nullptr && Device->Joystick && Event.jhat.hat == 0) {
        SetPad(*Device, PadOfHat(Event.jhat.value), Send);
      }
      return;
    }
    case SDL_JOYAXISMOTION: {
      TDevice* Device = Find(Event.jaxis.which);
      if (Device == nullptr || !Device->Joystick) {
        return;
      }
      if (Event.jaxis.axis == 0) {
        MoveStick(*Device, Event.jaxis.value, std::nullopt, Send);
      } else if (Event.jaxis.axis == 1) {
        MoveStick(*Device, std::nullopt, Event.jaxis.value, Send);
      }
      return;
    }
    default:
      return;
  }
}
