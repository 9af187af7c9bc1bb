#pragma once
// Scene objects and components.
//
// Lifecycle (written once, here and in object.cpp):
//   create  - once, the first time the object is active in the hierarchy (even when disabled)
//   enable  - right after create when enabled; then on every change to enabled-and-active
//   start   - once, before the first update, when enabled (the engine's start phase)
//   update / late update / fixed step - each frame while enabled, active and started
//   disable - on every change away from enabled-and-active
//   destroy - once, for components that were created
// Activation walks parent first, and create+enable run as a pair for each component.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/handle.h"
#include "platform/scene/scheduler.h"

namespace bf {

class Engine;
class Component;
class Registry;  // where component types register themselves
struct TypeInfo;

class GameObject {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  Engine& engine() const { return *engine_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  // Tags must be declared with the engine; an undeclared tag is refused with an error line.
  bool setTag(const std::string& tag);
  // Exact, case-sensitive; comparing against an undeclared tag logs an error and reads false.
  bool compareTag(std::string_view tag) const;

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  // Hierarchy. Children are owned by their parent; roots by the engine.
  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  GameObject* findChild(std::string_view name) const;
  // Moves this object under parent (null: a root of its scene), keeping its local transform.
  void setParent(GameObject* parent);
  std::string path() const;
  GameObject* root();

  // Transform. y up, z forward, x right; angles in degrees.
  glm::vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(glm::vec3 p) { localPosition_ = p; }
  glm::quat localRotation() const { return localRotation_; }
  void setLocalRotation(glm::quat q) { localRotation_ = q; }
  glm::vec3 localScale() const { return localScale_; }
  void setLocalScale(glm::vec3 s) { localScale_ = s; }
  glm::vec3 position() const;
  void setPosition(glm::vec3 world);
  glm::quat rotation() const;
  void setRotation(glm::quat world);
  glm::vec3 eulerAngles() const;  // world, each in [0, 360)
  void setEulerAngles(glm::vec3 degrees);
  glm::vec3 forward() const;
  void lookAt(glm::vec3 point);
  glm::mat4 localToWorld() const;

  // Components.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* getComponent() const;
  template <class T>
  T* getComponentInChildren() const;  // this object first, then children depth first
  Component* componentOfType(const TypeInfo& type) const;
  // Adds a component; when the object is active in the hierarchy it gets create and enable now.
  Component* addComponent(std::unique_ptr<Component> component, const TypeInfo* type = nullptr);

  Ref<GameObject> ref() { return Ref<GameObject>(this, life_); }
  const std::shared_ptr<Life>& life() const { return life_; }

  // Engine bookkeeping.
  int sceneId() const { return sceneId_; }
  // Changes whenever any object anywhere gains or loses a component or a parent: caches of what
  // a hierarchy holds (physics bodies) compare it instead of walking the hierarchy every step.
  static uint64_t structureEpoch() { return structureEpoch_; }
  static void structureChanged() { ++structureEpoch_; }
  void setSceneIdRecursive(int id);
  bool destroyPending() const { return destroyPending_; }

 private:
  friend class Engine;
  friend class SceneLibrary;
  friend struct SceneBuildAccess;
  void propagateActivation();
  void propagateDeactivation();

  Engine* engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_ = true;
  bool activeInHierarchy_ = false;
  bool destroyPending_ = false;
  int sceneId_ = 0;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  std::shared_ptr<Life> life_ = std::make_shared<Life>();
  static inline uint64_t structureEpoch_ = 1;
};

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& object() const { return *object_; }
  GameObject* gameObject() const { return object_; }
  Engine& engine() const;
  const TypeInfo* type() const { return type_; }
  const std::string& typeName() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Enabled and its object active in the hierarchy: the state in which it gets updates.
  bool isActiveAndEnabled() const { return live_; }

  // Timed sequences owned by this component (see sequence.h and scheduler.h).
  SequenceHandle startSequence(Sequence sequence);
  void stopSequence(const SequenceHandle& sequence);
  void stopAllSequences();
  // Delayed calls of a public operation by name, in scaled time. A call is cancelled by name here,
  // or by its handle with engine().scheduler().cancel().
  DelayedCallHandle invoke(std::string_view operation, double delaySeconds);
  DelayedCallHandle invokeRepeating(std::string_view operation, double delaySeconds, double intervalSeconds);
  void cancelInvoke(std::string_view operation = {});

  template <class T>
  T* getComponent() const { return object_->getComponent<T>(); }

  Ref<Component> ref() { return Ref<Component>(this, life_); }
  template <class T>
  Ref<T> refAs() { return Ref<T>(static_cast<T*>(this), life_); }
  const std::shared_ptr<Life>& life() const { return life_; }

  bool created() const { return created_; }
  bool started() const { return started_; }
  void setType(const TypeInfo* type) { type_ = type; }

 protected:
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onStart() {}
  virtual void onUpdate() {}
  virtual void onLateUpdate() {}
  virtual void onFixedStep() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

 private:
  friend class GameObject;
  friend class Engine;
  friend struct TypeInfo;
  friend struct SceneBuildAccess;
  void runCreate();
  void runEnable();
  void runDisable();

  GameObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool live_ = false;
  bool created_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyPending_ = false;
  std::shared_ptr<Life> life_ = std::make_shared<Life>();
};

template <class T>
T* GameObject::getComponent() const {
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
T* GameObject::getComponentInChildren() const {
  if (auto* t = getComponent<T>()) return t;
  for (const auto& child : children_) {
    if (auto* t = child->getComponentInChildren<T>()) return t;
  }
  return nullptr;
}

// Shows or hides the object a scene field points at; an unset or destroyed one is skipped, since
// a scene may leave out the parts a screen can do without.
inline void show(const Ref<GameObject>& object, bool on) {
  if (object) object->setActive(on);
}

// Euler angles in degrees to and from a rotation: the rotation turns first about z, then about x,
// then about y (yaw outermost), each axis of the parent's frame; angles read back from 0 to 360.
glm::quat quatFromEuler(glm::vec3 degrees);
glm::vec3 eulerFromQuat(glm::quat q);

}  // namespace bf
