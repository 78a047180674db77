// The entry: answers --help and --version, takes --fullscreen, then creates the main window from
// its layout and runs the game until the window is closed (exit code 0), the game is won (exit code
// 0), or an error ends it (exit code 1). A wrong option ends it with exit code 2.
#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "application/application.h"
#include "files/default_pictures.h"
#include "runtime/dialogs.h"
#include "system/command_line.h"
#include "system/stop_signals.h"
#include "unit1.h"

namespace {

constexpr std::string_view Usage =
    "Usage: fimbo [--fullscreen | --help | --version]\n"
    "\n"
    "Fimbo a kluce, a small arcade game: steer Fimbo with the arrow keys and catch\n"
    "the ten winged keys. Close the window to stop.\n"
    "\n"
    "  --fullscreen   start in full screen (F11 or Alt+Enter switches between the\n"
    "                 window and full screen while the game plays)\n"
    "  -h, --help     show this text\n"
    "  -v, --version  show the version\n"
    "\n"
    "Pictures: the game plays pozadie.bmp, fimbo.bmp and kluc0.bmp to kluc3.bmp from\n"
    "the directory it is started in. When that holds none of them it plays its own;\n"
    "when it holds some but not all, it names the first one missing.\n"
    "\n"
    "Exit status: 0 when the game is won or its window is closed; 1 when it could not\n"
    "start (a picture could not be read, no display) or stopped on an error; 2 for an\n"
    "option it does not know.\n"
    "\n"
    "More: the manual page (man fimbo) on Linux, README.txt beside fimbo.exe on Windows.\n";

}  // namespace

int main(int argc, char* argv[]) {
  // First of all: a stop signal even now ends the game as closing it does.
  CatchStopSignals();
  TPlayOptions Play;
  if (argc > 1) {
    UseParentConsole();
    const std::vector<std::string_view> Arguments(argv + 1, argv + argc);
    if (const std::optional<int> ExitCode =
            AnswerOptions(Arguments, {"fimbo", FIMBO_VERSION, Usage}, stdout, stderr, Play)) {
      return *ExitCode;
    }
  }
  int ExitCode = 0;
  try {
    UseBuiltInFilesWhenNoneOnDisk(DefaultPictures());
    RequireDerivedFormResource = true;
    Application.Initialize();
    Application.FullScreenAtStart = Play.FullScreen;
    Application.CreateForm(Form1);
    Application.Run();
  } catch (const EHalt& Stop) {
    ExitCode = Stop.ExitCode;
  } catch (const std::exception& Error) {
    Application.ShowException(Error);
    ExitCode = 1;
  }
  // Here, not at exit: the application is torn down before any static is gone.
  Application.Terminate();
  return ExitCode;
}
