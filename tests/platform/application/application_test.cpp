#include "application/application.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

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

}  // namespace
