#pragma once
// Small pieces of the menu scene's wiring that its controls cannot say by themselves.
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/scene/object.h"
#include "platform/ui/ui.h"

namespace bf {
class Toggle;
}
class WeaponsMenuController;

// Keeps a text at the coin balance. The shops change the balance from several panels (the upgrade
// shop has no header of its own), so the header follows the store rather than each writer.
class HeaderCashFollower : public bf::Component {
 public:
  bf::Ref<bf::Text> HeaderCash;

 protected:
  void onEnable() override;
  void onUpdate() override;

 private:
  void follow();
};

// Shows a settings toggle in the stored state when its panel opens: on while the stored float
// ("game Music" for music, SoundCheck true; "game Sound" otherwise) is not 0.
class SettingToggleScript : public bf::Component {
 public:
  bf::Ref<bf::Toggle> toggle;
  bool SoundCheck = true;

 protected:
  void onEnable() override;
};

// Opens the alert dialog when an upgrade the player asked for was refused for want of coins:
// the upgrade button notes the balance before the upgrade and checks it after. The upgrade shop
// only sets the dialog's message.
class UpgradeAlertScript : public bf::Component {
 public:
  bf::Ref<bf::GameObject> AlertDialog;

  void NoteBalance();
  void AlertIfUnpaid();

 private:
  int noted_ = 0;
  bool armed_ = false;
};

// A short line on screen that goes by itself: a locked level pressed, a video asked for before
// one has loaded. `Box` shows for `seconds` of real time after the last message.
class MenuNotice : public bf::Component {
 public:
  bf::Ref<bf::GameObject> Box;
  bf::Ref<bf::Text> Message;
  float seconds = 3.0f;

  void Show(const std::string& text);
  // Shows `text` when the ad manager has no rewarded video loaded, so that a press asking for one
  // is seen to be heard even when nothing can play yet. Bound before the request.
  void ShowIfNoVideo(const std::string& text);

 protected:
  void onUpdate() override;

 private:
  double until_ = -1.0;  // real time the box goes at; below 0 while none shows
};

// Marks one list of the weapons shop, tile by tile (gun index): the equipped gun "In use", the
// other owned guns "Owned", a locked gun its price beside a coin; the viewed gun's tile is lit.
// It follows the store and the shop every frame, as buying, selecting and the tabs change them.
class GunListMarks : public bf::Component {
 public:
  bf::Ref<WeaponsMenuController> shop;
  bool assault = false;
  std::vector<bf::Ref<bf::Image>> Tiles;
  std::vector<bf::Ref<bf::Text>> States;
  std::vector<bf::Ref<bf::GameObject>> Coins;
  glm::vec4 tileColor{0.12f, 0.18f, 0.13f, 0.96f};
  glm::vec4 viewedColor{0.26f, 0.42f, 0.27f, 1.0f};
  glm::vec4 inUseColor{1.0f, 0.82f, 0.32f, 1.0f};
  glm::vec4 ownedColor{0.78f, 0.76f, 0.68f, 1.0f};

  static std::string validate(const GunListMarks& c);

 protected:
  void onEnable() override;
  void onUpdate() override;

 private:
  void follow();
};
