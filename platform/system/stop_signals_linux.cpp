#include <pthread.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): sigaction is POSIX, not C++
#include <sys/prctl.h>
#include <time.h>  // NOLINT(modernize-deprecated-headers): timer_create is POSIX, not C++
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>

#include "system/game_process.h"
#include "system/stop_signals.h"

namespace {

// Written by the signal handlers, read by the event loop and the boxes: lock-free atomics,
// which are safe in a signal handler, whichever thread it runs on.
std::atomic<bool> Asked{false};
// The exit code a stop signal ends the process with at once; -1 while no box is up.
std::atomic<int> ExitCodeNow{-1};
// The exit code the bound on a stop ends the process with.
std::atomic<int> ExitCodeStopped{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

constexpr std::array<int, 3> StopSignals{SIGTERM, SIGINT, SIGHUP};

bool Caught = false;
// Expires StopBoundMilliseconds after the first stop signal, with SIGALRM.
timer_t StopBound{};
bool StopBoundMade = false;

// SDL shows a box on X11 from a child process of its own and waits for it: when the game ends
// at a signal, that child must not stay on the screen, so it dies with the game. (A child has
// no timers of its parent's.)
void InChildProcess() {
  if (ExitCodeNow >= 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != GameProcess()) {
      _exit(ExitCodeNow);
    }
  }
}

// Async-signal-safe only: atomics, timer_settime and _exit. While a box's own loop holds the
// thread, the box's code at once; else the flag the event loop reads, and the bound started
// by the first signal (later ones, however many, do not put it off).
void OnStopSignal(int /*Signal*/) {
  const int Code = ExitCodeNow;
  if (Code >= 0) {
    _exit(Code);
  }
  if (!Asked.exchange(true) && StopBoundMade) {
    itimerspec Bound{};
    Bound.it_value.tv_sec = StopBoundMilliseconds / 1000;
    Bound.it_value.tv_nsec = static_cast<long>(StopBoundMilliseconds % 1000) * 1000000L;
    timer_settime(StopBound, 0, &Bound, nullptr);
  }
}

// The bound has passed and the program is still here: stuck in a call that it cannot leave.
void OnStopBound(int /*Signal*/) {
  if (Asked) {
    _exit(ExitCodeStopped);
  }
}

void Install(int Signal, void (*Handler)(int), bool KeepIgnored) {
  struct sigaction Action {};
  if (KeepIgnored && sigaction(Signal, nullptr, &Action) == 0 && Action.sa_handler == SIG_IGN) {
    return;
  }
  Action = {};
  Action.sa_handler = Handler;
  sigemptyset(&Action.sa_mask);
  for (const int Stop : StopSignals) {
    sigaddset(&Action.sa_mask, Stop);
  }
  // No SA_RESTART: the event wait's poll returns early (it would anyway), and any other
  // interrupted call sees EINTR rather than sleeping on.
  Action.sa_flags = 0;
  sigaction(Signal, &Action, nullptr);
}

}  // namespace

void CatchStopSignals() {
  if (Caught) {
    return;
  }
  Caught = true;
  RememberGameProcess();
  pthread_atfork(nullptr, nullptr, InChildProcess);
  std::signal(SIGPIPE, SIG_IGN);
  sigevent Expiry{};
  Expiry.sigev_notify = SIGEV_SIGNAL;
  Expiry.sigev_signo = SIGALRM;
  StopBoundMade = timer_create(CLOCK_MONOTONIC, &Expiry, &StopBound) == 0;
  Install(SIGALRM, OnStopBound, false);
  for (const int Signal : StopSignals) {
    Install(Signal, OnStopSignal, true);
  }
  // Let through what a starting process may have held back, now that it is handled: a signal
  // that came meanwhile arrives here.
  sigset_t Held;
  sigemptyset(&Held);
  sigaddset(&Held, SIGALRM);
  for (const int Signal : StopSignals) {
    sigaddset(&Held, Signal);
  }
  pthread_sigmask(SIG_UNBLOCK, &Held, nullptr);
}

bool StopAsked() { return Asked; }

void EndStoppedWith(int ExitCode) { ExitCodeStopped = ExitCode; }

TStopSignalsEndWith::TStopSignalsEndWith(int ExitCode) {
  ExitCodeNow = ExitCode;
  if (Asked) {
    _exit(ExitCode);
  }
}

TStopSignalsEndWith::~TStopSignalsEndWith() { ExitCodeNow = -1; }
