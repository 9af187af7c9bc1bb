/*
 * Applies hits and healing to the hunter's health and shows the result in the bar, the blood
 * filter and the level's failure. Both handlers end in a check that either fails the level with
 * the filter at full strength or looks the health up in one shared band table. The sniper handler
 * keeps its own health number; the assault handler leaves the number to the framework and reads it
 * back through currentHealth().
 */
#include "player/playerDamageHandlerScript.h"

#include <array>

namespace {

struct Band {
  float low;
  float high;
  float intensity;
};

// Health from 10 to 99 in tens, the filter stronger the lower it is.
constexpr std::array<Band, 9> kBands = {{{10, 20, 0.9f},
                                         {20, 30, 0.8f},
                                         {30, 40, 0.7f},
                                         {40, 50, 0.6f},
                                         {50, 60, 0.5f},
                                         {60, 70, 0.4f},
                                         {70, 80, 0.3f},
                                         {80, 90, 0.2f},
                                         {90, 99, 0.1f}}};

void setFilter(const bf::Ref<bf::BloodHitFilter>& filter, float intensity) {
  if (filter) filter->LightReflect = intensity;
}

void setBar(const bf::Ref<bf::Image>& bar, float health) {
  if (bar) bar->fillAmount = health / 100.0f;
}

void fail(const bf::Ref<gameLevelManagerScript>& glms) {
  if (glms) glms->LevelFailActivator(gameLevelManagerScript::kWounded);
}

}  // namespace

std::optional<float> sniperBloodBand(float h) {
  for (const Band& b : kBands) {
    // Both bounds are strict: 25 gives 0.8, but exactly 20 falls between two bands and gives
    // nothing.
    if (b.low < h && h < b.high) return b.intensity;
  }
  return std::nullopt;
}

std::optional<float> assaultBloodBand(float h) {
  for (const Band& b : kBands) {
    // The lower bound counts here, so exactly 20 gives 0.8; 99 and above, and anything below 10,
    // still give nothing.
    if (b.low <= h && h < b.high) return b.intensity;
  }
  return std::nullopt;
}

void playerDamageHandlerScript::DecreaseHealth(float a) {
  health -= a;
  checkHealth();
}

void playerDamageHandlerScript::IncreaseHealth(float a) {
  health += a;
  checkHealth();
}

void playerDamageHandlerScript::checkHealth() {
  setBar(HealthSlider, health);
  if (health < 0.0f) {
    setFilter(EffectBlood, 1.0f);
    fail(GLMS);
  }
  // No band reaches below 10, so after a death this lookup finds nothing and the full filter set
  // above stays.
  if (auto band = sniperBloodBand(health)) setFilter(EffectBlood, *band);
}

void playerDamageHandlerAssaultScript::Damage(float amount) {
  // The record must be applied first, since the bar and the check both read the health it leaves.
  applyRecord(bf::DamageInfo{amount, {}});
  setBar(HealthSlider, currentHealth());
  checkCurrentHealth();
}

void playerDamageHandlerAssaultScript::Damage(const bf::DamageInfo& info) {
  applyRecord(info);
  checkCurrentHealth();
}

void playerDamageHandlerAssaultScript::checkCurrentHealth() {
  if (currentHealth() <= 0.0f) {
    setFilter(EffectBlood, 1.0f);
    fail(GLMS);
    return;
  }
  if (auto band = assaultBloodBand(currentHealth())) setFilter(EffectBlood, *band);
}
