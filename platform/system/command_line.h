// The program's options, by the conventions of a Linux program: --help (-h), --version (-v) and
// --fullscreen.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

// What the program says about itself.
struct TProgramTexts {
  std::string_view Name;     // as it is typed: "fimbo"
  std::string_view Version;  // "1.0.0"
  std::string_view Usage;    // the text --help prints, ending in a newline
};

// How the game is to be played, as the options asked.
struct TPlayOptions {
  bool FullScreen = false;  // --fullscreen: the window starts in full screen
};

// Called by the entry with its arguments (argv without the program's name), before it opens
// a window or reads a picture. No arguments, or "--fullscreen" (which sets Play.FullScreen):
// nullopt, the program goes on. "--help" or "-h": Usage on Out, exit code 0. "--version" or
// "-v": "NAME VERSION" on Out, exit code 0. Either of them when Out
// cannot be written (a full disk, a pipe whose reader has gone): one line on Err that says so,
// with the system's reason when there is one, exit code 1. Anything else: a line naming the
// first argument it does not know and Usage on Err, exit code 2. Out and Err are C streams
// (stdout, stderr), not iostreams, whose start would keep part of the C++ library resident for
// the whole game.
std::optional<int> AnswerOptions(std::span<const std::string_view> Arguments,
                                 const TProgramTexts& Texts, std::FILE* Out, std::FILE* Err,
                                 TPlayOptions& Play);

// Called by the entry before it answers options. On Windows a GUI program started from a
// console has no standard output of its own: this connects its standard output and error to
// that console, unless they already go somewhere (a file, a pipe). Elsewhere it does nothing.
void UseParentConsole();
