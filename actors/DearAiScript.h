#pragma once
// The deer. It obeys the walking nodes' messages (walk on, turn back, run, stop, face something,
// pause, fail the level), flees to the level's run-away point once any shot has hit anything,
// and, when its damage receiver reports it dead, lies down, drops its markers, reports the kill
// once and is removed two seconds later.
//
// One behaviour for both modes: DeerBehaviour<Controller> differs only in the level controller
// it reports to: sniper levels use DearAiScript, assault levels DearAiAssaultScript.
#include <string>

#include "actors/enemyNaviagtorScript.h"
#include "actors/facing.h"
#include "actors/walkingStateScript.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/navigation.h"
#include "platform/object.h"
#include "platform/sequence.h"
#include "platform/shooter.h"
#include "state/GameConstants.h"

class sniperLevelScript;
class assaultLevelPlayerScript;

template <class Controller>
class DeerBehaviour : public bf::Component {
 public:
  bf::Ref<bf::Animation> Anim;         // private
  bf::Ref<bf::GameObject> target;
  bf::Ref<bf::GameObject> runawayTarget;
  bf::Ref<bf::NavAgent> NMA;           // private
  bf::Ref<bf::DamageManager> GDM;      // private
  bf::Ref<enemyNaviagtorScript> ENS;   // private
  bf::Ref<Controller> sLS;             // private
  bool check = false;                  // private: the death has been handled
  bool deathCall = true;               // private: the kill report is still to be sent
  std::string WalkAnimation;
  std::string RunAnimation;
  std::string IdleAnimation;
  std::string DeathAnimation;
  bf::Ref<bf::GameObject> tempTarget;  // private

  // Movement modes, by an exact comparison: 1.5 walks, 0 stops, anything else runs.
  static constexpr float kWalk = 1.5f;

  void SetTarget1(bf::Ref<bf::GameObject> targett, bf::Ref<bf::GameObject> RunawayNodett,
                  bf::Ref<Controller> sLSt) {
    target = targett;
    runawayTarget = RunawayNodett;
    sLS = sLSt;
  }
  void SetTarget(bf::Ref<bf::GameObject> t) { target = t; }

  void setAgentSpeed(float speed) {
    if (speed == kWalk) {
      move("speed  1.5", 5.0f, 1.0f, WalkAnimation);
    } else if (speed == 0.0f) {
      engine().log().info("speed  0");
      if (NMA) {
        NMA->speed = 0.0f;
        NMA->acceleration = 0.0f;
      }
      crossFade(IdleAnimation);
    } else {
      move("speed  3", 7.0f, 2.0f, RunAnimation);
    }
  }

  void messageFromNodeToTarget(bf::Ref<bf::GameObject> FunTarget, int state) {
    auto needsTarget = [&] {
      if (FunTarget) return true;
      engine().log().error(object().path() + ": node message " + std::to_string(state) +
                           " came without a target; ignored");
      return false;
    };
    switch (state) {
      case 1:
      case 2:
        if (!needsTarget()) return;
        target = FunTarget;
        setAgentSpeed(kWalk);
        if (auto* walking = getComponent<walkingStateScript>()) walking->ChangeState(state == 1);
        break;
      case 3:
        if (!needsTarget()) return;
        target = FunTarget;
        setAgentSpeed(kWalk);
        break;
      case 4:
        target = FunTarget;
        setAgentSpeed(0.0f);
        break;
      case 5:
        setAgentSpeed(0.0f);
        tempTarget = FunTarget;
        startSequence(lookAtSequence());
        break;
      case 6:
        if (!needsTarget()) return;
        target = FunTarget;
        setAgentSpeed(3.0f);
        break;
      case 7:
        tempTarget = FunTarget;
        startSequence(pauseSequence());
        break;
      case 8:
        setAgentSpeed(0.0f);
        if (sLS) sLS->LevelFail();
        break;
      case 9:
        setAgentSpeed(0.0f);
        break;
      case 10:
        target = FunTarget;
        break;
      default:
        break;
    }
  }

  void DeathCall() {
    check = true;
    if (NMA) NMA->setEnabled(false);
    crossFade(DeathAnimation);
    if (ENS) {
      ENS->SetNaviagtiojnOff();
      ENS->setEnabled(false);
    }
    engine().destroy(&object(), kRemoveAfter);
    if (deathCall) {
      deathCall = false;
      if (sLS) sLS->levelEnemyHit();
    }
  }

  void RunAwayCall(bf::Ref<bf::GameObject>) {
    target = runawayTarget;
    setAgentSpeed(3.0f);
  }

  // The death pose without a report; a later death is then neither handled nor reported.
  void CallDeath() {
    check = true;
    if (NMA) NMA->speed = 0.0f;
    crossFade(DeathAnimation);
    target = object().ref();
  }

  static constexpr double kRemoveAfter = 2.0;     // seconds of game time
  static constexpr double kLookEvery = 0.5;
  static constexpr double kPauseFor = 5.0;

 protected:
  void onCreate() override {
    if (auto* a = getComponent<bf::Animation>()) Anim = a->template refAs<bf::Animation>();
    if (auto* n = getComponent<bf::NavAgent>()) NMA = n->template refAs<bf::NavAgent>();
    if (auto* d = getComponent<bf::DamageManager>()) GDM = d->template refAs<bf::DamageManager>();
    if (auto* e = getComponent<enemyNaviagtorScript>()) ENS = e->template refAs<enemyNaviagtorScript>();
  }

  void onUpdate() override {
    const bool dead = GDM && GDM->dead;
    if (dead && !check) DeathCall();
    if (GameConstants::getRunawayCall() == 1 && !dead) {
      target = runawayTarget;
      setAgentSpeed(3.0f);
    }
  }

 private:
  void crossFade(const std::string& clip) {
    if (Anim && !clip.empty()) Anim->CrossFade(clip);
  }

  // Walk and run: the destination is taken once, now; a target that moves is not followed.
  void move(const char* line, float speed, float acceleration, const std::string& clip) {
    engine().log().info(line);
    bf::GameObject* to = target.get();
    if (NMA) {
      if (to) NMA->SetDestination(to->position());
      NMA->speed = speed;
      NMA->acceleration = acceleration;
    }
    if (to) faceLevel(object(), to->position());
    crossFade(clip);
  }

  bf::Sequence lookAtSequence() {
    while (true) {
      co_await bf::waitSeconds(kLookEvery);
      if (tempTarget) faceLevel(object(), tempTarget->position());
    }
  }

  bf::Sequence pauseSequence() {
    setAgentSpeed(0.0f);
    co_await bf::waitSeconds(kPauseFor);
    target = tempTarget;
    if (target) setAgentSpeed(kWalk);
  }
};

class DearAiScript : public DeerBehaviour<sniperLevelScript> {};
class DearAiAssaultScript : public DeerBehaviour<assaultLevelPlayerScript> {};
