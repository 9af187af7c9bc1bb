/*
 * Switches the held guns on and off, and turns damage into a single reported kill. The holder's
 * operations change selectedGun or gunShown and then call apply(), which brings the gun objects
 * into line. Damage lowers hitPoints, and checkDeath() runs both right after a hit and on each
 * update.
 */
#include "platform/shooter.h"

#include <algorithm>
#include <cstdint>

#include "platform/engine.h"
#include "platform/registry.h"

namespace bf {

GameObject* WeaponHolder::selected() const {
  // selectedGun is a public field, so it can hold an index that SelectGun would refuse; that gives
  // null here.
  if (selectedGun < 0 || selectedGun >= static_cast<int>(guns.size())) return nullptr;
  return guns[selectedGun].get();
}

// Visits every gun, so the previous one is switched off as the new one comes on. With gunShown
// false, or selectedGun out of range, all end up inactive.
void WeaponHolder::apply() {
  for (size_t i = 0; i < guns.size(); ++i) {
    if (GameObject* g = guns[i].get()) g->setActive(gunShown && static_cast<int>(i) == selectedGun);
  }
}

void WeaponHolder::onStart() { apply(); }

void WeaponHolder::PutAwaySelected() {
  gunShown = false;
  apply();
}

void WeaponHolder::BringBackSelected() {
  gunShown = true;
  apply();
}

// A bad index is logged and leaves the selection alone. Selecting while the guns are put away only
// records the choice, which appears at BringBackSelected.
void WeaponHolder::SelectGun(int index) {
  if (index < 0 || index >= static_cast<int>(guns.size())) {
    engine().log().error("WeaponHolder on " + object().path() + ": no gun " + std::to_string(index) +
                         " (it holds " + std::to_string(guns.size()) + ")");
    return;
  }
  selectedGun = index;
  apply();
}

void DamageManager::ApplyDamage(int damage, glm::vec3 force, float distance, int suffix) {
  // Hits after death change nothing, so the last* fields keep the values of the last hit taken
  // alive.
  if (dead) return;
  lastForce = force;
  lastDistance = distance;
  lastSuffix = suffix;
  // Saturates rather than wrapping, so a huge damage still kills.
  long long left = static_cast<long long>(hitPoints) - damage;
  hitPoints = static_cast<int>(std::clamp<long long>(left, INT32_MIN, INT32_MAX));
  hit = true;
  // Each hit restarts the period: with 0.5 s, hits at 10.0 and 10.3 keep the flag up until 10.8.
  hitUntil_ = engine().time().time + hitDuration;
  checkDeath();
}

void DamageManager::onUpdate() {
  checkDeath();
  if (hit && engine().time().time >= hitUntil_) hit = false;
}

void DamageManager::checkDeath() {
  if (dead || hitPoints > 0) return;
  // Raised before the score is reported, so later calls return early and a kill scores once.
  dead = true;
  KillScoreSink* sink = nullptr;
  engine().visit([&](GameObject& o) {
    // The first active, enabled sink wins; the visit runs on, but skips the remaining objects.
    if (sink || !o.activeInHierarchy()) return;
    for (const auto& c : o.components()) {
      if (auto* s = dynamic_cast<KillScoreSink*>(c.get()); s && c->isActiveAndEnabled()) {
        sink = s;
        return;
      }
    }
  });
  if (sink) {
    // A scoreValue of 10 gives 50 for deathKind 2, otherwise 10. The product is 64-bit, so it
    // can't overflow before the clamp.
    long long points = deathKind == 2 ? 5LL * scoreValue : scoreValue;
    sink->AddScore(static_cast<int>(std::clamp<long long>(points, INT32_MIN, INT32_MAX)), lastDistance);
  }
}

void registerShooterTypes(Registry& registry) {
  registry.component<WeaponHolder>("WeaponHolder")
      .field("guns", &WeaponHolder::guns)
      .field("selectedGun", &WeaponHolder::selectedGun)
      .privateField("gunShown", &WeaponHolder::gunShown)
      .op("PutAwaySelected", &WeaponHolder::PutAwaySelected)
      .op("BringBackSelected", &WeaponHolder::BringBackSelected)
      .op("SelectGun", &WeaponHolder::SelectGun);
  registry.component<Crosshair>("Crosshair").field("size", &Crosshair::size);
  registry.component<DamageManager>("DamageManager")
      .field("hitPoints", &DamageManager::hitPoints)
      .field("scoreValue", &DamageManager::scoreValue)
      .field("deathKind", &DamageManager::deathKind)
      .field("hitDuration", &DamageManager::hitDuration)
      .privateField("dead", &DamageManager::dead)
      .privateField("hit", &DamageManager::hit)
      .privateField("bodyHit", &DamageManager::bodyHit)
      .privateField("lastDistance", &DamageManager::lastDistance)
      .op("ApplyDamage", &DamageManager::ApplyDamage)
      .op("BodyHit", &DamageManager::BodyHit);
}

}  // namespace bf
