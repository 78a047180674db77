/*
 * Checks when timers fire against a clock that is a plain variable, so nothing really sleeps. The
 * fixture adds one timer with an interval of 100 at time 0; its handler logs the clock in FiredAt
 * and then runs DuringTimer, the hook through which a test takes time, switches a timer off or
 * throws. Tests either set Now by hand and call WaitTime and FireDue, or let RunUntil alternate
 * the two. WaitTime gives the time left to the nearest event, 0 when one is due and -1 when there
 * is none; FireDue tells whether anything fired.
 */
#include "application/timer_schedule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

// A schedule on a clock the test moves. Handlers may move it too, to take time.
class TimerSchedule : public testing::Test {
 protected:
  TimerSchedule() {
    Timer.Interval = 100;
    Timer.OnTimer = [this](TObject* /*Sender*/) {
      FiredAt.push_back(Now);
      if (DuringTimer) {
        DuringTimer();
      }
    };
    Schedule.Add(Timer);
  }

  // Runs the event loop's cycle until the clock reaches Until: sleeps for WaitTime (or up to
  // Until), then fires what is due.
  void RunUntil(std::uint64_t Until) {
    // With the fixture's timer and Until at 350 the clock stops at 100, 200, 300 and 350. FireDue
    // also runs at Until itself, so an event due exactly then still fires. A wait of -1 must be
    // tested before the cast, which would turn it into a huge unsigned number.
    while (Now < Until) {
      const std::int64_t Wait = Schedule.WaitTime();
      const auto WakeUp = Wait < 0 ? Until : Now + static_cast<std::uint64_t>(Wait);
      Now = std::min(WakeUp, Until);
      Schedule.FireDue();
    }
  }

  // Declared before Schedule, whose clock lambda reads it through this, so a change to Now is the
  // schedule's new time at once.
  std::uint64_t Now = 0;
  TTimerSchedule Schedule{[this] { return Now; }};
  TTimer Timer;
  std::vector<std::uint64_t> FiredAt;
  // Empty unless a test sets it; the handler checks first because calling an empty std::function
  // throws.
  std::function<void()> DuringTimer;
};

TEST(TimerScheduleEmpty, HasNothingToWaitFor) {
  TTimerSchedule Schedule([] { return std::uint64_t{5000}; });
  EXPECT_EQ(Schedule.WaitTime(), -1);
  EXPECT_FALSE(Schedule.FireDue());
}

TEST_F(TimerSchedule, FirstEventComesOneIntervalAfterTheStart) {
  EXPECT_EQ(Schedule.WaitTime(), 100);
  Now = 99;
  EXPECT_EQ(Schedule.WaitTime(), 1);
  EXPECT_FALSE(Schedule.FireDue());
  EXPECT_TRUE(FiredAt.empty());
  Now = 100;
  EXPECT_EQ(Schedule.WaitTime(), 0);
  EXPECT_TRUE(Schedule.FireDue());
  EXPECT_EQ(FiredAt, (std::vector<std::uint64_t>{100}));
}

TEST_F(TimerSchedule, FiresOnItsCadence) {
  RunUntil(350);
  EXPECT_EQ(FiredAt, (std::vector<std::uint64_t>{100, 200, 300}));
}

// The event due at 100 fires at 150, and the next stays due at 200, not 250: hence the wait of 50.
TEST_F(TimerSchedule, LateWakeUpFiresOnceAndKeepsTheCadence) {
  Schedule.WaitTime();
  Now = 150;
  EXPECT_TRUE(Schedule.FireDue());
  EXPECT_FALSE(Schedule.FireDue());
  EXPECT_EQ(Schedule.WaitTime(), 50);
  RunUntil(320);
  EXPECT_EQ(FiredAt, (std::vector<std::uint64_t>{150, 200, 300}));
}

TEST_F(TimerSchedule, LongHandlerSkipsTheIntervalsItMissed) {
  DuringTimer = [this] {
    // The handler logs the time before it runs this hook, so the size is 1 during the first event
    // only, and only that one takes 250.
    if (FiredAt.size() == 1) {
      Now += 250;
    }
  };
  Schedule.WaitTime();
  Now = 100;
  EXPECT_TRUE(Schedule.FireDue());
  EXPECT_EQ(Now, 350U);
  EXPECT_EQ(FiredAt.size(), 1U);
  // Due one interval after the handler returned, not at 200 or 300.
  EXPECT_FALSE(Schedule.FireDue());
  EXPECT_EQ(Schedule.WaitTime(), 100);
  RunUntil(600);
  EXPECT_EQ(FiredAt, (std::vector<std::uint64_t>{100, 450, 550}));
}

TEST_F(TimerSchedule, DisablingFromTheHandlerStopsIt) {
  // Once the timer is off WaitTime gives -1, so RunUntil jumps from 100 straight to 1000.
  DuringTimer = [this] { Timer.Enabled = false; };
  RunUntil(1000);
  EXPECT_EQ(FiredAt, (std::vector<std::uint64_t>{100}));
  EXPECT_EQ(Schedule.WaitTime(), -1);
}

TEST_F(TimerSchedule, DisablingAnotherDueTimerFromAHandlerStopsThatOneToo) {
  TTimer Other;
  Other.Interval = 100;
  int OtherFired = 0;
  Other.OnTimer = [&OtherFired](TObject* /*Sender*/) { ++OtherFired; };
  Schedule.Add(Other);
  // Both timers are due at 100 and the fixture's, added first, switches Other off before its turn.
  // FireDue must therefore look at Enabled just before each call, not gather the due timers once.
  DuringTimer = [&Other] { Other.Enabled = false; };
  RunUntil(500);
  EXPECT_EQ(OtherFired, 0);
  EXPECT_EQ(FiredAt.size(), 5U);
}

TEST_F(TimerSchedule, ReenablingStartsAFreshInterval) {
  DuringTimer = [this] { Timer.Enabled = false; };
  RunUntil(130);
  DuringTimer = nullptr;
  Timer.Enabled = true;
  // Switched on at 130, the timer is due at 230 and 330; its old cadence would have given 200 and
  // 300.
  EXPECT_EQ(Schedule.WaitTime(), 100);
  RunUntil(340);
  EXPECT_EQ(FiredAt, (std::vector<std::uint64_t>{100, 230, 330}));
}

TEST_F(TimerSchedule, SwitchedOffBetweenEventsItRestartsWhenSwitchedOn) {
  Schedule.WaitTime();
  Now = 60;
  Timer.Enabled = false;
  EXPECT_EQ(Schedule.WaitTime(), -1);
  Now = 170;
  EXPECT_FALSE(Schedule.FireDue());
  // The 60 already waited before the switch-off are lost: a full interval counts from 170, giving
  // 270.
  Timer.Enabled = true;
  RunUntil(400);
  EXPECT_EQ(FiredAt, (std::vector<std::uint64_t>{270, 370}));
}

TEST_F(TimerSchedule, DisabledFromTheStartNeverFires) {
  Timer.Enabled = false;
  RunUntil(1000);
  EXPECT_TRUE(FiredAt.empty());
  EXPECT_EQ(Schedule.WaitTime(), -1);
}

TEST_F(TimerSchedule, IntervalOfZeroOrLessNeverFires) {
  for (const int Interval : {0, -1, std::numeric_limits<int>::min()}) {
    SCOPED_TRACE(Interval);
    Timer.Interval = Interval;
    EXPECT_EQ(Schedule.WaitTime(), -1);
    // The clock carries over from one interval value to the next, so the end is relative to Now.
    RunUntil(Now + 1000);
    EXPECT_TRUE(FiredAt.empty());
  }
}

TEST_F(TimerSchedule, WaitsForTheNearestOfSeveralTimersAndRemoveDropsOne) {
  TTimer Slow;
  Slow.Interval = 250;
  std::vector<std::uint64_t> SlowFiredAt;
  Slow.OnTimer = [this, &SlowFiredAt](TObject* /*Sender*/) { SlowFiredAt.push_back(Now); };
  Schedule.Add(Slow);
  EXPECT_EQ(Schedule.WaitTime(), 100);
  RunUntil(520);
  EXPECT_EQ(FiredAt, (std::vector<std::uint64_t>{100, 200, 300, 400, 500}));
  EXPECT_EQ(SlowFiredAt, (std::vector<std::uint64_t>{250, 500}));

  Schedule.Remove(Timer);
  // Slow last fired at 500 and is next due at 750, which is 230 after 520. Removing the other
  // timer leaves its cadence alone.
  EXPECT_EQ(Schedule.WaitTime(), 230);
  RunUntil(800);
  EXPECT_EQ(FiredAt.size(), 5U);
  EXPECT_EQ(SlowFiredAt, (std::vector<std::uint64_t>{250, 500, 750}));

  Schedule.Remove(Slow);
  EXPECT_EQ(Schedule.WaitTime(), -1);
}

TEST_F(TimerSchedule, HandlerErrorsReachTheCaller) {
  DuringTimer = [] { throw std::runtime_error("tick failed"); };
  Schedule.WaitTime();
  Now = 100;
  EXPECT_THROW(Schedule.FireDue(), std::runtime_error);
}

}  // namespace

namespace {

// The window's timer runs from the moment its form is created, so the first tick comes one
// interval after creation, not after the window appears.
TEST(TimerScheduleAdd, FirstIntervalStartsWhenTheTimerIsAdded) {
  std::uint64_t Now = 40;
  TTimerSchedule Schedule([&Now] { return Now; });
  TTimer Timer;
  Timer.Interval = 100;
  int Fired = 0;
  Timer.OnTimer = [&Fired](TObject* /*Sender*/) { ++Fired; };
  Schedule.Add(Timer);
  Now = 90;
  // Added at 40, the timer is due at 140, so 50 remain at 90.
  EXPECT_EQ(Schedule.WaitTime(), 50);
  Now = 140;
  EXPECT_TRUE(Schedule.FireDue());
  EXPECT_EQ(Fired, 1);
}

}  // namespace
