/*
 * Turns numbered node messages into a target and a speed for a civilian's navigation agent and
 * animator. Messages only store the target; a loop started at creation hands its position to the
 * agent every 0.3 s, so a new target takes effect at the loop's next step. Pausing and facing run
 * as sequences of their own and read a second target, which leaves the walking target alone until
 * a pause ends.
 */
#include "actors/CiviliaAnimationScript.h"

#include "actors/facing.h"
#include "actors/walkingStateScript.h"
#include "platform/scene/engine.h"

void CiviliaAnimationScript::onCreate() {
  if (auto* n = getComponent<bf::NavAgent>()) NMG = n->refAs<bf::NavAgent>();
  startSequence(refreshSequence());
}

void CiviliaAnimationScript::setAnim(int value) {
  if (auto* a = getComponent<bf::Animator>()) a->SetInteger("anim", value);
}

void CiviliaAnimationScript::setAgentSpeed(float speed) {
  // The comparison is exact, so callers pass the literals 1.5f and 0.0f; a speed of 1.4 would
  // select animation 3, the same as 3.0.
  setAnim(speed == 1.5f ? 1 : speed == 0.0f ? 2 : 3);
  if (NMG) NMG->speed = speed;
}

void CiviliaAnimationScript::messageFromNodeToTarget(bf::Ref<bf::GameObject> FunTarget, int state) {
  switch (state) {
    case 1:
    case 2:
      target = FunTarget;
      setAgentSpeed(1.5f);
      if (auto* walking = getComponent<walkingStateScript>()) walking->ChangeState(state == 1);
      break;
    case 3:
      target = FunTarget;
      setAgentSpeed(1.5f);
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
      target = FunTarget;
      setAgentSpeed(3.0f);
      break;
    case 7:
      tempTarget = FunTarget;
      startSequence(pauseSequence());
      break;
    case 8:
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

void CiviliaAnimationScript::RunAwayCall(bf::Ref<bf::GameObject> t) {
  target = t;
  if (!check) setAgentSpeed(3.0f);
}

void CiviliaAnimationScript::CallDeath() {
  check = true;
  if (NMG) NMG->speed = 0.0f;
  setAnim(2);
  if (auto* a = getComponent<bf::Animator>()) a->SetBool("DeathCheck", true);
  // The refresh loop keeps running after death; with itself as target, the civilian is sent to
  // where it already stands.
  target = object().ref();
}

bf::Sequence CiviliaAnimationScript::refreshSequence() {
  while (true) {
    co_await bf::waitSeconds(kRefresh);
    if (target && NMG) NMG->SetDestination(target->position());
  }
}

bf::Sequence CiviliaAnimationScript::lookAtSequence() {
  while (true) {
    co_await bf::waitSeconds(0.5);
    if (tempTarget) faceLevel(object(), tempTarget->position());
  }
}

bf::Sequence CiviliaAnimationScript::pauseSequence() {
  setAgentSpeed(0.0f);
  co_await bf::waitSeconds(5.0);
  // Read only after the wait, so a message that replaces tempTarget during the five seconds
  // decides where it goes; with none it stays standing.
  target = tempTarget;
  if (target) setAgentSpeed(1.5f);
}
