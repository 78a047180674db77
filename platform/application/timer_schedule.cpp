/*
 * Keeps one due time for each borrowed timer and works out from the clock how long to wait and
 * which timers to fire. WaitTime and FireDue both run Arm first, which is where a timer switched
 * on or off since the last call is noticed.
 */
#include "application/timer_schedule.h"

#include <algorithm>
#include <utility>

TTimerSchedule::TTimerSchedule(std::function<std::uint64_t()> Clock) : FClock(std::move(Clock)) {}

void TTimerSchedule::Add(TTimer& Timer) {
  const bool Running = Timer.Enabled && Timer.Interval > 0;
  FEntries.push_back(
      {&Timer, Running, Running ? FClock() + static_cast<std::uint64_t>(Timer.Interval) : 0});
}

void TTimerSchedule::Remove(const TTimer& Timer) {
  std::erase_if(FEntries, [&Timer](const TEntry& Entry) { return Entry.Timer == &Timer; });
}

void TTimerSchedule::Arm(std::uint64_t Now) {
  for (TEntry& Entry : FEntries) {
    const bool Running = Entry.Timer->Enabled && Entry.Timer->Interval > 0;
    // A timer already armed keeps its due time, so a new Interval counts only after its next
    // event.
    if (Running && !Entry.Armed) {
      Entry.Due = Now + static_cast<std::uint64_t>(Entry.Timer->Interval);
    }
    Entry.Armed = Running;
  }
}

std::int64_t TTimerSchedule::WaitTime() {
  const std::uint64_t Now = FClock();
  Arm(Now);
  std::int64_t Wait = -1;
  for (const TEntry& Entry : FEntries) {
    if (Entry.Armed) {
      // The times are unsigned: for an overdue timer the subtraction would wrap round to a huge
      // wait.
      const std::int64_t Left = Entry.Due > Now ? static_cast<std::int64_t>(Entry.Due - Now) : 0;
      Wait = Wait < 0 ? Left : std::min(Wait, Left);
    }
  }
  return Wait;
}

bool TTimerSchedule::FireDue() {
  Arm(FClock());
  bool Fired = false;
  for (TEntry& Entry : FEntries) {
    TTimer& Timer = *Entry.Timer;
    // Enabled is read again here: an earlier handler in this pass may have switched it off.
    if (!Entry.Armed || !Timer.Enabled || Timer.Interval <= 0 || Entry.Due > FClock()) {
      continue;
    }
    // When the handler throws, Due has not moved yet, so the timer is still due at the next call.
    Timer.DoTimer();
    Fired = true;
    const std::uint64_t Now = FClock();
    if (!Timer.Enabled || Timer.Interval <= 0) {
      Entry.Armed = false;
      continue;
    }
    const auto Interval = static_cast<std::uint64_t>(Timer.Interval);
    Entry.Due += Interval;
    // With Interval 50 and Due 100, a handler done at 120 gives 150; one done at 170 gives 220,
    // since 150 has passed.
    if (Entry.Due <= Now) {
      Entry.Due = Now + Interval;
    }
  }
  return Fired;
}
