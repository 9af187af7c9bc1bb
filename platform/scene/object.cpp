/*
 * Runs the object tree's lifecycle and transforms. A component becomes live only when it is
 * enabled and its object is active in the hierarchy; setActive, setParent, addComponent and
 * setEnabled all meet that rule through the same runCreate, runEnable and runDisable. Activation
 * and deactivation walk down the tree, and because callbacks may change it again midway, flags are
 * set before callbacks and tested again after them. World transforms are not stored but computed
 * up the parent chain on demand. The engine does the tracking, start queue, root list and
 * sequences.
 */
#include "platform/scene/object.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/scene/engine.h"
#include "platform/scene/registry.h"

namespace bf {

GameObject::GameObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

// Whoever still shares the life record can tell from this flag that the object is gone.
GameObject::~GameObject() { life_->alive = false; }

bool GameObject::setTag(const std::string& tag) {
  if (!engine_->tagDeclared(tag)) {
    engine_->log().error("Tag \"" + tag + "\" is not declared; " + path() + " keeps \"" + tag_ + "\"");
    return false;
  }
  tag_ = tag;
  return true;
}

bool GameObject::compareTag(std::string_view tag) const {
  if (!engine_->tagDeclared(tag)) {
    engine_->log().error("compareTag: tag \"" + std::string(tag) + "\" is not declared");
    return false;
  }
  return tag_ == tag;
}

void GameObject::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
  // Objects that are built but not yet attached to a scene get their callbacks on attach.
  bool attached = parent_ || sceneId_ != 0;
  // The new flag is kept even so; propagateActivation reads it when the parent comes on.
  if (!parentActive || !attached) return;
  if (active)
    propagateActivation();
  else
    propagateDeactivation();
}

void GameObject::propagateActivation() {
  if (activeInHierarchy_ || !active_ || destroyPending_) return;
  activeInHierarchy_ = true;
  // Parent first; create+enable as a pair per component. A callback may deactivate us again.
  for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
    Component* c = components_[i].get();
    if (!c->created_) c->runCreate();
    if (activeInHierarchy_ && c->enabled_ && !c->live_) c->runEnable();
  }
  for (size_t i = 0; i < children_.size() && activeInHierarchy_; ++i) children_[i]->propagateActivation();
}

void GameObject::propagateDeactivation() {
  if (!activeInHierarchy_) return;
  // Cleared before the callbacks, so a component that calls setEnabled from onDisable only stores
  // its flag.
  activeInHierarchy_ = false;
  for (auto& c : components_) {
    if (c->live_) c->runDisable();
  }
  engine_->stopSequencesOf(*this);
  for (auto& child : children_) child->propagateDeactivation();
}

GameObject* GameObject::findChild(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
  }
  return nullptr;
}

// Local position, rotation and scale stay as they are, so the world transform changes: a root at
// (1,0,0) put under an unrotated, unscaled parent at (5,0,0) ends up at (6,0,0).
void GameObject::setParent(GameObject* parent) {
  if (parent == parent_) return;
  structureChanged();
  for (GameObject* p = parent; p; p = p->parent_) {
    if (p == this) {
      engine_->log().error("Cannot move " + path() + " under " + parent->path() +
                           ": that is inside it; it stays where it is");
      return;
    }
  }
  bool wasActive = activeInHierarchy_;
  std::unique_ptr<GameObject> self;
  auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) {
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->get() == this) {
        // Ownership must leave the slot before the erase, which would otherwise destroy this
        // object.
        self = std::move(*it);
        list.erase(it);
        return;
      }
    }
  };
  if (parent_) take(parent_->children_);
  else take(engine_->roots_);
  if (!self) return;  // not owned by a scene: only loaders build such trees, and they attach them
  parent_ = parent;
  if (parent) {
    setSceneIdRecursive(parent->sceneId_);
    parent->children_.push_back(std::move(self));
  } else {
    // Not activated here: the comparison below decides, so a subtree that was active and stays
    // active gets no callbacks.
    engine_->attachRoot(std::move(self), false);
  }
  // A change of the hierarchy, as if an ancestor had been switched: the subtree gets the
  // callbacks of becoming active or inactive in it.
  bool nowActive = active_ && (!parent || parent->activeInHierarchy_);
  if (wasActive && !nowActive) propagateDeactivation();
  if (!wasActive && nowActive) propagateActivation();
}

std::string GameObject::path() const {
  if (!parent_) return "/" + name_;
  return parent_->path() + "/" + name_;
}

GameObject* GameObject::root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

void GameObject::setSceneIdRecursive(int id) {
  sceneId_ = id;
  for (auto& c : children_) c->setSceneIdRecursive(id);
}

glm::mat4 GameObject::localToWorld() const {
  // Translate * rotate * scale written out: the same numbers as the three products, without two
  // of them (every collider's and every drawn thing's transform goes through here each frame).
  glm::mat4 local = glm::mat4_cast(localRotation_);
  // Scaling the rotation's columns equals rotation * scale; the fourth column then carries the
  // translation.
  local[0] *= localScale_.x;
  local[1] *= localScale_.y;
  local[2] *= localScale_.z;
  local[3] = glm::vec4(localPosition_, 1.0f);
  return parent_ ? parent_->localToWorld() * local : local;
}

glm::vec3 GameObject::position() const {
  if (!parent_) return localPosition_;
  return glm::vec3(parent_->localToWorld() * glm::vec4(localPosition_, 1.0f));
}

void GameObject::setPosition(glm::vec3 world) {
  if (!parent_) {
    localPosition_ = world;
    return;
  }
  // Example: under an unrotated parent at (5,0,0) with scale 2, world (9,0,0) becomes local
  // (2,0,0). It needs a parent matrix that can be inverted, so no zero scale among the ancestors.
  localPosition_ = glm::vec3(glm::inverse(parent_->localToWorld()) * glm::vec4(world, 1.0f));
}

glm::quat GameObject::rotation() const {
  // Built from rotations alone, so scale in the chain has no effect on it.
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void GameObject::setRotation(glm::quat world) {
  localRotation_ = parent_ ? glm::inverse(parent_->rotation()) * world : world;
}

glm::vec3 GameObject::eulerAngles() const { return eulerFromQuat(rotation()); }

void GameObject::setEulerAngles(glm::vec3 degrees) { setRotation(quatFromEuler(degrees)); }

glm::vec3 GameObject::forward() const { return rotation() * glm::vec3(0.0f, 0.0f, 1.0f); }

void GameObject::lookAt(glm::vec3 point) {
  glm::vec3 dir = point - position();
  // A point at the object's own position gives no direction, and normalizing zero would yield NaN;
  // the rotation stays.
  if (glm::length(dir) < 1e-6f) return;
  dir = glm::normalize(dir);
  // Yaw about y, then pitch about x (positive pitch looks down, as Euler x does).
  float yaw = std::atan2(dir.x, dir.z);
  // The clamp keeps asin in its domain when rounding pushes y just past 1. Direction (0, 0.707,
  // 0.707) gives pitch -45 and yaw 0.
  float pitch = -std::asin(glm::clamp(dir.y, -1.0f, 1.0f));
  setRotation(quatFromEuler({glm::degrees(pitch), glm::degrees(yaw), 0.0f}));
}

Component* GameObject::componentOfType(const TypeInfo& type) const {
  for (const auto& c : components_) {
    if (type.isInstance && type.isInstance(c.get())) return c.get();
  }
  return nullptr;
}

Component* GameObject::addComponent(std::unique_ptr<Component> component, const TypeInfo* type) {
  Component* c = component.get();
  // Set before any callback, since engine() and what builds on it go through object_.
  c->object_ = this;
  if (type) c->type_ = type;
  structureChanged();
  components_.push_back(std::move(component));
  if (activeInHierarchy_) {
    c->runCreate();
    // onCreate may have deactivated the object, or already enabled this component through
    // setEnabled, so all three are tested again.
    if (activeInHierarchy_ && c->enabled_ && !c->live_) c->runEnable();
  }
  return c;
}

// --- Component ------------------------------------------------------------------------------------

Component::~Component() { life_->alive = false; }

Engine& Component::engine() const { return object_->engine(); }

const std::string& Component::typeName() const {
  static const std::string unknown = "Component";
  return type_ ? type_->name : unknown;
}

void Component::runCreate() {
  // Set first, so that a setEnabled or setActive call inside onCreate cannot create the component
  // twice.
  created_ = true;
  object_->engine().track(*this);
  onCreate();
}

void Component::runEnable() {
  live_ = true;
  // Switching off and on again neither queues a second start nor repeats one already done.
  if (!started_ && !startQueued_) object_->engine().queueStart(*this);
  onEnable();
}

void Component::runDisable() {
  live_ = false;
  onDisable();
}

// Unlike deactivating the object, disabling a component does not stop its sequences here.
void Component::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!object_ || !object_->activeInHierarchy()) return;
  if (enabled) {
    // Happens when an earlier component's callback enables this one before propagateActivation has
    // reached it.
    if (!created_) runCreate();
    if (!live_) runEnable();
  } else if (live_) {
    runDisable();
  }
}

SequenceHandle Component::startSequence(Sequence sequence) {
  return engine().scheduler().start(*this, std::move(sequence));
}
void Component::stopSequence(const SequenceHandle& sequence) { engine().scheduler().stop(sequence); }
void Component::stopAllSequences() { engine().scheduler().stopAll(*this); }
DelayedCallHandle Component::invoke(std::string_view operation, double delaySeconds) {
  return engine().scheduler().call(*this, operation, delaySeconds, 0.0, false);
}
DelayedCallHandle Component::invokeRepeating(std::string_view operation, double delaySeconds,
                                             double intervalSeconds) {
  return engine().scheduler().call(*this, operation, delaySeconds, intervalSeconds, true);
}
void Component::cancelInvoke(std::string_view operation) { engine().scheduler().cancelCalls(*this, operation); }

// --- Euler angles -----------------------------------------------------------------------------------

glm::quat quatFromEuler(glm::vec3 d) {
  glm::vec3 r = glm::radians(d);
  glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  // The rightmost factor applies first: z, then x, then y. eulerFromQuat's matrix terms depend on
  // this order.
  return qy * qx * qz;
}

glm::vec3 eulerFromQuat(glm::quat q) {
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm indexes columns first; this reads in row, column order.
  auto at = [&](int row, int col) { return m[col][row]; };
  float sx = glm::clamp(-at(1, 2), -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // Near x = ±90, y and z turn about the same axis and only their combination can be recovered.
  // The other branch gives it all to y: (90, 30, 10) reads back as (90, 20, 0).
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  } else {
    y = std::atan2(-at(2, 0), at(0, 0));
    z = 0.0f;
  }
  auto wrap = [](float rad) {
    float deg = glm::degrees(rad);
    deg = std::fmod(deg, 360.0f);
    // Angles come out from 0 up to 360, so -30 reads as 330.
    if (deg < 0.0f) deg += 360.0f;
    // Just under a full turn counts as 0, so a tiny negative angle does not read as 360.
    if (deg >= 359.9995f) deg = 0.0f;
    // Clean float noise so that 90 reads as 90, not 89.99999.
    float rounded = std::round(deg * 1000.0f) / 1000.0f;
    return std::abs(rounded - deg) < 2e-3f ? rounded : deg;
  };
  return {wrap(x), wrap(y), wrap(z)};
}

}  // namespace bf
