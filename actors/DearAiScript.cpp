/*
 * Drives a deer from node messages, a global run-away flag and its damage receiver. A message sets
 * a target and a speed mode; the mode picks the clip and, for walking and running, sends the agent
 * to the target's present position. Each update looks at death first and then at the run-away
 * flag, which overrides the messages while it stays 1. SetTarget1 supplies the run-away point and
 * the level, and without a level neither a kill nor a failure is reported.
 */
#include "actors/DearAiScript.h"

#include "actors/facing.h"
#include "actors/walkingStateScript.h"
#include "platform/scene/engine.h"
#include "state/GameConstants.h"

void DeerBehaviour::SetTarget1(bf::Ref<bf::GameObject> targett, bf::Ref<bf::GameObject> RunawayNodett,
                               bf::Ref<HuntLevel> sLSt) {
  target = targett;
  runawayTarget = RunawayNodett;
  sLS = sLSt;
}

void DeerBehaviour::setAgentSpeed(float speed) {
  // The argument selects a mode and is not the speed the agent gets: 1.5 gives the agent speed 5
  // and acceleration 1, while 3 gives 7 and 2.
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

void DeerBehaviour::messageFromNodeToTarget(bf::Ref<bf::GameObject> FunTarget, int state) {
  // Guards the messages that set the deer moving. Without a target it would change clip and speed
  // with no new destination, so the whole message is dropped and the earlier target and movement
  // stay.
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
      // The target has to be stored before the speed is set, because move() reads it for the
      // destination and the facing.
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
      // Only stores the target; the agent gets no new destination until the next walk or run.
      target = FunTarget;
      break;
    default:
      break;
  }
}

void DeerBehaviour::DeathCall() {
  // The body stays for two seconds, and this flag keeps the updates in that time from handling the
  // death again.
  check = true;
  if (NMA) NMA->setEnabled(false);
  crossFade(DeathAnimation);
  if (ENS) {
    ENS->SetNaviagtiojnOff();
    ENS->setEnabled(false);
  }
  engine().destroy(&object(), kRemoveAfter);
  if (deathCall) {
    // Cleared before the call, so the report cannot be sent twice even if the level calls back
    // into this object.
    deathCall = false;
    if (sLS) sLS->levelEnemyHit();
  }
}

// The argument is ignored: the deer flees to the point it was given through SetTarget1.
void DeerBehaviour::RunAwayCall(bf::Ref<bf::GameObject>) {
  target = runawayTarget;
  setAgentSpeed(3.0f);
}

void DeerBehaviour::CallDeath() {
  check = true;
  if (NMA) NMA->speed = 0.0f;
  crossFade(DeathAnimation);
  target = object().ref();
}

void DeerBehaviour::onCreate() {
  if (auto* a = getComponent<bf::Animation>()) Anim = a->refAs<bf::Animation>();
  if (auto* n = getComponent<bf::NavAgent>()) NMA = n->refAs<bf::NavAgent>();
  if (auto* d = getComponent<bf::DamageManager>()) GDM = d->refAs<bf::DamageManager>();
  if (auto* e = getComponent<enemyNaviagtorScript>()) ENS = e->refAs<enemyNaviagtorScript>();
}

void DeerBehaviour::onUpdate() {
  const bool dead = GDM && GDM->dead;
  if (dead && !check) DeathCall();
  // Runs on every update while the flag is 1, so a node message that changes target or speed holds
  // only until the next update.
  if (GameConstants::getRunawayCall() == 1 && !dead) {
    target = runawayTarget;
    setAgentSpeed(3.0f);
  }
}

void DeerBehaviour::crossFade(const std::string& clip) {
  if (Anim && !clip.empty()) Anim->CrossFade(clip);
}

void DeerBehaviour::move(const char* line, float speed, float acceleration, const std::string& clip) {
  engine().log().info(line);
  bf::GameObject* to = target.get();
  if (NMA) {
    // With no target the agent keeps its earlier destination but still takes the new speed.
    if (to) NMA->SetDestination(to->position());
    NMA->speed = speed;
    NMA->acceleration = acceleration;
  }
  if (to) faceLevel(object(), to->position());
  crossFade(clip);
}

bf::Sequence DeerBehaviour::lookAtSequence() {
  while (true) {
    co_await bf::waitSeconds(kLookEvery);
    if (tempTarget) faceLevel(object(), tempTarget->position());
  }
}

bf::Sequence DeerBehaviour::pauseSequence() {
  setAgentSpeed(0.0f);
  co_await bf::waitSeconds(kPauseFor);
  target = tempTarget;
  if (target) setAgentSpeed(kWalk);
}
