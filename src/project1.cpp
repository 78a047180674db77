// The entry: creates the main window from its layout and runs the game until the window is
// closed (exit code 0), the game is won (exit code 0), or an error ends it (exit code 1).
#include <exception>

#include "application.h"
#include "dialogs.h"
#include "unit1.h"

int main() {
  int ExitCode = 0;
  try {
    RequireDerivedFormResource = true;
    Application.Initialize();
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
