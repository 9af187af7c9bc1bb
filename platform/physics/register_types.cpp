// Scene names of the physics components and their fields.
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"

namespace bf {

namespace {

// A member of the base class, seen as a member of the derived one (for the field table).
template <class Derived, class M, class Base>
M Derived::*as(M Base::*member) {
  // Naming an inherited member through the derived class still yields a pointer to a member of
  // Collider, so the class has to be changed explicitly.
  return static_cast<M Derived::*>(member);
}

// Hands back the same builder so a type's own fields can be chained on. It takes a non-const
// reference, so callers keep the builder in a named variable.
template <class T>
TypeBuilder<T>& colliderFields(TypeBuilder<T>& b) {
  return b.field("center", as<T>(&Collider::center)).field("isTrigger", as<T>(&Collider::isTrigger));
}

}  // namespace

void registerPhysicsTypes(Registry& registry) {
  auto box = registry.component<BoxCollider>("BoxCollider");
  colliderFields(box).field("size", &BoxCollider::size).field("navObstacle", &BoxCollider::navObstacle);
  auto sphere = registry.component<SphereCollider>("SphereCollider");
  // The largest scale axis applies: radius 0.5 under scale (1, 3, 2) collides as 1.5.
  colliderFields(sphere).field("radius", &SphereCollider::radius);
  auto capsule = registry.component<CapsuleCollider>("CapsuleCollider");
  // Height below twice the radius is raised to it when the shape is built: radius 0.5 with height
  // 0.6 acts as 1.0.
  colliderFields(capsule).field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height);
  auto ground = registry.component<TerrainCollider>("TerrainCollider");
  // No center here: terrain triangles are already in world space, so an offset would be ignored.
  ground.field("isTrigger", as<TerrainCollider>(&Collider::isTrigger));
  registry.component<Rigidbody>("Rigidbody")
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("useGravity", &Rigidbody::useGravity)
      .field("mass", &Rigidbody::mass)
      .field("velocity", &Rigidbody::velocity);
  // isTrigger is not exposed for characters. isGrounded has only a getter, since its value comes
  // from the last move.
  registry.component<CharacterController>("CharacterController")
      .field("center", as<CharacterController>(&Collider::center))
      .field("radius", &CharacterController::radius)
      .field("height", &CharacterController::height)
      .field("stepOffset", &CharacterController::stepOffset)
      .field("slopeLimit", &CharacterController::slopeLimit)
      .field("skinWidth", &CharacterController::skinWidth)
      .property<bool>("isGrounded", [](const CharacterController& c) { return c.isGrounded(); })
      .op("Move", &CharacterController::Move);
}

}  // namespace bf
