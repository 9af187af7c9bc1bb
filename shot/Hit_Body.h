#pragma once
// A body collider of a shootable target: a bullet striking it marks a body hit, plays the body
// sound and hands the bullet's damage, scaled by this collider's multiplier, to the target's
// damage receiver.
#include <string>

#include "platform/audio/audio.h"
#include "platform/player/shooter.h"

class Hit_Body : public bf::BulletHitReceiver {
 public:
  int Suffix = 0;                           // fourth argument of every ApplyDamage
  float DamageMult = 1.0f;                  // of the bullet's damage, for this collider
  bf::Ref<bf::DamageManager> damageManage;  // unset: the one on the base's root object
  bf::Ref<bf::AudioSource> Ass;
  std::string Body;  // the body-hit clip

  void OnHit(const bf::RaycastHit& hit, bf::Bullet& bullet) override;
  // The damage one bullet's damage comes to here: truncated towards zero, saturated.
  static int scaledDamage(float mult, int damage);

 protected:
  void onStart() override;
};
