#pragma once
// Control bindings: what a control (a button, a toggle, a slider) runs when it is used. A scene
// names them by operation; the loader resolves each one at load into the list that the field's
// accessor in the registry gives, so the loader knows no control type.
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/object.h"
#include "platform/scene/value.h"

namespace bf {

// A bound operation: on a component (found at load), class-wide, or an object's SetActive (a
// control that opens or closes a panel).
struct Binding {
  Ref<Component> target;
  std::string holder;  // class-wide: the holder's type name
  std::string operation;
  std::vector<Value> args;
  bool setActive = false;  // SetActive of `object`: shown or hidden
  Ref<GameObject> object{};
  bool activate = false;
  // Handed the control's value as its one argument (a slider's) instead of `args`.
  bool passValue = false;
  std::string describe() const;
};

// Runs a control's bindings in order, as a press does; `passed` is the value handed to the
// bindings that take it. An operation whose target has gone is logged and skipped. The log
// names the control by `kind`, else by its type's name.
void runBindings(Component& control, const std::vector<Binding>& bindings, const Value& passed = Value(),
                 std::string_view kind = {});

}  // namespace bf
