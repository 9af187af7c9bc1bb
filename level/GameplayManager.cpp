#include "level/GameplayManager.h"

#include "platform/scene/engine.h"
#include "state/GameConstants.h"

namespace {
// Shows entry `index` of a list; an index outside it is logged, never a crash.
bool showEntry(bf::Component& self, const std::vector<bf::Ref<bf::GameObject>>& list, int index, const char* field) {
  // The range is tested before list[index] is read; an entry in range but null is refused too.
  // With three entries, index 3 fails.
  if (index < 0 || index >= static_cast<int>(list.size()) || !list[index]) {
    self.engine().log().error(std::string("GameplayManager on ") + self.object().path() + ": " + field + " has no entry " +
                              std::to_string(index) + " (it has " + std::to_string(list.size()) + ")");
    return false;
  }
  list[index]->setActive(true);
  return true;
}
}  // namespace

void GameplayManager::onStart() {
  int mode = GameConstants::modeSelected;
  showEntry(*this, LevelTypes, mode, "LevelTypes");
  // A selection that is no level (a damaged store's) is logged and gets no caption: its number
  // plus one may not even be a number.
  if (mode == 0) {
    int index = GameConstants::getSniperLevelSelected();
    if (showEntry(*this, SniperLevels, index, "SniperLevels") && LevelText)
      LevelText->text = "Sniper Level: " + std::to_string(index + 1);
  } else if (mode == 1) {
    int index = GameConstants::getAssaultLevelSelected();
    if (showEntry(*this, AssaultLevels, index, "AssaultLevels") && LevelText)
      LevelText->text = "Assault Level: " + std::to_string(index + 1);
  }
}
