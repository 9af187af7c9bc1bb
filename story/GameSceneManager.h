#pragma once
// The intro's manager: starts the parachute descent and, once the parachute has come down, the
// level. The story scene before the first level (aeroplane, conversation, jump) builds on it.
#include <vector>

#include "platform/object.h"

class gameLevelManagerScript;

class GameSceneManager : public bf::Component {
 public:
  bf::Ref<bf::GameObject> parashoot;                // the parachute, with its point mover
  std::vector<bf::Ref<bf::GameObject>> gameSpawners;  // per level index: where the descent starts
  std::vector<bf::Ref<bf::GameObject>> gameGoals;     // per level index: where it lands
  bf::Ref<gameLevelManagerScript> GLMS;

  // Hands the selected level's start and goal to the parachute's mover, then shows it.
  void StartParashoot();
  // The mover is within its arrival distance: the level starts and the parachute goes away.
  void parachootReached();
};
