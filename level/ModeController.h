#pragma once
// What the level manager needs of the controller of either mode's level object.
#include "platform/scene/object.h"

class ModeController {
 public:
  virtual ~ModeController() = default;
  virtual void LevelFailDeactivateController() = 0;
  // Begins the hunt (player placed, spawns and clock running); once per level, later calls do
  // nothing.
  virtual void BeginLevel() = 0;
  virtual int enemyCount() const = 0;
  virtual bf::GameObject* playerObject() const = 0;
};
