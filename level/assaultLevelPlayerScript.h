#pragma once
// One assault level: as a sniper level (HuntLevelScript), for the assault player. A new deer is a
// child of its spawn point, the template's own position and rotation taken relative to it; after
// every spawn run the player's ammunition component (PlayerBulletAddScript) is switched on; the
// last pause is shortened by one second at each end.
#include <string>

#include "level/HuntLevelScript.h"

class assaultLevelPlayerScript : public HuntLevelScript {
 public:
  bf::Ref<bf::GameObject> playerassault;

  // The player's ammunition component, looked up by this registered name.
  static constexpr const char* kAmmunitionType = "PlayerBulletAddScript";

  assaultLevelPlayerScript()
      : HuntLevelScript({.counterTextBeforeSequences = false, .speedUpMax = 1, .speedUpMin = 1}) {}
  const bf::Ref<bf::GameObject>& player() const override { return playerassault; }

  static std::string validate(const assaultLevelPlayerScript& level) {
    return HuntLevelScript::validate(level, "playerassault");
  }

 protected:
  bf::GameObject* placeDeer(const bf::TemplateRef& tmpl, bf::GameObject* point) override;
  void handOver(bf::GameObject& deer) override;
  void afterSpawnRun() override;
};
