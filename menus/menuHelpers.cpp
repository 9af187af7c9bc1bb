/*
 * Keeps menu widgets in step with the progress store by reading it again, so the shops need not
 * notify anyone. The coin header and the gun list marks refresh on enabling and on each update,
 * while the settings toggle is read on enabling alone. The upgrade alert and the notice act when
 * called, and the notice then hides its box from its own update.
 */
#include "menus/menuHelpers.h"

#include "ads/AdsPlugin.h"
#include "menus/WeaponsMenuController.h"
#include "platform/scene/engine.h"
#include "platform/services/store.h"
#include "platform/ui/ui_widgets.h"
#include "state/GameConstants.h"

void HeaderCashFollower::onEnable() {
  follow();
}
void HeaderCashFollower::onUpdate() {
  follow();
}

void HeaderCashFollower::follow() {
  if (!HeaderCash) return;
  std::string shown = std::to_string(GameConstants::getCash());
  // Assigned only on a difference, so an unchanged balance does not touch the widget each frame.
  if (HeaderCash->text != shown) HeaderCash->text = std::move(shown);
}

void SettingToggleScript::onEnable() {
  if (toggle)
    toggle->setIsOn(bf::Prefs::getFloat(SoundCheck ? "game Music" : "game Sound") != 0.0f);
}

void UpgradeAlertScript::NoteBalance() {
  noted_ = GameConstants::getCash();
  armed_ = true;
}

void UpgradeAlertScript::AlertIfUnpaid() {
  // An upgrade always costs something, so an unchanged balance is a refusal.
  if (armed_ && GameConstants::getCash() == noted_ && AlertDialog) AlertDialog->setActive(true);
  // Disarmed whatever the outcome, so a second check without a new NoteBalance opens nothing.
  armed_ = false;
}

void MenuNotice::Show(const std::string& text) {
  if (Message) Message->text = text;
  if (Box) Box->setActive(true);
  // A message that arrives while the box is up replaces the text and restarts the time: shown at
  // 10 s with seconds at 3, it goes at 13.
  until_ = engine().time().realtimeSinceStartup + seconds;
}

void MenuNotice::ShowIfNoVideo(const std::string& text) {
  // The recorded manager: a menu loaded on its own has none, and then no video either.
  AdsPlugin* ads = AdsPlugin::_instance.get();
  if (!ads || !ads->rewardedAvailable()) Show(text);
}

void MenuNotice::onUpdate() {
  if (until_ < 0.0 || engine().time().realtimeSinceStartup < until_) return;
  until_ = -1.0;
  if (Box) Box->setActive(false);
}

void GunListMarks::onEnable() {
  follow();
}
void GunListMarks::onUpdate() {
  follow();
}

void GunListMarks::follow() {
  const WeaponsMenuController* w = shop.get();
  // Without a shop the marks stay as they were.
  if (!w) return;
  const int viewed = assault ? w->assaultGunSelected : w->sniperGunSelected;
  const int equipped = assault ? GameConstants::getGunAssault() : GameConstants::getGunSniper();
  const auto& prices = assault ? w->AssaultPrices : w->SniperPrices;
  for (size_t i = 0; i < Tiles.size(); ++i) {
    const int g = static_cast<int>(i);
    if (bf::Image* tile = Tiles[i].get()) tile->color = g == viewed ? viewedColor : tileColor;
    const bool owned =
        (assault ? GameConstants::getAssaultUnlock(g) : GameConstants::getSniperUnlock(g)) == 1;
    // Coins and States may be shorter than Tiles here; a missing entry is skipped.
    if (i < Coins.size() && Coins[i]) Coins[i]->setActive(!owned);
    bf::Text* state = i < States.size() ? States[i].get() : nullptr;
    if (!state) continue;
    // A locked gun with no price entry gets an empty text.
    std::string shown = !owned        ? (i < prices.size() ? std::to_string(prices[i]) : "")
                        : g == equipped ? "In use"
                                        : "Owned";
    if (state->text != shown) state->text = std::move(shown);
    // A locked gun's price shares inUseColor with the equipped gun; ownedColor is for owned guns
    // not in use.
    state->color = owned && g != equipped ? ownedColor : inUseColor;
  }
}

std::string GunListMarks::validate(const GunListMarks& c) {
  if (c.States.size() != c.Tiles.size() || c.Coins.size() != c.Tiles.size())
    return "Tiles, States and Coins: " + std::to_string(c.Tiles.size()) + ", " +
           std::to_string(c.States.size()) + " and " + std::to_string(c.Coins.size()) +
           " entries; each gun's tile needs its state text and its coin";
  return {};
}
