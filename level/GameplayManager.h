#pragma once
// Shows the mode's level-type object and the selected level, and writes the level caption.
#include <vector>

#include "platform/scene/object.h"
#include "platform/ui/ui.h"

class GameplayManager : public bf::Component {
 public:
  bf::Ref<bf::Text> LevelText;
  std::vector<bf::Ref<bf::GameObject>> LevelTypes;
  std::vector<bf::Ref<bf::GameObject>> SniperLevels;
  std::vector<bf::Ref<bf::GameObject>> AssaultLevels;

 protected:
  void onStart() override;
};
