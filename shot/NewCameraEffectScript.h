#pragma once
// The close-up preset: slows the game from the shot on, and waits behind the point the bullet
// will strike.
#include "platform/player/shooter.h"

class NewCameraEffectScript : public bf::ActionPreset {
 public:
  float ZoomMulti = 1.0f;  // not used by the hooks

  void Shoot(bf::Ref<bf::GameObject> bullet) override;
  void FirstDetected(bf::Ref<bf::GameObject> bullet, bf::Ref<bf::BulletHitReceiver> target,
                     glm::vec3 point) override;
  void TargetDetected(bf::Ref<bf::GameObject> bullet, bf::Ref<bf::BulletHitReceiver> target,
                      glm::vec3 point) override;
  void TargetHited(bf::Ref<bf::GameObject> bullet, bf::Ref<bf::BulletHitReceiver> target,
                   glm::vec3 point) override;
};
