/*
 * Puts its object at the spawnpoint once on creation, then steps it towards the goal every frame
 * until it arrives.
 */
#include "story/movetoApointScript.h"

#include "actors/movers.h"
#include "story/GameSceneManager.h"

void movetoApointScript::ObjectSetter(bf::Ref<bf::GameObject> spawnpointt,
                                      bf::Ref<bf::GameObject> MoveToPointst,
                                      bf::Ref<GameSceneManager> GSMt) {
  spawnpoint = spawnpointt;
  MoveToPoints = MoveToPointst;
  GSM = GSMt;
}

void movetoApointScript::onCreate() {
  if (!spawnpoint) return;
  object().setPosition(spawnpoint->position());
  object().setRotation(spawnpoint->rotation());
}

void movetoApointScript::onUpdate() {
  if (!MoveToPoints) return;
  glm::vec3 goal = MoveToPoints->position();
  // Checked before moving: a goal 130 units off takes 200 steps of 0.5, then parachootReached runs
  // on each update still within range.
  if (glm::distance(object().position(), goal) <= kArrival) {
    if (GSM) GSM->parachootReached();
    return;
  }
  object().setPosition(moveTowards(object().position(), goal, kStep));
}
