// Forms and their image controls, built from a layout kept as data.
//
// A form here is only a description with handlers: its components, its events and its
// canvas. The application (application.h) gives it a real window when it runs, so forms can be
// created and driven in tests without a display.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "graphics/graphics.h"
#include "input/keys.h"
#include "runtime/classes.h"
#include "runtime/sysutils.h"
#include "runtime/timer.h"

// Layout of an image control: its place on the form's client area, in pixels.
struct TImageLayout {
  std::string Name;
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

// Layout of a timer: its interval in milliseconds and the name of its OnTimer handler.
struct TTimerLayout {
  std::string Name;
  int Interval = 1000;
  bool Enabled = true;
  std::string OnTimer;
};

// Everything a form is created from: position, client size, caption, components, and the
// names of the handlers its events are bound to (empty: no handler).
struct TFormLayout {
  std::string Name;
  int Left = 0;
  int Top = 0;
  int ClientWidth = 0;
  int ClientHeight = 0;
  std::string Caption;
  std::string OnCreate;
  std::string OnDestroy;
  std::string OnKeyDown;
  std::string OnKeyUp;
  std::vector<TImageLayout> Images;
  std::vector<TTimerLayout> Timers;
};

// Key events: Key is a virtual-key code (keys.h); a handler may change it.
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;

// A method a form publishes under a name, so that its layout can bind events to it.
template <class TOwner>
struct TPublishedMethod {
  std::string Name;
  std::variant<void (TOwner::*)(TObject*), void (TOwner::*)(TObject*, Word&, TShiftState)> Method;
};

// Raised when a form is created without the layout it must be created from, or when its
// layout names a component or handler the form does not have.
class EResNotFound : public Exception {
 public:
  using Exception::Exception;
};

// When true (the entry sets it), a form must be created from a layout.
extern bool RequireDerivedFormResource;

// An image control: a Width x Height picture shown at (Left, Top) of its form, never scaled.
class TImage : public TComponent {
 public:
  explicit TImage(const TImageLayout& Layout);

  // The canvas of the control's picture, Width x Height pixels, black until drawn on.
  TCanvas& Canvas() { return Picture.Canvas; }

  int Left;
  int Top;
  int Width;
  int Height;
  TBitmap Picture;
};

class TForm : public TComponent {
 public:
  // Creates the form and its components from Resource (borrowed: static data that outlives the
  // form; BindMethods reads it too). A null
  // Resource gives an empty form, or EResNotFound when RequireDerivedFormResource is set.
  explicit TForm(const TFormLayout* Resource);

  // The component named Name; throws EResNotFound when the layout made none.
  TImage& FindImage(const std::string& Name);
  TTimer& FindTimer(const std::string& Name);

  [[nodiscard]] std::span<const std::unique_ptr<TImage>> Images() const { return FImages; }
  [[nodiscard]] std::span<const std::unique_ptr<TTimer>> Timers() const { return FTimers; }

  // Called by the application once the form is constructed, and before it is deleted.
  void DoCreate();
  void DoDestroy();
  // Called by the event loop for key events of the form's window.
  void DoKeyDown(Word& Key, TShiftState Shift);
  void DoKeyUp(Word& Key, TShiftState Shift);

  int Left = 0;
  int Top = 0;
  int ClientWidth = 0;
  int ClientHeight = 0;
  std::string Caption;
  // Asked for by forms that must not flicker. Every window is without flicker here: frames are
  // composed off-screen and only what they changed is sent.
  bool DoubleBuffered = false;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;

 protected:
  // Called by a derived form's constructor: binds the events its layout names to the methods
  // it publishes. Throws EResNotFound for a name it does not publish or of the wrong kind.
  template <class TOwner>
  void BindMethods(TOwner& Self, std::span<const TPublishedMethod<TOwner>> Methods);

 private:
  using THandler = std::variant<TNotifyEvent, TKeyEvent>;
  using THandlerLookup = std::function<const THandler*(const std::string& Name)>;
  void BindEvents(const THandlerLookup& Lookup);

  const TFormLayout* FLayout;
  std::vector<std::unique_ptr<TImage>> FImages;
  std::vector<std::unique_ptr<TTimer>> FTimers;
};

template <class TOwner>
void TForm::BindMethods(TOwner& Self, std::span<const TPublishedMethod<TOwner>> Methods) {
  std::vector<std::pair<std::string, THandler>> Bound;
  for (const TPublishedMethod<TOwner>& Published : Methods) {
    std::visit(
        [&](auto Method) {
          if constexpr (std::is_same_v<decltype(Method), void (TOwner::*)(TObject*)>) {
            Bound.emplace_back(Published.Name, TNotifyEvent([&Self, Method](TObject* Sender) {
                                 (Self.*Method)(Sender);
                               }));
          } else {
            Bound.emplace_back(Published.Name, TKeyEvent([&Self, Method](TObject* Sender, Word& Key,
                                                                         TShiftState Shift) {
                                 (Self.*Method)(Sender, Key, Shift);
                               }));
          }
        },
        Published.Method);
  }
  BindEvents([&Bound](const std::string& Name) -> const THandler* {
    for (const auto& [BoundName, Handler] : Bound) {
      if (BoundName == Name) {
        return &Handler;
      }
    }
    return nullptr;
  });
}
