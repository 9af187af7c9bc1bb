/*
 * Switches the held gun's object on and the other guns off, takes hit points from targets and
 * reports their deaths, and enters the kit's components in the registry under string names. Every
 * change of held gun sets selectedGun or gunShown and then goes through apply, which alone
 * activates gun objects. Damage runs from ApplyDamage into checkDeath, which onUpdate repeats each
 * frame so that hit points written from elsewhere count too. The equippedGun hook has to be filled
 * before a holder starts, as it is read only then. registerShooterTypes is the entry point for
 * registration and calls the three registerType members.
 */
#include "platform/player/shooter.h"

#include <algorithm>
#include <cstdint>

#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"

namespace bf {

// selectedGun is a public, registered field that can be set to any number, so the range is checked
// at each read. gunShown plays no part: a gun that is put away is still the selected one.
GameObject* WeaponHolder::selected() const {
  if (selectedGun < 0 || selectedGun >= static_cast<int>(guns.size())) return nullptr;
  return guns[selectedGun].get();
}

// Brings the gun objects in line with selectedGun and gunShown; an index out of range switches all
// of them off. List each object once: with guns A, B, A and selectedGun 0, the last entry would
// switch A off again.
void WeaponHolder::apply() {
  for (size_t i = 0; i < guns.size(); ++i) {
    if (GameObject* g = guns[i].get()) g->setActive(gunShown && static_cast<int>(i) == selectedGun);
  }
}

void WeaponHolder::onStart() {
  const auto& equippedGun = engine().registry().library<ShooterHooks>().equippedGun;
  // The hook is tested because calling an empty std::function throws. Without it, or with any
  // other kind, selectedGun stays as set.
  if ((equippedKind == 0 || equippedKind == 1) && equippedGun) {
    int index = equippedGun(equippedKind);
    // An index the holder has no gun for is ignored, which leaves the scene's own choice standing.
    if (index >= 0 && index < static_cast<int>(guns.size())) selectedGun = index;
  }
  // Runs even when nothing was looked up, since the objects may be active in the scene in a way
  // that doesn't match selectedGun.
  apply();
}

Gun* WeaponHolder::selectedGunComponent() const {
  GameObject* g = selected();
  return g ? g->getComponentInChildren<Gun>() : nullptr;
}

namespace {
// Depth first: an object's own components come before its children, and children go in list order,
// so the first usable gun in that order wins.
Gun* firstLiveGun(const GameObject& o) {
  for (const auto& c : o.components()) {
    if (auto* g = dynamic_cast<Gun*>(c.get()); g && g->isActiveAndEnabled()) return g;
  }
  for (const auto& child : o.children()) {
    // Nothing below an inactive object can be active, so the whole branch is skipped.
    if (!child->activeInHierarchy()) continue;
    if (Gun* g = firstLiveGun(*child)) return g;
  }
  return nullptr;
}
}  // namespace

Gun* activeGunOf(const GameObject& player) {
  // A live gun anywhere in the hierarchy comes before the holder's choice. The holder matters when
  // no gun is live, for example after PutAwaySelected has switched the gun objects off.
  if (Gun* g = firstLiveGun(player)) return g;
  if (auto* holder = player.getComponentInChildren<WeaponHolder>())
    return holder->selectedGunComponent();
  return nullptr;
}

void WeaponHolder::PutAwaySelected() {
  // selectedGun is kept, so BringBackSelected shows the same gun again.
  gunShown = false;
  apply();
}

void WeaponHolder::BringBackSelected() {
  gunShown = true;
  apply();
}

void WeaponHolder::SelectGun(int index) {
  // A bad index is logged and changes nothing; the gun held so far stays selected.
  if (index < 0 || index >= static_cast<int>(guns.size())) {
    engine().log().error("WeaponHolder on " + object().path() + ": no gun " +
                         std::to_string(index) + " (it holds " + std::to_string(guns.size()) + ")");
    return;
  }
  // gunShown is left alone, so a gun selected while guns are put away appears only at
  // BringBackSelected.
  selectedGun = index;
  apply();
}

void DamageManager::ApplyDamage(int damage, glm::vec3 force, float distance, int suffix) {
  // Hits after death are dropped whole, so the last* fields go on describing the last hit taken
  // while alive.
  if (dead) return;
  // The details are stored before checkDeath runs, because it passes lastDistance on with the
  // score.
  lastForce = force;
  lastDamage = damage;
  lastDistance = distance;
  lastSuffix = suffix;
  // Saturates rather than wrapping, so a huge damage still kills.
  long long left = static_cast<long long>(hitPoints) - damage;
  // The subtraction is done in long long because a negative damage adds hit points: 100 minus
  // -2147483648 is 2147483748, which is held at 2147483647.
  hitPoints = static_cast<int>(std::clamp<long long>(left, INT32_MIN, INT32_MAX));
  hit = true;
  // Each hit restarts the window: with 0.5 s, hits at 10.0 and 10.3 keep the flag up until 10.8.
  hitUntil_ = engine().time().time + hitDuration;
  checkDeath();
}

void DamageManager::onUpdate() {
  // Catches hit points lowered without ApplyDamage. Such a kill is scored with the distance of the
  // last hit, or 0 if there was none.
  checkDeath();
  if (hit && engine().time().time >= hitUntil_) hit = false;
}

void DamageManager::checkDeath() {
  if (dead || hitPoints > 0) return;
  // Set before the score is reported, so that damage applied again from within AddScore cannot
  // count the kill twice.
  dead = true;
  KillScoreSink* sink = nullptr;
  engine().visit([&](GameObject& o) {
    // The visit is not stopped from here; once a sink is found, this test makes the remaining
    // objects cost almost nothing.
    if (sink || !o.activeInHierarchy()) return;
    for (const auto& c : o.components()) {
      // KillScoreSink is not a Component, so the cast goes across to the interface, and whether it
      // is active is asked of the component itself.
      if (auto* s = dynamic_cast<KillScoreSink*>(c.get()); s && c->isActiveAndEnabled()) {
        sink = s;
        return;
      }
    }
  });
  // With no active sink in the scene the target still dies, but nothing is scored.
  if (sink) {
    // A scoreValue of 10 gives 50 for deathKind 2 and 10 for any other kind. The 5LL makes the
    // product long long, so it cannot overflow before the clamp below.
    long long points = deathKind == 2 ? 5LL * scoreValue : scoreValue;
    sink->AddScore(static_cast<int>(std::clamp<long long>(points, INT32_MIN, INT32_MAX)),
                   lastDistance);
  }
}

// A static member rather than part of registerShooterTypes because it names private members such
// as reloading and shotsFired, which a free function could not reach.
void Gun::registerType(Registry& registry) {
  registry.component<Gun>("Gun")
      .field("damage", &Gun::damage)
      .field("hitForce", &Gun::hitForce)
      .field("fireInterval", &Gun::fireInterval)
      .field("automatic", &Gun::automatic)
      .field("magazine", &Gun::magazine)
      .field("ammo", &Gun::ammo)
      .field("reserve", &Gun::reserve)
      .field("reloadTime", &Gun::reloadTime)
      .field("muzzleSpeed", &Gun::muzzleSpeed)
      .field("gravityScale", &Gun::gravityScale)
      .field("range", &Gun::range)
      .field("lookAheadDistance", &Gun::lookAheadDistance)
      .field("maxZoom", &Gun::maxZoom)
      .field("recoilToInterval", &Gun::recoilToInterval)
      .field("statsKind", &Gun::statsKind)
      .field("gunIndex", &Gun::gunIndex)
      .field("fireSound", &Gun::fireSound)
      .field("aimFrom", &Gun::aimFrom)
      .field("actionCamera", &Gun::actionCamera)
      .field("useActionCamera", &Gun::useActionCamera)
      .privateField("reloading", &Gun::reloading)
      .privateField("shotsFired", &Gun::shotsFired)
      .privateField("lastBullet", &Gun::lastBullet)
      .op("Fire", &Gun::Fire)
      .op("Reload", &Gun::Reload)
      .op("Refill", &Gun::Refill)
      .op("AddRounds", &Gun::AddRounds)
      .op("AmmoCount", &Gun::AmmoCount)
      .op("ClipCount", &Gun::ClipCount)
      .op("AimPoint", &Gun::AimPoint)
      .info()
      .validate = [](const Component& c) -> std::string {
    // The cast is unchecked and relies on this check being given only Gun components. The first
    // rule broken is returned as text; an empty string means the gun passes.
    const auto& g = static_cast<const Gun&>(c);
    if (g.muzzleSpeed <= 0.0f) return "muzzleSpeed must be above 0 (metres a second)";
    // Zero is allowed; only negative sizes are refused.
    if (g.magazine < 0) return "magazine must not be negative";
    if (g.statsKind < -1 || g.statsKind > 1)
      return "statsKind must be -1 (scene stats), 0 (sniper) or 1 (assault)";
    return "";
  };
}

void BulletHitReceiver::registerType(Registry& registry) {
  // The operation named OnHit is bound to OnHitAt, which takes a point and a bullet reference
  // instead of the full RaycastHit that the virtual OnHit needs.
  registry.component<BulletHitReceiver>("BulletHitReceiver")
      .field("rootObject", &BulletHitReceiver::rootObject)
      .field("hitSound", &BulletHitReceiver::hitSound)
      .field("hitSoundVolume", &BulletHitReceiver::hitSoundVolume)
      .privateField("hits", &BulletHitReceiver::hits)
      .privateField("lastHitPoint", &BulletHitReceiver::lastHitPoint)
      .op("OnHit", &BulletHitReceiver::OnHitAt);
}

void ActionCamera::registerType(Registry& registry) {
  registry.component<ActionCamera>("ActionCamera")
      .field("presets", &ActionCamera::presets)
      .field("presetIndex", &ActionCamera::presetIndex)
      .field("randomPreset", &ActionCamera::randomPreset)
      .field("targetFieldOfView", &ActionCamera::targetFieldOfView)
      .field("savedFieldOfView", &ActionCamera::savedFieldOfView)
      .field("inAction", &ActionCamera::inAction)
      .field("trackedObject", &ActionCamera::trackedObject)
      .field("followedObject", &ActionCamera::followedObject)
      .field("followMode", &ActionCamera::followMode)
      .field("followLength", &ActionCamera::followLength)
      .field("followDistanceMultiplier", &ActionCamera::followDistanceMultiplier)
      .field("cameraOffset", &ActionCamera::cameraOffset)
      .field("lookAtPoint", &ActionCamera::lookAtPoint)
      .field("detected", &ActionCamera::detected)
      .field("hit", &ActionCamera::hit)
      .field("detectedObject", &ActionCamera::detectedObject)
      .field("hitPoint", &ActionCamera::hitPoint)
      .field("goalPosition", &ActionCamera::goalPosition)
      .field("positionEase", &ActionCamera::positionEase)
      .field("fieldOfViewEase", &ActionCamera::fieldOfViewEase)
      .privateField("actionEndsAt", &ActionCamera::actionEndsAt)
      .privateField("slowMotionScale", &ActionCamera::slowMotionScale)
      .privateField("slowMotionUntil", &ActionCamera::slowMotionUntil)
      .privateField("slowMotion", &ActionCamera::slowMotion)
      .privateField("slowMotionEasing", &ActionCamera::slowMotionEasing)
      .privateField("currentPreset", &ActionCamera::currentPreset)
      .op("SetPosition", &ActionCamera::SetPosition)
      .op("SetPositionBehind", &ActionCamera::SetPositionBehind)
      .op("OpenActionView", &ActionCamera::OpenActionView)
      .op("SlowMotion", &ActionCamera::SlowMotion)
      .op("SlowMotionAtOnce", &ActionCamera::SlowMotionAtOnce)
      .op("SetFieldOfView", &ActionCamera::SetFieldOfView)
      .op("RestoreFieldOfView", &ActionCamera::RestoreFieldOfView)
      .op("EndActionView", &ActionCamera::EndActionView)
      .info()
      .validate = [](const Component& c) -> std::string {
    const auto& a = static_cast<const ActionCamera&>(c);
    // An empty preset list passes with any index from 0 up, so a camera without presets is valid.
    // With three presets, 0 to 2 pass and 3 is reported.
    if (a.presetIndex < 0 ||
        (!a.presets.empty() && a.presetIndex >= static_cast<int>(a.presets.size())))
      return "presetIndex " + std::to_string(a.presetIndex) + " is not an entry of presets (" +
             std::to_string(a.presets.size()) + " entries)";
    // Zero passes, which puts the base follow distance at nothing.
    if (a.followLength < 0.0f) return "followLength must not be negative";
    return "";
  };
}

// Types whose listed members are all public are registered right here; Gun, BulletHitReceiver and
// ActionCamera list private ones and so register themselves.
void registerShooterTypes(Registry& registry) {
  registry.component<WeaponHolder>("WeaponHolder")
      .field("guns", &WeaponHolder::guns)
      .field("selectedGun", &WeaponHolder::selectedGun)
      .field("equippedKind", &WeaponHolder::equippedKind)
      .privateField("gunShown", &WeaponHolder::gunShown)
      .op("PutAwaySelected", &WeaponHolder::PutAwaySelected)
      .op("BringBackSelected", &WeaponHolder::BringBackSelected)
      .op("SelectGun", &WeaponHolder::SelectGun);
  registry.component<Crosshair>("Crosshair").field("size", &Crosshair::size);
  // hitUntil_ is not listed, so a hit flag raised through the registry gets no window of its own
  // and falls at the next update past the old time.
  registry.component<DamageManager>("DamageManager")
      .field("hitPoints", &DamageManager::hitPoints)
      .field("scoreValue", &DamageManager::scoreValue)
      .field("deathKind", &DamageManager::deathKind)
      .field("hitDuration", &DamageManager::hitDuration)
      .privateField("dead", &DamageManager::dead)
      .privateField("hit", &DamageManager::hit)
      .privateField("bodyHit", &DamageManager::bodyHit)
      .privateField("lastDistance", &DamageManager::lastDistance)
      .privateField("lastSuffix", &DamageManager::lastSuffix)
      .privateField("lastForce", &DamageManager::lastForce)
      .privateField("lastDamage", &DamageManager::lastDamage)
      .op("ApplyDamage", &DamageManager::ApplyDamage)
      .op("BodyHit", &DamageManager::BodyHit);

  Gun::registerType(registry);

  // Only data is listed, no operations: launch and advance are reached from C++ alone.
  registry.component<Bullet>("Bullet")
      .field("damage", &Bullet::damage)
      .field("hitForce", &Bullet::hitForce)
      .field("velocity", &Bullet::velocity)
      .field("gravity", &Bullet::gravity)
      .field("range", &Bullet::range)
      .field("lookAheadDistance", &Bullet::lookAheadDistance)
      .privateField("shotOrigin", &Bullet::shotOrigin)
      .privateField("travelled", &Bullet::travelled)
      .privateField("targetDetected", &Bullet::targetDetected)
      .privateField("struck", &Bullet::struck)
      .privateField("shooter", &Bullet::shooter)
      .privateField("actionCamera", &Bullet::actionCamera)
      .privateField("preset", &Bullet::preset)
      .privateField("hitPoint", &Bullet::hitPoint);

  BulletHitReceiver::registerType(registry);

  registry.component<HitEffect>("HitEffect")
      .field("kind", &HitEffect::kind)
      .field("lifetime", &HitEffect::lifetime)
      .field("size", &HitEffect::size)
      .privateField("age", &HitEffect::age);

  // The preset base: a preset that only does the base's work; the game's presets derive from it.
  using Hook = void (ActionPreset::*)(Ref<GameObject>, Ref<BulletHitReceiver>, glm::vec3);
  // These are pointers to virtual members, so an operation called on a derived preset runs that
  // preset's override. BulletRemoved is not offered as an operation.
  registry.component<ActionPreset>("ActionPreset")
      .field("ActionCam", &ActionPreset::ActionCam)
      .op("Shoot", &ActionPreset::Shoot)
      .op("FirstDetected", static_cast<Hook>(&ActionPreset::FirstDetected))
      .op("TargetDetected", static_cast<Hook>(&ActionPreset::TargetDetected))
      .op("TargetHited", static_cast<Hook>(&ActionPreset::TargetHited));

  ActionCamera::registerType(registry);

  registry.component<SniperScope>("SniperScope")
      .field("zoomLevels", &SniperScope::zoomLevels)
      .field("maxZoomScale", &SniperScope::maxZoomScale)
      .field("ease", &SniperScope::ease)
      .field("camera", &SniperScope::camera)
      .field("hideWhileScoped", &SniperScope::hideWhileScoped)
      .field("weaponHolder", &SniperScope::weaponHolder)
      .privateField("zoomLevel", &SniperScope::zoomLevel)
      .privateField("plainFieldOfView", &SniperScope::plainFieldOfView)
      .privateField("sensitivityScale", &SniperScope::sensitivityScale)
      .op("ZoomIn", &SniperScope::ZoomIn)
      .op("ZoomOut", &SniperScope::ZoomOut)
      .op("ToggleZoom", &SniperScope::ToggleZoom)
      .op("SetZoom", &SniperScope::SetZoom)
      .op("SetZoomLevel", &SniperScope::SetZoomLevel)
      .info()
      .validate = [](const Component& c) -> std::string {
    for (float f : static_cast<const SniperScope&>(c).zoomLevels) {
      // Written as a negated range so that NaN, which fails every comparison, is reported too.
      // Exactly 0 and exactly 180 are refused. targetFieldOfView depends on this, since it divides
      // by the first level and raises the ratio to a power.
      if (!(f > 0.0f && f < 180.0f))
        return "zoomLevels holds " + std::to_string(f) +
               ": a field of view is above 0 and below 180 degrees";
    }
    // An empty list passes here; SniperScope::onStart logs it instead.
    return "";
  };

  registry.component<BloodHitFilter>("BloodHitFilter")
      .field("LightReflect", &BloodHitFilter::LightReflect);
}

}  // namespace bf
