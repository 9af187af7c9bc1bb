/*
 * Turns the stored progress of the mode in GameConstants::modeSelected into open buttons and one
 * chosen level. When the panel is enabled, onEnable opens the buttons, shows the right container
 * and calls SelectLevel with the newest open level; a later choice goes through SelectLevel as
 * well. The choice lives in GameConstants, not in this component, and GoHunt just loads the scene.
 */
#include "menus/LevelSelectController.h"

#include <algorithm>

#include "platform/animation/animation.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"
#include "state/GameConstants.h"

using bf::GameObject;

// Leaves out untouched when it returns false, so callers must test the result before they use the
// buttons pointer.
bool LevelSelectController::mode(int m, Mode& out) const {
  if (m == 0) {
    out = {&SniperLevels, GameConstants::getSniperLevel()};
    return true;
  }
  if (m == 1) {
    out = {&AssaultLevels, GameConstants::getAssaultLevel()};
    return true;
  }
  return false;
}

// With 10 buttons, progress 4 gives 4 and progress 10 gives 9. The inner max keeps the upper bound
// at 0 for an empty list, since clamp needs its bounds in order.
int LevelSelectController::newestOpen(const Mode& m) {
  const int last = static_cast<int>(m.buttons->size()) - 1;
  return std::clamp(m.progress, 0, std::max(last, 0));
}

void LevelSelectController::openButton(GameObject* button) {
  if (!button) return;
  if (auto* image = button->getComponent<bf::Image>()) image->setEnabled(true);
  if (auto* b = button->getComponent<bf::Button>()) b->interactable = true;
  if (!button->children().empty()) button->children().front()->setActive(false);
}

void LevelSelectController::runAnimator(GameObject* button, bool on) {
  if (!button) return;
  if (auto* animator = button->getComponent<bf::Animator>()) animator->setEnabled(on);
}

// The animators of the open buttons go off, and the chosen button's comes on.
void LevelSelectController::markSelected(const Mode& m, int selected) {
  const auto& buttons = *m.buttons;
  // Progress may be one past the last button, so it is cut to the list: 10 with 10 buttons ends
  // the loop at 9. The loop comes first because it also switches off the chosen button's animator.
  const int open = std::min(m.progress, static_cast<int>(buttons.size()) - 1);
  for (int j = 0; j <= open; ++j) runAnimator(buttons[j].get(), false);
  if (selected >= 0 && selected < static_cast<int>(buttons.size()))
    runAnimator(buttons[selected].get(), true);
}

void LevelSelectController::onEnable() {
  const int m = GameConstants::modeSelected;
  Mode current;
  if (!mode(m, current)) return;
  // Leaves before a level is stored, as index 0 would name no button.
  if (current.buttons->empty()) {
    engine().log().error("LevelSelectController on " + object().path() +
                         ": no level buttons for mode " + std::to_string(m));
    return;
  }
  const int p = newestOpen(current);
  if (m == 0) {
    GameConstants::setSniperLevelSelected(p);
  } else {
    GameConstants::setAssaultLevelSelected(p);
  }
  const auto& shown = m == 0 ? SniperSelect : AssaultSelect;
  const auto& hidden = m == 0 ? AssaultSelect : SniperSelect;
  if (shown) shown->setActive(true);
  if (hidden && hidden->activeSelf()) hidden->setActive(false);
  // Only opens: with p at 2, buttons 0 to 2 are opened and later ones keep the state they had.
  for (int j = 0; j <= p; ++j) openButton((*current.buttons)[j].get());
  SelectLevel(p);
  markSelected(current, m == 0 ? GameConstants::getSniperLevelSelected()
                               : GameConstants::getAssaultLevelSelected());
}

void LevelSelectController::SelectLevel(int i) {
  // Set before the mode is checked, so it changes even when the mode has no buttons here.
  GameConstants::levelSelected = i;
  const int m = GameConstants::modeSelected;
  Mode current;
  if (!mode(m, current)) return;
  if (m == 0) {
    GameConstants::setSniperLevelSelected(i);
  } else {
    GameConstants::setAssaultLevelSelected(i);
  }
  markSelected(current, i);
}

void LevelSelectController::GoHunt() {
  if (LoadingScreen) LoadingScreen->setActive(true);
  engine().loadScene(kHuntScene);
}

// Returns the first problem found, such as "SniperLevels[2] is not set", or an empty string when
// there is none. openButton relies on the first child being the marker, hence the check for
// children.
std::string LevelSelectController::validate(const LevelSelectController& c) {
  for (const auto* list : {&c.SniperLevels, &c.AssaultLevels}) {
    const char* name = list == &c.SniperLevels ? "SniperLevels" : "AssaultLevels";
    for (size_t i = 0; i < list->size(); ++i) {
      const GameObject* b = (*list)[i].get();
      std::string where = std::string(name) + "[" + std::to_string(i) + "]";
      if (!b) return where + " is not set";
      if (!b->getComponent<bf::Image>() || !b->getComponent<bf::Button>() ||
          !b->getComponent<bf::Animator>())
        return where + " (" + b->path() + ") needs an Image, a Button and an Animator";
      if (b->children().empty())
        return where + " (" + b->path() + ") needs its closed marker as first child";
    }
  }
  return {};
}
