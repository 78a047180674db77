// Game controllers and joysticks as arrows: SDL's game-controller API where SDL knows the
// device's mapping (its d-pad and left stick), and the plain joystick API where it does not
// (its first hat and first two axes). Devices come and go while the game runs.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "input/arrows.h"
#include "sdl/sdl_handles.h"

class TGameControllers {
 public:
  // Where the devices' arrows go: pressed (true) or let go (false).
  using TArrowSink = std::function<void(TArrow Arrow, bool Pressed)>;

  TGameControllers() = default;
  TGameControllers(const TGameControllers&) = delete;
  TGameControllers& operator=(const TGameControllers&) = delete;
  ~TGameControllers() { Close(); }

  // Called by the application once its video is open: starts SDL's game-controller subsystem,
  // its devices read only through ReadDevices. Devices already plugged in then arrive as
  // events. Starts no thread, and adds no wake-up to the event wait, with a device or without.
  // Returns false when the subsystem cannot start; the game then plays on without controllers.
  bool Open();

  // Called by ReadDevicesWhenDue (and by tests): has SDL read the devices, queueing their
  // changes as events. SDL reads them only when asked: on its own
  // it would read them on every look at its queue, and its event wait would then poll every
  // millisecond while a joystick is plugged in. Does nothing when the subsystem is not open.
  static void ReadDevices() {
    if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0) {
      SDL_JoystickUpdate();
    }
  }

  // Called by the event wait when it wakes, Now the time in milliseconds: reads the devices
  // (ReadDevices) while one is plugged in; while none is, only looks for one every
  // LookForDevicesEvery, so that a wake-up without a device polls none (on Linux, SDL's look
  // is a poll of its udev sockets) and a device plugged in is still seen within a second at
  // the timer's pace. Returns whether it read them (their changes are then queued as events).
  bool ReadDevicesWhenDue(Uint64 Now);
  static constexpr Uint64 LookForDevicesEvery = 900;

  // Called by the application before SDL ends (and by the destructor): closes every device
  // and ends the subsystem. Arrows still held are not let go: nothing receives them any more.
  void Close();

  // Called by the input devices for every event: a device plugged in is opened (pressing any
  // arrow it holds already), one pulled out is closed (letting go any arrow it held), and the
  // d-pad, hat and stick movements of the opened devices become arrows sent to Send. Every other
  // event, and every other button or axis, is ignored.
  void Handle(const SDL_Event& Event, const TArrowSink& Send);

  // For tests: how many devices are open.
  [[nodiscard]] std::size_t Count() const { return FDevices.size(); }

 private:
  struct TDevice {
    SDL_JoystickID Id = -1;
    GameControllerPtr Controller;  // a device SDL knows a mapping for, or
    JoystickPtr Joystick;          // a plain joystick
    std::uint8_t Pad = 0;          // the d-pad's or hat's arrows held, one bit each
    std::int32_t X = 0;            // the stick
    std::int32_t Y = 0;
    std::optional<TArrow> Stick;  // the arrow the stick holds
  };

  TDevice* Find(SDL_JoystickID Id);
  void Add(int DeviceIndex, const TArrowSink& Send);
  void Remove(SDL_JoystickID Id, const TArrowSink& Send);
  static void SetPad(TDevice& Device, std::uint8_t Pad, const TArrowSink& Send);
  static void MoveStick(TDevice& Device, std::optional<std::int32_t> X,
                        std::optional<std::int32_t> Y, const TArrowSink& Send);

  bool FOpen = false;
  std::vector<TDevice> FDevices;
  std::optional<Uint64> FLastLook;
};
