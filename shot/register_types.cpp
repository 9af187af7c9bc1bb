/*
 * Registers the shot components and connects the shooter kit to the game's stored state.
 * registerShotTypes first fills the kit's ShooterHooks: a strike callback, a source of gun
 * statistics and a lookup of the equipped gun. The statistics come from GameConstants, where the
 * stored upgrade level picks a row of text that is converted to numbers here. The component
 * entries follow, with inherited members added before the game's own.
 */
#include "shot/types.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/scene/registry.h"
#include "platform/player/shooter_registration.h"
#include "shot/AP_BulletFollowPresetnew.h"
#include "shot/Hit_Body.h"
#include "shot/NewCameraEffectScript.h"
#include "shot/SlowMo.h"
#include "state/GameConstants.h"

namespace bf {

namespace {

float statValue(const std::vector<std::string>& row, size_t i) {
  // A missing or empty cell counts as 0; the assault tables leave max zoom empty, so those guns
  // get 0.
  if (i >= row.size() || row[i].empty()) return 0.0f;
  return std::strtof(row[i].c_str(), nullptr);
}

// The weapon tables' row for a gun at its stored upgrade level: power, recoil time, stability,
// max zoom, reload time, capacity.
bool weaponTableStats(Gun& gun, int kind, int index) {
  // On false the gun has not been touched; every assignment comes after the last check.
  if (index < 0 || index >= GameConstants::kGuns) return false;
  int level = kind == 0 ? GameConstants::GetSniperLevelUpdate(index)
                        : GameConstants::GetAssaultLevelUpdate(index);
  // A stored level outside the table is pulled to its nearest end, so 7 reads the last row and -1
  // the first.
  level = std::clamp(level, 0, GameConstants::kLevels - 1);
  const std::vector<std::string>& row = kind == 0 ? GameConstants::getUpdatesSniper(index, level)
                                                  : GameConstants::getUpdatesAssault(index, level);
  if (row.size() < 6) return false;
  // Sniper gun 0 at level 1 gives damage 30, an interval of 4.5 times recoilToInterval, max zoom
  // 40, reload 2.7 and a magazine of 2. Column 2, stability, is not copied to the gun.
  gun.damage = static_cast<int>(statValue(row, 0));
  gun.fireInterval = statValue(row, 1) * gun.recoilToInterval;
  gun.maxZoom = statValue(row, 3);
  gun.reloadTime = statValue(row, 4);
  // At least one round, even when the cell is empty or 0.
  gun.magazine = std::max(static_cast<int>(statValue(row, 5)), 1);
  return true;
}

void installKitHooks(ShooterHooks& hooks) {
  // Every strike of a bullet, on anything, puts the level's deer to flight.
  hooks.strike.push_back([](const RaycastHit&, Bullet&) { GameConstants::setRunawayCall(1); });
  hooks.statsSource = weaponTableStats;
  // The store is read on each call, so a newly equipped gun is seen the next time the kit asks.
  hooks.equippedGun = [](int kind) {
    return kind == 0 ? GameConstants::getGunSniper() : GameConstants::getGunAssault();
  };
}

}  // namespace

}  // namespace bf

void AP_BulletFollowPresetnew::registerType(bf::Registry& registry) {
  auto follow = registry.component<AP_BulletFollowPresetnew>("AP_BulletFollowPresetnew");
  bf::addPresetMembers(follow)
      .field("ZoomMulti", &AP_BulletFollowPresetnew::ZoomMulti)
      .privateField("detected", &AP_BulletFollowPresetnew::detected);
}

namespace bf {

void registerShotTypes(Registry& registry) {
  // The strike callback is appended, not replaced, so a second call on the same registry would add
  // it twice.
  installKitHooks(registry.library<ShooterHooks>());

  AP_BulletFollowPresetnew::registerType(registry);

  auto closeUp = registry.component<NewCameraEffectScript>("NewCameraEffectScript");
  addPresetMembers(closeUp).field("ZoomMulti", &NewCameraEffectScript::ZoomMulti);

  auto body = registry.component<Hit_Body>("Hit_Body");
  BulletHitReceiver::registerFields(body)
      .field("Suffix", &Hit_Body::Suffix)
      .field("DamageMult", &Hit_Body::DamageMult)
      .field("damageManage", &Hit_Body::damageManage)
      .field("Ass", &Hit_Body::Ass)
      .field("Body", &Hit_Body::Body);

  registry.component<SlowMo>("SlowMo");
}

}  // namespace bf
