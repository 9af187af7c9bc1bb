#include "level/sniperLevelScript.h"

#include "actors/DearAiScript.h"
#include "actors/enemyNaviagtorScript.h"
#include "platform/engine.h"
#include "state/GameConstants.h"

using bf::GameObject;

void sniperLevelScript::onStart() {
  GameConstants::setIndecators(0);
  GameConstants::setRunawayCall(0);
  if (playersniper && gameSpawners) {
    playersniper->setPosition(gameSpawners->position());
    playersniper->setRotation(gameSpawners->rotation());
  }
  if (playersniper) playersniper->setActive(true);
  if (controlCanvas) controlCanvas->setActive(true);
  if (LevelEnemyCounterText) LevelEnemyCounterText->text = std::to_string(enemycount - counter);
  startSequence(spawnSequence());
  startSequence(timerSequence());
}

bf::Sequence sniperLevelScript::spawnSequence() {
  while (true) {
    if (nodeCounter >= static_cast<int>(EnemySpawnpoint.size())) nodeCounter = 0;
    // Once every deer is out, the last pause is a shorter one.
    if (!WaveEnemySpawnerCheck && counter >= enemycount && enemystatecheck) {
      enemystatecheck = false;
      spawnMax -= 4;
      spawnmin -= 3;
    }
    int pause = engine().random().range(spawnmin, spawnMax);
    co_await bf::waitSeconds(pause);
    if (playersniper) playersniper->setActive(true);
    if (counter >= enemycount) co_return;
    spawnOne();
  }
}

void sniperLevelScript::spawnOne() {
  auto& log = engine().log();
  if (gorillaEnemy.empty() || EnemySpawnpoint.empty()) {
    // Refused at load; a level changed at run time still must not crash.
    log.error("sniperLevelScript on " + object().path() + " has no deer templates or no spawn points");
    ++counter;
    return;
  }
  const bf::TemplateRef& tmpl = gorillaEnemy[engine().random().range(0, static_cast<int>(gorillaEnemy.size()))];
  GameObject* point = EnemySpawnpoint[nodeCounter].get();
  glm::vec3 at = point ? point->position() : glm::vec3(0.0f);
  if (!point) log.error("sniperLevelScript on " + object().path() + ": spawn point " + std::to_string(nodeCounter) + " is gone");
  GameObject* deer = engine().instantiate(tmpl, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  if (deer) {
    if (auto* ai = deer->getComponent<DearAiScript>()) {
      ai->SetTarget1(playersniper, RunAwayNode, refAs<sniperLevelScript>());
    } else {
      log.error("The deer copy " + deer->path() + " has no DearAiScript");
    }
  }
  ++counter;
  GameObject* on = engine().instantiate(OnscreenImage, parentOfIndicators.get());
  GameObject* off = engine().instantiate(OffScreenImage, parentOfIndicators.get());
  if (deer) {
    if (auto* ens = deer->getComponent<enemyNaviagtorScript>()) {
      ens->setIndicators(on ? on->ref() : bf::Ref<GameObject>(), off ? off->ref() : bf::Ref<GameObject>(), cameraPPP);
    } else {
      log.error("The deer copy " + deer->path() + " has no enemyNaviagtorScript");
    }
    deer->setActive(true);
  }
  ++nodeCounter;
  if (nodeCounter >= static_cast<int>(EnemySpawnpoint.size())) nodeCounter = 0;
}

bf::Sequence sniperLevelScript::timerSequence() {
  while (true) {
    co_await bf::waitSeconds(1);
    if (LevelTimer <= 0) {
      if (GLMS) GLMS->LevelFailActivator();
      hideControls();
      co_return;
    }
    LevelTimer -= 1;
    if (timerText) timerText->text = std::to_string(LevelTimer);
  }
}

void sniperLevelScript::hideControls() {
  if (controlCanvas) controlCanvas->setActive(false);
}

void sniperLevelScript::levelEnemyHit() {
  counter1 += 1;
  if (counter1 == enemycount) {
    LevelComplete();
    hideControls();
  }
  if (LevelEnemyCounterText) LevelEnemyCounterText->text = std::to_string(enemycount - counter1);
}

void sniperLevelScript::LevelComplete() {
  hideControls();
  if (GLMS) GLMS->LevelCompleteActivator(playersniper, LevelCompleteCoins, enemycount);
}

void sniperLevelScript::LevelFail() {
  hideControls();
  if (GLMS) GLMS->LevelFailActivator();
}

void sniperLevelScript::LevelFailDeactivateController() { hideControls(); }

std::string sniperLevelScript::validate(const sniperLevelScript& s) {
  if (!s.playersniper) return "playersniper is not set: the level has no player";
  if (!s.GLMS) return "GLMS is not set: the level has no level manager";
  if (s.enemycount < 0) return "enemycount is negative (" + std::to_string(s.enemycount) + ")";
  if (s.enemycount > 0 && s.EnemySpawnpoint.empty()) return "EnemySpawnpoint is empty: the level has no spawn points";
  if (s.enemycount > 0 && s.gorillaEnemy.empty()) return "gorillaEnemy is empty: the level has no deer templates";
  for (size_t i = 0; i < s.EnemySpawnpoint.size(); ++i) {
    if (!s.EnemySpawnpoint[i]) return "EnemySpawnpoint[" + std::to_string(i) + "] is null";
  }
  for (size_t i = 0; i < s.gorillaEnemy.size(); ++i) {
    if (s.gorillaEnemy[i].empty()) return "gorillaEnemy[" + std::to_string(i) + "] names no template";
  }
  if (s.spawnmin > s.spawnMax) return "spawnmin (" + std::to_string(s.spawnmin) + ") is above spawnMax (" +
                                      std::to_string(s.spawnMax) + ")";
  return {};
}
