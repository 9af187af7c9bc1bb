#pragma once
// The bullet-follow preset: the action camera rides beside and behind the bullet from its first
// detection, slows the game hard as it nears the target, and stands still at the impact.
#include "platform/player/shooter.h"

class AP_BulletFollowPresetnew : public bf::ActionPreset {
 public:
  float ZoomMulti = 1.0f;  // distance scale of the camera placements, in world units

  void Shoot(bf::Ref<bf::GameObject> bullet) override;
  void FirstDetected(bf::Ref<bf::GameObject> bullet, bf::Ref<bf::BulletHitReceiver> target,
                     glm::vec3 point) override;
  void TargetDetected(bf::Ref<bf::GameObject> bullet, bf::Ref<bf::BulletHitReceiver> target,
                      glm::vec3 point) override;
  void TargetHited(bf::Ref<bf::GameObject> bullet, bf::Ref<bf::BulletHitReceiver> target,
                   glm::vec3 point) override;

  // A first detection has placed the camera for this shot.
  bool placedForShot() const { return detected; }

  static void registerType(bf::Registry& registry);  // in shot/register_types.cpp

 private:
  bool detected = false;
};
