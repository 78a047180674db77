/*
 * Checks that a form builds its images, timers and event bindings from a TFormLayout, and that
 * ShowMessage and Halt reach whoever should handle them. Most tests take a fresh TestLayout,
 * change it if needed and only then construct a TTestForm, because handler names are resolved
 * during construction. The Do... methods then raise the events directly, with no event loop, and
 * the form's log shows which handler ran and with what Sender. Two scope guards replace
 * process-wide settings and restore them, so one test's setting does not leak into the next.
 */
#include "forms/forms.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/dialogs.h"
#include "runtime/integer.h"

namespace {

// Returned by value, so a test can alter its copy. The position and size numbers of the form and
// of Image1 all differ, so a mixed-up field would show. Timer2 is disabled and names no handler,
// which covers the empty-name case.
TFormLayout TestLayout() {
  return {
      .Name = "TestForm",
      .Left = 12,
      .Top = 34,
      .ClientWidth = 320,
      .ClientHeight = 200,
      .Caption = "Skúška",
      .OnCreate = "FormCreate",
      .OnDestroy = "FormDestroy",
      .OnKeyDown = "FormKeyDown",
      .OnKeyUp = "FormKeyUp",
      .Images = {{.Name = "Image1", .Left = 5, .Top = 6, .Width = 30, .Height = 20},
                 {.Name = "Image2", .Left = 0, .Top = 100, .Width = 1, .Height = 2}},
      .Timers = {{.Name = "Timer1", .Interval = 100, .Enabled = true, .OnTimer = "Timer1Timer"},
                 {.Name = "Timer2", .Interval = 2500, .Enabled = false, .OnTimer = ""}},
  };
}

// A form that publishes its handlers the way a game window does and logs every call.
class TTestForm : public TForm {
 public:
  explicit TTestForm(const TFormLayout* Layout) : TForm(Layout) {
    // The table holds member pointers of this class, so the binding happens in this constructor's
    // body, after TForm's own constructor has run. Notify handlers and key handlers share one
    // table; a layout that names one of the wrong kind is rejected.
    static const std::array<TPublishedMethod<TTestForm>, 5> Methods{{
        {"FormCreate", &TTestForm::FormCreate},
        {"FormDestroy", &TTestForm::FormDestroy},
        {"FormKeyDown", &TTestForm::FormKeyDown},
        {"FormKeyUp", &TTestForm::FormKeyUp},
        {"Timer1Timer", &TTestForm::Timer1Timer},
    }};
    BindMethods<TTestForm>(*this, Methods);
  }

  void FormCreate(TObject* Sender) { Log("FormCreate", Sender); }
  void FormDestroy(TObject* Sender) { Log("FormDestroy", Sender); }
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    Log("FormKeyDown " + std::to_string(Key) + " " + std::to_string(Shift), Sender);
    Key = 0;  // handled: the caller must see the change
  }
  void FormKeyUp(TObject* Sender, Word& Key, TShiftState Shift) {
    Log("FormKeyUp " + std::to_string(Key) + " " + std::to_string(Shift), Sender);
  }
  void Timer1Timer(TObject* Sender) { Log("Timer1Timer", Sender); }

  std::vector<std::string> Calls;
  // Parallel to Calls: Log appends to both, so the same index describes the same call.
  std::vector<TObject*> Senders;

 private:
  void Log(const std::string& Call, TObject* Sender) {
    Calls.push_back(Call);
    Senders.push_back(Sender);
  }
};

// Sets RequireDerivedFormResource for one scope and puts the old value back.
class TRequireResource {
 public:
  // The old value is saved in the initializer, before the body overwrites it. Copying is deleted
  // because a second object would restore the value a second time.
  explicit TRequireResource(bool Value) : FSaved(RequireDerivedFormResource) {
    RequireDerivedFormResource = Value;
  }
  TRequireResource(const TRequireResource&) = delete;
  TRequireResource& operator=(const TRequireResource&) = delete;
  ~TRequireResource() { RequireDerivedFormResource = FSaved; }

 private:
  bool FSaved;
};

bool Contains(const std::string& Text, const std::string& Part) {
  return Text.find(Part) != std::string::npos;
}

TEST(TForm, TakesItsPlaceAndCaptionFromTheLayout) {
  const TFormLayout Layout = TestLayout();
  TTestForm Form(&Layout);
  EXPECT_EQ(Form.Name, "TestForm");
  EXPECT_EQ(Form.Left, 12);
  EXPECT_EQ(Form.Top, 34);
  EXPECT_EQ(Form.ClientWidth, 320);
  EXPECT_EQ(Form.ClientHeight, 200);
  EXPECT_EQ(Form.Caption, "Skúška");
  EXPECT_TRUE(Form.Calls.empty()) << "no handler runs before DoCreate";
}

TEST(TForm, CreatesTheImagesOfItsLayout) {
  const TFormLayout Layout = TestLayout();
  TTestForm Form(&Layout);
  ASSERT_EQ(Form.Images().size(), Layout.Images.size());
  for (std::size_t I = 0; I < Layout.Images.size(); ++I) {
    const TImageLayout& Expected = Layout.Images[I];
    SCOPED_TRACE(Expected.Name);
    TImage& Image = Form.FindImage(Expected.Name);
    // Same address, not just equal fields: FindImage hands out the form's own object, and Images
    // keeps the layout's order.
    EXPECT_EQ(&Image, Form.Images()[I].get());
    EXPECT_EQ(Image.Name, Expected.Name);
    EXPECT_EQ(Image.Left, Expected.Left);
    EXPECT_EQ(Image.Top, Expected.Top);
    EXPECT_EQ(Image.Width, Expected.Width);
    EXPECT_EQ(Image.Height, Expected.Height);
    EXPECT_EQ(Image.Canvas().Width(), Expected.Width);
    EXPECT_EQ(Image.Canvas().Height(), Expected.Height);
    // For Image1, 30 by 20, pixel (29, 19) is the last one inside and starts black, while x = 30
    // is the first outside and throws. Together they pin the canvas to exactly the layout's size.
    EXPECT_EQ(Image.Canvas().Pixels(Expected.Width - 1, Expected.Height - 1), clBlack);
    EXPECT_THROW(static_cast<void>(Image.Canvas().Pixels(Expected.Width, 0)), ERangeError);
  }
}

TEST(TForm, CreatesTheTimersOfItsLayout) {
  const TFormLayout Layout = TestLayout();
  TTestForm Form(&Layout);
  ASSERT_EQ(Form.Timers().size(), Layout.Timers.size());
  for (std::size_t I = 0; I < Layout.Timers.size(); ++I) {
    const TTimerLayout& Expected = Layout.Timers[I];
    SCOPED_TRACE(Expected.Name);
    TTimer& Timer = Form.FindTimer(Expected.Name);
    EXPECT_EQ(&Timer, Form.Timers()[I].get());
    EXPECT_EQ(Timer.Name, Expected.Name);
    EXPECT_EQ(Timer.Interval, Expected.Interval);
    EXPECT_EQ(Timer.Enabled, Expected.Enabled);
    // An empty handler name leaves OnTimer empty; Timer2 is that case.
    EXPECT_EQ(static_cast<bool>(Timer.OnTimer), !Expected.OnTimer.empty());
  }
}

TEST(TForm, EventsReachTheMethodsTheLayoutNames) {
  const TFormLayout Layout = TestLayout();
  TTestForm Form(&Layout);
  TTimer& Timer1 = Form.FindTimer("Timer1");

  Form.DoCreate();
  // VK_LEFT is 37 and ssShift prints as 1, VK_DOWN is 40 and ssCtrl with ssAlt prints as 6: these
  // are the numbers in the expected log.
  Word Down = VK_LEFT;
  Form.DoKeyDown(Down, ssShift);
  Word Up = VK_DOWN;
  Form.DoKeyUp(Up, ssCtrl | ssAlt);
  Timer1.DoTimer();
  Form.FindTimer("Timer2").DoTimer();  // no handler: nothing happens
  Form.DoDestroy();

  EXPECT_EQ(Form.Calls, (std::vector<std::string>{"FormCreate", "FormKeyDown 37 1",
                                                  "FormKeyUp 40 6", "Timer1Timer", "FormDestroy"}));
  // The sender of a timer event is the timer itself; for the other events it is the form.
  EXPECT_EQ(Form.Senders, (std::vector<TObject*>{&Form, &Form, &Form, &Timer1, &Form}));
  EXPECT_EQ(Down, 0) << "a key handler's change of Key reaches the caller";
  EXPECT_EQ(Up, VK_DOWN);
}

TEST(TForm, EventsWithoutAHandlerDoNothing) {
  TFormLayout Layout = TestLayout();
  // An empty name means no handler and is no error, unlike a name the form does not publish. The
  // names must be cleared before the form is constructed, which is when they are bound.
  Layout.OnCreate = Layout.OnDestroy = Layout.OnKeyDown = Layout.OnKeyUp = "";
  Layout.Timers[0].OnTimer = "";
  TTestForm Form(&Layout);
  Form.DoCreate();
  Word Key = VK_UP;
  Form.DoKeyDown(Key, 0);
  Form.DoKeyUp(Key, 0);
  Form.FindTimer("Timer1").DoTimer();
  Form.DoDestroy();
  EXPECT_TRUE(Form.Calls.empty());
  EXPECT_EQ(Key, VK_UP);
}

TEST(TForm, LayoutNamingAMissingOrMismatchedHandlerIsRejected) {
  struct TCase {
    const char* What;
    std::function<void(TFormLayout&)> Change;
    // The name the error text must quote.
    std::string Handler;
  };
  // The cases cover names that are not published, names whose method has the wrong signature, and
  // one that differs only in letter case, so matching is case-sensitive. Timers[1] is the disabled
  // timer: its handler name is checked all the same.
  const auto Cases = std::to_array<TCase>({
      {"unknown OnCreate", [](TFormLayout& L) { L.OnCreate = "FormShow"; }, "FormShow"},
      {"key handler for OnCreate", [](TFormLayout& L) { L.OnCreate = "FormKeyDown"; },
       "FormKeyDown"},
      {"notify handler for OnKeyDown", [](TFormLayout& L) { L.OnKeyDown = "FormCreate"; },
       "FormCreate"},
      {"unknown OnDestroy", [](TFormLayout& L) { L.OnDestroy = "formdestroy"; }, "formdestroy"},
      {"key handler for OnTimer", [](TFormLayout& L) { L.Timers[1].OnTimer = "FormKeyUp"; },
       "FormKeyUp"},
      {"unknown OnTimer", [](TFormLayout& L) { L.Timers[0].OnTimer = "Timer2Timer"; },
       "Timer2Timer"},
  });
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    TFormLayout Layout = TestLayout();
    Case.Change(Layout);
    // Caught by hand rather than with EXPECT_THROW so that the text can be examined. ADD_FAILURE
    // does not leave the test, so the remaining cases still run.
    try {
      const TTestForm Form(&Layout);
      ADD_FAILURE() << "no EResNotFound";
    } catch (const EResNotFound& Error) {
      EXPECT_TRUE(Contains(Error.what(), "\"" + Case.Handler + "\"")) << Error.what();
    }
  }
}

TEST(TForm, UnknownComponentNamesAreNotFound) {
  const TFormLayout Layout = TestLayout();
  TTestForm Form(&Layout);
  // "image1" differs in case only, and "Timer1" exists but is a timer: each lookup searches its
  // own kind of component.
  const std::array<std::string, 4> Cases = {"Image3", "image1", "Timer1", ""};
  for (const std::string& Name : Cases) {
    try {
      static_cast<void>(Form.FindImage(Name));
      ADD_FAILURE() << "found an image named \"" << Name << "\"";
    } catch (const EResNotFound& Error) {
      EXPECT_TRUE(Contains(Error.what(), "\"" + Name + "\"")) << Error.what();
    }
  }
  EXPECT_THROW(static_cast<void>(Form.FindTimer("Image1")), EResNotFound);
  EXPECT_THROW(static_cast<void>(Form.FindTimer("Timer3")), EResNotFound);
}

TEST(TForm, WithoutLayoutIsEmptyUnlessALayoutIsRequired) {
  {
    // The braces end each guard before the next begins, so the last check sees the value from
    // before the test.
    const TRequireResource Require(false);
    TTestForm Form(nullptr);
    EXPECT_TRUE(Form.Images().empty());
    EXPECT_TRUE(Form.Timers().empty());
    Form.DoCreate();
    EXPECT_TRUE(Form.Calls.empty());
  }
  {
    const TRequireResource Require(true);
    // The error comes out of the constructor, so no form exists afterwards.
    EXPECT_THROW(TTestForm{nullptr}, EResNotFound);
    const TFormLayout Layout = TestLayout();
    EXPECT_NO_THROW(TTestForm{&Layout});
  }
  EXPECT_FALSE(RequireDerivedFormResource);
}

// Installs a message box handler for one scope and puts the previous one back.
class TMessageBoxRecorder {
 public:
  // Installing the handler returns the one it replaces, which is kept for the destructor. Texts is
  // declared before FPrevious and so is ready when the handler is installed. The handler holds
  // this, so the recorder must not be copied.
  TMessageBoxRecorder()
      : FPrevious(
            SetMessageBoxHandler([this](const std::string& Text) { Texts.push_back(Text); })) {}
  TMessageBoxRecorder(const TMessageBoxRecorder&) = delete;
  TMessageBoxRecorder& operator=(const TMessageBoxRecorder&) = delete;
  // Recorders must end in the reverse order of their creation, as nested scopes do; otherwise an
  // older handler would be put back too early.
  ~TMessageBoxRecorder() { SetMessageBoxHandler(std::move(FPrevious)); }

  std::vector<std::string> Texts;

 private:
  TMessageBoxHandler FPrevious;
};

TEST(ShowMessage, ReachesTheInstalledHandlerAndTheOldOneComesBack) {
  TMessageBoxRecorder Outer;
  ShowMessage("GRATULUJEM");
  {
    TMessageBoxRecorder Inner;
    ShowMessage("inner");
    EXPECT_EQ(Inner.Texts, (std::vector<std::string>{"inner"}));
  }
  // Inner put back the handler SetMessageBoxHandler had handed it: Outer's.
  ShowMessage("");
  EXPECT_EQ(Outer.Texts, (std::vector<std::string>{"GRATULUJEM", ""}));
}

TEST(Halt, ThrowsEHaltPastStandardExceptionHandlers) {
  for (const int ExitCode : {0, 1, 255, -1}) {
    try {
      // The inner handler would catch anything derived from std::exception. EHalt is not, so it
      // passes on to the outer one, and ordinary error handling cannot swallow a halt. The codes
      // 255 and -1 arrive unchanged.
      try {
        Halt(ExitCode);
      } catch (const std::exception&) {
        ADD_FAILURE() << "EHalt was caught as a std::exception";
      }
    } catch (const EHalt& Stop) {
      EXPECT_EQ(Stop.ExitCode, ExitCode);
    }
  }
}

}  // namespace
