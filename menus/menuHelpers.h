#pragma once
// Small pieces of the menu scene's wiring that its controls cannot say by themselves.
#include "platform/object.h"
#include "platform/ui.h"

namespace bf {
class Toggle;
}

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
