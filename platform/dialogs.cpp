/*
 * Sends message texts to the installed handler, or to standard error while there is none, and ends
 * the program by throwing EHalt.
 */
#include "dialogs.h"

#include <iostream>
#include <utility>

namespace {

TMessageBoxHandler& InstalledHandler() {
  static TMessageBoxHandler Handler;
  return Handler;
}

}  // namespace

void ShowMessage(const std::string& Text) {
  if (const TMessageBoxHandler& Handler = InstalledHandler()) {
    Handler(Text);
  } else {
    std::cerr << Text << '\n';
  }
}

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler Handler) {
  // Hands back the previous handler, so the caller can restore it.
  return std::exchange(InstalledHandler(), std::move(Handler));
}

void Halt(int ExitCode) { throw EHalt{ExitCode}; }
