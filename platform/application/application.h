// The application object: the window system, the forms' windows and the event loop.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "forms/forms.h"

class TApplication {
 public:
  TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  // Does nothing: Terminate ends the application (see Application below).
  ~TApplication();

  // Called once by the entry: prepares the window system and installs the real message box;
  // from here on a lost display ends the process at once (exit code 1) and the stop signals
  // end the event loop (or, while a box is up, the process with the box's exit code).
  // The connection to the display is made when the first window is shown (ShowForms, Run),
  // so that it overlaps the first timer interval; that throws Exception when there is no
  // display to open a window on.
  void Initialize();

  // Called by the entry: creates a form of type T (which builds itself from its layout), sets
  // Reference to it (borrowed: the application owns the form) and runs its OnCreate. The form's
  // enabled timers start their first interval just before OnCreate; Run delivers their events.
  // When OnCreate throws, the form's OnDestroy runs, the form is deleted, Reference is null
  // again and the error propagates.
  template <class T>
  void CreateForm(T*& Reference) {
    auto Form = std::make_unique<T>();
    Reference = Form.get();
    try {
      AddForm(std::move(Form));
    } catch (...) {
      Reference = nullptr;
      throw;
    }
  }

  // Called by the entry: shows the forms' windows and runs the event loop, on this thread,
  // until the first form's window is closed or a stop signal comes (SIGTERM, SIGINT, SIGHUP:
  // the same end as the window's closing). Sleeps in the window system's event wait between
  // events and timer deadlines. On the way out, also when a handler throws (EHalt from Halt
  // included), every form's OnDestroy runs and the windows are destroyed; the exception then
  // propagates.
  void Run();

  // For benchmarks and window tests, which drive the windows without the event loop: creates
  // and shows a window for every form that has none yet, each with its current frame, as Run
  // does before its loop (Run then keeps them). Throws Exception when called before Initialize,
  // when there is no display or when a window cannot be made.
  void ShowForms();
  // For benchmarks and window tests: shows every form's current frame in its window, as the
  // event loop does after each timer event.
  void PaintForms();

  // Called by the entry for an error that ended the program: writes its text to standard
  // error and shows it in a modal error box when a display is there (std::bad_alloc as "Not
  // enough memory").
  void ShowException(const std::exception& Error);

  // Called by the entry on every way out, after Run or an error: runs the OnDestroy of the
  // forms that are left, destroys their windows, closes SDL and puts back the message box
  // handler Initialize replaced. Safe to call twice, and before Initialize.
  void Terminate();

  // The title of the application's message boxes: the game's short name (FIMBO_SHORT_NAME in
  // CMakeLists.txt) unless set.
  std::string Title;

  // Set by the entry before Run (--fullscreen): the main window is shown in full screen at
  // first. F11 and Alt+Enter switch any window between the desktop and full screen.
  bool FullScreenAtStart = false;

 private:
  struct TWindowSystem;
  void AddForm(std::unique_ptr<TForm> Form);
  // Connects to the display, once; throws Exception when there is none.
  void OpenWindowSystem();
  void DestroyForms();

  std::vector<std::unique_ptr<TForm>> FForms;
  std::unique_ptr<TWindowSystem> FWindowSystem;
};

// The one application of the process. It is never destroyed, so that no teardown runs from a
// static destructor: the entry calls Terminate.
extern TApplication& Application;
