#pragma once
// Physics: colliders, rigid bodies, trigger volumes, ray casts and the character controller, on
// Bullet (kept out of this header: game code never sees a Bullet type).
//
// The physics world is a service of the engine (services.h), not something each object drives.
// The program adds it at start-up; it then runs once per fixed step of the frame, in scaled time,
// so nothing moves and no trigger fires while the time scale is 0.
// Colliders join it when they are enabled and active, and leave it when they are disabled or
// destroyed; scene loads reach it through those same callbacks.
//
// Trigger volumes: a collider marked isTrigger reports each collider that starts overlapping it,
// once per entry, in the physics step after the fixed step. At least one of the two must belong
// to a rigid body (a Rigidbody on its object or an ancestor, or a CharacterController); a trigger
// that no body is part of (static against static) reports nothing. The report goes to every
// TriggerListener component, disabled ones included, on the trigger's object and on the other
// participant's body object (the collider's own object when it has no body). There is no exit
// report when the other collider is destroyed or disabled or the trigger is switched off.
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/object.h"

namespace bf {

class Engine;
class Registry;
class PhysicsWorld;
class Rigidbody;

// An axis-aligned box in world space.
struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 extents{0.0f};  // half the size
  glm::vec3 size() const { return extents * 2.0f; }
  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
  bool contains(glm::vec3 p) const;
};

class Collider : public Component {
 public:
  glm::vec3 center{0.0f};  // offset of the shape from the object, in the object's frame
  bool isTrigger = false;

  // World bounds of the shape at the object's current transform (also while disabled).
  Bounds bounds() const;
  // The rigid body this collider belongs to: a Rigidbody on its object or the nearest ancestor.
  Rigidbody* attachedRigidbody() const;
  // Exact tag check of this collider's own object; an undeclared tag is an error (logged).
  bool compareTag(std::string_view tag) const { return object().compareTag(tag); }

  Collider();
  ~Collider() override;

  // For the physics layer.
  struct Body;
  Body* body() const { return body_.get(); }
  virtual bool movesWithBody() const;  // part of a body: a rigid body or a character controller

 protected:
  void onEnable() override;
  void onDisable() override;
  friend class PhysicsWorld;
  std::unique_ptr<Body> body_;
  PhysicsWorld* world_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};
  // Counted by the navigation bake as an obstacle that agents walk around.
  bool navObstacle = false;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
};

// Upright (along the object's y axis); height includes both caps.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
};

// The level's ground, from the Terrain on the same object (else the first Terrain below it): the
// same triangles as the drawn ground.
class TerrainCollider : public Collider {};

// Makes its object (and the colliders on it and below it) a body. A kinematic body is moved by
// game code (its transform); a dynamic one falls under gravity, comes to rest on ground and slides
// off steep faces (no spin, no bounce), and needs a box, sphere or capsule on its own object.
class Rigidbody : public Component {
 public:
  bool isKinematic = false;
  bool useGravity = true;
  float mass = 1.0f;
  glm::vec3 velocity{0.0f};  // dynamic bodies: read after each step, set to push
};

// A capsule moved with collision by move(): it slides along walls, climbs steps up to stepOffset,
// does not climb slopes steeper than slopeLimit, and knows whether it stands on ground.
class CharacterController : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  float stepOffset = 0.3f;
  float slopeLimit = 45.0f;  // degrees
  float skinWidth = 0.02f;

  enum CollisionFlags { None = 0, Sides = 1, Above = 2, Below = 4 };
  // Moves by motion (world metres) at once, not waiting for a fixed step; the flags of what it
  // touched on the way.
  int move(glm::vec3 motion);
  int Move(glm::vec3 motion) { return move(motion); }
  bool isGrounded() const { return grounded_; }
  int collisionFlags() const { return flags_; }
  bool movesWithBody() const override { return true; }

 private:
  bool grounded_ = false;
  int flags_ = None;
};

// Components that want trigger reports inherit this next to Component.
class TriggerListener {
 public:
  virtual ~TriggerListener() = default;
  virtual void onTriggerEnter(Collider& other) = 0;
};

struct RaycastHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;
  GameObject* gameObject() const { return collider ? collider->gameObject() : nullptr; }
};

struct RayQuery {
  bool hitTriggers = false;
  const GameObject* ignore = nullptr;  // skip colliders of this object and below it
};

// The engine's physics: hooks its step into the engine's fixed steps while it lives.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Engine& engine() const { return *engine_; }
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};

  // The closest hit along the ray within maxDistance. A ray that starts inside a collider does
  // not hit that collider. Trigger volumes are not hit unless asked for.
  std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                    const RayQuery& query = {}) const;
  // Every collider the ray hits, nearest first.
  std::vector<RaycastHit> raycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                     const RayQuery& query = {}) const;

  // One fixed step: bodies move, then trigger entries are reported. The engine's fixed-step hook.
  void step(double seconds);

  size_t colliderCount() const;

  // For Collider and CharacterController.
  void add(Collider& c);
  void remove(Collider& c);
  int moveCharacter(CharacterController& cc, glm::vec3 motion, bool& grounded);
  struct Impl;

 private:
  Impl& world();
  std::unique_ptr<Impl> impl_;  // made for the first collider
  Engine* engine_;
};

// The engine's physics world; null when the engine has none.
PhysicsWorld* physicsOf(const Engine& engine);

void registerPhysicsTypes(Registry& registry);

}  // namespace bf
