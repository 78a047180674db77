#include <pthread.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): sigaction is POSIX, not C++
#include <sys/prctl.h>
#include <unistd.h>

#include <array>
#include <csignal>

#include "system/stop_signals.h"

namespace {

// Written by the signal handler, read by the event loop and the boxes: lock-free atomics of
// the type the C library makes safe for this.
volatile std::sig_atomic_t Asked = 0;
// The exit code a stop signal ends the process with at once; -1 while no box is up.
volatile std::sig_atomic_t ExitCodeNow = -1;

constexpr std::array<int, 3> StopSignals{SIGTERM, SIGINT, SIGHUP};

pid_t GamePid = 0;

// SDL shows a box on X11 from a child process of its own and waits for it: when the game ends
// at a signal, that child must not stay on the screen, so it dies with the game.
void InChildProcess() {
  if (ExitCodeNow >= 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != GamePid) {
      _exit(ExitCodeNow);
    }
  }
}

// Async-signal-safe only: a flag, or _exit while a box's own loop holds the thread.
void OnStopSignal(int /*Signal*/) {
  const int Code = ExitCodeNow;
  if (Code >= 0) {
    _exit(Code);
  }
  Asked = 1;
}

}  // namespace

void CatchStopSignals() {
  GamePid = getpid();
  pthread_atfork(nullptr, nullptr, InChildProcess);
  struct sigaction Action {};
  Action.sa_handler = OnStopSignal;
  sigemptyset(&Action.sa_mask);
  // No SA_RESTART: the event wait's poll returns early (it would anyway), and any other
  // interrupted call sees EINTR rather than sleeping on.
  Action.sa_flags = 0;
  for (const int Signal : StopSignals) {
    sigaction(Signal, &Action, nullptr);
  }
}

bool StopAsked() { return Asked != 0; }

TStopSignalsEndWith::TStopSignalsEndWith(int ExitCode) {
  ExitCodeNow = ExitCode;
  if (Asked != 0) {
    _exit(ExitCode);
  }
}

TStopSignalsEndWith::~TStopSignalsEndWith() { ExitCodeNow = -1; }
