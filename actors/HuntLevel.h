#pragma once
// What the animals of a hunt need of the level they are in and of the hunter they strike. The
// level and player folders implement these, so that the animals know neither folder.
#include "platform/scene/object.h"

// The level controller the deer and attackers report to (HuntLevelScript, either mode).
class HuntLevel : public bf::Component {
 public:
  // A deer reached a node that fails the level.
  virtual void LevelFail() = 0;
  // A deer or an attacker is dead; each reports once.
  virtual void levelEnemyHit() = 0;
};

// The sniper rig's health, found on the attacker's target or below it.
class HunterHealth {
 public:
  virtual ~HunterHealth() = default;
  virtual void DecreaseHealth(float a) = 0;
};
