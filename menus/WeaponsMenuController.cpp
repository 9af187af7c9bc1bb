/*
 * Runs both gun lists through one set of steps by packing the chosen kind's viewed index, models
 * and prices into a Kind. The view, buy and select operations check the index with knownGun and
 * then go through selectGun, which redraws models, buttons and stats from the progress store.
 * selectGun and listTab set MenuSelected, and BuyGun, SelectGun and UpgradeGun take their kind
 * from it, so the view or tab call has to come before them.
 */
#include "menus/WeaponsMenuController.h"

#include "ads/AdsPlugin.h"
#include "ads/MediationSettings.h"
#include "menus/AlertDialogController.h"
#include "menus/UpgradeMenuController.h"
#include "platform/scene/engine.h"
#include "state/GameConstants.h"

using bf::GameObject;

namespace {

// A text the scene leaves unbound is skipped.
void write(const bf::Ref<bf::Text>& t, const std::string& s) {
  if (t) t->text = s;
}

// Callers compare the result with 1, so another stored value counts as locked.
int owned(bool assault, int i) {
  return assault ? GameConstants::getAssaultUnlock(i) : GameConstants::getSniperUnlock(i);
}
int equipped(bool assault) {
  return assault ? GameConstants::getGunAssault() : GameConstants::getGunSniper();
}
void equip(bool assault, int i) {
  if (assault) {
    GameConstants::setGunAssault(i);
  } else {
    GameConstants::setGunSniper(i);
  }
}

}  // namespace

// The Kind holds references into this component, so writing k.viewed changes sniperGunSelected or
// assaultGunSelected itself, even through a Kind passed by value.
WeaponsMenuController::Kind WeaponsMenuController::kind(bool assault) {
  if (assault) return {true, assaultGunSelected, AssaultRifles, AssaultPrices};
  return {false, sniperGunSelected, SniperRifles, SniperPrices};
}

// A gun index the scene has a model and a price for.
bool WeaponsMenuController::isGun(const Kind& k, int i) {
  // Both lists bound the index: with 5 prices but 4 models, gun 4 is refused.
  return i >= 0 && i < static_cast<int>(k.prices.size()) && i < static_cast<int>(k.models.size());
}

// A gun index that is no gun is refused with a line.
bool WeaponsMenuController::knownGun(const Kind& k, int i, const char* operation) {
  if (isGun(k, i)) return true;
  engine().log().error(std::string("WeaponsMenuController.") + operation + " on " +
                       object().path() + ": gun " + std::to_string(i) + " is not one of the " +
                       std::to_string(k.prices.size()) + " " + (k.assault ? "assault" : "sniper") +
                       " guns");
  return false;
}

void WeaponsMenuController::onEnable() {
  // This is the opening state; the next selectGun sets maxZoom again by the viewed kind.
  show(maxZoom, GameConstants::modeSelected != 1);
  // Each visit starts from the guns the player hunts with, so a list tab re-equips nothing the
  // player has not looked at in this visit.
  for (bool assault : {false, true}) {
    Kind k = kind(assault);
    const int e = equipped(assault);
    // An equipped index without a model or price falls back to 0. With empty lists 0 is no gun
    // either, which is why ShowViewedGun checks again.
    k.viewed = isGun(k, e) ? e : 0;
  }
}

void WeaponsMenuController::ShowViewedGun(int gunKind) {
  Kind k = kind(gunKind != 0);
  if (knownGun(k, k.viewed, "ShowViewedGun")) selectGun(k, k.viewed);
}

// An index that matches no model, such as -1, hides them all.
void WeaponsMenuController::showOnly(Kind k, int g) {
  for (size_t j = 0; j < k.models.size(); ++j) show(k.models[j], static_cast<int>(j) == g);
}

// Changes the viewed gun, its model and the zoom control; the buttons, price, stats and
// MenuSelected stay as they were.
void WeaponsMenuController::showSniperGuns(int g) {
  sniperGunSelected = g;
  showOnly(kind(false), g);
  show(maxZoom, true);
}

void WeaponsMenuController::showAssaultGuns(int g) {
  assaultGunSelected = g;
  showOnly(kind(true), g);
  show(maxZoom, false);
}

// The caller must have passed i through knownGun, because k.prices[i] is read here without a
// check. Ownership and the equipped gun are read afresh, so calling this again after a purchase or
// an equip brings the buttons up to date.
void WeaponsMenuController::selectGun(Kind k, int i) {
  k.viewed = i;
  MenuSelected = k.assault ? 1 : 0;
  showOnly(k, i);
  // Exactly one of the three buttons is left showing. With gun 2 equipped, viewing gun 2 gives
  // upgrade, viewing an owned gun 3 gives select, and viewing a locked gun 4 gives buy with its
  // price.
  if (owned(k.assault, i) == 1) {
    const int e = equipped(k.assault);
    show(upgradeBtn, i == e);
    show(buyBtn, false);
    show(selectBtn, i != e);
  } else {
    show(upgradeBtn, false);
    show(selectBtn, false);
    show(buyBtn, true);
    write(WeaponPrice, std::to_string(k.prices[i]));
  }
  fillStats(k.assault, i);
  show(maxZoom, !k.assault);
}

void WeaponsMenuController::SelectSniperGun(int i) {
  if (knownGun(kind(false), i, "SelectSniperGun")) selectGun(kind(false), i);
}

void WeaponsMenuController::SelectAssaultGun(int i) {
  if (knownGun(kind(true), i, "SelectAssaultGun")) selectGun(kind(true), i);
}

void WeaponsMenuController::fillStats(bool assault, int g) {
  const int level =
      assault ? GameConstants::GetAssaultLevelUpdate(g) : GameConstants::GetSniperLevelUpdate(g);
  // The row depends on the gun's stored upgrade level, so the same gun shows other numbers after
  // an upgrade.
  const auto& row = assault ? GameConstants::getUpdatesAssault(g, level)
                            : GameConstants::getUpdatesSniper(g, level);
  // The loop below reads eight columns, so a shorter row is logged and the texts keep what they
  // showed before.
  if (row.size() < 8) {
    engine().log().error(std::string("WeaponsMenuController on ") + object().path() +
                         ": no stats for " + (assault ? "assault" : "sniper") + " gun " +
                         std::to_string(g) + " at upgrade level " + std::to_string(level));
    return;
  }
  // This order ties columns to labels: row[0] goes to SniperPower, row[6] to updateCostText and
  // row[7] to LevelNumberText. Both kinds share the labels, so a new column has to keep its place
  // in both tables.
  const bf::Ref<bf::Text>* texts[8] = {
      &SniperPower,          &SniperRecoilTimeText, &SniperStabilityText, &SniperMaxZoomText,
      &SniperReloadTimeText, &SniperCapacityText,   &updateCostText,      &LevelNumberText};
  for (int e = 0; e < 8; ++e) write(*texts[e], row[e]);
}

void WeaponsMenuController::SelectredGunStats(int g) {
  fillStats(false, g);
}
void WeaponsMenuController::SelectredGunStatsAssault(int g) {
  fillStats(true, g);
}

void WeaponsMenuController::BuyGun() {
  Kind k = kind(MenuSelected != 0);
  if (!knownGun(k, k.viewed, "BuyGun")) return;
  const int price = k.prices[k.viewed];
  // A balance equal to the price is enough: 500 coins buy a gun priced 500 and leave 0.
  if (GameConstants::getCash() >= price) {
    if (k.assault) {
      GameConstants::setAssaultUnlock(k.viewed, 1);
    } else {
      GameConstants::setSniperUnlock(k.viewed, 1);
    }
    GameConstants::setCash(GameConstants::getCash() - price);
    write(HeaderCash, std::to_string(GameConstants::getCash()));
    // The gun is now owned, so this redraw replaces the buy button. Buying does not equip the gun;
    // SelectGun does.
    selectGun(k, k.viewed);
  } else {
    // MessageText is a static of the dialog's class, so it is set before the dialog becomes
    // active.
    AlertDialogController::MessageText = kNotEnoughCoins;
    show(AllWeapons, false);
    show(AlertDialog, true);
  }
}

void WeaponsMenuController::SelectGun() {
  Kind k = kind(MenuSelected != 0);
  if (!knownGun(k, k.viewed, "SelectGun")) return;
  equip(k.assault, k.viewed);
  // Redrawn after equip so that an owned gun's select button gives way to the upgrade button.
  selectGun(k, k.viewed);
}

void WeaponsMenuController::UpgradeGun() {
  // Set before UpgradeMenu is shown, because that panel picks the kind it displays from this
  // static.
  UpgradeMenuController::GunTypeSelected = MenuSelected;
  object().setActive(false);
  show(UpgradeMenu, true);
}

// Stores the choice without redrawing the view; ShowViewedGun does that.
void WeaponsMenuController::listTab(Kind k) {
  MenuSelected = k.assault ? 1 : 0;
  // Only a gun the player owns is taken into the hunt.
  if (owned(k.assault, k.viewed) == 1) equip(k.assault, k.viewed);
  // Without an ad manager the tab still switches and no ad is asked for.
  if (AdsPlugin* ads = AdsPlugin::Instance(engine())) {
    ads->requestInterstitialAd(MediationSettings::interOnSelectionAdUnitId);
    ads->showInterstitialAd(MediationSettings::rectangleAdUnitId);
  }
}

void WeaponsMenuController::SelectSniperGunMenu() {
  listTab(kind(false));
}
void WeaponsMenuController::SelectAssaultGunMenu() {
  listTab(kind(true));
}

void WeaponsMenuController::DeactivateAllGuns() {
  // The size checks allow lists shorter than kGuns; models past kGuns are left as they are.
  for (int i = 0; i < GameConstants::kGuns; ++i) {
    if (i < static_cast<int>(AssaultRifles.size())) show(AssaultRifles[i], false);
    if (i < static_cast<int>(SniperRifles.size())) show(SniperRifles[i], false);
  }
  show(upgradeBtn, false);
  show(buyBtn, false);
  show(selectBtn, false);
}

// Nothing here redraws the panel, so the models and buttons keep their state until the next
// selectGun.
void WeaponsMenuController::ResetSettings() {
  GameConstants::resetPlayerPreff();
  // The reset locks guns 1 to 4 but leaves the equipped guns alone; a locked gun is not taken
  // into the hunt or upgraded, so the kind falls back to its gun 0, which every player owns.
  for (bool assault : {false, true}) {
    if (owned(assault, equipped(assault)) != 1) equip(assault, 0);
  }
}

// Returns the first problem found, or an empty string when there is none.
std::string WeaponsMenuController::validate(const WeaponsMenuController& c) {
  const int n = GameConstants::kGuns;
  auto count = [n](const char* name, size_t size) -> std::string {
    // Longer lists pass; with five guns, 4 entries are reported and 6 are not.
    if (static_cast<int>(size) >= n) return {};
    return std::string(name) + ": " + std::to_string(size) +
           " entries; the shop needs one for each of its " + std::to_string(n) + " guns";
  };
  for (auto e : {count("SniperPrices", c.SniperPrices.size()),
                 count("AssaultPrices", c.AssaultPrices.size()),
                 count("SniperRifles", c.SniperRifles.size()),
                 count("AssaultRifles", c.AssaultRifles.size())}) {
    if (!e.empty()) return e;
  }
  // Prices past kGuns are checked too, and 0 is allowed.
  for (const auto* prices : {&c.SniperPrices, &c.AssaultPrices}) {
    for (size_t i = 0; i < prices->size(); ++i) {
      if ((*prices)[i] < 0)
        return std::string(prices == &c.SniperPrices ? "SniperPrices" : "AssaultPrices") + "[" +
               std::to_string(i) + "]: a price of " + std::to_string((*prices)[i]) +
               " coins; prices are 0 or more";
    }
  }
  return {};
}
