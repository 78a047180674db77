// The modal message box and the orderly end of the program.
#pragma once

#include <functional>
#include <string>

// Called by the game (and the application for errors): shows Text in a modal box with one OK
// button and returns when the user has dismissed it. Until Application.Initialize installs the
// real box, or when a test installs its own, the installed handler is used instead.
void ShowMessage(const std::string& Text);

// What ShowMessage calls. Application.Initialize installs the window system's box; tests
// install a recorder. Without any, the text goes to standard error.
using TMessageBoxHandler = std::function<void(const std::string& Text)>;

// Installs Handler (an empty one restores writing to standard error) and returns the one it
// replaces, so that a test can put it back.
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler Handler);

// Thrown by Halt. It is deliberately not a std::exception: nothing between Halt and the entry
// may swallow it. The application's Run destroys its forms on the way out; the entry returns
// ExitCode from main.
struct EHalt {
  int ExitCode;
};

// Ends the program in an orderly way with ExitCode: the windows are destroyed, their
// OnDestroy handlers run, and the process exits with ExitCode. Does not return.
[[noreturn]] void Halt(int ExitCode);
