/*
 * Reads, writes and calls into the live scene from short text expressions such as
 * "/Root/Panel.active" or "Foo#2.items[0]". An expression is parsed into a root and a list of
 * steps, and a cursor starts at the root and is moved by one step after another. Reading applies
 * every step, while writing and calling stop before the last one and treat it as the target to
 * assign or the operation to invoke. Until a plain type name is settled, the cursor carries that
 * type as a holder, so that static members can be tried before a single component is looked for.
 * Failures come back as false with a message in the error argument.
 */
#include "platform/expr.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/ui.h"

namespace bf {

namespace {

// The cast matters: std::isalnum is undefined for negative values, which a plain char can hold for
// non-ASCII bytes.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Accepts an object reference or a component reference, the latter giving the object that carries
// it. Null means that the value is of another kind or that its target is gone, so callers must
// test the result.
GameObject* asObject(const Value& v) {
  if (auto* o = v.as<Ref<GameObject>>()) return o->get();
  if (auto* c = v.as<Ref<Component>>()) return c->get() ? c->get()->gameObject() : nullptr;
  return nullptr;
}

// Components whose members an object answers directly: the UI parts first.
std::vector<Component*> delegates(GameObject& o) {
  std::vector<Component*> out;
  // A type whose info pointer is null is passed over. The order decides who answers: on an object
  // with both an Image and a Button, "enabled" means the Image's flag.
  for (const TypeInfo* t : {TypeOf<Image>::info, TypeOf<Text>::info, TypeOf<Button>::info}) {
    if (!t) continue;
    if (Component* c = o.componentOfType(*t)) out.push_back(c);
  }
  // The remaining components follow in their own order. The search keeps those already placed at
  // the front from appearing twice.
  for (const auto& c : o.components()) {
    if (std::find(out.begin(), out.end(), c.get()) == out.end()) out.push_back(c.get());
  }
  return out;
}

// Gives path strings, not references, so "/A.children[0]" can be read but a further ".name" on it
// fails, because the cursor then holds a string.
Value listOfChildren(GameObject& o) {
  ValueList l;
  for (const auto& c : o.children()) l.push_back(c->path());
  return l;
}

}  // namespace

// Splits the text without looking anything up. "Foo#2.items[0].x" gives the root "Foo#2" and the
// steps ('.', "items"), ('[', 0) and ('.', "x"). Steps are appended, so the caller passes an empty
// vector. Success means only that the form is right; whether the names exist is found out in
// evalRoot and apply.
bool Expressions::parse(const std::string& expr, std::string& root, std::vector<Step>& steps, std::string& error) {
  if (expr.empty()) {
    error = "empty expression";
    return false;
  }
  size_t i = 0;
  // Since '.', '[' and ':' end the path, an object whose name contains one of them cannot be
  // reached by a path root.
  if (expr[0] == '/') {
    // A path runs to the first step character.
    while (i < expr.size() && expr[i] != '.' && expr[i] != '[' && expr[i] != ':') ++i;
    root = expr.substr(0, i);
    if (root.size() < 2) {
      error = "bad path in \"" + expr + "\"";
      return false;
    }
  } else {
    while (i < expr.size() && (isNameChar(expr[i]) || expr[i] == '#')) ++i;
    root = expr.substr(0, i);
    // The scan above also accepts digits, '_' and '#', so the first character is checked
    // separately: "#1" and "2Foo" are refused here.
    if (root.empty() || !std::isalpha(static_cast<unsigned char>(root[0]))) {
      error = "\"" + expr + "\" does not start with a type name or a /path";
      return false;
    }
  }
  while (i < expr.size()) {
    char k = expr[i];
    if (k == '.' || k == ':') {
      size_t j = i + 1;
      while (j < expr.size() && isNameChar(expr[j])) ++j;
      if (j == i + 1) {
        error = std::string("a name must follow '") + k + "' at position " + std::to_string(i) + " in \"" + expr + "\"";
        return false;
      }
      steps.push_back({k, expr.substr(i + 1, j - i - 1)});
      i = j;
    } else if (k == '[') {
      size_t j = expr.find(']', i);
      if (j == std::string::npos) {
        error = "missing ']' in \"" + expr + "\"";
        return false;
      }
      std::string num = expr.substr(i + 1, j - i - 1);
      long long idx = 0;
      auto res = std::from_chars(num.data(), num.data() + num.size(), idx);
      // The end pointer must reach the end of the text, otherwise "[1x]" would pass as 1. A minus
      // sign does parse, and apply refuses the negative index later.
      if (num.empty() || res.ec != std::errc() || res.ptr != num.data() + num.size()) {
        error = "index \"" + num + "\" is not an integer in \"" + expr + "\"";
        return false;
      }
      steps.push_back({'[', "", idx});
      i = j + 1;
    } else {
      error = std::string("unexpected '") + k + "' at position " + std::to_string(i) + " in \"" + expr + "\"";
      return false;
    }
  }
  return true;
}

// Leaves the cursor in one of two states: with a value, for a path or "Type#K", or with only a
// holder, for a plain type name.
bool Expressions::evalRoot(const std::string& root, Cursor& out, std::string& error) {
  if (root[0] == '/') {
    GameObject* o = engine_.findByPath(root);
    if (!o) {
      error = "no object " + root;
      return false;
    }
    out.value = o->ref();
    return true;
  }
  std::string name = root;
  // -1 stands for "no '#' given", which is why a negative number after '#' has to be refused
  // below.
  long long k = -1;
  if (auto hash = root.find('#'); hash != std::string::npos) {
    name = root.substr(0, hash);
    std::string num = root.substr(hash + 1);
    auto res = std::from_chars(num.data(), num.data() + num.size(), k);
    if (num.empty() || res.ec != std::errc() || res.ptr != num.data() + num.size() || k < 0) {
      error = "bad component index in \"" + root + "\"";
      return false;
    }
  }
  const TypeInfo* type = engine_.registry().find(name);
  if (!type) {
    error = "unknown type " + name;
    return false;
  }
  if (k >= 0) {
    if (!type->isComponent) {
      error = name + " is not a component type";
      return false;
    }
    // K counts from zero in scene order and includes inactive components, so the same number can
    // mean another component once objects are added or removed. With three components, #0 to #2
    // are valid.
    auto all = engine_.componentsOfType(*type, true);
    if (k >= static_cast<long long>(all.size())) {
      error = name + "#" + std::to_string(k) + ": there are " + std::to_string(all.size()) + " components of type " + name;
      return false;
    }
    out.value = all[k]->ref();
    return true;
  }
  out.holder = type;
  return true;
}

// Turns a pending holder into a reference to the one component of that type, inactive ones
// included. It does nothing when the cursor already has a value, so callers can run it
// unconditionally. None or several is an error, as picking one silently would make the expression
// ambiguous.
bool Expressions::resolveHolder(Cursor& c, std::string& error) {
  if (!c.holder) return true;
  const TypeInfo* type = c.holder;
  if (!type->isComponent) {
    error = type->name + " is a class-wide holder; name one of its members";
    return false;
  }
  auto all = engine_.componentsOfType(*type, true);
  if (all.size() != 1) {
    error = all.empty() ? "there is no " + type->name + " in the loaded scenes"
                        : "there are " + std::to_string(all.size()) + " components of type " + type->name + "; use " +
                              type->name + "#K";
    return false;
  }
  c.value = all[0]->ref();
  c.holder = nullptr;
  return true;
}

// Moves the cursor by one step and replaces its value. Built-in member names are tested before
// registered fields, so a field called "enabled" on a component is hidden by the built-in one.
bool Expressions::apply(Cursor& c, const Step& step, std::string& error) {
  if (c.holder) {
    if (step.kind == '.') {
      // A static field is read without an instance, so it works even when the scene holds no
      // component of the type, or several. Clearing the holder marks the cursor as settled.
      if (const FieldInfo* f = c.holder->field(step.name); f && f->isStatic) {
        c.value = f->get(nullptr);
        c.holder = nullptr;
        return true;
      }
    }
    if (!resolveHolder(c, error)) return false;
  }
  if (step.kind == '[') {
    const ValueList* l = c.value.as<ValueList>();
    if (!l) {
      error = std::string("[") + std::to_string(step.index) + "] applied to a " + valueKindName(c.value) + ", not a list";
      return false;
    }
    if (step.index < 0 || step.index >= static_cast<long long>(l->size())) {
      error = "index " + std::to_string(step.index) + " is past the end of a list of " + std::to_string(l->size());
      return false;
    }
    // The element is copied out first because the list lives inside c.value; assigning straight
    // from it would overwrite the list while its element is still being read.
    Value v = (*l)[step.index];
    c.value = std::move(v);
    return true;
  }
  if (step.kind == ':') {
    // A component is accepted too, so ':' can go from one component to another on the same object.
    GameObject* o = asObject(c.value);
    if (!o) {
      error = ":" + step.name + " needs a scene object, got " + formatValue(c.value);
      return false;
    }
    const TypeInfo* t = engine_.registry().find(step.name);
    Component* comp = t ? o->componentOfType(*t) : nullptr;
    if (!comp) {
      error = o->path() + " has no component " + step.name;
      return false;
    }
    c.value = comp->ref();
    return true;
  }
  // A member.
  const std::string& n = step.name;
  if (auto* cr = c.value.as<Ref<Component>>()) {
    Component* comp = cr->get();
    if (!comp) {
      error = "." + n + " of a destroyed component";
      return false;
    }
    if (n == "enabled") {
      c.value = comp->enabled();
      return true;
    }
    if (n == "object" || n == "gameObject") {
      c.value = comp->object().ref();
      return true;
    }
    if (const FieldInfo* f = comp->type() ? comp->type()->field(n) : nullptr) {
      c.value = f->get(comp);
      return true;
    }
    error = comp->typeName() + " has no field " + n;
    return false;
  }
  if (auto* orf = c.value.as<Ref<GameObject>>()) {
    GameObject* o = orf->get();
    if (!o) {
      error = "." + n + " of a destroyed object";
      return false;
    }
    if (n == "active") c.value = o->activeSelf();
    else if (n == "activeInHierarchy") c.value = o->activeInHierarchy();
    else if (n == "name") c.value = o->name();
    else if (n == "tag") c.value = o->tag();
    else if (n == "position") c.value = uiPosition(*o);
    else if (n == "localPosition") c.value = o->localPosition();
    else if (n == "rotation") c.value = o->eulerAngles();
    else if (n == "children") c.value = listOfChildren(*o);
    else {
      // Names that the object itself does not know go to its components, and the first one that
      // has the field answers. set uses the same order, so reading and writing a name reach the
      // same component.
      for (Component* d : delegates(*o)) {
        if (n == "enabled") {
          c.value = d->enabled();
          return true;
        }
        if (const FieldInfo* f = d->type() ? d->type()->field(n) : nullptr) {
          c.value = f->get(d);
          return true;
        }
      }
      error = o->path() + " has no member " + n;
      return false;
    }
    return true;
  }
  if (auto* v = c.value.as<glm::vec3>()) {
    if (n == "x" || n == "y" || n == "z") {
      c.value = n == "x" ? v->x : n == "y" ? v->y : v->z;
      return true;
    }
  }
  if (c.value.isNull()) {
    error = "." + n + " of null";
    return false;
  }
  error = "." + n + " applied to a " + std::string(valueKindName(c.value));
  return false;
}

// Evaluates everything except the last step, which is handed back unapplied. With a root alone,
// hasLast is false and last keeps its default. The cursor may still carry a holder afterwards,
// which each caller settles in its own way.
bool Expressions::evalPrefix(const std::string& expr, Cursor& cursor, Step& last, bool& hasLast, std::string& error) {
  std::string root;
  std::vector<Step> steps;
  if (!parse(expr, root, steps, error)) return false;
  if (!evalRoot(root, cursor, error)) return false;
  hasLast = !steps.empty();
  if (hasLast) {
    last = steps.back();
    steps.pop_back();
  }
  for (const Step& s : steps) {
    if (!apply(cursor, s, error)) return false;
  }
  return true;
}

bool Expressions::get(const std::string& expr, Value& out, std::string& error) {
  Cursor c;
  Step last;
  bool hasLast = false;
  if (!evalPrefix(expr, c, last, hasLast, error)) return false;
  if (hasLast && !apply(c, last, error)) return false;
  // Needed for an expression that is just a type name: no step has run, so the holder is still
  // pending and the single component becomes the result.
  if (!resolveHolder(c, error)) return false;
  out = c.value;
  return true;
}

bool Expressions::object(const std::string& expr, GameObject*& out, std::string& error) {
  Value v;
  if (!get(expr, v, error)) return false;
  out = asObject(v);
  if (!out) {
    error = expr + " is not a scene object (" + formatValue(v) + ")";
    return false;
  }
  return true;
}

// Assigns to the member named by the last step. The target must be a component, an object or a
// static field. "/A.position.x" is refused, because the cursor then holds a copy of the vector and
// a change to it would not reach the object; the whole vector has to be set.
bool Expressions::set(const std::string& expr, const Value& value, std::string& error) {
  Cursor c;
  Step last;
  bool hasLast = false;
  if (!evalPrefix(expr, c, last, hasLast, error)) return false;
  if (!hasLast || last.kind != '.') {
    error = "set needs a field or member to assign (…​.name), not \"" + expr + "\"";
    return false;
  }
  const std::string& n = last.name;
  // Shared by static and instance fields; comp is null for static ones. Conversion to the field's
  // type comes before the write, so a value that does not fit leaves the field as it was.
  auto assign = [&](const FieldInfo& f, Component* comp) {
    if (!f.settable || !f.set) {
      error = f.name + " is private and cannot be set";
      return false;
    }
    Value coerced;
    if (!coerceValue(f.type, value, coerced, error)) {
      error = n + ": " + error;
      return false;
    }
    f.set(comp, coerced);
    return true;
  };
  if (c.holder) {
    if (const FieldInfo* f = c.holder->field(n); f && f->isStatic) return assign(*f, nullptr);
    if (!resolveHolder(c, error)) return false;
  }
  // Takes a real bool only and converts nothing: 1 is refused where true is expected.
  auto needBool = [&](bool& b) {
    if (!value.is<bool>()) {
      error = n + ": expected true or false, got " + formatValue(value);
      return false;
    }
    b = *value.as<bool>();
    return true;
  };
  // Unlike needBool this goes through coerceValue, so whatever that converts to a vector is
  // accepted.
  auto needVec = [&](glm::vec3& v) {
    Value out;
    if (!coerceValue({FieldKind::Vec3}, value, out, error)) {
      error = n + ": " + error;
      return false;
    }
    v = *out.as<glm::vec3>();
    return true;
  };
  if (auto* cr = c.value.as<Ref<Component>>()) {
    Component* comp = cr->get();
    if (!comp) {
      error = "set on a destroyed component";
      return false;
    }
    if (n == "enabled") {
      bool b;
      if (!needBool(b)) return false;
      comp->setEnabled(b);
      return true;
    }
    if (const FieldInfo* f = comp->type() ? comp->type()->field(n) : nullptr) return assign(*f, comp);
    error = comp->typeName() + " has no field " + n;
    return false;
  }
  if (auto* orf = c.value.as<Ref<GameObject>>()) {
    GameObject* o = orf->get();
    if (!o) {
      error = "set on a destroyed object";
      return false;
    }
    glm::vec3 v;
    if (n == "active") {
      bool b;
      if (!needBool(b)) return false;
      o->setActive(b);
      return true;
    }
    if (n == "position") {
      if (!needVec(v)) return false;
      // Counterpart of uiPosition in apply; the two must stay paired so that a position that was
      // read can be written back in the same terms.
      setUiPosition(*o, v);
      return true;
    }
    if (n == "localPosition") {
      if (!needVec(v)) return false;
      o->setLocalPosition(v);
      return true;
    }
    if (n == "rotation") {
      if (!needVec(v)) return false;
      o->setEulerAngles(v);
      return true;
    }
    if (n == "name") {
      if (!value.is<std::string>()) {
        error = "name: expected a string";
        return false;
      }
      o->setName(*value.as<std::string>());
      return true;
    }
    if (n == "tag") {
      if (!value.is<std::string>()) {
        error = "tag: expected a string";
        return false;
      }
      if (!engine_.tagDeclared(*value.as<std::string>())) {
        error = "tag \"" + *value.as<std::string>() + "\" is not declared";
        return false;
      }
      o->setTag(*value.as<std::string>());
      return true;
    }
    // Both are derived from the hierarchy. Refusing them here also keeps the names from falling
    // through to a component field below.
    if (n == "activeInHierarchy" || n == "children") {
      error = n + " cannot be set";
      return false;
    }
    for (Component* d : delegates(*o)) {
      if (n == "enabled") {
        bool b;
        if (!needBool(b)) return false;
        d->setEnabled(b);
        return true;
      }
      if (const FieldInfo* f = d->type() ? d->type()->field(n) : nullptr) return assign(*f, d);
    }
    error = o->path() + " has no member " + n;
    return false;
  }
  error = "cannot set ." + n + " of a " + std::string(valueKindName(c.value));
  return false;
}

// Invokes the operation named by the last step. The target is a static operation of the holder
// type, the component at the cursor, or the first component of the object that has an operation of
// that name.
bool Expressions::call(const std::string& expr, const std::vector<Value>& args, Value& result, bool& hasResult,
                       std::string& error) {
  Cursor c;
  Step last;
  bool hasLast = false;
  if (!evalPrefix(expr, c, last, hasLast, error)) return false;
  if (!hasLast || last.kind != '.') {
    error = "call needs an operation (….Name), not \"" + expr + "\"";
    return false;
  }
  const std::string& n = last.name;
  const TypeInfo* type = nullptr;
  Component* self = nullptr;
  // Static operations are tried before resolveHolder, since they need no component in the scene.
  // Otherwise type stays null and the block below looks for an instance.
  if (c.holder && c.holder->hasOperation(n)) {
    const OperationInfo* any = nullptr;
    for (const auto& o : c.holder->operations) {
      if (o.name == n) any = &o;
    }
    if (any && any->isStatic) type = c.holder;
  }
  if (!type) {
    if (!resolveHolder(c, error)) return false;
    if (auto* cr = c.value.as<Ref<Component>>()) {
      self = cr->get();
      if (!self) {
        error = "call on a destroyed component";
        return false;
      }
      type = self->type();
    } else if (GameObject* o = asObject(c.value)) {
      for (Component* d : delegates(*o)) {
        // The search goes by name alone. The argument count is checked afterwards against the
        // component chosen here, and no further component is tried if it does not match.
        if (d->type() && d->type()->hasOperation(n)) {
          self = d;
          type = d->type();
          break;
        }
      }
      if (!type) {
        error = o->path() + " has no component with an operation " + n;
        return false;
      }
    } else {
      error = "call on a " + std::string(valueKindName(c.value));
      return false;
    }
  }
  if (!type || !type->hasOperation(n)) {
    error = (type ? type->name : std::string("?")) + " has no public operation " + n;
    return false;
  }
  const OperationInfo* op = type->operation(n, args.size());
  if (!op) {
    error = type->name + "." + n + " does not take " + std::to_string(args.size()) + " argument(s)";
    return false;
  }
  // All arguments are converted before the call, so one bad argument means that nothing is
  // invoked. The overload was chosen by args.size(), which is what allows params to be indexed in
  // step with args.
  std::vector<Value> coerced(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    if (!coerceValue(op->params[i], args[i], coerced[i], error)) {
      error = "argument " + std::to_string(i + 1) + " of " + n + ": " + error;
      return false;
    }
  }
  // A static operation gets a null instance even when it was reached through a component.
  result = op->invoke(op->isStatic ? nullptr : self, coerced);
  hasResult = op->returnsValue;  // a null reference is still an answer: "ok null"
  return true;
}

namespace {
// Converts recursively, and one unsuitable element rejects the whole list. JSON objects have no
// counterpart here and return false.
bool jsonToValue(const nlohmann::json& j, Value& out) {
  if (j.is_null()) out = Value();
  else if (j.is_boolean()) out = j.get<bool>();
  else if (j.is_number_integer()) {
    long long v = j.get<long long>();
    // Integers are kept as int, so 3000000000 is refused instead of being cut down, while
    // 3000000000.0 is not an integer in JSON terms and passes as a double.
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
  } else if (j.is_number()) out = j.get<double>();
  else if (j.is_string()) out = j.get<std::string>();
  else if (j.is_array()) {
    ValueList l;
    for (const auto& e : j) {
      Value v;
      if (!jsonToValue(e, v)) return false;
      l.push_back(std::move(v));
    }
    out = std::move(l);
  } else {
    return false;
  }
  return true;
}
}  // namespace

// Reads one argument word as a JSON literal, a template reference or an expression whose current
// value is used. Text therefore needs its quotes: a bare abc is looked up as a type name.
bool Expressions::parseArgument(const std::string& word, Value& out, std::string& error) {
  if (word.empty()) {
    error = "empty argument";
    return false;
  }
  char c0 = word[0];
  // The first character is enough to decide, because an expression has to begin with '/' or a
  // letter. Only true, false and null could also be type names, and the literal wins.
  bool literal = c0 == '"' || c0 == '[' || c0 == '-' || std::isdigit(static_cast<unsigned char>(c0)) ||
                 word == "true" || word == "false" || word == "null";
  if (literal) {
    try {
      nlohmann::json j = nlohmann::json::parse(word);
      if (jsonToValue(j, out)) return true;
      error = "value out of range: " + word;
      return false;
    } catch (const nlohmann::json::parse_error&) {
      error = "\"" + word + "\" is not a value";
      return false;
    }
  }
  // Has to come before get, which would read "template:" as a type name followed by a component
  // step. The prefix is 9 characters long, so "template:Foo" gives "Foo".
  if (word.rfind("template:", 0) == 0) {
    out = TemplateRef{word.substr(9)};
    return true;
  }
  return get(word, out, error);
}

}  // namespace bf
