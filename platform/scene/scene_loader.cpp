/*
 * Turns JSON scene and template documents into trees of GameObjects. A document is checked for
 * nesting depth, its template entries are expanded into plain JSON, and objects and components are
 * built from the result. Field values and bindings wait in a queue until the whole tree exists,
 * because a reference may name an object that is built later. Templates are expanded on first use
 * and cached, with a stack of the names in progress to stop cycles. Failures come back as text in
 * an out parameter, and finished trees reach the caller after the whole document has succeeded.
 */
#include "platform/scene/scene_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sstream>

#include "platform/scene/binding.h"

namespace bf {

// The loader builds trees that are not yet part of any scene, so it sets state directly.
struct SceneBuildAccess {
  // Sets just the link upward. The parent's owning list gets the child separately, through
  // addChild, once the child is complete.
  static void setParent(GameObject& o, GameObject* p) { o.parent_ = p; }
  static void setTag(GameObject& o, const std::string& t) { o.tag_ = t; }
  static void setActiveFlag(GameObject& o, bool a) { o.active_ = a; }
  // A null pointer leaves that part of the transform as it was, so each key of an entry can be
  // applied on its own.
  static void setTransform(GameObject& o, const glm::vec3* p, const glm::quat* r, const glm::vec3* s) {
    if (p) o.localPosition_ = *p;
    if (r) o.localRotation_ = *r;
    if (s) o.localScale_ = *s;
  }
  static void addChild(GameObject& o, std::unique_ptr<GameObject> c) { o.children_.push_back(std::move(c)); }
  // Ownership goes to the object's list. The returned pointer stays good when that list grows,
  // because the component itself lives on the heap and does not move.
  static Component* addComponent(GameObject& o, std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = &o;
    o.components_.push_back(std::move(c));
    return raw;
  }
  static void setEnabledFlag(Component& c, bool e) { c.enabled_ = e; }
  static void markSurvivor(GameObject& o) { o.setSceneIdRecursive(-1); }
};

namespace {

// Limits far past anything a scene holds (the hunt: 350 KB, lists and objects 19 deep, objects 8
// deep), so that a damaged or hostile file is refused with a message instead of running the
// program out of memory or stack.
constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;
// The outermost list or object counts as 1, so 128 levels pass and the 129th is refused.
constexpr int kMaxJsonDepth = 128;     // lists and objects inside each other, in one document
// A top-level object has depth 0, so depths 0 to 99 are accepted.
constexpr int kMaxObjectDepth = 100;   // scene objects inside each other, templates expanded
// The number of names that may be in progress at once: with 16 on the stack, a 17th is refused.
constexpr int kMaxTemplateDepth = 16;  // templates that use templates

// Where a byte of a text is, for messages: "line 3, column 5 (byte 40)".
std::string placeOf(std::string_view text, std::size_t byte) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + " (byte " + std::to_string(byte) +
         ")";
}

// Whether lists and objects nest deeper than kMaxJsonDepth, found by scanning the text before the
// parser sees it: the message, empty when they do not.
std::string jsonTextNestsTooDeep(std::string_view text) {
  // Counts openers and closers without matching their kinds. Unbalanced text may pass here and is
  // then refused by the parser.
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // An escaped character is skipped whole, so that \" does not end the string. Brackets inside
      // strings must not count as nesting.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) {
        return "lists and objects nest more than " + std::to_string(kMaxJsonDepth) + " deep at " + placeOf(text, i);
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return {};
}

// The same for a document held in memory, walked without recursion.
bool jsonNestsTooDeep(const Json& doc) {
  // The document itself starts at depth 1, to agree with the count made by the text scan.
  std::vector<std::pair<const Json*, int>> stack{{&doc, 1}};
  while (!stack.empty()) {
    // Copied out of the stack, not referenced, because the pop on the next line destroys the
    // element.
    auto [value, depth] = stack.back();
    stack.pop_back();
    // Plain values are dropped before the depth test: a number inside the 128th list is still
    // allowed.
    if (!value->is_structured()) continue;
    if (depth > kMaxJsonDepth) return true;
    for (const Json& child : *value) stack.emplace_back(&child, depth + 1);
  }
  return false;
}

std::string tooDeepInMemory(const std::string& file) {
  return file + ": lists and objects nest more than " + std::to_string(kMaxJsonDepth) + " deep";
}

// One field assignment, resolved once the whole tree exists (references may point forward).
struct PendingField {
  // Not owned. The component belongs to the tree being built, so the queue is worthless once that
  // tree is destroyed.
  Component* component;
  const FieldInfo* field;
  // Points into the expanded document the tree is built from. That document must stay alive and
  // unchanged until assignFields has run.
  const Json* value;
  // The object holding the component: the start for relative paths and the place named in
  // messages.
  GameObject* owner;
};

// The state of one build, shared by buildObject, which fills the queue, and assignFields, which
// empties its meaning into the components. After a failure the queue may point at destroyed
// objects, so a failed Build must not be used further.
struct Build {
  Build(Engine& e, Registry& r, std::string f, std::vector<std::unique_ptr<GameObject>>* ro)
      : engine(e), registry(r), file(std::move(f)), roots(ro) {}
  Engine& engine;
  Registry& registry;
  // Begins each message made by fail; for a template it is a label such as "template Crate", not a
  // path.
  std::string file;
  std::vector<std::unique_ptr<GameObject>>* roots;  // the trees being built
  // Makes resolvePath refuse paths that start with a slash.
  bool isTemplate = false;
  // Whether a template name exists; set by the library so that a field naming a missing
  // template is refused at load, not when the first copy is made.
  std::function<bool(const std::string&)> templateExists;
  bool checkData = true;  // the components' own checks of their scene data
  // Filled in document order: an object's own components come before those of its children.
  std::vector<PendingField> fields;
  std::string error;

  // Gives back false so that a caller can record the error and return in one statement. A null
  // object is reported as "(document)".
  bool fail(const GameObject* at, const std::string& what, const std::string& message) {
    std::string where = at ? at->path() : std::string("(document)");
    error = file + ": " + where + (what.empty() ? "" : " " + what) + ": " + message;
    return false;
  }
};

// Depth first, and a dead end does not stop the search: for /A/B with two roots named A, the
// second is tried when the first has no B. parts must not be empty, and depth must be below its
// size.
GameObject* findIn(const std::vector<std::unique_ptr<GameObject>>& list, const std::vector<std::string>& parts,
                   size_t depth) {
  for (const auto& o : list) {
    if (o->name() != parts[depth]) continue;
    if (depth + 1 == parts.size()) return o.get();
    if (GameObject* hit = findIn(o->children(), parts, depth + 1)) return hit;
  }
  return nullptr;
}

std::vector<std::string> splitPath(const std::string& p) {
  std::vector<std::string> parts;
  std::stringstream ss(p);
  std::string part;
  while (std::getline(ss, part, '/')) {
    // Empty parts are dropped, so "/A//B/" gives A and B, and "/" gives nothing.
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

// "/A/B" from the roots being built; "./X" and "../X" from the object holding the field.
GameObject* resolvePath(Build& b, GameObject* from, const std::string& path, std::string& why) {
  // Each null return sets why, which the callers pass on as the message.
  if (path.empty()) {
    why = "an empty path";
    return nullptr;
  }
  if (path[0] == '/') {
    if (b.isTemplate) {
      why = "a template may only refer inside itself (use ./ or ../), not to " + path;
      return nullptr;
    }
    auto parts = splitPath(path);
    GameObject* hit = parts.empty() ? nullptr : findIn(*b.roots, parts, 0);
    if (!hit) why = "no object at " + path;
    return hit;
  }
  // Without a leading slash the walk starts at the object holding the field, so "X" means the same
  // as "./X", and "." is the object itself. From /A/C, "../B" climbs to A and then looks for its
  // child B.
  GameObject* at = from;
  for (const auto& part : splitPath(path)) {
    if (part == ".") continue;
    if (part == "..") {
      at = at ? at->parent() : nullptr;
      // A root has no parent, so one root can't reach another with "../"; that takes a path from
      // "/".
      if (!at) {
        why = path + " goes above the top of the hierarchy";
        return nullptr;
      }
      continue;
    }
    at = at->findChild(part);
    if (!at) {
      why = "no object at " + path + " from " + from->path();
      return nullptr;
    }
  }
  return at;
}

// A JSON value as a Value, with references resolved. `kind` tells how to read strings.
bool toValue(Build& b, GameObject* owner, const Json& j, FieldKind kind, Value& out, std::string& why) {
  // null clears the value; whether the field accepts that is left to coerceValue.
  if (j.is_null()) {
    out = Value();
    return true;
  }
  if (j.is_boolean()) {
    out = j.get<bool>();
    return true;
  }
  if (j.is_number_integer()) {
    long long v = j.get<long long>();
    if (v < INT32_MIN || v > INT32_MAX) {
      why = "the number " + j.dump() + " is out of range";
      return false;
    }
    out = static_cast<int>(v);
    return true;
  }
  // Integers were dealt with above, so this is a number such as 1.5 or 1.0.
  if (j.is_number()) {
    out = j.get<double>();
    return true;
  }
  if (j.is_object()) {
    // A second key beside "template" is refused: overrides work for object entries, not for
    // values. Whether the named template exists is checked by assignFields.
    if (j.contains("template") && j.size() == 1 && j["template"].is_string()) {
      out = TemplateRef{j["template"].get<std::string>()};
      return true;
    }
    why = "an object value must be {\"template\": NAME}, got " + j.dump();
    return false;
  }
  if (j.is_array()) {
    ValueList list;
    // Elements are read with the same kind as the list was given. One bad element fails the whole
    // list and leaves out untouched.
    for (const auto& e : j) {
      Value v;
      if (!toValue(b, owner, e, kind, v, why)) return false;
      list.push_back(std::move(v));
    }
    out = std::move(list);
    return true;
  }
  // Strings: text for text fields, references for object and component fields.
  std::string s = j.get<std::string>();
  if (kind != FieldKind::Object && kind != FieldKind::Component) {
    out = s;
    return true;
  }
  std::string path = s;
  std::string typeName;
  // The last colon splits path from type: "/Door:Mover" is the Mover component on /Door. An object
  // whose own name holds a colon therefore needs a type after it, as in "/A:B:Mover".
  if (auto colon = s.rfind(':'); colon != std::string::npos) {
    path = s.substr(0, colon);
    typeName = s.substr(colon + 1);
  }
  GameObject* target = resolvePath(b, owner, path, why);
  if (!target) return false;
  // No type, or nothing after the colon, means the object itself. Whether that fits the field is
  // decided later by coerceValue.
  if (typeName.empty()) {
    out = target->ref();
    return true;
  }
  const TypeInfo* t = b.registry.find(typeName);
  Component* c = t ? target->componentOfType(*t) : nullptr;
  if (!c) {
    why = target->path() + " has no component " + typeName;
    return false;
  }
  out = c->ref();
  return true;
}

// passesValue: the control hands its value to the binding (a slider's), which is then written
// without "args" and must name an operation taking one float.
bool resolveBinding(Build& b, GameObject* owner, const Json& j, bool passesValue, Binding& out, std::string& why) {
  // The text is cut at its last dot into a target and an operation. The target is a path with a
  // component type ("/Door:Mover.Open"), a bare path (SetActive alone), or a type name
  // ("Mover.Open"). On failure out may be partly filled, so the caller must drop it.
  if (!j.is_object() || !j.contains("call") || !j["call"].is_string()) {
    why = passesValue ? "a binding must be {\"call\": \"Type.Operation\"}, got " + j.dump()
                      : "a binding must be {\"call\": \"Type.Operation\", \"args\": [...]}, got " + j.dump();
    return false;
  }
  std::string call = j["call"].get<std::string>();
  if (passesValue && j.contains("args")) {
    why = "\"" + call + "\" is handed the control's value: write it without \"args\"";
    return false;
  }
  auto dot = call.rfind('.');
  // A dot at either end would leave the target or the operation empty; the test of who[0] below
  // relies on the target having at least one character.
  if (dot == std::string::npos || dot == 0 || dot + 1 == call.size()) {
    why = "\"" + call + "\" names no operation (write Type.Operation or /Path:Type.Operation)";
    return false;
  }
  std::string who = call.substr(0, dot);
  out.operation = call.substr(dot + 1);
  const TypeInfo* type = nullptr;
  // A path has to begin with a slash or a dot here. "Door:Mover.Open" is looked up as a type
  // called "Door:Mover".
  if (who[0] == '/' || who[0] == '.') {
    auto colon = who.rfind(':');
    // SetActive on a bare path has no TypeInfo to check parameters against, so a control that
    // passes a float is turned away here.
    if (colon == std::string::npos && out.operation == "SetActive" && passesValue) {
      why = "\"" + call + "\" takes true or false, not the control's value; bind an operation taking one float";
      return false;
    }
    if (colon == std::string::npos && out.operation == "SetActive") {
      // An object shown or hidden by the control: /Path.SetActive with true or false.
      const Json& args = j.contains("args") ? j["args"] : Json();
      if (!args.is_array() || args.size() != 1 || !args[0].is_boolean()) {
        why = "\"" + call + "\" takes one argument, true or false";
        return false;
      }
      GameObject* target = resolvePath(b, owner, who, why);
      if (!target) return false;
      out.object = target->ref();
      // Done without a component or an operation lookup: the binding carries the object and the
      // flag.
      out.setActive = true;
      out.activate = args[0].get<bool>();
      return true;
    }
    if (colon == std::string::npos) {
      why = "\"" + call + "\": a path target needs its component type (/Path:Type.Operation, or /Path.SetActive)";
      return false;
    }
    GameObject* target = resolvePath(b, owner, who.substr(0, colon), why);
    if (!target) return false;
    type = b.registry.find(who.substr(colon + 1));
    Component* c = type ? target->componentOfType(*type) : nullptr;
    if (!c) {
      why = target->path() + " has no component " + who.substr(colon + 1);
      return false;
    }
    out.target = c->ref();
  } else {
    type = b.registry.find(who);
    if (!type) {
      why = "unknown type " + who + " in \"" + call + "\"";
      return false;
    }
    if (type->isComponent) {
      // The one component of that type among the objects being built.
      std::vector<Component*> found;
      // A std::function, because a lambda held in auto could not call itself by name.
      // componentOfType yields one pointer per object, so two components of the type on one object
      // count as one.
      std::function<void(GameObject&)> walk = [&](GameObject& o) {
        if (Component* c = o.componentOfType(*type)) found.push_back(c);
        for (const auto& ch : o.children()) walk(*ch);
      };
      // Searches the roots of this build alone: inside a template, that is the template's own
      // tree. The roots must already be in the list, which is why bindings are resolved after
      // building.
      for (const auto& r : *b.roots) walk(*r);
      if (found.size() != 1) {
        why = "\"" + call + "\" needs exactly one " + who + " in the scene, found " + std::to_string(found.size());
        return false;
      }
      out.target = found[0]->ref();
    } else {
      // A type that is no component has no instance in the tree to refer to, so the binding keeps
      // its name.
      out.holder = who;
    }
  }
  if (passesValue) {
    // The parameter must be exactly a Float. An operation taking one int is refused, and the
    // message says what it takes.
    const OperationInfo* op = type->operation(out.operation, 1);
    if (!op || op->params[0].kind != FieldKind::Float) {
      why = "\"" + call + "\" is handed the control's value, so " + type->name + "." + out.operation +
            " must take one float" + (op ? " (it takes " + op->params[0].describe() + ")" : "");
      return false;
    }
    out.passValue = true;
    return true;
  }
  // A named object, so that the choice below yields a reference in both cases. Missing "args"
  // counts as no arguments, while "args": null is refused.
  const Json empty = Json::array();
  const Json& args = j.contains("args") ? j["args"] : empty;
  if (!args.is_array()) {
    why = "\"args\" of \"" + call + "\" must be a list";
    return false;
  }
  // Looked up by name and number of arguments together, which lets the loop below index params by
  // argument.
  const OperationInfo* op = type->operation(out.operation, args.size());
  if (!op) {
    why = type->name + " has no public operation " + out.operation + " taking " + std::to_string(args.size()) +
          " argument(s)";
    return false;
  }
  for (size_t i = 0; i < args.size(); ++i) {
    // First the JSON is read as it stands, then the result is fitted to the declared parameter
    // type.
    Value raw, coerced;
    if (!toValue(b, owner, args[i], op->params[i].kind, raw, why)) return false;
    if (!coerceValue(op->params[i], raw, coerced, why)) {
      why = "argument " + std::to_string(i + 1) + " of " + call + ": " + why;
      return false;
    }
    out.args.push_back(std::move(coerced));
  }
  return true;
}

// buildObject refuses a key that is not listed here, so a new key must be added before it can be
// used. "dontDestroyOnLoad" passes at any level, but buildDocument reads it from top-level entries
// alone.
const std::vector<std::string> kObjectKeys = {"name", "template", "tag", "active", "position", "rotation",
                                              "scale", "components", "children", "dontDestroyOnLoad"};

// Whole numbers are accepted as well as fractions. On failure out may hold some of the new values,
// so callers must not use it.
bool readVec3(const Json& j, glm::vec3& out) {
  if (!j.is_array() || j.size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}

// A member that should be text, for naming things in messages: the fallback when it is missing or
// of another kind (value() would throw on those).
std::string textOr(const Json& o, const char* key, const std::string& fallback) {
  if (!o.is_object()) return fallback;
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Builds one expanded entry and, by recursion, its children. Field values are checked for a known,
// settable name and queued, not set. Null means that b.error holds the reason; everything built
// under the entry is then destroyed.
std::unique_ptr<GameObject> buildObject(Build& b, const Json& e, GameObject* parent) {
  // textOr copes with an entry of the wrong shape, so the object can exist before the checks and
  // give their messages a path.
  std::string name = textOr(e, "name", "");
  auto obj = std::make_unique<GameObject>(b.engine, name);
  GameObject* raw = obj.get();
  // Attach to the parent early so that paths in messages are complete.
  if (parent) SceneBuildAccess::setParent(*raw, parent);
  // The message must be made before the parent link is cut, since the object's path runs through
  // it. The parent has not yet listed this object as a child, so cutting the link undoes the
  // attachment entirely.
  auto failAt = [&](const std::string& what, const std::string& msg) {
    b.fail(raw, what, msg);
    if (parent) SceneBuildAccess::setParent(*raw, nullptr);
    return nullptr;
  };
  if (!e.is_object()) return failAt("", "an object entry must be a JSON object");
  if (e.contains("name") && !e["name"].is_string()) return failAt("name", "must be a string");
  if (name.empty()) return failAt("", "the object has no name");
  // Refusing unknown keys turns a misspelt "postion" into an error instead of an object left at
  // its default place.
  for (const auto& [key, value] : e.items()) {
    if (std::find(kObjectKeys.begin(), kObjectKeys.end(), key) == kObjectKeys.end()) {
      return failAt(key, "unknown key (an object has name, template, tag, active, position, rotation, scale, "
                         "components, children)");
    }
  }
  if (e.contains("tag")) {
    if (!e["tag"].is_string()) return failAt("tag", "must be a string");
    std::string tag = e["tag"].get<std::string>();
    // The document's own "tags" have been declared by buildDocument before this runs.
    if (!b.engine.tagDeclared(tag)) return failAt("tag", "the tag \"" + tag + "\" is not declared");
    SceneBuildAccess::setTag(*raw, tag);
  }
  if (e.contains("active")) {
    if (!e["active"].is_boolean()) return failAt("active", "must be true or false");
    SceneBuildAccess::setActiveFlag(*raw, e["active"].get<bool>());
  }
  glm::vec3 v;
  if (e.contains("position")) {
    if (!readVec3(e["position"], v)) return failAt("position", "must be [x,y,z]");
    SceneBuildAccess::setTransform(*raw, &v, nullptr, nullptr);
  }
  if (e.contains("rotation")) {
    if (!readVec3(e["rotation"], v)) return failAt("rotation", "must be Euler angles [x,y,z] in degrees");
    // Scenes write degrees, but the object stores a quaternion.
    glm::quat q = quatFromEuler(v);
    SceneBuildAccess::setTransform(*raw, nullptr, &q, nullptr);
  }
  if (e.contains("scale")) {
    if (!readVec3(e["scale"], v)) return failAt("scale", "must be [x,y,z]");
    SceneBuildAccess::setTransform(*raw, nullptr, nullptr, &v);
  }
  if (e.contains("components")) {
    const Json& comps = e["components"];
    if (!comps.is_array()) return failAt("components", "must be a list");
    for (const Json& c : comps) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        return failAt("components", "each component must be an object with a \"type\"");
      }
      std::string typeName = c["type"].get<std::string>();
      const TypeInfo* type = b.registry.find(typeName);
      if (!type || !type->isComponent) return failAt(typeName, "unknown component type");
      // Added before its fields are looked at, so that the queue can hold a pointer to it.
      Component* cr = SceneBuildAccess::addComponent(*raw, type->create());
      for (const auto& [key, value] : c.items()) {
        if (key == "type") continue;
        if (key == "enabled") {
          if (!value.is_boolean()) return failAt(typeName + ".enabled", "must be true or false");
          SceneBuildAccess::setEnabledFlag(*cr, value.get<bool>());
          continue;
        }
        const FieldInfo* f = type->field(key);
        if (!f || f->isStatic) return failAt(typeName + "." + key, "unknown field of " + typeName);
        // Binding lists pass although not settable: assignFields fills them through the field's
        // own accessor and doesn't call set.
        if (!f->settable && f->type.kind != FieldKind::Bindings) {
          return failAt(typeName + "." + key, "is private and cannot be set from a scene");
        }
        // Stores the address of the value inside the document, not a copy.
        b.fields.push_back({cr, f, &value, raw});
      }
    }
  }
  if (e.contains("children")) {
    const Json& kids = e["children"];
    if (!kids.is_array()) return failAt("children", "must be a list");
    for (const Json& k : kids) {
      auto child = buildObject(b, k, raw);
      // The child has already recorded its error with its full path. Calling failAt here would
      // replace that with a message about the parent.
      if (!child) {
        if (parent) SceneBuildAccess::setParent(*raw, nullptr);
        return nullptr;
      }
      // The child set its own parent link when it was built, so only ownership is left to hand
      // over.
      SceneBuildAccess::addChild(*raw, std::move(child));
    }
  }
  return obj;
}

// Needs all roots in b.roots, since paths and bindings search them. Stops at the first failure
// with earlier fields already set, so the caller must throw the trees away.
bool assignFields(Build& b) {
  for (const PendingField& p : b.fields) {
    std::string what = p.component->typeName() + "." + p.field->name;
    std::string why;
    if (p.field->type.kind == FieldKind::Bindings) {
      // Bindings are appended straight to the component's own list, one by one, in document order.
      std::vector<Binding>* list = p.field->bindings ? p.field->bindings(p.component) : nullptr;
      if (!list || !p.value->is_array()) return b.fail(p.owner, what, "must be a list of bindings");
      for (size_t i = 0; i < p.value->size(); ++i) {
        Binding binding;
        if (!resolveBinding(b, p.owner, (*p.value)[i], p.field->passesValue, binding, why)) {
          return b.fail(p.owner, what + "[" + std::to_string(i) + "]", why);
        }
        list->push_back(std::move(binding));
      }
      continue;
    }
    // For a list, the strings inside are read by the element's kind: ["/A", "/B"] in a list of
    // objects becomes two references. The coercion below still uses the full list type.
    FieldKind readAs = p.field->type.kind == FieldKind::List ? p.field->type.element : p.field->type.kind;
    Value raw, coerced;
    if (!toValue(b, p.owner, *p.value, readAs, raw, why)) return b.fail(p.owner, what, why);
    if (!coerceValue(p.field->type, raw, coerced, why)) return b.fail(p.owner, what, why);
    // An empty name passes, as a field that names no template. Looking a name up also expands that
    // template, so a broken one is refused here too.
    if (readAs == FieldKind::Template && b.templateExists) {
      const ValueList* list = coerced.as<ValueList>();
      // Wraps a single value so that one loop serves both shapes; it needs a name to outlive the
      // loop's reference.
      std::vector<Value> one{coerced};
      for (const Value& v : list ? *list : one) {
        const TemplateRef* t = v.as<TemplateRef>();
        if (t && !t->empty() && !b.templateExists(t->name)) {
          return b.fail(p.owner, what, "there is no template \"" + t->name + "\"");
        }
      }
    }
    p.field->set(p.component, coerced);
  }
  // Component checks of their scene data, once everything is set.
  if (!b.checkData) return true;
  // Objects are checked before their children. An empty message means that the check passed.
  // validate fails the build, while warn is written to the log and the build goes on.
  std::function<bool(GameObject&)> check = [&](GameObject& o) {
    for (const auto& c : o.components()) {
      if (c->type() && c->type()->validate) {
        std::string msg = c->type()->validate(*c);
        if (!msg.empty()) return b.fail(&o, c->typeName(), msg);
      }
      if (c->type() && c->type()->warn) {
        std::string msg = c->type()->warn(*c);
        if (!msg.empty()) b.engine.log().error(b.file + ": " + o.path() + " " + c->typeName() + ": " + msg);
      }
    }
    for (const auto& ch : o.children()) {
      if (!check(*ch)) return false;
    }
    return true;
  };
  for (const auto& r : *b.roots) {
    if (!check(*r)) return false;
  }
  return true;
}

// Merges an override entry into a template entry: keys replace, components merge by type (in
// order of appearance), children merge by name.
void mergeInto(Json& base, const Json& over) {
  for (const auto& [key, value] : over.items()) {
    // Left out so that the merged entry is a plain one, with no template left to expand.
    if (key == "template") continue;
    // When the template has no components, or the override is not a list, the key is replaced
    // whole at the end of the loop.
    if (key == "components" && base.contains("components") && value.is_array()) {
      Json& comps = base["components"];
      for (const Json& c : value) {
        bool merged = false;
        // The first component of the same type takes the override's keys: [Mover speed 1] with
        // [Mover speed 2, Light] gives [Mover speed 2, Light]. An override therefore can't add a
        // second component of a type that is already there.
        for (Json& bc : comps) {
          if (bc.is_object() && c.is_object() && textOr(bc, "type", "") == textOr(c, "type", "")) {
            for (const auto& [fk, fv] : c.items()) bc[fk] = fv;
            merged = true;
            break;
          }
        }
        if (!merged) comps.push_back(c);
      }
      continue;
    }
    if (key == "children" && base.contains("children") && value.is_array()) {
      Json& kids = base["children"];
      for (const Json& k : value) {
        bool merged = false;
        for (Json& bk : kids) {
          // The name must be present, or two nameless children would match as equal empty texts. A
          // child that brings its own template is added as a new one even when the name is taken;
          // expand resolves it afterwards.
          if (bk.is_object() && k.is_object() && k.contains("name") && textOr(bk, "name", "") == textOr(k, "name", "") &&
              !k.contains("template")) {
            mergeInto(bk, k);
            merged = true;
            break;
          }
        }
        if (!merged) kids.push_back(k);
      }
      continue;
    }
    // Replaced whole, not by element: a "position" override gives all three numbers.
    base[key] = value;
  }
}

}  // namespace

SceneLibrary::SceneLibrary(std::filesystem::path dir, Registry& registry) : dir_(std::move(dir)), registry_(&registry) {}

// Opens, reads, measures the nesting and then parses. out is meaningful only when the result is
// true.
bool SceneLibrary::readJson(const std::filesystem::path& file, Json& out, std::string& error) const {
  const std::string name = file.string();
  // Without O_NONBLOCK, opening a pipe that has no writer would hang before the file type could be
  // checked.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = name + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  // Only a regular file: a device or a pipe named in the build list could be read for ever.
  struct stat st {};
  // Asks about the open descriptor, not the path, so the file checked is the file read even if the
  // name is changed meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = name + ": not a regular file" + (S_ISDIR(st.st_mode) ? " (a directory)" : "");
    return false;
  }
  // Read up to one byte past the limit, whatever the file's size said when it was opened.
  std::string text;
  char buffer[64 * 1024];
  // Goes on while the text is at the limit, so a file of exactly 16 MiB is accepted and a larger
  // one is noticed without being read to its end.
  while (text.size() <= kMaxFileBytes) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the call before any data came; the read is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = name + ": cannot be read: " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (text.size() > kMaxFileBytes) {
    error = name + ": larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) +
            " MiB, which no scene or template comes near";
    return false;
  }
  if (std::string deep = jsonTextNestsTooDeep(text); !deep.empty()) {
    error = name + ": " + deep;
    return false;
  }
  // parse_error derives from exception, so its handler has to come first to report the byte.
  try {
    out = Json::parse(text);
  } catch (const Json::parse_error& e) {
    error = name + ": not valid JSON (at byte " + std::to_string(e.byte) + "): " + e.what();
    return false;
  } catch (const Json::exception& e) {
    // A number past the range of a double, say.
    error = name + ": not readable JSON: " + e.what();
    return false;
  }
  return true;
}

bool SceneLibrary::loadBuildList(std::string& error) {
  Json doc;
  if (!readJson(dir_ / "build.json", doc, error)) return false;
  const std::string where = (dir_ / "build.json").string();
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
    error = where + ": must be {\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}";
    return false;
  }
  // A file that failed the checks above leaves the earlier list in place. A bad entry further down
  // leaves the entries before it.
  build_.clear();
  for (const Json& s : doc["scenes"]) {
    if (!s.is_object() || !s.contains("name") || !s.contains("file") || !s["name"].is_string() ||
        !s["file"].is_string()) {
      // Good entries are appended as they are read, so the size is the index of the bad one,
      // counted from 0.
      error = where + ": scene " + std::to_string(build_.size()) + " needs a name and a file";
      return false;
    }
    build_.push_back({s["name"].get<std::string>(), s["file"].get<std::string>()});
  }
  return true;
}

// The position in the build list is the build index. With duplicate names the first wins; -1 means
// not found.
int SceneLibrary::indexOf(std::string_view name) const {
  for (size_t i = 0; i < build_.size(); ++i) {
    if (build_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Replaces an earlier template of that name and is preferred to a file in the templates folder. It
// ends the life of any pointer templateDoc returned for the name.
void SceneLibrary::addTemplate(const std::string& name, Json doc) {
  // Expanded on first use, as a file is, so that it may start from another template.
  templates_.erase(name);
  added_[name] = std::move(doc);
}

// Loads and expands the template in full, leaving it in the cache. False also covers one that
// exists but can't be read or expanded; the reason is dropped.
bool SceneLibrary::hasTemplate(const std::string& name) {
  std::string error;
  return templateDoc(name, error) != nullptr;
}

// Looks in the cache, then among the added templates, then in the folder. It and expand call each
// other when templates use templates. The pointer belongs to the cache and lasts as long as the
// entry does; null comes with a reason in error.
const Json* SceneLibrary::templateDoc(const std::string& name, std::string& error) {
  auto it = templates_.find(name);
  // Entries arrive here fully expanded. One still in progress is not found and goes on to the test
  // for cycles below.
  if (it != templates_.end()) return &it->second;
  auto added = added_.find(name);
  std::filesystem::path file = dir_ / "templates" / (name + ".json");
  // An added template may have any name, because no path is made from it.
  if (added == added_.end()) {
    // Template names are plain names; nothing that could leave the templates folder.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos) {
      error = "\"" + name + "\" is not a valid template name";
      return nullptr;
    }
    // The error_code form: a name too long for a file name must not throw.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
      error = "there is no template \"" + name + "\" (" + file.string() + (ec ? ": " + ec.message() : "") + ")";
      return nullptr;
    }
  }
  // A template that uses itself, directly or through others, would expand for ever.
  if (std::find(expanding_.begin(), expanding_.end(), name) != expanding_.end()) {
    error = "the template \"" + name + "\" uses itself";
    return nullptr;
  }
  // The message spells out the chain, as in "A uses B uses C".
  if (expanding_.size() >= static_cast<size_t>(kMaxTemplateDepth)) {
    error = "templates use templates more than " + std::to_string(kMaxTemplateDepth) + " deep (";
    for (const std::string& t : expanding_) error += t + " uses ";
    error += name + ")";
    return nullptr;
  }
  Json doc;
  if (added != added_.end()) {
    // This document did not pass through readJson and its scan of the text, so its depth is
    // measured here, before it is copied.
    if (jsonNestsTooDeep(added->second)) {
      error = tooDeepInMemory("template " + name);
      return nullptr;
    }
    doc = added->second;
    // From here on the variable is only a label for messages.
    file = "template " + name;
  } else if (!readJson(file, doc, error)) {
    return nullptr;
  }
  Json expanded;
  // Popped before the result is looked at, so that a failure does not leave the name behind and
  // make the next attempt look like a cycle.
  expanding_.push_back(name);
  bool expandedOk = expand(doc, file.string(), "/" + name, 0, expanded, error);
  expanding_.pop_back();
  if (!expandedOk) return nullptr;
  // An entry that gives no name of its own is thus built under the template's name.
  if (!expanded.contains("name")) expanded["name"] = name;
  return &(templates_[name] = std::move(expanded));
}

// Replaces every {"template": NAME, ...overrides} entry by the template's entry with the overrides.
bool SceneLibrary::expand(const Json& entry, const std::string& file, const std::string& path, int depth, Json& out,
                          std::string& error) {
  // Before anything of the entry is copied: its children are expanded one level down each.
  if (depth >= kMaxObjectDepth) {
    error = file + ": " + path + ": objects nest more than " + std::to_string(kMaxObjectDepth) +
            " deep (children inside children, templates included)";
    return false;
  }
  if (!entry.is_object()) {
    error = file + ": " + path + ": an object entry must be a JSON object";
    return false;
  }
  if (entry.contains("template")) {
    if (!entry["template"].is_string()) {
      error = file + ": " + path + " template: must be a template name";
      return false;
    }
    std::string name = entry["template"].get<std::string>();
    std::string why;
    const Json* t = templateDoc(name, why);
    if (!t) {
      error = file + ": " + path + " template: " + why;
      return false;
    }
    // A copy, so that the overrides of one use do not reach the cached template.
    out = *t;
    mergeInto(out, entry);
  } else {
    out = entry;
  }
  // Done after the merge, so children brought by the overrides are expanded too. Children from the
  // template are walked again to count their depth at this place: a template 60 levels deep passes
  // alone, but placed at depth 50 it would reach 109 and is refused.
  if (out.contains("children") && out["children"].is_array()) {
    Json kids = Json::array();
    for (const Json& k : out["children"]) {
      Json ek;
      // For messages: the child's name, else the name of its template, else "?".
      std::string childPath = path + "/" + textOr(k, "name", textOr(k, "template", "?"));
      if (!expand(k, file, childPath, depth + 1, ek, error)) return false;
      kids.push_back(std::move(ek));
    }
    out["children"] = std::move(kids);
  }
  return true;
}

// roots is added to at the very end, so a failure leaves it as it was. Tags already declared on
// the engine stay declared.
bool SceneLibrary::buildDocument(Engine& engine, const Json& doc, const std::string& file,
                                 std::vector<std::unique_ptr<GameObject>>& roots, std::string& error) {
  if (jsonNestsTooDeep(doc)) {
    error = tooDeepInMemory(file);
    return false;
  }
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    error = file + ": a scene must be {\"objects\": [...]}";
    return false;
  }
  if (doc.contains("tags")) {
    if (!doc["tags"].is_array()) {
      error = file + ": \"tags\" must be a list of names";
      return false;
    }
    for (const Json& t : doc["tags"]) {
      if (t.is_string()) engine.declareTag(t.get<std::string>());
    }
  }
  // Every entry is expanded before the first object is built: queued fields point into these
  // documents, and growing the vector later would move them.
  std::vector<Json> expanded;
  for (const Json& o : doc["objects"]) {
    Json e;
    std::string path = "/" + textOr(o, "name", textOr(o, "template", "?"));
    if (!expand(o, file, path, 0, e, error)) return false;
    expanded.push_back(std::move(e));
  }
  std::vector<std::unique_ptr<GameObject>> built;
  // Works on a local list, which destroys the partial trees on an early return.
  Build b{engine, *registry_, file, &built};
  b.templateExists = [this](const std::string& n) { return hasTemplate(n); };
  for (const Json& e : expanded) {
    auto obj = buildObject(b, e, nullptr);
    if (!obj) {
      error = b.error;
      return false;
    }
    built.push_back(std::move(obj));
  }
  if (!assignFields(b)) {
    error = b.error;
    return false;
  }
  // Each entry gave exactly one root in the same order, so one index serves both lists.
  for (size_t i = 0; i < built.size(); ++i) {
    auto keep = expanded[i].find("dontDestroyOnLoad");
    if (keep != expanded[i].end() && keep->is_boolean() && keep->get<bool>()) SceneBuildAccess::markSurvivor(*built[i]);
  }
  // Moves the owning pointers, not the objects, so references made during the build still hold.
  for (auto& r : built) roots.push_back(std::move(r));
  return true;
}

// Reads the scene file anew on each call, unlike templates, which are cached. index is a position
// in the list made by loadBuildList.
bool SceneLibrary::buildScene(Engine& engine, int index, std::vector<std::unique_ptr<GameObject>>& roots,
                              std::string& error) {
  if (index < 0 || index >= sceneCount()) {
    error = "no scene with build index " + std::to_string(index);
    return false;
  }
  std::filesystem::path file = dir_ / build_[index].file;
  Json doc;
  if (!readJson(file, doc, error)) return false;
  return buildDocument(engine, doc, file.string(), roots, error);
}

// The ordinary way to make a copy, with the components' checks of their scene data on.
std::unique_ptr<GameObject> SceneLibrary::buildTemplate(Engine& engine, const std::string& name, std::string& error) {
  return buildTemplate(engine, name, true, error);
}

std::unique_ptr<GameObject> SceneLibrary::buildTemplate(Engine& engine, const std::string& name, bool checkData,
                                                        std::string& error) {
  std::string why;
  // Points into the cache, as do the queued fields. assignFields may expand further templates, so
  // templates_ must be a container that keeps its elements in place as it grows.
  const Json* doc = templateDoc(name, why);
  if (!doc) {
    error = "Cannot copy template \"" + name + "\": " + why;
    return nullptr;
  }
  std::vector<std::unique_ptr<GameObject>> built;
  Build b{engine, *registry_, "template " + name, &built};
  b.templateExists = [this](const std::string& n) { return hasTemplate(n); };
  b.isTemplate = true;
  b.checkData = checkData;
  auto obj = buildObject(b, *doc, nullptr);
  if (!obj) {
    error = b.error;
    return nullptr;
  }
  // Must come before assignFields, which searches this list for bindings by type and walks it for
  // the checks.
  built.push_back(std::move(obj));
  if (!assignFields(b)) {
    error = b.error;
    return nullptr;
  }
  // An element of a vector isn't moved by a plain return, and a unique_ptr can't be copied.
  return std::move(built.front());
}

// Builds each scene and template file and throws the result away, collecting one message per
// failure and going on to the next. Scenes come first, so the tags they declare are known to the
// engine when templates that use them are built.
std::vector<std::string> SceneLibrary::checkAll(Engine& engine) {
  std::vector<std::string> problems;
  for (int i = 0; i < sceneCount(); ++i) {
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string error;
    if (!buildScene(engine, i, roots, error)) problems.push_back(error);
  }
  // With the error code, a missing templates folder gives an empty loop instead of an exception.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "templates", ec)) {
    // The file name without its extension is the template's name: templateDoc puts ".json" back
    // on.
    if (entry.path().extension() != ".json") continue;
    std::string error;
    // A template's scene data is checked where a scene places it (a level template gets its
    // player and manager there), so here only its form, fields and references.
    if (!buildTemplate(engine, entry.path().stem().string(), false, error)) problems.push_back(error);
  }
  return problems;
}

}  // namespace bf
