#pragma once
// Attackers: animals that close in on the hunter and strike him. Each frame the attacker chases
// its target while it is farther than 10 units, stops and strikes while it is nearer than 6 (two
// strikes a second, from a timed sequence), and between the two goes on as it was. When its damage
// receiver reports it dead it plays its death clip, drops its markers, reports the kill once (to a
// controller, when it has one) and is removed two seconds later.
//
// A strike switches the navigation agent off; the chase switches it back on where the attacker
// stands, so an attacker that came near follows a hunter who steps back beyond 10.
//
// One behaviour for both modes: EnemyAIScript (sniper levels) hurts the sniper rig's health
// (playerDamageHandlerScript); EnemyAiAssaultScript (assault levels) the walking rig's framework
// damage handler, by amount.
#include <string>

#include "actors/HuntLevel.h"
#include "actors/enemyNaviagtorScript.h"
#include "platform/animation/animation.h"
#include "platform/scene/engine.h"
#include "platform/navigation/navigation.h"
#include "platform/scene/object.h"
#include "platform/scene/sequence.h"
#include "platform/player/shooter.h"

class AttackerBehaviour : public bf::Component {
 public:
  float damageAmount = 10.0f;
  bf::Ref<bf::GameObject> target;

  static constexpr float kChaseBeyond = 10.0f;
  static constexpr float kStrikeWithin = 6.0f;
  static constexpr float kChaseSpeed = 7.0f;
  static constexpr float kChaseAcceleration = 1.0f;
  static constexpr double kStrikeEvery = 0.5;  // seconds of game time
  static constexpr double kRemoveAfter = 2.0;
  static constexpr const char* kRun = "Run";
  static constexpr const char* kAttack = "Attack Boxing";
  static constexpr const char* kDeath = "Death Back";

  void SetTarget1(bf::Ref<bf::GameObject> targett, bf::Ref<HuntLevel> sLSt) {
    sLS = sLSt;
    target = targett;
  }

  void TargetToMover();

  // Whether its death has been handled, and whether a strike sequence is running.
  bool deathHandled() const { return deathcheck; }
  bool striking() const { return !hitcheck; }

  // Registers EnemyAIScript and EnemyAiAssaultScript: names, fields in their scene order,
  // operations (actors/attackers.cpp).
  static void registerTypes(bf::Registry& registry);

 protected:
  void onStart() override;
  void onUpdate() override { TargetToMover(); }
  // One strike on the target, as the mode hurts the hunter.
  virtual void strike() = 0;

 private:
  bf::Ref<bf::Animation> Anim;
  bf::Ref<bf::NavAgent> NMA;
  bf::Ref<bf::DamageManager> GDM;
  bf::Ref<enemyNaviagtorScript> ENS;
  bf::Ref<HuntLevel> sLS;
  bool deathcheck = false;  // the death has been handled
  bool hitcheck = true;     // no strike sequence is running
  bool deathCall = true;    // the kill report is still to be sent

  void crossFade(const char* clip) {
    if (Anim) Anim->CrossFade(clip);
  }
  bf::Sequence strikeSequence();
};

class EnemyAIScript : public AttackerBehaviour {
 protected:
  void strike() override;
};

class EnemyAiAssaultScript : public AttackerBehaviour {
 protected:
  void strike() override;
};
