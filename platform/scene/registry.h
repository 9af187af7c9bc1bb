#pragma once
// The registry: the one place where names meet code. Every component type registers its name,
// fields and public operations once; the scene loader, control bindings and the drive protocol
// all go through it. Class-wide holders (classes with static members only) register the same way.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/scene/object.h"
#include "platform/scene/value.h"

namespace bf {

struct TypeInfo;
struct Binding;

enum class FieldKind { Bool, Int, Float, Double, String, Vec2, Vec3, Vec4, Object, Component, Template, List, Bindings };

struct FieldType {
  FieldKind kind = FieldKind::Int;
  // For Component (and lists of them), where the required type's info lives; read when used, so
  // types may register in any order. Null: any component.
  const TypeInfo* const* componentSlot = nullptr;
  FieldKind element = FieldKind::Int;  // for List
  const TypeInfo* component() const { return componentSlot ? *componentSlot : nullptr; }
  std::string describe() const;
};

// Converts a value to what a field of the given type holds; false with a message when it cannot.
bool coerceValue(const FieldType& type, const Value& in, Value& out, std::string& error);

struct FieldInfo {
  std::string name;
  FieldType type;
  bool settable = true;  // private fields read but are not set from outside
  bool isStatic = false;
  std::function<Value(Component*)> get;              // component is null for static fields
  std::function<void(Component*, const Value&)> set;  // given an already coerced value
  // Of control bindings: the component's list that the loader fills, and whether its bindings
  // are handed the control's value (a slider's).
  std::function<std::vector<Binding>*(Component*)> bindings;
  bool passesValue = false;
};

struct OperationInfo {
  std::string name;
  std::vector<FieldType> params;
  bool isStatic = false;
  bool returnsValue = false;
  std::function<Value(Component*, const std::vector<Value>&)> invoke;  // coerced arguments
};

struct TypeInfo {
  std::string name;
  bool isComponent = false;
  std::function<std::unique_ptr<Component>()> factory;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  std::function<bool(const Component*)> isInstance;
  // Checks a component's scene data once its fields are set at load; a non-empty answer refuses
  // the scene (or the copy) with that message.
  std::function<std::string(const Component&)> validate;
  // Like validate, for scene data that is allowed but likely a mistake: a non-empty answer is
  // logged once, at load, naming the object, and the load goes on.
  std::function<std::string(const Component&)> warn;

  const FieldInfo* field(std::string_view name) const;
  // Operations may share a name with different parameter counts.
  const OperationInfo* operation(std::string_view name, size_t argCount) const;
  bool hasOperation(std::string_view name) const;
  std::unique_ptr<Component> create() const;
};

// --- Conversions between C++ members and values -------------------------------------------------

template <class T>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
  static FieldType type() { return {FieldKind::Bool}; }
  static Value to(bool b) { return b; }
  static bool from(const Value& v) { return *v.as<bool>(); }
};
template <>
struct FieldTraits<int> {
  static FieldType type() { return {FieldKind::Int}; }
  static Value to(int i) { return i; }
  static int from(const Value& v) { return *v.as<int>(); }
};
template <>
struct FieldTraits<float> {
  static FieldType type() { return {FieldKind::Float}; }
  static Value to(float f) { return f; }
  static float from(const Value& v) { return *v.as<float>(); }
};
template <>
struct FieldTraits<double> {
  static FieldType type() { return {FieldKind::Double}; }
  static Value to(double d) { return d; }
  static double from(const Value& v) { return *v.as<double>(); }
};
template <>
struct FieldTraits<std::string> {
  static FieldType type() { return {FieldKind::String}; }
  static Value to(const std::string& s) { return s; }
  static std::string from(const Value& v) { return *v.as<std::string>(); }
};
template <>
struct FieldTraits<glm::vec2> {
  static FieldType type() { return {FieldKind::Vec2}; }
  static Value to(glm::vec2 x) { return x; }
  static glm::vec2 from(const Value& v) { return *v.as<glm::vec2>(); }
};
template <>
struct FieldTraits<glm::vec3> {
  static FieldType type() { return {FieldKind::Vec3}; }
  static Value to(glm::vec3 x) { return x; }
  static glm::vec3 from(const Value& v) { return *v.as<glm::vec3>(); }
};
template <>
struct FieldTraits<glm::vec4> {
  static FieldType type() { return {FieldKind::Vec4}; }
  static Value to(glm::vec4 x) { return x; }
  static glm::vec4 from(const Value& v) { return *v.as<glm::vec4>(); }
};
template <>
struct FieldTraits<Ref<GameObject>> {
  static FieldType type() { return {FieldKind::Object}; }
  static Value to(const Ref<GameObject>& r) { return r; }
  static Ref<GameObject> from(const Value& v) {
    if (auto* r = v.as<Ref<GameObject>>()) return *r;
    return {};
  }
};
template <>
struct FieldTraits<TemplateRef> {
  static FieldType type() { return {FieldKind::Template}; }
  static Value to(const TemplateRef& t) { return t; }
  static TemplateRef from(const Value& v) {
    if (auto* t = v.as<TemplateRef>()) return *t;
    return {};
  }
};

// The TypeInfo of a registered component class; set by Registry::component<T>().
template <class T>
struct TypeOf {
  static inline const TypeInfo* info = nullptr;
};

template <class T>
  requires std::is_base_of_v<Component, T>
struct FieldTraits<Ref<T>> {
  static FieldType type() {
    FieldType t{FieldKind::Component};
    t.componentSlot = &TypeOf<T>::info;
    return t;
  }
  static Value to(const Ref<T>& r) { return Ref<Component>(r); }
  static Ref<T> from(const Value& v) {
    if (auto* r = v.as<Ref<Component>>()) {
      if (auto* c = dynamic_cast<T*>(r->get())) return Ref<T>(c, r->life());
    }
    return {};
  }
};

template <class E>
struct FieldTraits<std::vector<E>> {
  static FieldType type() {
    FieldType t{FieldKind::List};
    FieldType e = FieldTraits<E>::type();
    t.element = e.kind;
    t.componentSlot = e.componentSlot;
    return t;
  }
  static Value to(const std::vector<E>& list) {
    ValueList out;
    out.reserve(list.size());
    for (const auto& e : list) out.push_back(FieldTraits<E>::to(e));
    return out;
  }
  static std::vector<E> from(const Value& v) {
    std::vector<E> out;
    if (auto* l = v.as<ValueList>()) {
      for (const auto& e : *l) out.push_back(FieldTraits<E>::from(e));
    }
    return out;
  }
};

template <class T>
using Bare = std::remove_cvref_t<T>;

// Calls fn with arguments converted from values, returning the result as a value.
template <class R, class... A, class F, size_t... I>
Value invokeWith(F&& fn, const std::vector<Value>& args, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    fn(FieldTraits<Bare<A>>::from(args[I])...);
    return {};
  } else {
    return FieldTraits<Bare<R>>::to(fn(FieldTraits<Bare<A>>::from(args[I])...));
  }
}

// --- Registration ------------------------------------------------------------------------------

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // A field set from scene files and the drive protocol.
  template <class M>
  TypeBuilder& field(std::string name, M T::*member) { return add(std::move(name), member, true); }
  // A private field: readable by the drive protocol, never set from outside.
  template <class M>
  TypeBuilder& privateField(std::string name, M T::*member) {
    return add(std::move(name), member, false);
  }
  // A field reached through accessors (engine parts with state of their own).
  template <class M>
  TypeBuilder& property(std::string name, std::function<M(const T&)> get,
                        std::function<void(T&, const M&)> set = {}) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = FieldTraits<M>::type();
    f.settable = static_cast<bool>(set);
    f.get = [get](Component* c) { return FieldTraits<M>::to(get(*static_cast<T*>(c))); };
    if (set) f.set = [set](Component* c, const Value& v) { set(*static_cast<T*>(c), FieldTraits<M>::from(v)); };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  template <class M>
  TypeBuilder& staticField(std::string name, M* member, bool settable = true) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = FieldTraits<M>::type();
    f.settable = settable;
    f.isStatic = true;
    f.get = [member](Component*) { return FieldTraits<M>::to(*member); };
    f.set = [member](Component*, const Value& v) { *member = FieldTraits<M>::from(v); };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  template <class M>
  TypeBuilder& staticProperty(std::string name, std::function<M()> get) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = FieldTraits<M>::type();
    f.settable = false;
    f.isStatic = true;
    f.get = [get](Component*) { return FieldTraits<M>::to(get()); };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  template <class R, class... A>
  TypeBuilder& op(std::string name, R (T::*method)(A...)) {
    OperationInfo o;
    o.name = std::move(name);
    o.params = {FieldTraits<Bare<A>>::type()...};
    o.returnsValue = !std::is_void_v<R>;
    o.invoke = [method](Component* c, const std::vector<Value>& args) {
      T* self = static_cast<T*>(c);
      return invokeWith<R, A...>([&](auto&&... xs) -> decltype(auto) { return (self->*method)(xs...); },
                                 args, std::index_sequence_for<A...>{});
    };
    info_.operations.push_back(std::move(o));
    return *this;
  }
  template <class R, class... A>
  TypeBuilder& staticOp(std::string name, R (*fn)(A...)) {
    OperationInfo o;
    o.name = std::move(name);
    o.params = {FieldTraits<Bare<A>>::type()...};
    o.returnsValue = !std::is_void_v<R>;
    o.isStatic = true;
    o.invoke = [fn](Component*, const std::vector<Value>& args) {
      return invokeWith<R, A...>([&](auto&&... xs) -> decltype(auto) { return fn(xs...); }, args,
                                 std::index_sequence_for<A...>{});
    };
    info_.operations.push_back(std::move(o));
    return *this;
  }

  TypeInfo& info() { return info_; }

 private:
  template <class M>
  TypeBuilder& add(std::string name, M T::*member, bool settable) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = FieldTraits<M>::type();
    f.settable = settable;
    f.get = [member](Component* c) { return FieldTraits<M>::to(static_cast<T*>(c)->*member); };
    f.set = [member](Component* c, const Value& v) { static_cast<T*>(c)->*member = FieldTraits<M>::from(v); };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  TypeInfo& info_;
};

class Registry {
 public:
  Registry() = default;
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;
  // TypeOf<T>::info is process-wide: a registry that goes (a test's own) hands each type back to
  // the registry that had it before, so the global one is never left pointing at freed types.
  ~Registry() {
    for (auto it = typeSlots_.rbegin(); it != typeSlots_.rend(); ++it) {
      if (*it->slot == it->mine) *it->slot = it->previous;
    }
  }

  template <class T>
  TypeBuilder<T> component(std::string name) {
    TypeInfo& info = make(std::move(name));
    info.isComponent = true;
    info.factory = [] { return std::make_unique<T>(); };
    info.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    typeSlots_.push_back({&TypeOf<T>::info, &info, TypeOf<T>::info});
    TypeOf<T>::info = &info;
    return TypeBuilder<T>(info);
  }
  // An interface that registered component types implement (not a type of its own: nothing makes
  // one, and it has no name to look up). A field or parameter of a handle to it takes any
  // component that implements it, and is refused, naming the interface, for any other.
  template <class T>
    requires std::is_base_of_v<Component, T>
  void interfaceType(std::string name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    typeSlots_.push_back({&TypeOf<T>::info, info.get(), TypeOf<T>::info});
    TypeOf<T>::info = info.get();
    interfaces_.push_back(std::move(info));
  }
  // A class-wide holder: static members only.
  template <class T = Component>
  TypeBuilder<T> holder(std::string name) {
    return TypeBuilder<T>(make(std::move(name)));
  }

  const TypeInfo* find(std::string_view name) const;
  const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

  // Tags a game's content declares beside its types; an engine made with this registry knows
  // them from the start, after its own built-in ones.
  void declareTag(std::string tag);
  const std::vector<std::string>& tags() const { return tags_; }

  // What the engine's parts look names up in (named meshes, rigs and their clips, sound clips) and
  // hooks a game fills for them: one library of each kind, made empty on first ask. A game
  // fills them at start-up, in the same step as it registers its types.
  template <class L>
  L& library() {
    std::lock_guard lock(librariesMutex_);
    auto it = libraries_.find(std::type_index(typeid(L)));
    if (it == libraries_.end()) {
      auto made = std::shared_ptr<void>(new L(), [](void* p) { delete static_cast<L*>(p); });
      it = libraries_.emplace(std::type_index(typeid(L)), std::move(made)).first;
    }
    return *static_cast<L*>(it->second.get());
  }

 private:
  TypeInfo& make(std::string name);
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::vector<std::unique_ptr<TypeInfo>> interfaces_;
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, TypeInfo*, NameHash, std::equal_to<>> byName_;
  struct TypeSlot {
    const TypeInfo** slot;
    const TypeInfo* mine;
    const TypeInfo* previous;
  };
  std::vector<TypeSlot> typeSlots_;
  std::vector<std::string> tags_;
  std::mutex librariesMutex_;
  std::map<std::type_index, std::shared_ptr<void>> libraries_;
};

// Adds a registered component type to an object in code (tests, tools, engine services).
template <class T>
T* addComponent(GameObject& object) {
  return static_cast<T*>(object.addComponent(std::make_unique<T>(), TypeOf<T>::info));
}

// Calls the public operation of that name taking as many arguments as given on every component
// of the object that has one (an animation event, a player's start and pause messages); the number
// of components called. A component whose operation the arguments do not suit is skipped and
// handed to `refused` with the reason.
int sendMessage(GameObject& object, std::string_view operation, const std::vector<Value>& args = {},
                const std::function<void(const Component&, const std::string&)>& refused = {});

// Registers the engine's own component types (user interface, camera, kits).
void registerPlatformTypes(Registry& registry);

// A member a class inherits, as a member of that class, for registering a class template's
// fields under each of its instantiations: .field("target", memberOf<D>(&D::target)).
template <class D, class M, class B>
M D::*memberOf(M B::*member) {
  return static_cast<M D::*>(member);
}

}  // namespace bf
