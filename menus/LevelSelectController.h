#pragma once
// The level select: opens the level buttons of the chosen mode up to its progress, preselects the
// newest open level, lets the player choose another open one and starts the hunt.
//
// Each level button carries an Image, a Button and an Animator, and as its first child a closed
// marker. Open: image on, button interactable, marker hidden. The animator runs on the
// preselected button only.
//
// Once every level of a mode is done the progress is one past the last button; the panel then
// preselects (and stores) the last level, so the hunt is always handed one of its levels.
#include <vector>

#include "platform/scene/object.h"

class LevelSelectController : public bf::Component {
 public:
  bf::Ref<bf::GameObject> SniperSelect;
  bf::Ref<bf::GameObject> AssaultSelect;
  std::vector<bf::Ref<bf::GameObject>> SniperLevels;
  std::vector<bf::Ref<bf::GameObject>> AssaultLevels;
  bf::Ref<bf::GameObject> LoadingScreen;

  void SelectLevel(int i);
  void GoHunt();

  static constexpr const char* kHuntScene = "GamePlay Brackenfell";

  // The scene data checked at load: every button has its parts.
  static std::string validate(const LevelSelectController& c);

 protected:
  void onEnable() override;

 private:
  // The buttons and stored progress of a mode (0 sniper, 1 assault); false for any other mode.
  struct Mode {
    const std::vector<bf::Ref<bf::GameObject>>* buttons;
    int progress;
  };
  bool mode(int m, Mode& out) const;
  // The progress as a button index: the last button once every level is done.
  static int newestOpen(const Mode& m);
  static void openButton(bf::GameObject* button);
  static void runAnimator(bf::GameObject* button, bool on);
  void markSelected(const Mode& m, int selected);
};
