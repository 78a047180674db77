// When the event loop's timers are due: the timing rules kept apart from the loop itself, so
// that they can be checked with a clock the test controls.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/timer.h"

class TTimerSchedule {
 public:
  // Clock returns milliseconds from any fixed start; it is read again after every event fired.
  explicit TTimerSchedule(std::function<std::uint64_t()> Clock);

  // Called by the application for every timer of a form it creates. An enabled timer's first
  // interval starts now. The timer is borrowed and must outlive the schedule or be removed
  // first.
  void Add(TTimer& Timer);
  void Remove(const TTimer& Timer);

  // Milliseconds from now until the next enabled timer is due (0 when one is due already), or
  // -1 when no timer is enabled. A timer found newly enabled starts its interval now.
  std::int64_t WaitTime();

  // Fires every enabled timer whose time has come. The next event of a timer is due one
  // interval after the last was due; when that moment has passed already, one interval from
  // now: missed intervals are skipped, not made up. Exceptions from handlers propagate.
  // Returns whether any timer fired.
  bool FireDue();

 private:
  struct TEntry {
    TTimer* Timer;
    bool Armed;
    std::uint64_t Due;
  };
  void Arm(std::uint64_t Now);

  std::function<std::uint64_t()> FClock;
  std::vector<TEntry> FEntries;
};
