/*
 * Connects menu controls to stored values: the header and toggles read them, and the alert
 * compares the balance before and after an upgrade.
 */
#include "menus/menuHelpers.h"

#include "platform/store.h"
#include "platform/ui_widgets.h"
#include "state/GameConstants.h"

// Follows at once, so the panel need not wait for its first update to show the balance.
void HeaderCashFollower::onEnable() {
  follow();
}
void HeaderCashFollower::onUpdate() {
  follow();
}

void HeaderCashFollower::follow() {
  if (!HeaderCash) return;
  std::string shown = std::to_string(GameConstants::getCash());
  // Assigns only on a difference, so an unchanged balance does not rewrite the text each frame.
  if (HeaderCash->text != shown) HeaderCash->text = std::move(shown);
}

void SettingToggleScript::onEnable() {
  if (toggle)
    toggle->setIsOn(bf::Prefs::getFloat(SoundCheck ? "game Music" : "game Sound") != 0.0f);
}

// Has to run before the upgrade: 500 noted and 500 found afterwards opens the dialog, 300 found
// does not.
void UpgradeAlertScript::NoteBalance() {
  noted_ = GameConstants::getCash();
  armed_ = true;
}

void UpgradeAlertScript::AlertIfUnpaid() {
  // An upgrade always costs something, so an unchanged balance is a refusal.
  if (armed_ && GameConstants::getCash() == noted_ && AlertDialog) AlertDialog->setActive(true);
  // Disarmed after each check, so a second check without a new note does nothing.
  armed_ = false;
}
