// The devices that steer with arrows, read and handled in one place: the game controllers and
// joysticks, and the arrows queued as events (the web page's touch pad). The keyboard is not
// among them: its keys go to the window that has them.
#pragma once

#include <SDL_events.h>

#include "input/game_controller.h"

class TInputDevices {
 public:
  using TArrowSink = TGameControllers::TArrowSink;

  // Called by the application once its video is open: opens the game controllers (see
  // TGameControllers::Open), or, where they may not start yet (controller_start.h), has
  // ReadWhenDue open them once they may. The game plays on without them when they cannot start.
  void Open();

  // Called by the application before SDL ends: closes the controllers.
  void Close();

  // Called by the event wait each time it wakes, before the events are handled: the devices'
  // changes since the last look, queued as events, when a look is due
  // (TGameControllers::ReadDevicesWhenDue); first starts the controllers once they may.
  // Returns whether the devices were read.
  bool ReadWhenDue();

  // Called by the event loop for every event the window system does not take: a device's
  // arrow goes to Send; any other event is ignored.
  void Handle(const SDL_Event& Event, const TArrowSink& Send);

  // Called by ReadWhenDue once the controllers may start, and by tests (whose virtual devices
  // need them): starts them now.
  void StartControllers();

  // For tests: the controllers.
  [[nodiscard]] const TGameControllers& GameControllers() const { return Controllers; }

 private:
  TGameControllers Controllers;
  // Open was called and the controllers wait to start.
  bool FStartPending = false;
};
