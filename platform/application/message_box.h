// Showing a message box: the one place where the desktop (SDL's own box) and the web page (the
// page's own box) differ.
#pragma once

#include <string>

enum class TMessageBoxKind { Information, Error };

// Shows Text in a modal box titled Title with one OK button. On the desktop it returns once
// the player has pressed OK; the web page shows its box and holds the program's end until OK
// (the program does nothing after a box but end). Returns false when no box could be shown.
bool ShowMessageBox(TMessageBoxKind Kind, const std::string& Title, const std::string& Text);
