#include "story/GameSceneManager.h"

#include "actors/movers.h"
#include "level/gameLevelManagerScript.h"
#include "platform/engine.h"
#include "state/GameConstants.h"

void GameSceneManager::StartParashoot() {
  if (!parashoot) return;
  const int level = GameConstants::levelSelected;
  auto pick = [&](const std::vector<bf::Ref<bf::GameObject>>& points, const char* what) {
    if (level >= 0 && level < static_cast<int>(points.size()) && points[level]) return points[level];
    engine().log().error("GameSceneManager on " + object().path() + ": no " + what + " for level " +
                         std::to_string(level));
    return bf::Ref<bf::GameObject>();
  };
  bf::Ref<bf::GameObject> start = pick(gameSpawners, "parachute start");
  bf::Ref<bf::GameObject> goal = pick(gameGoals, "parachute goal");
  if (auto* mover = parashoot->getComponent<movetoApointScript>()) {
    mover->ObjectSetter(start, goal, refAs<GameSceneManager>());
  }
  parashoot->setActive(true);
}

void GameSceneManager::parachootReached() {
  if (GLMS) GLMS->StartLevel();
  if (parashoot) parashoot->setActive(false);
}
