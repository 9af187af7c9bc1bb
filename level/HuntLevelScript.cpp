#include "level/HuntLevelScript.h"

#include "actors/enemyNaviagtorScript.h"
#include "platform/engine.h"
#include "platform/navigation.h"
#include "state/GameConstants.h"

using bf::GameObject;

void HuntLevelScript::onStart() {
  GameConstants::setIndecators(0);
  GameConstants::setRunawayCall(0);
  GameObject* hunter = player().get();
  if (hunter && gameSpawners) {
    hunter->setPosition(gameSpawners->position());
    hunter->setRotation(gameSpawners->rotation());
  }
  if (hunter) hunter->setActive(true);
  if (controlCanvas) controlCanvas->setActive(true);
  if (rules_.counterTextBeforeSequences) writeRemaining(enemycount - counter);
  startSequence(spawnSequence());
  startSequence(timerSequence());
  if (!rules_.counterTextBeforeSequences) writeRemaining(enemycount - counter1);
}

bf::Sequence HuntLevelScript::spawnSequence() {
  while (true) {
    if (nodeCounter >= static_cast<int>(EnemySpawnpoint.size())) nodeCounter = 0;
    // Once every deer is out, the last pause is a shorter one.
    if (!WaveEnemySpawnerCheck && counter >= enemycount && enemystatecheck) {
      enemystatecheck = false;
      spawnMax -= rules_.speedUpMax;
      spawnmin -= rules_.speedUpMin;
    }
    int pause = engine().random().range(spawnmin, spawnMax);
    co_await bf::waitSeconds(pause);
    if (GameObject* hunter = player().get()) hunter->setActive(true);
    const bool spawns = counter < enemycount;
    if (spawns) spawnOne();
    afterSpawnRun();
    if (!spawns) co_return;
  }
}

void HuntLevelScript::spawnOne() {
  auto& log = engine().log();
  if (gorillaEnemy.empty() || EnemySpawnpoint.empty()) {
    // Refused at load; a level changed at run time still must not crash.
    log.error(typeName() + " on " + object().path() + " has no deer templates or no spawn points");
    ++counter;
    return;
  }
  const bf::TemplateRef& tmpl =
      gorillaEnemy[engine().random().range(0, static_cast<int>(gorillaEnemy.size()))];
  GameObject* point = EnemySpawnpoint[nodeCounter].get();
  if (!point)
    log.error(typeName() + " on " + object().path() + ": spawn point " +
              std::to_string(nodeCounter) + " is gone");
  GameObject* deer = placeDeer(tmpl, point);
  if (deer) handOver(*deer);
  ++counter;
  GameObject* on = engine().instantiate(OnscreenImage, parentOfIndicators.get());
  GameObject* off = engine().instantiate(OffScreenImage, parentOfIndicators.get());
  if (deer) {
    if (auto* ens = deer->getComponent<enemyNaviagtorScript>()) {
      ens->setIndicators(on ? on->ref() : bf::Ref<GameObject>(),
                         off ? off->ref() : bf::Ref<GameObject>(), cameraPPP);
    } else {
      log.error("The deer copy " + deer->path() + " has no enemyNaviagtorScript");
    }
    deer->setActive(true);
  }
  ++nodeCounter;
  if (nodeCounter >= static_cast<int>(EnemySpawnpoint.size())) nodeCounter = 0;
}

bf::Sequence HuntLevelScript::timerSequence() {
  while (true) {
    co_await bf::waitSeconds(1);
    if (LevelTimer <= 0) {
      if (GLMS) GLMS->LevelFailActivator(gameLevelManagerScript::kTime);
      hideControls();
      co_return;
    }
    LevelTimer -= 1;
    if (timerText) timerText->text = std::to_string(LevelTimer);
  }
}

void HuntLevelScript::hideControls() {
  if (controlCanvas) controlCanvas->setActive(false);
}

void HuntLevelScript::writeRemaining(int remaining) {
  if (LevelEnemyCounterText) LevelEnemyCounterText->text = std::to_string(remaining);
}

void HuntLevelScript::levelEnemyHit() {
  counter1 += 1;
  if (counter1 == enemycount) {
    LevelComplete();
    hideControls();
  }
  writeRemaining(enemycount - counter1);
}

void HuntLevelScript::LevelComplete() {
  hideControls();
  if (GLMS) GLMS->LevelCompleteActivator(player(), LevelCompleteCoins, enemycount);
}

// Only the deer behaviour calls this, when a deer reaches a fail node.
void HuntLevelScript::LevelFail() {
  hideControls();
  if (GLMS) GLMS->LevelFailActivator(gameLevelManagerScript::kEscape);
}

void HuntLevelScript::LevelFailDeactivateController() {
  hideControls();
}

std::string HuntLevelScript::validate(const HuntLevelScript& s, const char* playerField) {
  if (!s.player()) return std::string(playerField) + " is not set: the level has no player";
  if (!s.GLMS) return "GLMS is not set: the level has no level manager";
  if (s.enemycount < 0) return "enemycount is negative (" + std::to_string(s.enemycount) + ")";
  if (s.enemycount > 0 && s.EnemySpawnpoint.empty())
    return "EnemySpawnpoint is empty: the level has no spawn points";
  if (s.enemycount > 0 && s.gorillaEnemy.empty())
    return "gorillaEnemy is empty: the level has no deer templates";
  for (size_t i = 0; i < s.EnemySpawnpoint.size(); ++i) {
    if (!s.EnemySpawnpoint[i]) return "EnemySpawnpoint[" + std::to_string(i) + "] is null";
  }
  for (size_t i = 0; i < s.gorillaEnemy.size(); ++i) {
    if (s.gorillaEnemy[i].empty())
      return "gorillaEnemy[" + std::to_string(i) + "] names no template";
  }
  if (s.spawnmin > s.spawnMax)
    return "spawnmin (" + std::to_string(s.spawnmin) + ") is above spawnMax (" +
           std::to_string(s.spawnMax) + ")";
  // A deer copied at a spawn point off the ground's mesh would stand where no agent can walk.
  for (size_t i = 0; i < s.EnemySpawnpoint.size(); ++i) {
    std::string off = bf::offNavMesh(*s.EnemySpawnpoint[i]);
    if (!off.empty()) return "EnemySpawnpoint[" + std::to_string(i) + "] " + off;
  }
  return {};
}

void HuntLevelScript::logMissing(GameObject& deer, const char* what) {
  engine().log().error("The deer copy " + deer.path() + " has no " + what);
}
