/*
 * Evaluates text expressions such as /A/B:Image.position or Enemy#2.enabled against the loaded
 * scenes, to read a value, assign a member or call an operation. parse splits the text into a root
 * and steps, evalRoot turns the root into a Cursor, and apply moves that cursor one step at a
 * time. The cursor stands on a value, on a type not yet tied to a component (holder), or on an
 * animator awaiting a parameter name (params). get, set and call share evalPrefix, which stops
 * before the last step so that each can treat that step in its own way. Literals and references
 * are read separately, by parseLiteral and reference, and coerce fits them to a field or parameter
 * type. Failures return false with a message in error.
 */
#include "platform/reflection/expr.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/animation/animation.h"
#include "platform/render/ui_query.h"
#include "platform/audio/audio.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/ui.h"

namespace bf {

namespace {

// The cast to unsigned char matters: std::isalnum is undefined for negative values, which a plain
// char can hold for non-ASCII bytes.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A component stands for the object that carries it, so steps and calls that need an object accept
// either kind of reference. A null reference, or a value of another kind, gives nullptr and the
// caller words the error.
GameObject* asObject(const Value& v) {
  if (auto* o = v.as<Ref<GameObject>>()) return o->get();
  if (auto* c = v.as<Ref<Component>>()) return c->get() ? c->get()->gameObject() : nullptr;
  return nullptr;
}

// Components whose members an object answers directly: the UI parts, the audio source and the
// animator first, then the rest in order.
std::vector<Component*> delegates(GameObject& o) {
  // The order decides the answers: apply, set and call take the first part that has the name, and
  // an object's enabled is that of the first entry here.
  std::vector<Component*> out;
  for (const TypeInfo* t : {TypeOf<Image>::info, TypeOf<Text>::info, TypeOf<Button>::info, TypeOf<AudioSource>::info,
                            TypeOf<Animator>::info}) {
    // TypeOf<T>::info may be null, and dereferencing it below would crash, so such a type is
    // skipped.
    if (!t) continue;
    if (Component* c = o.componentOfType(*t)) out.push_back(c);
  }
  // The search keeps a preferred part from being listed twice. A second Image on the same object
  // is not in the list yet, so it still gets its place here, in component order.
  for (const auto& c : o.components()) {
    if (std::find(out.begin(), out.end(), c.get()) == out.end()) out.push_back(c.get());
  }
  return out;
}

// " (it has a, b)": the parameters an animator knows, for a message.
std::string parameterList(const Animator& a) {
  // An animator without parameters gets " (it has none)", so the message does not end in an empty
  // list.
  std::string known;
  for (const std::string& n : a.parameterNames()) known += (known.empty() ? "" : ", ") + n;
  return known.empty() ? " (it has none)" : " (it has " + known + ")";
}

std::string noParameter(const Animator& a, const std::string& name) {
  return a.object().path() + ":Animator has no parameter " + jsonQuote(name) + parameterList(a);
}

// The children as objects: written as their paths, and followed by further steps
// (`.children[0].text`).
Value listOfChildren(GameObject& o) {
  ValueList l;
  for (const auto& c : o.children()) l.push_back(c->ref());
  return l;
}

// A rectangle as the protocol writes it: [x, y, w, h] in screen pixels.
Value rectValue(const Rect& r) {
  // Turns corners into a corner and a size: min (10, 20) and max (110, 70) give [10, 20, 100, 50].
  return ValueList{r.min.x, r.min.y, r.max.x - r.min.x, r.max.y - r.min.y};
}

// Keeps the first occurrence, so a field that shares its name with a built-in member, or with a
// field of an earlier part, is listed once at its earlier position.
void addName(std::vector<std::string>& names, const std::string& n) {
  if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
}

// Names for a message: the first few, and how many more there are.
std::string joined(const std::vector<std::string>& names) {
  // Bounds the length of a message: of 20 names, 16 are written, followed by " and 4 more".
  constexpr size_t kShown = 16;
  std::string out;
  for (size_t i = 0; i < names.size() && i < kShown; ++i) out += (out.empty() ? "" : ", ") + names[i];
  if (names.size() > kShown) out += " and " + std::to_string(names.size() - kShown) + " more";
  return out;
}

// Only static fields are listed, since those are what a type name answers without a component.
// With none the result is empty and the message simply ends.
std::string classWideMembers(const TypeInfo& type) {
  std::vector<std::string> names;
  for (const FieldInfo& f : type.fields) {
    if (f.isStatic) names.push_back(f.name);
  }
  return names.empty() ? "" : " (it has " + joined(names) + ")";
}

// An object the interface draws or lays out: one with a rectangle, or a canvas.
bool isUiElement(const GameObject& o) {
  // Each info pointer is tested before it is dereferenced, so a type without one counts as not
  // present on the object.
  return (TypeOf<UiRect>::info && o.componentOfType(*TypeOf<UiRect>::info)) ||
         (TypeOf<Canvas>::info && o.componentOfType(*TypeOf<Canvas>::info));
}

// What reading a built-in member gives: a value, or the animator whose parameter name follows.
struct Read {
  // Only one of the two is meant to be filled. Readers test params first and ignore value when it
  // is set.
  Value value;
  Animator* params = nullptr;
};

// Accepts a real bool only: the number 1 or the string "true" is refused. As in the two helpers
// below, out is written only on success, so a setter never applies a half-read argument.
bool boolArgument(const char* name, const Value& v, bool& out, std::string& error) {
  if (!v.is<bool>()) {
    error = std::string(name) + ": expected true or false, got " + formatValue(v);
    return false;
  }
  out = *v.as<bool>();
  return true;
}

bool vectorArgument(const char* name, const Value& v, glm::vec3& out, std::string& error) {
  Value coerced;
  // Uses the same conversion as registered Vec3 fields, so built-in vector members accept the same
  // forms. The member's name is then put in front of the message coerceValue left in error.
  if (!coerceValue({FieldKind::Vec3}, v, coerced, error)) {
    error = std::string(name) + ": " + error;
    return false;
  }
  out = *coerced.as<glm::vec3>();
  return true;
}

bool stringArgument(const char* name, const Value& v, std::string& out, std::string& error) {
  if (!v.is<std::string>()) {
    error = std::string(name) + ": expected a string";
    return false;
  }
  out = *v.as<std::string>();
  return true;
}

// For params the message points to the form that does work, since single parameters can be
// assigned through set while the group as a whole cannot.
std::string cannotBeSet(const std::string& name) {
  return name + " cannot be set" + (name == "params" ? "; set params.NAME" : "");
}

// The built-in members of scene objects and of components, in the order messages list them: the
// one table that get, set, the member lists and the check of what could become valid all read.
// `has` says whether a member applies to this object or component; `get` answers false when the
// member has nothing to give now (the object's parts are asked then); no `set`: it cannot be set.
struct ObjectMember {
  const char* name;
  bool (*has)(const GameObject&);
  bool (*get)(Engine&, GameObject&, Read&);
  bool (*set)(Engine&, GameObject&, const Value&, std::string&);
};

struct ComponentMember {
  const char* name;
  bool listed;  // gameObject is another name for object, left out of the lists
  bool (*has)(const Component&);
  bool (*get)(Engine&, Component&, Read&);
  bool (*set)(Engine&, Component&, const Value&, std::string&);
};

// These predicates fill the has column. They look at the object or component at hand, so the same
// name can be a member of one object and unknown on another.
bool anyObject(const GameObject&) { return true; }
bool uiObject(const GameObject& o) { return isUiElement(o); }
bool animatedObject(const GameObject& o) { return o.getComponent<Animator>() != nullptr; }
bool anyComponent(const Component&) { return true; }
bool onUiElement(const Component& c) { return isUiElement(c.object()); }

// Row order is the order in messages. A new row is picked up by apply, set, objectMembers and
// isBuiltinMember without further edits; a row with a null set is refused there through
// cannotBeSet. enabled is absent on purpose of the lookup: an object takes it from its first part.
const ObjectMember kObjectMembers[] = {
    {"active", anyObject,
     [](Engine&, GameObject& o, Read& r) {
       r.value = o.activeSelf();
       return true;
     },
     [](Engine&, GameObject& o, const Value& v, std::string& error) {
       // b is left unset when boolArgument fails, so the early return must come before it is used.
       // The other setters follow the same pattern.
       bool b;
       if (!boolArgument("active", v, b, error)) return false;
       o.setActive(b);
       return true;
     }},
    {"activeInHierarchy", anyObject,
     [](Engine&, GameObject& o, Read& r) {
       r.value = o.activeInHierarchy();
       return true;
     },
     nullptr},
    {"name", anyObject,
     [](Engine&, GameObject& o, Read& r) {
       r.value = o.name();
       return true;
     },
     [](Engine&, GameObject& o, const Value& v, std::string& error) {
       std::string name;
       if (!stringArgument("name", v, name, error)) return false;
       o.setName(std::move(name));
       return true;
     }},
    {"tag", anyObject,
     [](Engine&, GameObject& o, Read& r) {
       r.value = o.tag();
       return true;
     },
     [](Engine& engine, GameObject& o, const Value& v, std::string& error) {
       std::string tag;
       if (!stringArgument("tag", v, tag, error)) return false;
       // An undeclared tag is refused before setTag, so a misspelt tag gives an error and leaves
       // the old one in place.
       if (!engine.tagDeclared(tag)) {
         error = "tag " + jsonQuote(tag) + " is not declared";
         return false;
       }
       o.setTag(tag);
       return true;
     }},
    {"position", anyObject,
     [](Engine&, GameObject& o, Read& r) {
       // Reading and writing both go through the uiPosition pair, so a value read here can be
       // written back in the same terms. localPosition, below, goes straight to the object
       // instead.
       r.value = uiPosition(o);
       return true;
     },
     [](Engine&, GameObject& o, const Value& v, std::string& error) {
       glm::vec3 p;
       if (!vectorArgument("position", v, p, error)) return false;
       setUiPosition(o, p);
       return true;
     }},
    {"localPosition", anyObject,
     [](Engine&, GameObject& o, Read& r) {
       r.value = o.localPosition();
       return true;
     },
     [](Engine&, GameObject& o, const Value& v, std::string& error) {
       glm::vec3 p;
       if (!vectorArgument("localPosition", v, p, error)) return false;
       o.setLocalPosition(p);
       return true;
     }},
    {"rotation", anyObject,
     [](Engine&, GameObject& o, Read& r) {
       // Rotation is exchanged as a vector of Euler angles in both directions, so its x, y and z
       // can be read by a further step.
       r.value = o.eulerAngles();
       return true;
     },
     [](Engine&, GameObject& o, const Value& v, std::string& error) {
       glm::vec3 angles;
       if (!vectorArgument("rotation", v, angles, error)) return false;
       o.setEulerAngles(angles);
       return true;
     }},
    {"children", anyObject,
     [](Engine&, GameObject& o, Read& r) {
       r.value = listOfChildren(o);
       return true;
     },
     nullptr},
    {"screenRect", uiObject,
     [](Engine& engine, GameObject& o, Read& r) {
       Rect rect;
       if (!gfx::drawnRect(engine, o, rect)) return false;
       r.value = rectValue(rect);
       return true;
     },
     nullptr},
    {"visible", uiObject,
     [](Engine& engine, GameObject& o, Read& r) {
       r.value = gfx::wouldBeDrawn(engine, o);
       return true;
     },
     nullptr},
    {"params", animatedObject,
     [](Engine&, GameObject& o, Read& r) {
       // Gives the animator rather than a value: apply keeps it in the cursor, and the next step
       // names the parameter.
       r.params = o.getComponent<Animator>();
       return true;
     },
     nullptr},
};

// Looked up before the type's registered fields, so a row here hides a field of the same name on a
// component for which has is true.
const ComponentMember kComponentMembers[] = {
    {"enabled", true, anyComponent,
     [](Engine&, Component& c, Read& r) {
       r.value = c.enabled();
       return true;
     },
     [](Engine&, Component& c, const Value& v, std::string& error) {
       bool b;
       if (!boolArgument("enabled", v, b, error)) return false;
       c.setEnabled(b);
       return true;
     }},
    {"object", true, anyComponent,
     [](Engine&, Component& c, Read& r) {
       // Gives a reference to the owning object, so an expression can climb from a component and
       // go on with object members, as in Enemy#0.object.children[1].
       r.value = c.object().ref();
       return true;
     },
     nullptr},
    {"gameObject", false, anyComponent,
     [](Engine&, Component& c, Read& r) {
       r.value = c.object().ref();
       return true;
     },
     nullptr},
    {"position", true, [](const Component& c) { return dynamic_cast<const Image*>(&c) != nullptr; },
     [](Engine&, Component& c, Read& r) {
       // Offered on an Image only, as the has test above shows. On another component, position
       // falls through to that type's own fields.
       r.value = uiPosition(c.object());
       return true;
     },
     [](Engine&, Component& c, const Value& v, std::string& error) {
       glm::vec3 p;
       if (!vectorArgument("position", v, p, error)) return false;
       setUiPosition(c.object(), p);
       return true;
     }},
    {"params", true, [](const Component& c) { return dynamic_cast<const Animator*>(&c) != nullptr; },
     [](Engine&, Component& c, Read& r) {
       // The static_cast is sound only because has made the dynamic_cast check first; call get
       // only on a row that componentMember returned.
       r.params = static_cast<Animator*>(&c);
       return true;
     },
     nullptr},
    {"screenRect", true, onUiElement,
     [](Engine& engine, Component& c, Read& r) {
       Rect rect;
       // A Text reports the extent of its text, while another component on an interface element
       // reports the rectangle of its object. The same member can therefore differ between two
       // parts of one object.
       if (auto* text = dynamic_cast<Text*>(&c)) {
         gfx::textExtent(engine, *text, rect);
       } else {
         gfx::drawnRect(engine, c.object(), rect);
       }
       r.value = rectValue(rect);
       return true;
     },
     nullptr},
    {"visible", true, onUiElement,
     [](Engine& engine, Component& c, Read& r) {
       r.value = gfx::wouldBeDrawn(engine, c.object());
       return true;
     },
     nullptr},
};

// A row whose has fails is treated as if the name were unknown, which lets the object's parts
// answer it instead. The result points into a static table and stays valid.
const ObjectMember* objectMember(const GameObject& o, std::string_view name) {
  for (const ObjectMember& m : kObjectMembers) {
    if (m.name == name && m.has(o)) return &m;
  }
  return nullptr;
}

const ComponentMember* componentMember(const Component& c, std::string_view name) {
  for (const ComponentMember& m : kComponentMembers) {
    if (m.name == name && m.has(c)) return &m;
  }
  return nullptr;
}

// Checks the name alone and leaves out has, because couldBecomeValid has a type but no component
// to ask.
bool isComponentMember(std::string_view name) {
  return std::any_of(std::begin(kComponentMembers), std::end(kComponentMembers),
                     [&](const ComponentMember& m) { return m.name == name; });
}

// Members no registered field needs to name: of objects, components and vectors.
bool isBuiltinMember(std::string_view name) {
  // x, y and z are answered by apply itself for vectors and stand in neither table, so they have
  // to be named here.
  return isComponentMember(name) || name == "x" || name == "y" || name == "z" ||
         std::any_of(std::begin(kObjectMembers), std::end(kObjectMembers),
                     [&](const ObjectMember& m) { return m.name == name; });
}

// What a component answers: its built-in members, then its type's fields.
std::vector<std::string> componentMembers(const Component& c) {
  std::vector<std::string> names;
  for (const ComponentMember& m : kComponentMembers) {
    if (m.listed && m.has(c)) names.push_back(m.name);
  }
  // A component may have no type information; it then lists its built-in members only.
  if (c.type())
    for (const FieldInfo& f : c.type()->fields) addName(names, f.name);
  return names;
}

// What an object answers: its own members, then those of its parts in the order they answer.
std::vector<std::string> objectMembers(GameObject& o, const std::vector<Component*>& parts) {
  std::vector<std::string> names;
  for (const ObjectMember& m : kObjectMembers) {
    if (m.has(o)) names.push_back(m.name);
  }
  // enabled is not in kObjectMembers, because it comes from the first part. It is therefore listed
  // only when the object has a part to ask.
  if (!parts.empty()) names.push_back("enabled");
  for (Component* d : parts) {
    if (d->type())
      for (const FieldInfo& f : d->type()->fields) addName(names, f.name);
  }
  return names;
}

// "there are 3 components of type X", "there is 1 component ...", "there is no component ...".
std::string componentCount(size_t n, const std::string& type) {
  // resolveHolder may extend the result, giving for example "there are 3 components of type Enemy;
  // use Enemy#K".
  if (n == 0) return "there is no component of type " + type + " in the loaded scenes";
  if (n == 1) return "there is 1 component of type " + type;
  return "there are " + std::to_string(n) + " components of type " + type;
}

}  // namespace

bool Expressions::parse(const std::string& expr, Root& root, std::vector<Step>& steps, std::string& error) {
  if (expr.empty()) {
    error = "the expression is empty";
    return false;
  }
  size_t i = 0;
  if (expr[0] == '"') {
    // A quoted path, as answers write objects and components, may go on with steps.
    i = quotedEnd(expr, 0);
    // quotedEnd gives the position just past the closing quote, which is also where the steps
    // begin.
    if (i == std::string::npos) {
      error = "unterminated string in " + jsonQuote(expr);
      return false;
    }
    if (!unquote(std::string_view(expr).substr(0, i), root.text, error)) return false;
    root.quoted = true;
    // Quoted text must be a path here. That also keeps "template:NAME" from reaching evalRoot as a
    // root, although reference would accept it.
    if (root.text.empty() || root.text[0] != '/') {
      error = jsonQuote(root.text) + " is not a /path (in " + jsonQuote(expr) + ")";
      return false;
    }
  } else if (expr[0] == '/') {
    // A path runs to the first step character.
    while (i < expr.size() && expr[i] != '.' && expr[i] != '[' && expr[i] != ':') ++i;
    // A name that itself contains '.', '[' or ':' would be cut short here; such a path has to be
    // written in quotes.
    root.text = expr.substr(0, i);
    if (root.text.size() < 2) {
      error = "bad path in " + jsonQuote(expr);
      return false;
    }
  } else {
    while (i < expr.size() && (isNameChar(expr[i]) || expr[i] == '#')) ++i;
    // '#' is taken into the root along with the name, so Enemy#2 arrives whole and evalRoot splits
    // it.
    root.text = expr.substr(0, i);
    // The first character must be a letter, so neither a number nor a name beginning with '_' can
    // be a type root.
    if (root.text.empty() || !std::isalpha(static_cast<unsigned char>(root.text[0]))) {
      error = jsonQuote(expr) + " does not start with a type name or a /path";
      return false;
    }
  }
  while (i < expr.size()) {
    char k = expr[i];
    if (k == '.' || k == ':') {
      size_t j = i + 1;
      while (j < expr.size() && isNameChar(expr[j])) ++j;
      // With j still at the first character after the mark, the name is empty, as in "A..b" or a
      // trailing dot.
      if (j == i + 1) {
        error = std::string("a name must follow '") + k + "' at position " + std::to_string(i) + " in " + jsonQuote(expr);
        return false;
      }
      steps.push_back({k, expr.substr(i + 1, j - i - 1)});
      i = j;
    } else if (k == '[') {
      size_t j = expr.find(']', i);
      if (j == std::string::npos) {
        error = "missing ']' in " + jsonQuote(expr);
        return false;
      }
      // The index text is taken up to the first ']' and left to readInteger to judge. A negative
      // index passes here and is refused by apply, which can say why.
      std::string num = expr.substr(i + 1, j - i - 1);
      long long idx = 0;
      NumberText n = readInteger(num, idx);
      if (n == NumberText::NotANumber) {
        error = "index " + jsonQuote(num) + " is not an integer in " + jsonQuote(expr);
        return false;
      }
      // An index past what a long long holds is past the end of every list.
      if (n == NumberText::OutOfRange) idx = num[0] == '-' ? -1 : std::numeric_limits<long long>::max();
      steps.push_back({'[', num, idx});
      i = j + 1;
    } else {
      error = "unexpected " + jsonQuote(std::string(1, k)) + " at position " + std::to_string(i) + " in " +
              jsonQuote(expr);
      return false;
    }
  }
  return true;
}

// Finds where the cursor starts. A path gives an object, Type#K gives one component, and a bare
// type name gives only a holder, whose component is looked up later if it is needed at all.
bool Expressions::evalRoot(const Root& r, Cursor& out, std::string& error) {
  const std::string& root = r.text;
  // In quotes the whole text is one reference, so "/A:Image" can name a component directly.
  // Without quotes parse has already made the colon a step.
  if (r.quoted) return reference(root, out.value, error);
  if (root[0] == '/') {
    GameObject* o = engine_.findByPath(root);
    if (!o) {
      error = "no object " + jsonQuote(root);
      return false;
    }
    out.value = o->ref();
    return true;
  }
  std::string name = root;
  // -1 stands for no "#K" in the root. A K that was read is 0 or more, which the test further down
  // relies on.
  long long k = -1;
  if (auto hash = root.find('#'); hash != std::string::npos) {
    name = root.substr(0, hash);
    std::string num = root.substr(hash + 1);
    // The root holds name characters only, so K has no sign; one past a long long is past all.
    NumberText n = readInteger(num, k);
    if (n == NumberText::OutOfRange) k = std::numeric_limits<long long>::max();
    if (n == NumberText::NotANumber) {
      error = "bad component index in " + jsonQuote(root) + " (K is a number from 0)";
      return false;
    }
  }
  const TypeInfo* type = engine_.registry().find(name);
  if (!type) {
    error = "unknown type " + jsonQuote(name);
    return false;
  }
  if (k >= 0) {
    if (!type->isComponent) {
      error = name + " is not a component type";
      return false;
    }
    auto all = engine_.componentsOfType(*type, true);
    // K counts from 0: with 3 components #2 is the last, and #3 is refused with the count in the
    // message. A K set to the largest long long ends here too.
    if (k >= static_cast<long long>(all.size())) {
      error = root + ": " + componentCount(all.size(), name);
      return false;
    }
    out.value = all[k]->ref();
    return true;
  }
  // Left unresolved on purpose: the next step may name a static member, which needs no component,
  // and resolving now would fail when none or several are loaded.
  out.holder = type;
  return true;
}

// Turns a bare type name into the one component of that type. It does nothing when the cursor has
// no holder, so get, set and call can run it without asking. With none or several components it
// fails rather than pick one.
bool Expressions::resolveHolder(Cursor& c, std::string& error) {
  if (!c.holder) return true;
  const TypeInfo* type = c.holder;
  if (!type->isComponent) {
    error = type->name + " is a class-wide holder, not a component: name one of its members" + classWideMembers(*type);
    return false;
  }
  auto all = engine_.componentsOfType(*type, true);
  if (all.size() != 1) {
    error = all.empty() ? "there is no " + type->name + " in the loaded scenes"
                        : componentCount(all.size(), type->name) + "; use " + type->name + "#K";
    return false;
  }
  c.value = all[0]->ref();
  // Clearing the holder marks the cursor as standing on a value. Left in place, the next step
  // would be looked up on the type again.
  c.holder = nullptr;
  return true;
}

// Moves the cursor by one step. The order of the cases matters: an unresolved holder comes first,
// then a pending animator, and only then is the value itself looked at. On failure the cursor may
// already have changed, so it should not be used again.
bool Expressions::apply(Cursor& c, const Step& step, std::string& error) {
  if (c.holder) {
    if (step.kind == '.') {
      // Static fields are tried before resolveHolder, so they can be read with no component or
      // many loaded. get receives nullptr because there is no instance.
      if (const FieldInfo* f = c.holder->field(step.name); f && f->isStatic) {
        c.value = f->get(nullptr);
        c.holder = nullptr;
        return true;
      }
      if (!c.holder->isComponent) {
        error = c.holder->name + " has no class-wide member " + jsonQuote(step.name) + classWideMembers(*c.holder);
        return false;
      }
    }
    if (!resolveHolder(c, error)) return false;
  }
  // The exchange clears params while taking it, so the parameter applies to this step alone and a
  // step after it works on the parameter's value.
  if (Animator* a = std::exchange(c.params, nullptr)) {
    if (step.kind != '.') {
      error = "params is followed by a parameter's name: params.NAME";
      return false;
    }
    std::optional<Value> v = a->parameter(step.name);
    if (!v) {
      error = noParameter(*a, step.name);
      return false;
    }
    c.value = *v;
    return true;
  }
  if (step.kind == '[') {
    const ValueList* l = c.value.as<ValueList>();
    if (!l) {
      error = "[" + step.name + "] applied to a " + valueKindName(c.value) + ", not a list";
      return false;
    }
    if (step.index < 0) {
      error = "index " + step.name + " is before the start of a list (indices count from 0)";
      return false;
    }
    if (step.index >= static_cast<long long>(l->size())) {
      error = "index " + step.name + " is past the end of a list of " + std::to_string(l->size());
      return false;
    }
    // The element is copied to a local first because l points into c.value; assigning straight
    // from it would overwrite the list while its element is still being read.
    Value v = (*l)[step.index];
    c.value = std::move(v);
    return true;
  }
  if (step.kind == ':') {
    GameObject* o = asObject(c.value);
    if (!o) {
      error = ":" + step.name + " needs a scene object, got " + formatValue(c.value);
      return false;
    }
    // An unknown type name and a known type missing from the object end in the same message, since
    // both leave comp null.
    const TypeInfo* t = engine_.registry().find(step.name);
    Component* comp = t ? o->componentOfType(*t) : nullptr;
    if (!comp) {
      error = o->path() + " has no component " + jsonQuote(step.name);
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
      error = "." + n + " cannot be read: the component has been destroyed";
      return false;
    }
    // Built-in members come before the type's fields, the same order set uses, so reading and
    // writing a name reach the same thing.
    if (const ComponentMember* m = componentMember(*comp, n)) {
      Read r;
      m->get(engine_, *comp, r);
      // After params the cursor stays on the component: a parameter's name follows.
      if (r.params) c.params = r.params;
      else c.value = std::move(r.value);
      return true;
    }
    if (const FieldInfo* f = comp->type() ? comp->type()->field(n) : nullptr) {
      c.value = f->get(comp);
      return true;
    }
    error = comp->typeName() + " has no field " + jsonQuote(n) + " (it has " + joined(componentMembers(*comp)) + ")";
    return false;
  }
  if (auto* orf = c.value.as<Ref<GameObject>>()) {
    GameObject* o = orf->get();
    if (!o) {
      error = "." + n + " cannot be read: the object has been destroyed";
      return false;
    }
    // A get that answers false does not end the search: control goes on to the object's parts
    // below.
    if (const ObjectMember* m = objectMember(*o, n)) {
      if (Read r; m->get(engine_, *o, r)) {
        if (r.params) c.params = r.params;
        else c.value = std::move(r.value);
        return true;
      }
    }
    const std::vector<Component*> parts = delegates(*o);
    // The first part with the field wins, in the order delegates gives. To reach the same field on
    // a later part, the expression needs a ":Type" step.
    for (Component* d : parts) {
      if (n == "enabled") {
        c.value = d->enabled();
        return true;
      }
      if (const FieldInfo* f = d->type() ? d->type()->field(n) : nullptr) {
        c.value = f->get(d);
        return true;
      }
    }
    error = o->path() + " has no member " + jsonQuote(n) + " (it has " + joined(objectMembers(*o, parts)) + ")";
    return false;
  }
  if (auto* v = c.value.as<glm::vec3>()) {
    if (n == "x" || n == "y" || n == "z") {
      // Single vector components can be read this way but not assigned; set handles a vector as a
      // whole.
      c.value = n == "x" ? v->x : n == "y" ? v->y : v->z;
      return true;
    }
  }
  if (auto* v = c.value.as<glm::vec2>()) {
    if (n == "x" || n == "y") {
      c.value = n == "x" ? v->x : v->y;
      return true;
    }
  }
  // Null gets its own message, since the trouble then lies with the step before this one and not
  // with the name asked for.
  if (c.value.isNull()) {
    error = "." + n + " cannot be read: what comes before it is null";
    return false;
  }
  error = "." + n + " cannot be read of a " + std::string(valueKindName(c.value)) + " (" + formatValue(c.value) +
          "), which has no members";
  return false;
}

// Evaluates all steps but the last, which it hands back unapplied: set has to assign it and call
// has to invoke it, so reading it here would be wrong. For a root without steps hasLast is false
// and the cursor stays at the root.
bool Expressions::evalPrefix(const std::string& expr, Cursor& cursor, Step& last, bool& hasLast, std::string& error) {
  Root root;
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

// Checks whether the names in an expression are known at all, without evaluating it, so an
// expression about an object not loaded yet can pass while a misspelt member fails. Paths and
// index bounds are not checked, because they depend on the scene.
bool Expressions::couldBecomeValid(const std::string& expr, std::string& error) {
  Root root;
  std::vector<Step> steps;
  if (!parse(expr, root, steps, error)) return false;
  const Registry& registry = engine_.registry();
  const TypeInfo* type = nullptr;  // a type root: its members are known exactly
  if (!root.quoted && root.text[0] != '/') {
    const size_t hash = root.text.find('#');
    // Without a '#', hash is npos and substr takes the whole text.
    const std::string name = root.text.substr(0, hash);
    type = registry.find(name);
    if (!type) {
      error = "unknown type " + jsonQuote(name);
      return false;
    }
    if (hash != std::string::npos) {
      long long k = 0;
      // Only text that is no number is refused. A K beyond the present count passes, since more
      // components may be loaded later.
      if (readInteger(root.text.substr(hash + 1), k) == NumberText::NotANumber) {
        error = "bad component index in " + jsonQuote(root.text) + " (K is a number from 0)";
        return false;
      }
      if (!type->isComponent) {
        error = name + " is not a component type";
        return false;
      }
    }
  }
  // After the first step the type of the value is not known, so a name is accepted if it is built
  // in or a field of some registered type. This catches names that exist nowhere, not names used
  // on the wrong type.
  auto knownAnywhere = [&](const std::string& n) {
    if (isBuiltinMember(n)) return true;
    for (const auto& t : registry.types()) {
      if (t->field(n)) return true;
    }
    return false;
  };
  bool parameterNext = false;  // after .params comes an animator's parameter, known only at run time
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    // The step after params is passed over whatever its name, and the exchange resets the flag so
    // that checking resumes with the step after it.
    if (std::exchange(parameterNext, false)) continue;
    if (step.kind == ':') {
      const TypeInfo* t = registry.find(step.name);
      if (!t || !t->isComponent) {
        error = "unknown component type " + jsonQuote(step.name) + " in " + jsonQuote(expr);
        return false;
      }
      continue;
    }
    if (step.kind != '.') continue;
    parameterNext = step.name == "params";
    // Only the first step after a type root can be checked exactly. Enemy.tag fails here unless
    // the type has such a field, because tag belongs to objects; Enemy.object.tag passes.
    if (i == 0 && type) {
      const FieldInfo* f = type->field(step.name);
      const bool builtin = type->isComponent && isComponentMember(step.name);
      // A component type may offer any of its fields or a built-in member, while any other type
      // offers only its static fields, the same split apply makes.
      if (!(f && (type->isComponent || f->isStatic)) && !builtin) {
        if (!type->isComponent) {
          error = type->name + " has no class-wide member " + jsonQuote(step.name) + classWideMembers(*type);
          return false;
        }
        std::vector<std::string> names = {"enabled", "object"};
        for (const FieldInfo& fi : type->fields) addName(names, fi.name);
        error = type->name + " has no field " + jsonQuote(step.name) + " (it has " + joined(names) + ")";
        return false;
      }
    } else if (!knownAnywhere(step.name)) {
      error = "no object or component has a member " + jsonQuote(step.name) + " (in " + jsonQuote(expr) + ")";
      return false;
    }
  }
  return true;
}

bool Expressions::get(const std::string& expr, Value& out, std::string& error) {
  Cursor c;
  Step last;
  bool hasLast = false;
  if (!evalPrefix(expr, c, last, hasLast, error)) return false;
  if (hasLast && !apply(c, last, error)) return false;
  // A bare type name still has a holder at this point and becomes its single component here; a
  // static member has already cleared it.
  if (!resolveHolder(c, error)) return false;
  // An expression ending in params has left the animator waiting in the cursor. Its c.value is
  // still the object or component before it, which would be a misleading answer.
  if (c.params) {
    error = "params is followed by a parameter's name: params.NAME" + parameterList(*c.params);
    return false;
  }
  out = c.value;
  return true;
}

// Goes through get, so an expression that ends on a component yields the object carrying it.
bool Expressions::object(const std::string& expr, GameObject*& out, std::string& error) {
  Value v;
  if (!get(expr, v, error)) return false;
  out = asObject(v);
  if (!out) {
    error = jsonQuote(expr) + " is not a scene object (" + formatValue(v) + ")";
    return false;
  }
  return true;
}

bool Expressions::set(const std::string& expr, const Value& value, std::string& error) {
  Cursor c;
  Step last;
  bool hasLast = false;
  if (!evalPrefix(expr, c, last, hasLast, error)) return false;
  if (!hasLast || last.kind != '.') {
    error = "set needs a field or member to assign (EXPR.name), not " + jsonQuote(expr);
    return false;
  }
  const std::string& n = last.name;
  // Shared by static fields, component fields and fields reached through an object. The value is
  // converted to the field's type before the setter runs, so a value that does not fit leaves the
  // field unchanged. comp is nullptr for a static field.
  auto assign = [&](const FieldInfo& f, Component* comp) {
    if (!f.settable || !f.set) {
      error = f.name + " is private and cannot be set";
      return false;
    }
    Value coerced;
    if (!coerce(f.type, value, coerced, error)) {
      error = n + ": " + error;
      return false;
    }
    f.set(comp, coerced);
    return true;
  };
  if (c.holder) {
    // As in apply, the static field is tried first, so it can be set without exactly one component
    // being loaded.
    if (const FieldInfo* f = c.holder->field(n); f && f->isStatic) return assign(*f, nullptr);
    if (!resolveHolder(c, error)) return false;
  }
  if (Animator* a = c.params) {
    // Reading the parameter first tells an unknown name from a value that does not fit, and lets
    // the message list the names that exist.
    if (!a->parameter(n)) {
      error = noParameter(*a, n);
      return false;
    }
    // A float parameter holds a float: a number past its range is refused, not made infinite.
    if (value.isNumber() && !value.is<int>() && std::abs(value.number()) > std::numeric_limits<float>::max()) {
      error = "params." + n + ": " + outOfFloatRange(formatValue(value));
      return false;
    }
    return a->setParameter(n, value, error);
  }
  if (auto* cr = c.value.as<Ref<Component>>()) {
    Component* comp = cr->get();
    if (!comp) {
      error = "set on a destroyed component";
      return false;
    }
    // A built-in without a setter ends here with an error; a registered field of the same name is
    // not tried in its place.
    if (const ComponentMember* m = componentMember(*comp, n)) {
      if (!m->set) {
        error = cannotBeSet(n);
        return false;
      }
      return m->set(engine_, *comp, value, error);
    }
    if (const FieldInfo* f = comp->type() ? comp->type()->field(n) : nullptr) return assign(*f, comp);
    error = comp->typeName() + " has no field " + jsonQuote(n) + " (it has " + joined(componentMembers(*comp)) + ")";
    return false;
  }
  if (auto* orf = c.value.as<Ref<GameObject>>()) {
    GameObject* o = orf->get();
    if (!o) {
      error = "set on a destroyed object";
      return false;
    }
    // Members of the object itself come before those of its parts, so name and tag are assigned on
    // the object even when a part has a field of that name.
    if (const ObjectMember* m = objectMember(*o, n)) {
      if (!m->set) {
        error = cannotBeSet(n);
        return false;
      }
      return m->set(engine_, *o, value, error);
    }
    const std::vector<Component*> parts = delegates(*o);
    for (Component* d : parts) {
      // The object's own enabled is that of its first part.
      if (n == "enabled") return componentMember(*d, n)->set(engine_, *d, value, error);
      if (const FieldInfo* f = d->type() ? d->type()->field(n) : nullptr) return assign(*f, d);
    }
    error = o->path() + " has no member " + jsonQuote(n) + " (it has " + joined(objectMembers(*o, parts)) + ")";
    return false;
  }
  // Reached when the prefix ended on a plain value. In X.position.y the prefix gives a vector, so
  // y cannot be assigned; X.position has to be set as a whole.
  error = "cannot set ." + n + " of a " + std::string(valueKindName(c.value));
  return false;
}

// Finds the receiver, picks the overload by the number of arguments, converts each argument to its
// parameter type and only then invokes. A bad argument therefore stops the call before it has any
// effect.
bool Expressions::call(const std::string& expr, const std::vector<Value>& args, Value& result, bool& hasResult,
                       std::string& error) {
  Cursor c;
  Step last;
  bool hasLast = false;
  if (!evalPrefix(expr, c, last, hasLast, error)) return false;
  if (!hasLast || last.kind != '.') {
    error = "call needs an operation (EXPR.Name), not " + jsonQuote(expr);
    return false;
  }
  const std::string& n = last.name;
  const TypeInfo* type = nullptr;
  Component* self = nullptr;
  // Static operations are looked for before resolveHolder, which would demand exactly one loaded
  // component.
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
      // The first part with an operation of this name is chosen before the arguments are counted.
      // If it has no overload for that count, later parts are not tried.
      for (Component* d : delegates(*o)) {
        if (d->type() && d->type()->hasOperation(n)) {
          self = d;
          type = d->type();
          break;
        }
      }
      if (!type) {
        error = o->path() + " has no component with an operation " + jsonQuote(n);
        return false;
      }
    } else {
      error = "call on a " + std::string(valueKindName(c.value));
      return false;
    }
  }
  // A component without type information leaves type null here, which the message writes as "?".
  if (!type || !type->hasOperation(n)) {
    error = (type ? type->name : std::string("?")) + " has no public operation " + jsonQuote(n);
    return false;
  }
  const OperationInfo* op = type->operation(n, args.size());
  if (!op) {
    error = type->name + "." + n + " does not take " + std::to_string(args.size()) + " argument(s)";
    return false;
  }
  // The vector is sized up front and filled by index, so coerced[i] lines up with op->params[i].
  // Messages count arguments from 1.
  std::vector<Value> coerced(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    if (!coerce(op->params[i], args[i], coerced[i], error)) {
      error = "argument " + std::to_string(i + 1) + " of " + n + ": " + error;
      return false;
    }
  }
  result = op->invoke(op->isStatic ? nullptr : self, coerced);
  hasResult = op->returnsValue;  // a null reference is still an answer: "ok null"
  return true;
}

// Gives the position after the closing quote, or npos when there is none. A backslash skips the
// character after it, so in "a\"b".c the quote at 3 is passed over, the one at 5 closes, and the
// result is 6.
size_t quotedEnd(std::string_view text, size_t start) {
  for (size_t i = start + 1; i < text.size(); ++i) {
    if (text[i] == '\\') ++i;
    else if (text[i] == '"') return i + 1;
  }
  return std::string_view::npos;
}

// Leaves escapes to the JSON parser. Text that does not parse and JSON that is not a string both
// fall through to the one message at the end, and out stays untouched.
bool unquote(std::string_view quoted, std::string& out, std::string& error) {
  try {
    nlohmann::json j = nlohmann::json::parse(quoted);
    if (j.is_string()) {
      out = j.get<std::string>();
      return true;
    }
  } catch (const nlohmann::json::exception&) {
  }
  error = jsonQuote(quoted) + " is not a JSON string";
  return false;
}

namespace {

// Reads one literal; recursion is bounded by kMaxValueDepth.
class LiteralReader {
 public:
  explicit LiteralReader(std::string_view text) : s_(text) {}

  bool read(Value& out, std::string& error) {
    if (!value(out, 0, error)) return false;
    skipSpace();
    // The whole text must be used up: "1 2" or "truex" reads a value and then fails here because
    // something is left over.
    return i_ == s_.size() || fail(error);
  }

 private:
  bool fail(std::string& error) {
    error = jsonQuote(s_) + " is not a value";
    return false;
  }
  void skipSpace() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  bool digits() {
    size_t from = i_;
    while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
    return i_ > from;
  }
  // Moves on only when the word matches. It does not look at what follows; that is left to read or
  // list.
  bool word(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }

  // Picks the kind of value from its first character. depth is the number of lists around this
  // value: 0 at the top, 1 inside the first bracket.
  bool value(Value& out, int depth, std::string& error) {
    skipSpace();
    if (i_ >= s_.size()) return fail(error);
    char c = s_[i_];
    // Only a list raises the depth, so [[1], 2] reaches 2 at its inner list however many items
    // stand side by side.
    if (c == '[') return list(out, depth + 1, error);
    if (c == '"') {
      size_t end = quotedEnd(s_, i_);
      if (end == std::string_view::npos) return fail(error);
      std::string text;
      if (!unquote(s_.substr(i_, end - i_), text, error)) return false;
      i_ = end;
      out = std::move(text);
      return true;
    }
    if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) return number(out, error);
    if (word("true")) out = true;
    else if (word("false")) out = false;
    else if (word("null")) out = Value();
    else return fail(error);
    return true;
  }

  bool list(Value& out, int depth, std::string& error) {
    // Checked before anything of the list is read, so hostile or mistaken nesting stops with a
    // message instead of exhausting the stack.
    if (depth > kMaxValueDepth) {
      error = "a list nested deeper than " + std::to_string(kMaxValueDepth) + " levels (at character " +
              std::to_string(i_ + 1) + " of the value)";
      return false;
    }
    ++i_;
    ValueList items;
    skipSpace();
    // The empty list is handled apart from the loop. Inside the loop a value must follow each
    // comma, so "[1,]" is refused.
    if (i_ < s_.size() && s_[i_] == ']') {
      ++i_;
      out = std::move(items);
      return true;
    }
    for (;;) {
      Value v;
      if (!value(v, depth, error)) return false;
      items.push_back(std::move(v));
      skipSpace();
      if (i_ < s_.size() && s_[i_] == ']') break;
      if (i_ >= s_.size() || s_[i_] != ',') return fail(error);
      ++i_;
    }
    ++i_;
    out = std::move(items);
    return true;
  }

  // JSON's number grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  bool number(Value& out, std::string& error) {
    size_t from = i_;
    if (s_[i_] == '-') ++i_;
    // A leading zero stands alone: in "01" only the 0 is taken, and the 1 left behind makes the
    // caller fail.
    if (i_ < s_.size() && s_[i_] == '0') ++i_;
    else if (!digits()) return fail(error);
    bool whole = true;
    if (i_ < s_.size() && s_[i_] == '.') {
      ++i_;
      if (!digits()) return fail(error);
      whole = false;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (!digits()) return fail(error);
      whole = false;
    }
    std::string_view text = s_.substr(from, i_ - from);
    // A number without fraction or exponent must fit 32 bits: 3000000000 is refused and not turned
    // into a double, while 3e9 is read as a double. Likewise 1 is an int and 1.0 a double.
    if (whole) {
      long long v = 0;
      if (readInteger(text, v) != NumberText::Ok || v < INT32_MIN || v > INT32_MAX) {
        error = outOfIntRange(jsonQuote(text));
        return false;
      }
      out = static_cast<int>(v);
      return true;
    }
    double d = 0.0;
    if (readReal(text, d) != NumberText::Ok) {
      error = outOfDoubleRange(jsonQuote(text));
      return false;
    }
    out = d;
    return true;
  }

  std::string_view s_;
  size_t i_ = 0;
};

}  // namespace

bool parseLiteral(std::string_view text, Value& out, std::string& error) {
  return LiteralReader(text).read(out, error);
}

// Decides whether a word is a literal, a template reference or an expression. The literal forms
// are settled by the first character or the exact word, so a literal that fails to read is
// reported as such and not tried as an expression.
bool Expressions::parseArgument(const std::string& word, Value& out, std::string& error) {
  if (word.empty()) {
    error = "the argument is empty";
    return false;
  }
  char c0 = word[0];
  // A quoted path followed by steps ("/A B".active) is an expression, not a string.
  bool quotedExpr = c0 == '"' && quotedEnd(word, 0) < word.size();
  // A string without its closing quote also counts as a literal, because quotedEnd then gives
  // npos, which is not below the size; parseLiteral reports it.
  bool literal = (c0 == '"' && !quotedExpr) || c0 == '[' || c0 == '-' ||
                 std::isdigit(static_cast<unsigned char>(c0)) || word == "true" || word == "false" || word == "null";
  if (literal) return parseLiteral(word, out, error);
  // Has to come before get, which would read "template" as a type name and the rest as a component
  // step.
  if (word.rfind("template:", 0) == 0) return reference(word, out, error);
  if (get(word, out, error)) return true;
  // A bare word that names nothing was most likely meant as a value.
  if (word.find_first_of(".[:#/\"") == std::string::npos) {
    error = jsonQuote(word) + " is neither a value (a number, true, false, null, a \"string\" or a [list]) nor an " +
            "expression (" + error + ")";
  }
  return false;
}

// Turns text into a template, an object or a component, in that order of testing. It looks things
// up as they are now, so the target has to be loaded already.
bool Expressions::reference(const std::string& text, Value& out, std::string& error) {
  if (text.rfind("template:", 0) == 0) {
    // 9 is the length of "template:".
    std::string name = text.substr(9);
    SceneLibrary* library = engine_.sceneLibrary();
    if (!library || !library->hasTemplate(name)) {
      error = "no template " + jsonQuote(name);
      return false;
    }
    out = TemplateRef{std::move(name)};
    return true;
  }
  if (text.empty() || text[0] != '/') {
    error = jsonQuote(text) + " is not a /path, a \"/path:Type\" or \"template:NAME\"";
    return false;
  }
  // Starts as the whole text and is shortened only when the part after the last colon names a
  // component type, so an object called "A:B" is still found by its full name.
  std::string path = text;
  const TypeInfo* type = nullptr;
  // "/path:Type" is a component when Type is one; otherwise the colon belongs to a name.
  if (size_t colon = text.rfind(':'); colon != std::string::npos) {
    const TypeInfo* t = engine_.registry().find(std::string_view(text).substr(colon + 1));
    if (t && t->isComponent) {
      type = t;
      path = text.substr(0, colon);
    }
  }
  GameObject* o = engine_.findByPath(path);
  if (!o) {
    error = "no object " + jsonQuote(path);
    return false;
  }
  if (!type) {
    out = o->ref();
    return true;
  }
  Component* c = o->componentOfType(*type);
  if (!c) {
    error = o->path() + " has no component " + type->name;
    return false;
  }
  out = c->ref();
  return true;
}

// Extends coerceValue with references written as text: a field that holds an object, component or
// template accepts "/A/B" or "template:NAME". For other kinds a string stays a string, even when
// it starts with a slash.
bool Expressions::coerce(const FieldType& type, const Value& in, Value& out, std::string& error) {
  // For a list the element's kind decides, since the references stand inside it.
  FieldKind kind = type.kind == FieldKind::List ? type.element : type.kind;
  bool wantsReference = kind == FieldKind::Object || kind == FieldKind::Component || kind == FieldKind::Template;
  auto resolve = [&](const Value& v, Value& r) {
    const std::string* s = v.as<std::string>();
    // A string that does not look like a reference is passed on unchanged, and coerceValue below
    // decides whether the field accepts it.
    if (!wantsReference || !s || !(s->rfind('/', 0) == 0 || s->rfind("template:", 0) == 0)) {
      r = v;
      return true;
    }
    return reference(*s, r, error);
  };
  Value resolved;
  // Elements are resolved into a new list because the input is const. For ["/A", "/B"] both must
  // be found; the first that is not ends the conversion, and the message gives its index from 0.
  if (const ValueList* l = in.as<ValueList>(); l && type.kind == FieldKind::List) {
    ValueList items(l->size());
    for (size_t i = 0; i < l->size(); ++i) {
      if (!resolve((*l)[i], items[i])) {
        error = "element " + std::to_string(i) + ": " + error;
        return false;
      }
    }
    resolved = std::move(items);
  } else if (!resolve(in, resolved)) {
    return false;
  }
  return coerceValue(type, resolved, out, error);
}

}  // namespace bf
