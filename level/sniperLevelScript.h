#pragma once
// One sniper level: places the sniper player, spawns the level's deer one by one after random
// pauses, counts the clock down once a second, counts the kills and ends the level through the
// level manager (HuntLevelScript). A new deer stands at its spawn point's position, unturned.
#include <string>

#include "level/HuntLevelScript.h"

class sniperLevelScript : public HuntLevelScript {
 public:
  bf::Ref<bf::GameObject> playersniper;

  sniperLevelScript()
      : HuntLevelScript({.counterTextBeforeSequences = true, .speedUpMax = 4, .speedUpMin = 3}) {}
  const bf::Ref<bf::GameObject>& player() const override { return playersniper; }

  static std::string validate(const sniperLevelScript& level) {
    return HuntLevelScript::validate(level, "playersniper");
  }

 protected:
  bf::GameObject* placeDeer(const bf::TemplateRef& tmpl, bf::GameObject* point) override;
  void handOver(bf::GameObject& deer) override;
};
