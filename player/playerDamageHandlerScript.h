#pragma once
// The hunter's health in both forms. Sniper mode: playerDamageHandlerScript on the sniper rig, hurt
// by the sniper attackers. Assault mode: the framework's damage handler on the walking rig with
// this game's additions (playerDamageHandlerAssaultScript). Both drive the health bar and the
// blood-hit filter as health falls, and fail the level through the level manager when the hunter
// dies. The two checks differ: the sniper's blood bands have strict bounds and only health below
// 0 is death; the assault's bands include their lower bound and health at 0 is death already.
#include <optional>

#include "actors/HuntLevel.h"
#include "level/gameLevelManagerScript.h"
#include "platform/player/first_person.h"
#include "platform/scene/object.h"
#include "platform/player/shooter.h"
#include "platform/ui/ui.h"

// The blood filter's intensity for a health value, or nothing when the value leaves it as it was.
std::optional<float> sniperBloodBand(float health);
std::optional<float> assaultBloodBand(float health);

class playerDamageHandlerScript : public bf::Component, public HunterHealth {
 public:
  bf::Ref<gameLevelManagerScript> GLMS;
  bf::Ref<bf::BloodHitFilter> EffectBlood;
  float health = 100.0f;
  bf::Ref<bf::Image> HealthSlider;

  void DecreaseHealth(float a) override;
  void IncreaseHealth(float a);
  void checkHealth();
};

// The framework's player damage handler with the game's fields and health check. An attacker's hit
// (damage by amount) lowers health by the amount, refreshes the bar and runs the check, as the
// framework's own damage records do (they refresh no bar).
class playerDamageHandlerAssaultScript : public bf::FPPlayerDamageHandler {
 public:
  bf::Ref<gameLevelManagerScript> GLMS;
  bf::Ref<bf::BloodHitFilter> EffectBlood;
  bf::Ref<bf::Image> HealthSlider;

  void Damage(float amount) override;
  void Damage(const bf::DamageInfo& info) override;
  void checkCurrentHealth();
};
