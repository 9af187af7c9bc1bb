/*
 * Registers a single type, GameSceneManager, with four fields and two operations of the descent:
 * StartParashoot begins it and parachootReached takes the arrival. The strings are the names
 * callers look up.
 */
#include "story/types.h"

#include "level/gameLevelManagerScript.h"
#include "platform/registry.h"
#include "story/GameSceneManager.h"

namespace bf {

void registerStoryTypes(Registry& registry) {
  registry.component<GameSceneManager>("GameSceneManager")
      .field("parashoot", &GameSceneManager::parashoot)
      .field("gameSpawners", &GameSceneManager::gameSpawners)
      .field("gameGoals", &GameSceneManager::gameGoals)
      .field("GLMS", &GameSceneManager::GLMS)
      .op("StartParashoot", &GameSceneManager::StartParashoot)
      .op("parachootReached", &GameSceneManager::parachootReached);
}

}  // namespace bf
