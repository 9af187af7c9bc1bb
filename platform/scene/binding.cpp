/*
 * Runs the operations bound to a control, one after another, and reports those whose target has
 * gone. Each binding takes one of three routes: switching an object on or off, calling an
 * operation on a component, or calling a class-wide one found through the registry.
 */
#include "platform/scene/binding.h"

#include "platform/scene/engine.h"
#include "platform/scene/registry.h"

namespace bf {

std::string Binding::describe() const {
  if (setActive) return (object ? object->path() : std::string("(gone)")) + "." + operation;
  std::string who = target ? target->typeName() : holder;
  return who + "." + operation;
}

void runBindings(Component& control, const std::vector<Binding>& bindingList, const Value& passed,
                 std::string_view kind) {
  // Copy: an operation may replace this control's scene.
  std::vector<Binding> bindings = bindingList;
  Engine& engine = control.engine();
  Registry& registry = engine.registry();
  // Built before the first operation runs, because that operation may destroy the control while
  // later messages still need its name.
  const std::string who = (kind.empty() ? control.typeName() : std::string(kind)) + " " + control.object().path();
  for (const Binding& b : bindings) {
    if (b.setActive) {
      if (GameObject* o = b.object.get()) {
        o->setActive(b.activate);
      } else {
        engine.log().error(who + ": the object of the bound SetActive is gone");
      }
      continue;
    }
    std::vector<Value> one;
    if (b.passValue) one.push_back(passed);
    const std::vector<Value>& args = b.passValue ? one : b.args;
    const OperationInfo* op = nullptr;
    Component* self = nullptr;
    if (b.target) {
      self = b.target.get();
      // The operation is looked up by name and argument count at the binding's turn, so a target
      // destroyed by an earlier binding is noticed.
      op = self->type() ? self->type()->operation(b.operation, args.size()) : nullptr;
    } else if (!b.holder.empty()) {
      if (const TypeInfo* t = registry.find(b.holder)) op = t->operation(b.operation, args.size());
    }
    if (!op) {
      // The target was destroyed since the scene loaded: the press does nothing for it.
      engine.log().error(who + ": the bound " + b.describe() + " is gone");
      continue;
    }
    // For a class-wide operation self is null.
    op->invoke(self, args);
  }
}

}  // namespace bf
