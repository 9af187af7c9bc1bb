#include "level/types.h"

#include "level/GameplayManager.h"
#include "level/gameLevelManagerScript.h"
#include "level/sniperLevelScript.h"
#include "platform/registry.h"

namespace bf {

void registerLevelTypes(Registry& registry) {
  using M = gameLevelManagerScript;
  registry.component<M>("gameLevelManagerScript")
      .field("leveObjSniper", &M::leveObjSniper)
      .field("leveObjAssault", &M::leveObjAssault)
      .field("levelObjectActivate", &M::levelObjectActivate)
      .field("LevelCompleteObjectiveText", &M::LevelCompleteObjectiveText)
      .field("LevelCompleteResultText", &M::LevelCompleteResultText)
      .field("LevelCompleteCoinsText", &M::LevelCompleteCoinsText)
      .field("LevelFailObjectiveText", &M::LevelFailObjectiveText)
      .field("LevelComplete", &M::LevelComplete)
      .field("LevelFail", &M::LevelFail)
      .field("LevelPause", &M::LevelPause)
      .field("ActionCamera", &M::ActionCamera)
      .privateField("levelendcheck", &M::levelendcheck)
      .field("LoadingScreen", &M::LoadingScreen)
      .field("AssaultController", &M::AssaultController)
      .field("SniperController", &M::SniperController)
      .op("StartLevel", &M::StartLevel)
      .op("LevelCompleteActivator", &M::LevelCompleteActivator)
      .op("LevelFailActivator", &M::LevelFailActivator)
      .op("ActivatePause", &M::ActivatePause)
      .op("DeActivatePause", &M::DeActivatePause)
      .op("HomeJump", &M::HomeJump)
      .op("LevelRestart", &M::LevelRestart)
      .op("InGameInterstitialCall", &M::InGameInterstitialCall);

  registry.component<GameplayManager>("GameplayManager")
      .field("LevelText", &GameplayManager::LevelText)
      .field("LevelTypes", &GameplayManager::LevelTypes)
      .field("SniperLevels", &GameplayManager::SniperLevels)
      .field("AssaultLevels", &GameplayManager::AssaultLevels);

  using S = sniperLevelScript;
  auto s = registry.component<S>("sniperLevelScript");
  s.field("playersniper", &S::playersniper)
      .field("gameSpawners", &S::gameSpawners)
      .field("EnemySpawnpoint", &S::EnemySpawnpoint)
      .field("gorillaEnemy", &S::gorillaEnemy)
      .field("enemycount", &S::enemycount)
      .privateField("counter", &S::counter)
      .privateField("counter1", &S::counter1)
      .field("LevelTimer", &S::LevelTimer)
      .field("timerText", &S::timerText)
      .field("GLMS", &S::GLMS)
      .field("spawnMax", &S::spawnMax)
      .field("spawnmin", &S::spawnmin)
      .field("WaveEnemySpawnerCheck", &S::WaveEnemySpawnerCheck)
      .field("OnActive", &S::OnActive)
      .field("OnscreenImage", &S::OnscreenImage)
      .field("OffScreenImage", &S::OffScreenImage)
      .field("parentOfIndicators", &S::parentOfIndicators)
      .field("cameraPPP", &S::cameraPPP)
      .field("controlCanvas", &S::controlCanvas)
      .field("LevelCompleteCoins", &S::LevelCompleteCoins)
      .field("LevelEnemyCounterText", &S::LevelEnemyCounterText)
      .privateField("enemystatecheck", &S::enemystatecheck)
      .field("RunAwayNode", &S::RunAwayNode)
      .privateField("nodeCounter", &S::nodeCounter)
      .op("levelEnemyHit", &S::levelEnemyHit)
      .op("LevelComplete", &S::LevelComplete)
      .op("LevelFail", &S::LevelFail)
      .op("LevelFailDeactivateController", &S::LevelFailDeactivateController);
  s.info().validate = [](const Component& c) { return S::validate(static_cast<const S&>(c)); };
}

}  // namespace bf
