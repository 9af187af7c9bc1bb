/*
 * Turns a bullet's strike on one collider into a body-hit mark, a sound and scaled damage. onStart
 * settles which damage receiver takes the damage; OnHit then marks the hit, plays the clip,
 * applies the damage and ends with the base class's own handling. The receiver that is marked is
 * searched for from the struck collider upwards, separately from the one that is damaged.
 */
#include "shot/Hit_Body.h"

#include <climits>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/scene/engine.h"

void Hit_Body::onStart() {
  // A receiver set in the scene wins; the root object is searched only when none was given.
  if (damageManage) return;
  if (bf::GameObject* root = rootObject.get()) {
    if (auto* d = root->getComponent<bf::DamageManager>())
      damageManage = d->refAs<bf::DamageManager>();
  }
}

int Hit_Body::scaledDamage(float mult, int damage) {
  // The product is made in float and its fraction dropped: 2.5 times 3 is 7.5 and becomes 7. The
  // limits below are tested in double, which holds both ends of int exactly, because casting a
  // value outside int is undefined.
  double d = std::trunc(static_cast<double>(mult * static_cast<float>(damage)));
  if (!(d == d)) return 0;  // NaN from a NaN multiplier
  if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(d);
}

void Hit_Body::OnHit(const bf::RaycastHit& hit, bf::Bullet& bullet) {
  // The damage receiver of the collider struck, on its object or the nearest parent.
  for (bf::GameObject* o = hit.gameObject() ? hit.gameObject() : &object(); o; o = o->parent()) {
    // The first receiver found going up ends the search, so one strike marks one body hit.
    if (auto* d = o->getComponent<bf::DamageManager>()) {
      d->BodyHit();
      break;
    }
  }
  if (bf::AudioSource* source = Ass.get(); source && source->isActiveAndEnabled() && !Body.empty())
    source->PlayOneShot(Body);
  // Measured from where the shot was fired, not from the bullet's last position.
  const float distance = glm::length(hit.point - bullet.shotOrigin);
  if (bf::DamageManager* d = damageManage.get()) {
    const int damage = scaledDamage(DamageMult, bullet.damage);
    const glm::vec3 force = bullet.forward() * static_cast<float>(bullet.hitForce);
    d->ApplyDamage(damage, force, distance, Suffix);
    engine().log().info("damage body " + std::to_string(damage));
  }
  PlayHitSound(hit.point);
  BaseOnHit(hit, bullet);
}
