#pragma once
// Registration of the kit's base members on the game's own subclasses: a camera preset type gets
// the base's action-camera reference and the four hooks, a bullet-hit receiver type the base's
// fields and OnHit, each under the same names as on the base.
#include "platform/scene/registry.h"
#include "platform/player/shooter.h"

namespace bf {

template <class D, class M, class B>
M D::*baseMember(M B::*member) {
  return static_cast<M D::*>(member);
}

template <class P>
TypeBuilder<P>& addPresetMembers(TypeBuilder<P>& b) {
  using Hook = void (P::*)(Ref<GameObject>, Ref<BulletHitReceiver>, glm::vec3);
  b.field("ActionCam", baseMember<P>(&ActionPreset::ActionCam))
      .op("Shoot", static_cast<void (P::*)(Ref<GameObject>)>(&P::Shoot))
      .op("FirstDetected", static_cast<Hook>(&P::FirstDetected))
      .op("TargetDetected", static_cast<Hook>(&P::TargetDetected))
      .op("TargetHited", static_cast<Hook>(&P::TargetHited));
  return b;
}

template <class R>
TypeBuilder<R>& BulletHitReceiver::registerFields(TypeBuilder<R>& b) {
  b.field("rootObject", baseMember<R>(&BulletHitReceiver::rootObject))
      .field("hitSound", baseMember<R>(&BulletHitReceiver::hitSound))
      .field("hitSoundVolume", baseMember<R>(&BulletHitReceiver::hitSoundVolume))
      .privateField("hits", baseMember<R>(&BulletHitReceiver::hits))
      .privateField("lastHitPoint", baseMember<R>(&BulletHitReceiver::lastHitPoint))
      .op("OnHit", static_cast<void (R::*)(glm::vec3, Ref<Bullet>)>(&R::OnHitAt));
  return b;
}

}  // namespace bf
