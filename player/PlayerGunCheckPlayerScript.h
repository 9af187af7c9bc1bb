#pragma once
// Keeps only the equipped assault gun on the player (the rig's start event calls OnAwake), and the
// ammunition popup's close control restores the time scale.
#include <vector>

#include "platform/scene/object.h"

class PlayerGunCheckPlayerScript : public bf::Component {
 public:
  std::vector<bf::Ref<bf::GameObject>> GunsUsed;  // by gun index, 0 to 4
  bf::Ref<bf::GameObject> playerGunSpawn;         // not used

  void OnAwake();
  void ResetTimeScale();
};

// A pause hook of the framework's input; it does nothing.
class PlayerComponentHandlerScript : public bf::Component {
 public:
  bf::Ref<bf::GameObject> PauseMenu;  // not used

  void UpdatePause() {}
};
