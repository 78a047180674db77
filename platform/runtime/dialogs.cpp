#include "runtime/dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Set when the installed handler's static is destroyed at exit; constant-initialised, so it
// outlives every destructor.
bool HandlerGone = false;

struct TInstalled {
  TMessageBoxHandler Handler;
  TInstalled() = default;
  TInstalled(const TInstalled&) = delete;
  TInstalled& operator=(const TInstalled&) = delete;
  ~TInstalled() { HandlerGone = true; }
};

// A use after the static's destructor is a fault of the caller's lifetime, never to be
// ignored: it ends the process loudly.
TMessageBoxHandler& InstalledHandler() {
  static TInstalled Installed;
  if (HandlerGone) {
    std::fputs("the message box handler was used after its destruction at exit\n", stderr);
    std::abort();
  }
  return Installed.Handler;
}

}  // namespace

void ShowMessage(const std::string& Text) {
  if (const TMessageBoxHandler& Handler = InstalledHandler()) {
    Handler(Text);
  } else {
    std::fprintf(stderr, "%s\n", Text.c_str());
  }
}

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler Handler) {
  return std::exchange(InstalledHandler(), std::move(Handler));
}

void Halt(int ExitCode) { throw EHalt{ExitCode}; }
