// The component basics that forms, controls and timers share.
#pragma once

#include <functional>
#include <string>

// Root of everything an event can come from; handlers receive it as their Sender.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// A named part of a form (its image controls and timers), created from the form's layout.
class TComponent : public TObject {
 public:
  std::string Name;
};

// A plain event: the handler learns only who sent it.
using TNotifyEvent = std::function<void(TObject* Sender)>;
