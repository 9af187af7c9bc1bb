#pragma once
// What the level manager needs of the controller of either mode's level object.
#include "platform/object.h"

class ModeController {
 public:
  virtual ~ModeController() = default;
  virtual void LevelFailDeactivateController() = 0;
  virtual int enemyCount() const = 0;
  virtual bf::GameObject* playerObject() const = 0;
};
