#include "application/application.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "input/arrow_event.h"

namespace {

// What happened to the forms of these tests, in order.
std::vector<std::string>& Events() {
  static std::vector<std::string> Log;
  return Log;
}

// Only the events matter here; the layout names no components.
TFormLayout FailingLayout() {
  TFormLayout Layout;
  Layout.Name = "Failing";
  Layout.OnCreate = "FormCreate";
  Layout.OnDestroy = "FormDestroy";
  return Layout;
}

// A form whose creation handler fails, as the game's does when a picture cannot be read.
class TFailingForm : public TForm {
  static const TFormLayout& Layout() {
    static const TFormLayout TheLayout = FailingLayout();
    return TheLayout;
  }

 public:
  TFailingForm() : TForm(&Layout()) {
    static const std::array<TPublishedMethod<TFailingForm>, 2> Methods{{
        {"FormCreate", &TFailingForm::FormCreate},
        {"FormDestroy", &TFailingForm::FormDestroy},
    }};
    BindMethods<TFailingForm>(*this, Methods);
  }
  ~TFailingForm() override { Events().emplace_back("deleted"); }
  TFailingForm(const TFailingForm&) = delete;
  TFailingForm& operator=(const TFailingForm&) = delete;

  void FormCreate(TObject* /*Sender*/) {
    Events().emplace_back("FormCreate");
    throw std::runtime_error("Unable to open file \"fimbo.bmp\"");
  }
  void FormDestroy(TObject* /*Sender*/) { Events().emplace_back("FormDestroy"); }
};

// Creating a form runs its OnCreate; when that fails the form is taken down in order (its
// OnDestroy runs, then it is deleted), the reference is cleared, and the error reaches the
// entry, so no event loop can ever run a handler of a half-made form.
TEST(ApplicationCreateForm, FailedCreationDestroysTheFormAndLetsTheErrorThrough) {
  Events().clear();
  TFailingForm* Reference = nullptr;
  try {
    Application.CreateForm(Reference);
    FAIL() << "CreateForm returned";
  } catch (const std::runtime_error& Error) {
    EXPECT_STREQ(Error.what(), "Unable to open file \"fimbo.bmp\"");
  }
  EXPECT_EQ(Reference, nullptr);
  EXPECT_EQ(Events(), (std::vector<std::string>{"FormCreate", "FormDestroy", "deleted"}));
}

TEST(ApplicationRun, RefusesToRunBeforeInitialize) { EXPECT_THROW(Application.Run(), Exception); }

// In a child process: what the entry does on its way out, then the process's own end, where
// the statics are destroyed (the message box's handler among them).
void InitializeTerminateTwiceAndExit() {
  Application.Initialize();
  Application.Terminate();
  Application.Terminate();
  std::exit(0);
}

void InitializeAndExit() {
  Application.Initialize();
  std::exit(0);
}

// The application is never torn down at exit: a teardown there would reach statics already
// destroyed (the message box handler of dialogs.cpp, which ends the process loudly if used
// after its destruction). Ending it twice is harmless.
TEST(ApplicationLifetime, NothingOfItRunsAtExitAndTerminateIsSafeTwice) {
  EXPECT_EXIT(InitializeAndExit(), testing::ExitedWithCode(0), "^$");
  EXPECT_EXIT(InitializeTerminateTwiceAndExit(), testing::ExitedWithCode(0), "^$");
}

// A form that writes down its key events.
TFormLayout KeyLayout() {
  TFormLayout Layout;
  Layout.Name = "Keys";
  Layout.ClientWidth = 64;
  Layout.ClientHeight = 48;
  Layout.OnKeyDown = "FormKeyDown";
  Layout.OnKeyUp = "FormKeyUp";
  return Layout;
}

class TKeyForm : public TForm {
  static const TFormLayout& Layout() {
    static const TFormLayout TheLayout = KeyLayout();
    return TheLayout;
  }

 public:
  TKeyForm() : TForm(&Layout()) {
    static const std::array<TPublishedMethod<TKeyForm>, 2> Methods{{
        {"FormKeyDown", &TKeyForm::FormKeyDown},
        {"FormKeyUp", &TKeyForm::FormKeyUp},
    }};
    BindMethods<TKeyForm>(*this, Methods);
  }

  void FormKeyDown(TObject* /*Sender*/, Word& Key, TShiftState /*Shift*/) {
    Events().push_back("down " + std::to_string(Key));
  }
  void FormKeyUp(TObject* /*Sender*/, Word& Key, TShiftState /*Shift*/) {
    Events().push_back("up " + std::to_string(Key));
  }
};

void PushKey(Uint32 Type, SDL_Keycode Key) {
  SDL_Event Event{};
  Event.type = Type;
  Event.key.state = Type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  Event.key.keysym.sym = Key;
  SDL_PushEvent(&Event);
}

// In a child process: keys of the keyboard and arrows of the page's pad queued in turn, then
// the end, through the real event loop (SDL's dummy video: no display needed). Writes what the
// form received and how many key events SDL's queue carried.
void RunQueuedKeysAndArrows() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  Application.Initialize();
  TKeyForm* Form = nullptr;
  Application.CreateForm(Form);
  Application.ShowForms();
  int KeyEvents = 0;
  SDL_AddEventWatch(
      [](void* Count, SDL_Event* Event) {
        if (Event->type == SDL_KEYDOWN || Event->type == SDL_KEYUP) {
          ++*static_cast<int*>(Count);
        }
        return 0;
      },
      &KeyEvents);
  Events().clear();
  PushKey(SDL_KEYDOWN, SDLK_a);
  QueueArrow(TArrow::Left, true);
  PushKey(SDL_KEYDOWN, SDLK_RIGHT);
  QueueArrow(TArrow::Left, false);
  PushKey(SDL_KEYUP, SDLK_RIGHT);
  QueueArrow(TArrow::Down, true);
  SDL_Event Quit{};
  Quit.type = SDL_QUIT;
  SDL_PushEvent(&Quit);
  Application.Run();
  Application.Terminate();
  for (const std::string& Event : Events()) {
    std::cerr << Event << ", ";
  }
  std::cerr << "key events " << KeyEvents << "\n";
  std::exit(0);
}

// The pad's arrows reach the form in their order among the keys, as the arrows' key codes,
// without ever becoming key events; the keyboard's keys, arrows or not, take the same road.
TEST(ApplicationRun, ThePadsArrowsReachTheFormInTheirPlaceAmongTheKeys) {
  EXPECT_EXIT(RunQueuedKeysAndArrows(), testing::ExitedWithCode(0),
              "^down 65, down 37, down 39, up 37, up 39, down 40, key events 3\n$");
}

}  // namespace
