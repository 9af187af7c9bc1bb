/*
 * Checks and converts loosely typed values into what a registered field or parameter holds, and
 * finds types, fields and operations by name. coerceValue is the entry for conversion: it splits
 * lists and hands single values to coerceScalar, which reports a refusal through its error text.
 * sendMessage ties both halves together, finding an operation on each component's type and
 * coercing the arguments before it invokes. Types are entered through Registry::make, and the
 * pointers it hands out stay good while the registry lives.
 */
#include "platform/scene/registry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bf {

namespace {
// The words used in error texts and by describe(). Float and Double read the same, since both
// accept the same kinds of number.
const char* kindName(FieldKind k) {
  switch (k) {
    case FieldKind::Bool: return "boolean";
    case FieldKind::Int: return "integer";
    case FieldKind::Float: return "float";
    case FieldKind::Double: return "float";
    case FieldKind::String: return "string";
    case FieldKind::Vec2: return "2-vector";
    case FieldKind::Vec3: return "3-vector";
    case FieldKind::Vec4: return "colour [r,g,b,a]";
    case FieldKind::Object: return "scene object";
    case FieldKind::Component: return "component";
    case FieldKind::Template: return "template";
    case FieldKind::List: return "list";
    case FieldKind::Bindings: return "control bindings";
  }
  return "?";
}

// A number as a float; a finite one past the float range is refused, since converting it is
// undefined and would otherwise store infinity.
bool toFloat(const Value& in, float& out, std::string& error) {
  double d = in.number();
  if (std::isfinite(d) && std::abs(d) > std::numeric_limits<float>::max()) {
    error = outOfFloatRange(formatValue(in));
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

// The numbers of a list of at most n numbers, as floats.
bool toFloats(const Value& in, size_t n, float* out, std::string& error) {
  auto* l = in.as<ValueList>();
  if (!l || l->size() > n) return false;
  for (size_t i = 0; i < l->size(); ++i) {
    if (!(*l)[i].isNumber()) return false;
    if (!toFloat((*l)[i], out[i], error)) {
      error = "element " + std::to_string(i) + ": " + error;
      return false;
    }
  }
  return true;
}

// Converts one non-list value to the exact alternative the kind stores. FieldTraits::from
// dereferences the stored type without a check for numbers, strings and vectors, so a value must
// pass through here before it reaches a setter or an operation.
bool coerceScalar(FieldKind kind, const TypeInfo* component, const Value& in, Value& out, std::string& error) {
  std::string range;  // set when a number is of the right kind but does not fit
  auto fail = [&](const char* want) {
    error = range.empty() ? std::string("expected ") + want + ", got " + valueKindName(in) + " " + formatValue(in)
                          : range;
    return false;
  };
  switch (kind) {
    case FieldKind::Bool:
      if (!in.is<bool>()) return fail("a boolean");
      out = in;
      return true;
    case FieldKind::Int: {
      if (in.is<int>()) {
        out = in;
        return true;
      }
      // A float that holds a whole number is accepted as the integer it is.
      if ((in.is<float>() || in.is<double>()) && std::floor(in.number()) == in.number()) {
        double d = in.number();
        if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
          error = outOfIntRange(formatValue(in));
          return false;
        }
        out = static_cast<int>(d);
        return true;
      }
      return fail("an integer");
    }
    case FieldKind::Float: {
      if (!in.is<int>() && !in.is<float>() && !in.is<double>()) return fail("a number");
      float f;
      if (!toFloat(in, f, error)) return false;
      // Stored as a float even when an integer came in, because FieldTraits<float> reads only that
      // alternative.
      out = f;
      return true;
    }
    case FieldKind::Double:
      if (!in.is<int>() && !in.is<float>() && !in.is<double>()) return fail("a number");
      out = in.number();
      return true;
    case FieldKind::String:
      if (!in.is<std::string>()) return fail("a string");
      out = in;
      return true;
    case FieldKind::Vec2:
      if (auto* v = in.as<glm::vec2>()) {
        out = *v;
        return true;
      }
      // The size is tested first because toFloats also accepts shorter lists, which would leave
      // part of c unset. Its message goes to range, so fail() reports a number that is too large
      // rather than a wrong kind.
      if (float c[2]; in.is<ValueList>() && in.as<ValueList>()->size() == 2 && toFloats(in, 2, c, range)) {
        out = glm::vec2(c[0], c[1]);
        return true;
      }
      return fail("[x,y]");
    case FieldKind::Vec3:
      if (auto* v = in.as<glm::vec3>()) {
        out = *v;
        return true;
      }
      if (float c[3]; in.is<ValueList>() && in.as<ValueList>()->size() == 3 && toFloats(in, 3, c, range)) {
        out = glm::vec3(c[0], c[1], c[2]);
        return true;
      }
      return fail("[x,y,z]");
    case FieldKind::Vec4: {
      if (auto* v = in.as<glm::vec4>()) {
        out = *v;
        return true;
      }
      auto* l = in.as<ValueList>();
      // Alpha starts at 1 and is overwritten only by a fourth number: [0.2, 0.4, 0.6] gives an
      // opaque colour. Five numbers are refused by the limit passed to toFloats.
      if (float c[4] = {0, 0, 0, 1}; l && l->size() >= 3 && toFloats(in, 4, c, range)) {
        out = glm::vec4(c[0], c[1], c[2], c[3]);
        return true;
      }
      return fail("[r,g,b,a]");
    }
    case FieldKind::Object:
      if (in.is<std::monostate>()) {
        out = Ref<GameObject>();
        return true;
      }
      if (in.is<Ref<GameObject>>()) {
        out = in;
        return true;
      }
      // A component stands for the object it sits on; an empty handle gives an empty object
      // handle.
      if (auto* c = in.as<Ref<Component>>()) {
        out = *c ? (*c)->object().ref() : Ref<GameObject>();
        return true;
      }
      return fail("a scene object");
    case FieldKind::Component: {
      if (in.is<std::monostate>()) {
        out = Ref<Component>();
        return true;
      }
      Component* c = nullptr;
      if (auto* r = in.as<Ref<Component>>()) c = r->get();
      if (auto* o = in.as<Ref<GameObject>>()) {
        if (!*o) {
          out = Ref<Component>();
          return true;
        }
        // An object stands for its component of the required type. With no required type there is
        // nothing to pick by, so a live object is refused.
        c = component ? (*o)->componentOfType(*component) : nullptr;
        if (!c) {
          error = "the object " + (*o)->path() + " has no " + (component ? component->name : "component");
          return false;
        }
      }
      if (!c) return fail(component ? component->name.c_str() : "a component");
      // isInstance is a dynamic_cast, so derived classes and implementers of a registered
      // interface pass, not just the exact type.
      if (component && !(component->isInstance && component->isInstance(c))) {
        error = "expected a " + component->name + ", got " + c->typeName() + " of " + c->object().path();
        return false;
      }
      out = c->ref();
      return true;
    }
    case FieldKind::Template:
      if (in.is<std::monostate>()) {
        out = TemplateRef{};
        return true;
      }
      if (!in.is<TemplateRef>()) return fail("a template reference");
      out = in;
      return true;
    case FieldKind::List:
    // Coerced element by element in coerceValue, so a list inside a list ends up here and is
    // refused.
    case FieldKind::Bindings:
      break;
  }
  return fail(kindName(kind));
}
}  // namespace

std::string FieldType::describe() const {
  if (kind == FieldKind::Component && component()) return component()->name;
  if (kind == FieldKind::List) {
    // The element type shares the list's component slot, so a list of components names the
    // required class.
    FieldType e{element, componentSlot};
    return "list of " + e.describe();
  }
  return kindName(kind);
}

bool coerceValue(const FieldType& type, const Value& in, Value& out, std::string& error) {
  if (type.kind != FieldKind::List) return coerceScalar(type.kind, type.component(), in, out, error);
  const ValueList* list = in.as<ValueList>();
  if (!list) {
    error = "expected a list, got " + std::string(valueKindName(in));
    return false;
  }
  // Built aside and moved at the end, so a bad element leaves out as it was.
  ValueList result;
  for (size_t i = 0; i < list->size(); ++i) {
    Value e;
    if (!coerceScalar(type.element, type.component(), (*list)[i], e, error)) {
      error = "element " + std::to_string(i) + ": " + error;
      return false;
    }
    result.push_back(std::move(e));
  }
  out = std::move(result);
  return true;
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
  // The first field registered under a name wins.
  for (const auto& f : fields) {
    if (f.name == n) return &f;
  }
  return nullptr;
}

const OperationInfo* TypeInfo::operation(std::string_view n, size_t argCount) const {
  for (const auto& o : operations) {
    if (o.name == n && o.params.size() == argCount) return &o;
  }
  return nullptr;
}

bool TypeInfo::hasOperation(std::string_view n) const {
  for (const auto& o : operations) {
    if (o.name == n) return true;
  }
  return false;
}

std::unique_ptr<Component> TypeInfo::create() const {
  if (!factory) return nullptr;
  auto c = factory();
  // Ties the component to its type, which sendMessage needs: it skips components without one.
  c->type_ = this;
  return c;
}

int sendMessage(GameObject& object, std::string_view operation, const std::vector<Value>& args,
                const std::function<void(const Component&, const std::string&)>& refused) {
  // The operation may change the object's components: call on a snapshot.
  std::vector<Ref<Component>> targets;
  for (const auto& c : object.components()) targets.push_back(c->ref());
  int called = 0;
  std::vector<Value> coerced;
  for (const Ref<Component>& r : targets) {
    // Null when an earlier call in this loop destroyed the component. Components added meanwhile
    // are not in the snapshot and are not called.
    Component* c = r.get();
    if (!c || !c->type()) continue;
    // The lookup matches the argument count, which keeps params[i] below within bounds.
    const OperationInfo* op = c->type()->operation(operation, args.size());
    if (!op) continue;
    coerced.assign(args.size(), Value());
    std::string error;
    bool suits = true;
    for (size_t i = 0; i < args.size() && suits; ++i)
      suits = coerceValue(op->params[i], args[i], coerced[i], error);
    if (!suits) {
      if (refused) refused(*c, error);
      continue;
    }
    ++called;
    op->invoke(c, coerced);
  }
  return called;
}

TypeInfo& Registry::make(std::string name) {
  auto it = byName_.find(name);
  // A name already known returns the same entry, so registering it again adds to that type.
  if (it != byName_.end()) return *it->second;
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  // The map keeps a plain pointer; it survives growth of types_ because each TypeInfo is allocated
  // on its own.
  TypeInfo* raw = info.get();
  types_.push_back(std::move(info));
  byName_.emplace(std::move(name), raw);
  return *raw;
}

void Registry::declareTag(std::string tag) {
  // A repeated tag is ignored and the order of first declaration is kept.
  if (std::find(tags_.begin(), tags_.end(), tag) == tags_.end()) tags_.push_back(std::move(tag));
}

const TypeInfo* Registry::find(std::string_view name) const {
  auto it = byName_.find(name);  // no string is made for a look-up
  return it == byName_.end() ? nullptr : it->second;
}

}  // namespace bf
