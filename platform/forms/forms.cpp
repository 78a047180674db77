/*
 * Builds a form's images and timers from its layout, binds its events to handlers by name and
 * passes events on to them. The constructor copies the layout's values but not the handler names:
 * BindEvents reads those later through FLayout. Until an event is bound, its Do method does
 * nothing.
 */
#include "forms/forms.h"

bool RequireDerivedFormResource = false;

TImage::TImage(const TImageLayout& Layout)
    : Left(Layout.Left), Top(Layout.Top), Width(Layout.Width), Height(Layout.Height) {
  Name = Layout.Name;
  Picture.SetSize(Layout.Width, Layout.Height);
}

TForm::TForm(const TFormLayout* Resource) : FLayout(Resource) {
  if (Resource == nullptr) {
    if (RequireDerivedFormResource) {
      throw EResNotFound("Form resource not found: the form has no layout");
    }
    // FLayout stays null here, which makes BindEvents return without binding.
    return;
  }
  Name = Resource->Name;
  Left = Resource->Left;
  Top = Resource->Top;
  ClientWidth = Resource->ClientWidth;
  ClientHeight = Resource->ClientHeight;
  Caption = Resource->Caption;
  for (const TImageLayout& Image : Resource->Images) {
    FImages.push_back(std::make_unique<TImage>(Image));
  }
  for (const TTimerLayout& Layout : Resource->Timers) {
    auto Timer = std::make_unique<TTimer>();
    Timer->Name = Layout.Name;
    Timer->Interval = Layout.Interval;
    Timer->Enabled = Layout.Enabled;
    FTimers.push_back(std::move(Timer));
  }
}

TImage& TForm::FindImage(const std::string& ImageName) {
  // The first match wins when two images share a name.
  for (const auto& Image : FImages) {
    if (Image->Name == ImageName) {
      return *Image;
    }
  }
  throw EResNotFound(Name + ": no image control named \"" + ImageName + "\"");
}

TTimer& TForm::FindTimer(const std::string& TimerName) {
  for (const auto& Timer : FTimers) {
    if (Timer->Name == TimerName) {
      return *Timer;
    }
  }
  throw EResNotFound(Name + ": no timer named \"" + TimerName + "\"");
}

void TForm::BindEvents(const THandlerLookup& Lookup) {
  if (FLayout == nullptr) {
    return;
  }
  // Binds Event to the handler its layout names, checking that it exists and has the
  // event's signature.
  auto Bind = [this, &Lookup]<class TEvent>(TEvent& Event, const std::string& HandlerName) {
    if (HandlerName.empty()) {
      return;
    }
    const THandler* Handler = Lookup(HandlerName);
    // The kind is checked before std::get, which would throw std::bad_variant_access: a key
    // handler named for OnCreate ends in EResNotFound instead.
    if (Handler == nullptr || !std::holds_alternative<TEvent>(*Handler)) {
      throw EResNotFound(Name + ": no handler \"" + HandlerName + "\" of the right kind");
    }
    // Copies the handler, because the table behind Lookup lives only as long as the BindMethods
    // call.
    Event = std::get<TEvent>(*Handler);
  };
  Bind(OnCreate, FLayout->OnCreate);
  Bind(OnDestroy, FLayout->OnDestroy);
  Bind(OnKeyDown, FLayout->OnKeyDown);
  Bind(OnKeyUp, FLayout->OnKeyUp);
  for (const TTimerLayout& Layout : FLayout->Timers) {
    // Timers are found again by name, so names must be unique in a layout for each timer to get
    // its own handler.
    Bind(FindTimer(Layout.Name).OnTimer, Layout.OnTimer);
  }
}

void TForm::DoCreate() {
  // Calling an empty std::function would throw, hence the test here and in the methods below.
  if (OnCreate) {
    OnCreate(this);
  }
}

void TForm::DoDestroy() {
  if (OnDestroy) {
    OnDestroy(this);
  }
}

void TForm::DoKeyDown(Word& Key, TShiftState Shift) {
  if (OnKeyDown) {
    OnKeyDown(this, Key, Shift);
  }
}

void TForm::DoKeyUp(Word& Key, TShiftState Shift) {
  if (OnKeyUp) {
    OnKeyUp(this, Key, Shift);
  }
}
