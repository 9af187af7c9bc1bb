/*
 * Registers the animal, score, patrol and rotation components in a single function, giving each
 * class a string name and listing its fields and operations as pairs of a name and a member
 * pointer. Nothing is created or run here; the function only fills the registry it is handed.
 */
#include "actors/types.h"

#include "actors/DearAiScript.h"
#include "actors/ScoreManager.h"
#include "actors/enemyNaviagtorScript.h"
#include "actors/movers.h"
#include "actors/walkingStateScript.h"
#include "level/sniperLevelScript.h"
#include "platform/registry.h"
#include "story/GameSceneManager.h"

namespace bf {

// This is a free function, so each member named below, including those passed to privateField, has
// to be reachable from here: it must be public, or its class must make this function a friend.
void registerActorTypes(Registry& registry) {
  // The strings repeat the members' spelling exactly, oddities included. The compiler does not
  // compare the two, so a rename has to be made in both places.
  registry.component<enemyNaviagtorScript>("enemyNaviagtorScript")
      .privateField("OnScreenSprite", &enemyNaviagtorScript::OnScreenSprite)
      .privateField("OffScreenSprite", &enemyNaviagtorScript::OffScreenSprite)
      .field("go", &enemyNaviagtorScript::go)
      .privateField("CC", &enemyNaviagtorScript::CC)
      .privateField("check", &enemyNaviagtorScript::check)
      .op("setIndicators", &enemyNaviagtorScript::setIndicators)
      .op("SetNaviagtiojnOff", &enemyNaviagtorScript::SetNaviagtiojnOff)
      .op("SetNaviagtiojnON", &enemyNaviagtorScript::SetNaviagtiojnON)
      .op("PlaceIndicators", &enemyNaviagtorScript::PlaceIndicators)
      .op("PlaceOffscreen", &enemyNaviagtorScript::PlaceOffscreen);
  registry.component<walkingStateScript>("walkingStateScript")
      .field("walkState", &walkingStateScript::walkState)
      .op("ChangeState", &walkingStateScript::ChangeState)
      .op("GetWalkingState", &walkingStateScript::GetWalkingState);
  // SetTarget1 and SetTarget are separate operations with separate names; neither stands in for
  // the other when one is looked up.
  registry.component<DearAiScript>("DearAiScript")
      .field("target", &DearAiScript::target)
      .field("runawayTarget", &DearAiScript::runawayTarget)
      .privateField("ENS", &DearAiScript::ENS)
      .privateField("sLS", &DearAiScript::sLS)
      .privateField("check", &DearAiScript::check)
      .privateField("deathCall", &DearAiScript::deathCall)
      .field("WalkAnimation", &DearAiScript::WalkAnimation)
      .field("RunAnimation", &DearAiScript::RunAnimation)
      .field("IdleAnimation", &DearAiScript::IdleAnimation)
      .field("DeathAnimation", &DearAiScript::DeathAnimation)
      .privateField("tempTarget", &DearAiScript::tempTarget)
      .op("SetTarget1", &DearAiScript::SetTarget1)
      .op("SetTarget", &DearAiScript::SetTarget);

  registry.component<ScoreManager>("ScoreManager")
      .field("skin", &ScoreManager::skin)
      .field("Score", &ScoreManager::Score)
      .field("BestDistance", &ScoreManager::BestDistance)
      .privateField("lastestDistance", &ScoreManager::lastestDistance)
      .privateField("timeTemp", &ScoreManager::timeTemp)
      .privateField("showdistance", &ScoreManager::showdistance)
      .privateField("scorePlus", &ScoreManager::scorePlus)
      .op("AddScore", &ScoreManager::AddScore);

  // Unlike ObjectMoveToScript below, which also has a MoveToPoints field, this type exposes an
  // operation, ObjectSetter, besides its fields.
  registry.component<movetoApointScript>("movetoApointScript")
      .field("spawnpoint", &movetoApointScript::spawnpoint)
      .field("MoveToPoints", &movetoApointScript::MoveToPoints)
      .field("GSM", &movetoApointScript::GSM)
      .op("ObjectSetter", &movetoApointScript::ObjectSetter);
  registry.component<ObjectMoveToScript>("ObjectMoveToScript")
      .field("MoveToPoints", &ObjectMoveToScript::MoveToPoints)
      .privateField("counter", &ObjectMoveToScript::counter);
  registry.component<roateAlongZScript>("roateAlongZScript")
      .field("rotateSpeedz", &roateAlongZScript::rotateSpeedz);
  registry.component<rotatealongYScript>("rotatealongYScript")
      .field("rotateSpeedz", &rotatealongYScript::rotateSpeedz);
  // Has one speed for each axis, where the two types above register a single rotateSpeedz.
  registry.component<rotationScriptHelper>("rotationScriptHelper")
      .field("rotateSpeedx", &rotationScriptHelper::rotateSpeedx)
      .field("rotateSpeedy", &rotationScriptHelper::rotateSpeedy)
      .field("rotateSpeedz", &rotationScriptHelper::rotateSpeedz);
}

}  // namespace bf
