/*
 * Shows one kind of gun at a time and sells upgrades for the gun on show. showKind picks the
 * equipped gun of the kind and fillStats writes its figures, recording it as the selected gun that
 * upgrade later works on. Levels, coins and the rows of texts come from GameConstants: entries 0
 * to 5 of a row are the stats, 6 the cost of reaching that level and 7 the level number. After an
 * attempt to buy, fillStats runs again to refresh the panel.
 */
#include "menus/UpgradeMenuController.h"

#include <charconv>

#include "menus/AlertDialogController.h"
#include "menus/WeaponsMenuController.h"
#include "platform/scene/engine.h"
#include "state/GameConstants.h"

using bf::GameObject;

namespace {

void write(const bf::Ref<bf::Text>& t, const std::string& s) {
  if (t) t->text = s;
}

int levelOf(bool assault, int g) {
  return assault ? GameConstants::GetAssaultLevelUpdate(g) : GameConstants::GetSniperLevelUpdate(g);
}
// Returns a reference to the row held by GameConstants, not a copy, so writing through it would
// change the shared table.
std::vector<std::string>& rowOf(bool assault, int g, int level) {
  return assault ? GameConstants::getUpdatesAssault(g, level)
                 : GameConstants::getUpdatesSniper(g, level);
}

}  // namespace

void UpgradeMenuController::onEnable() {
  // The same text as MainMenu::UpgradesString; Back compares against it to close this panel.
  GameConstants::menuSelected = "Upgrades";
  showKind(GunTypeSelected != 0);
}

void UpgradeMenuController::SelectGunType(int kind) {
  // Any non-zero kind becomes 1, so the field holds 0 for sniper or 1 for assault after this call.
  GunTypeSelected = kind != 0 ? 1 : 0;
  showKind(GunTypeSelected != 0);
}

void UpgradeMenuController::showKind(bool assault) {
  const auto& container = assault ? AssaultRifles : Snipers;
  const auto& models = assault ? AssaultRiflesArray : SnipersArray;
  const auto& others = assault ? SnipersArray : AssaultRiflesArray;
  const int e = assault ? GameConstants::getGunAssault() : GameConstants::getGunSniper();
  show(container, true);
  if (e >= 0 && e < static_cast<int>(models.size())) show(models[e], true);
  if (assault) {
    SelectredGunStatsAssault(e);
  } else {
    SelectredGunStats(e);
  }
  // Maximum zoom is shown for sniper rifles only.
  show(maxZoom, !assault);
  for (const auto& m : others) show(m, false);
  // Leaves one model of the kind visible: with gun 2 equipped, model 2 is switched on and the
  // others in range off. The loop stops at the shorter of kGuns and the list.
  for (int i = 0; i < GameConstants::kGuns && i < static_cast<int>(models.size()); ++i)
    show(models[i], i == e);
  const auto& names = assault ? AssaultGunNames : SniperGunNames;
  write(GunName, e >= 0 && e < static_cast<int>(names.size()) ? names[e] : "");
  write(GunKind, assault ? "Assault rifle" : "Sniper rifle");
}

void UpgradeMenuController::fillStats(bool assault, int g) {
  const int level = levelOf(assault, g);
  const auto& row = rowOf(assault, g, level);
  (assault ? selectedAssautGun : selectedSniperGun) = g;
  // The size is checked before indexing. A short row is logged and the stat texts keep what they
  // showed before.
  if (row.size() >= 6) {
    const bf::Ref<bf::Text>* texts[6] = {&SniperPower,          &SniperRecoilTimeText,
                                         &SniperStabilityText,  &SniperMaxZoomText,
                                         &SniperReloadTimeText, &SniperCapacityText};
    for (int e = 0; e < 6; ++e) write(*texts[e], row[e]);
  } else {
    engine().log().error(std::string("UpgradeMenuController on ") + object().path() +
                         ": no stats for " + (assault ? "assault" : "sniper") + " gun " +
                         std::to_string(g) + " at upgrade level " + std::to_string(level));
  }
  // There is no next level to price, so the button is hidden and the cost and level texts stay as
  // they were.
  if (level >= kTopLevel) {
    show(UpdateButton, false);
    return;
  }
  show(UpdateButton, true);
  // The price of an upgrade stands in the row of the level it leads to: a gun at level 1 shows the
  // cost and number from row 2.
  const auto& next = rowOf(assault, g, level + 1);
  if (next.size() < 8) return;
  write(updateCostText, next[6]);
  write(LevelNumberText, next[7]);
}

void UpgradeMenuController::SelectredGunStats(int g) {
  fillStats(false, g);
}
void UpgradeMenuController::SelectredGunStatsAssault(int g) {
  fillStats(true, g);
}

void UpgradeMenuController::upgrade(bool assault) {
  const int g = assault ? selectedAssautGun : selectedSniperGun;
  const int level = levelOf(assault, g);
  // For a gun at level 2 with a cost of 300 in row 3 and 500 coins, the level becomes 3 and 200
  // coins remain.
  const auto& next = rowOf(assault, g, level + 1);
  // Past the top level there is no next row; the button is hidden there, so nothing is paid.
  if (next.size() >= 8) {
    int cost = 0;
    const std::string& text = next[6];
    std::from_chars(text.data(), text.data() + text.size(), cost);
    if (cost < GameConstants::getCash()) {
      if (assault) {
        GameConstants::SetAssaultLevelUpdate(g, level + 1);
      } else {
        GameConstants::SetSniperLevelUpdate(g, level + 1);
      }
      GameConstants::DecrementCash(cost);
    } else {
      // Sets the text only; the dialog shows it when it is enabled, and nothing here opens it.
      AlertDialogController::MessageText = WeaponsMenuController::kNotEnoughCoins;
    }
  }
  // Runs whether or not the upgrade was bought, and hides the button once the top level is
  // reached.
  fillStats(assault, g);
}

void UpgradeMenuController::setUpdateOfSniperPurchased() {
  // The panel's kind, not the mode last played: the gun paid for is the one on show.
  if (GunTypeSelected != 0) {
    setUpdateOfAssaultPurchased();
    show(maxZoom, false);
    return;
  }
  upgrade(false);
}

void UpgradeMenuController::setUpdateOfAssaultPurchased() {
  upgrade(true);
}

// Returns the first list that is too short, or an empty string. The names are checked only when
// GunName is set, since they are not displayed without it.
std::string UpgradeMenuController::validate(const UpgradeMenuController& c) {
  for (const auto* list : {&c.SnipersArray, &c.AssaultRiflesArray}) {
    if (static_cast<int>(list->size()) < GameConstants::kGuns)
      return std::string(list == &c.SnipersArray ? "SnipersArray" : "AssaultRiflesArray") + ": " +
             std::to_string(list->size()) + " models; the shop needs one for each of its " +
             std::to_string(GameConstants::kGuns) + " guns";
  }
  if (!c.GunName) return {};
  for (const auto* names : {&c.SniperGunNames, &c.AssaultGunNames}) {
    if (static_cast<int>(names->size()) < GameConstants::kGuns)
      return std::string(names == &c.SniperGunNames ? "SniperGunNames" : "AssaultGunNames") +
             ": " + std::to_string(names->size()) +
             " names; a panel that names its gun needs one for each of its " +
             std::to_string(GameConstants::kGuns) + " guns";
  }
  return {};
}
