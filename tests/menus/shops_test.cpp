// The weapons shop and the upgrade shop: the three states of a viewed gun, buying at the exact
// price, equipping, the list tabs, hiding the models, the reset, the marks of the gun list, and
// the upgrade's strictly-less test, its top level, the kind it pays for and the kind switch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/WeaponsMenuController.h"
#include "menus/menuHelpers.h"
#include "tests/menus/menu_fixture.h"

namespace {

using bf::GameObject;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Both shops' refusal tests compare the alert message with this whole string, so a change of
// wording in either shop has to be made here too.
const std::string kNotEnough = "Not Enough Coins! Please watch Reward Video.";

// The stat texts both shops fill, as one row of text.
struct Stats {
  // The order of these fields is a contract: row() reads them in this order, stats() fills them by
  // position, and the expected rows in the tests list their values the same way. A field put in
  // the middle shifts them all.
  bf::Text *power, *recoil, *stability, *zoom, *reload, *capacity, *cost, *level;
  std::vector<std::string> row() const {
    std::vector<std::string> out;
    for (bf::Text* t : {power, recoil, stability, zoom, reload, capacity, cost, level})
      out.push_back(t->text);
    return out;
  }
};

// Builds both shops over one store. The panels start inactive so that their controllers can be
// wired first; the weapons panel is then opened at the end of the constructor, while the upgrade
// panel stays closed until openUpgrades() or the shop's own UpgradeGun() opens it.
class ShopsTest : public bf::test::MenuFixture {
 public:
  ShopsTest() {
    state.store.setInt("FirstTime", 1);
    // A gun is owned when its own key holds 1. Gun 0 of each kind is therefore owned in every test
    // here, and guns 1 to 4 are locked until a test sets their keys or buys them. SniperGun and
    // AssaultGun stay unset, which reads as gun 0 equipped.
    state.store.setInt("Sniper0", 1);
    state.store.setInt("Assault0", 1);
    header = text("HeaderCash");
    alert = obj("AlertDialog", nullptr, false);

    upgradePanel = obj("UpgradesMenu", nullptr, false);
    upgrades = bf::addComponent<UpgradeMenuController>(*upgradePanel);
    GameObject* snipers = obj("Snipers", upgradePanel, false);
    GameObject* assaults = obj("AssaultRifles", upgradePanel, false);
    upgrades->Snipers = snipers->ref();
    upgrades->AssaultRifles = assaults->ref();
    // The models start hidden, so an index that models() reports later was switched on by a
    // controller and is not left over from this setup.
    for (int i = 0; i < 5; ++i) {
      upgrades->SnipersArray.push_back(obj("S" + std::to_string(i), snipers, false)->ref());
      upgrades->AssaultRiflesArray.push_back(obj("A" + std::to_string(i), assaults, false)->ref());
    }
    upgrades->UpdateButton = obj("UpdateButton", upgradePanel, false)->ref();
    upgrades->maxZoom = obj("MaxZoom", upgradePanel)->ref();
    // The same text objects are kept here and handed to the controller as references, so
    // upgradeStats.row() reads back exactly what the controller wrote.
    upgradeStats = stats(upgradePanel);
    upgrades->SniperPower = ref(upgradeStats.power);
    upgrades->SniperRecoilTimeText = ref(upgradeStats.recoil);
    upgrades->SniperStabilityText = ref(upgradeStats.stability);
    upgrades->SniperMaxZoomText = ref(upgradeStats.zoom);
    upgrades->SniperReloadTimeText = ref(upgradeStats.reload);
    upgrades->SniperCapacityText = ref(upgradeStats.capacity);
    upgrades->updateCostText = ref(upgradeStats.cost);
    upgrades->LevelNumberText = ref(upgradeStats.level);
    upgrades->GunName = ref(text("GunName", upgradePanel));
    upgrades->GunKind = ref(text("GunKind", upgradePanel));
    // Each name carries its kind and its index, so an expected "A-four" proves both that the
    // assault list was used and that entry 4 was picked.
    upgrades->SniperGunNames = {"S-zero", "S-one", "S-two", "S-three", "S-four"};
    upgrades->AssaultGunNames = {"A-zero", "A-one", "A-two", "A-three", "A-four"};

    weaponsPanel = obj("WeaponsMenu", nullptr, false);
    shop = bf::addComponent<WeaponsMenuController>(*weaponsPanel);
    GameObject* all = obj("AllWeapons", weaponsPanel);
    shop->AllWeapons = all->ref();
    shop->HeaderCash = ref(header);
    for (int i = 0; i < 5; ++i) {
      shop->SniperRifles.push_back(obj("Sniper" + std::to_string(i), all, false)->ref());
      shop->AssaultRifles.push_back(obj("Assault" + std::to_string(i), all, false)->ref());
    }
    // The two lists differ at every index above 0, so a purchase charged from the wrong list
    // leaves a different balance: gun 2 costs 1800 as a sniper and 1200 as an assault rifle.
    shop->SniperPrices = {0, 900, 1800, 2700, 3600};
    shop->AssaultPrices = {0, 600, 1200, 1900, 2600};
    shop->selectBtn = obj("Select", weaponsPanel, false)->ref();
    shop->buyBtn = obj("Buy", weaponsPanel, false)->ref();
    shop->upgradeBtn = obj("Upgrade", weaponsPanel, false)->ref();
    shop->WeaponPrice = ref(text("Price", weaponsPanel));
    shop->AlertDialog = alert->ref();
    shop->maxZoom = obj("MaxZoom", weaponsPanel)->ref();
    shop->UpgradeMenu = upgradePanel->ref();
    shopStats = stats(weaponsPanel);
    shop->SniperPower = ref(shopStats.power);
    shop->SniperRecoilTimeText = ref(shopStats.recoil);
    shop->SniperStabilityText = ref(shopStats.stability);
    shop->SniperMaxZoomText = ref(shopStats.zoom);
    shop->SniperReloadTimeText = ref(shopStats.reload);
    shop->SniperCapacityText = ref(shopStats.capacity);
    shop->updateCostText = ref(shopStats.cost);
    shop->LevelNumberText = ref(shopStats.level);
    // This has to come last. Opening the panel makes the controller take its viewed guns from the
    // equipped ones, and by then its lists, texts and buttons must be in place.
    weaponsPanel->setActive(true);
  }
  static bf::Ref<bf::Text> ref(bf::Text* t) { return t->refAs<bf::Text>(); }
  // Each shop gets eight texts of its own under its own parent, so what one shop writes cannot
  // show up in the other's row. The braces fill Stats by position and must follow its field order.
  Stats stats(GameObject* parent) {
    GameObject* s = obj("Stats", parent);
    return {text("Power", s),  text("Recoil", s),   text("Stability", s), text("Zoom", s),
            text("Reload", s), text("Capacity", s), text("Cost", s),      text("Level", s)};
  }
  // Which of the three buttons shows: "buy", "select" or "upgrade" (or several, or none).
  std::string buttons() const {
    // Names are joined with "+", so a button left on by mistake gives, say, "buy+select" and fails
    // the comparison just as a missing one does.
    std::string out;
    // Only the first entry spells out std::pair. Its type, with the name decayed to const char*,
    // fixes the element type of the list, and the other two braces convert to it.
    for (auto [b, name] : {std::pair{shop->buyBtn, "buy"},
                           {shop->selectBtn, "select"},
                           {shop->upgradeBtn, "upgrade"}})
      if (shown(b.get())) out += std::string(out.empty() ? "" : "+") + name;
    return out.empty() ? "none" : out;
  }
  // The indices of the models shown in a list.
  static std::vector<int> models(const std::vector<bf::Ref<GameObject>>& list) {
    // Returns every shown index and not just the first, so ElementsAre(2) also proves that the
    // other models of the list are off.
    std::vector<int> out;
    for (size_t i = 0; i < list.size(); ++i)
      if (shown(list[i].get())) out.push_back(static_cast<int>(i));
    return out;
  }
  // The kind (0 sniper, 1 assault) is set before the panel opens, because the controller reads it
  // on opening. Switching the panel off first makes this a fresh opening even when it is already
  // on show, as in the second call of the top-level test. GunTypeSelected is static, so each
  // opening sets it explicitly.
  void openUpgrades(int kind) {
    UpgradeMenuController::GunTypeSelected = kind;
    upgradePanel->setActive(false);
    upgradePanel->setActive(true);
  }
  int interstitialCalls() {
    int n = 0;
    // rfind with position 0 can match only at the start, so this is a prefix test, and its true or
    // false adds 1 or 0 to the count. The whole record is cleared afterwards, other calls
    // included, so the next count starts from nothing.
    for (const auto& c : service.calls()) n += c.op.rfind("interstitial.", 0) == 0;
    service.clearCalls();
    return n;
  }

  bf::Text* header;
  GameObject *alert, *upgradePanel, *weaponsPanel;
  WeaponsMenuController* shop;
  UpgradeMenuController* upgrades;
  Stats shopStats{}, upgradeStats{};
};

// Ownership comes from the gun's own key and equipment from the index in SniperGun or AssaultGun.
// Sniper 1 has its key at 1 and is the equipped index, so it offers "upgrade"; sniper 0 is owned
// but not equipped, so "select"; sniper 3 holds 2, so "buy".
TEST_F(ShopsTest, AViewedGunIsLockedOwnedOrEquipped) {
  state.store.setInt("SniperGun", 1);
  state.store.setInt("Sniper1", 1);
  state.store.setInt("Sniper3", 2);  // any value but 1 is locked
  state.store.setInt("Assault2", 1);
  struct Case {
    bool assault;
    int gun;
    const char* buttons;
    const char* price;  // what the price text shows afterwards
    bool maxZoom;
  };
  // The order of the rows matters, because the price text is written for a locked gun and left
  // alone otherwise. Assault guns 0 and 2 still show the "2700" of sniper 3, until the locked
  // assault gun 4 replaces it with 2600.
  const Case cases[] = {
      {false, 1, "upgrade", "", true},     {false, 0, "select", "", true},
      {false, 2, "buy", "1800", true},     {false, 3, "buy", "2700", true},
      {true, 0, "upgrade", "2700", false}, {true, 2, "select", "2700", false},
      {true, 4, "buy", "2600", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.assault ? "assault " : "sniper ") + std::to_string(c.gun));
    c.assault ? shop->SelectAssaultGun(c.gun) : shop->SelectSniperGun(c.gun);
    EXPECT_EQ(buttons(), c.buttons);
    EXPECT_EQ(shop->WeaponPrice->text, c.price);
    EXPECT_EQ(shown(shop->maxZoom.get()), c.maxZoom);
    EXPECT_EQ(shop->MenuSelected, c.assault ? 1 : 0);
    EXPECT_THAT(models(c.assault ? shop->AssaultRifles : shop->SniperRifles), ElementsAre(c.gun));
  }
  // A gun never upgraded shows its first row; one upgraded shows its own.
  shop->SelectSniperGun(0);
  // Levels are stored from 0 and shown from 1: a stored 0 reads "Level 1" here and a stored 3
  // reads "Level 4" below. The zoom text is empty for an assault rifle.
  EXPECT_THAT(shopStats.row(), ElementsAre("20", "5", "50", "45", "3", "1", "1150", "Level 1"));
  state.store.setInt("AssaultLevelUpdate4", 3);
  shop->SelectAssaultGun(4);
  EXPECT_THAT(shopStats.row(), ElementsAre("55", "1.5", "63", "", "0.5", "40", "1850", "Level 4"));
}

// The shop accepts a balance equal to the price: 899 coins are refused for a gun of 900, and 900
// coins buy it and leave 0. The upgrade shop is stricter and needs more than the cost.
TEST_F(ShopsTest, BuyingNeedsTheWholePriceAndNeverEquips) {
  // One coin short: the alert opens over hidden models and nothing stored changes.
  state.store.setInt("Cash", 899);
  shop->SelectSniperGun(1);
  // Cleared after the gun is viewed, so that the check for no writes covers BuyGun() alone.
  state.store.writes.clear();
  shop->BuyGun();
  EXPECT_THAT(state.store.writes, IsEmpty());
  EXPECT_EQ(AlertDialogController::MessageText, kNotEnough);
  EXPECT_TRUE(shown(alert));
  EXPECT_FALSE(shown(shop->AllWeapons.get()));
  EXPECT_EQ(buttons(), "buy");

  // The exact price buys it and leaves nothing.
  alert->setActive(false);
  // The refusal hid the parent of the models, and switching the alert object off directly does not
  // bring it back here, so the test restores it before going on.
  shop->AllWeapons->setActive(true);
  state.store.setInt("Cash", 900);
  shop->BuyGun();
  EXPECT_EQ(state.store.getInt("Cash"), 0);
  EXPECT_EQ(state.store.getInt("Sniper1"), 1);
  EXPECT_EQ(header->text, "0");
  EXPECT_EQ(buttons(), "select");
  EXPECT_EQ(state.store.getInt("SniperGun"), 0);

  // Selecting it equips it; the view moves on to its upgrades.
  shop->SelectGun();
  EXPECT_EQ(state.store.getInt("SniperGun"), 1);
  EXPECT_EQ(buttons(), "upgrade");
  // The assault list buys from its own prices.
  state.store.setInt("Cash", 1300);
  // Assault gun 2 costs 1200, so 1300 coins leave 100. At the sniper price of 1800 for the same
  // index the purchase would have been refused.
  shop->SelectAssaultGun(2);
  shop->BuyGun();
  EXPECT_EQ(state.store.getInt("Cash"), 100);
  EXPECT_EQ(state.store.getInt("Assault2"), 1);
  EXPECT_EQ(state.store.getInt("Sniper2"), 0);
}

// A tab press equips the gun last viewed in the list it opens, provided that gun is owned. Viewing
// alone equips nothing.
TEST_F(ShopsTest, AListTabEquipsTheLastViewedGunOnlyWhenItIsOwned) {
  adsOn();
  state.store.setInt("Sniper2", 1);
  struct Case {
    bool assault;
    int viewed;
    const char* key;
    int equipped;
  };
  // The rows share one store. The first equips sniper 2, and the second expects that same 2 to
  // survive a press with the locked gun 3 in view.
  const Case cases[] = {
      {false, 2, "SniperGun", 2},  // owned: equipped
      {false, 3, "SniperGun", 2},  // locked: the equipped gun stays
      {true, 4, "AssaultGun", 0},
      {true, 0, "AssaultGun", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.assault ? "assault " : "sniper ") + std::to_string(c.viewed));
    c.assault ? shop->showAssaultGuns(c.viewed) : shop->showSniperGuns(c.viewed);
    // Set to the opposite list first, so that the check after the press proves the tab itself
    // switched it. The show calls above change the viewed gun but not the list in use.
    shop->MenuSelected = c.assault ? 0 : 1;
    service.clearCalls();
    c.assault ? shop->SelectAssaultGunMenu() : shop->SelectSniperGunMenu();
    EXPECT_EQ(shop->MenuSelected, c.assault ? 1 : 0);
    EXPECT_EQ(state.store.getInt(c.key), c.equipped);
    // The interstitial is asked for either way.
    EXPECT_GT(interstitialCalls(), 0);
  }
}

// showAssaultGuns() and showSniperGuns() swap the model and the zoom display but leave
// MenuSelected and the buttons as the last full selection set them. That is why "upgrade" from
// sniper 0 still stands while assault model 3 is shown.
TEST_F(ShopsTest, ModelViewsAndHidingTouchOnlyTheModels) {
  shop->SelectSniperGun(0);
  shop->showAssaultGuns(3);
  EXPECT_THAT(models(shop->AssaultRifles), ElementsAre(3));
  EXPECT_FALSE(shown(shop->maxZoom.get()));
  EXPECT_EQ(shop->MenuSelected, 0);
  EXPECT_EQ(buttons(), "upgrade");
  shop->showSniperGuns(4);
  EXPECT_THAT(models(shop->SniperRifles), ElementsAre(4));
  EXPECT_TRUE(shown(shop->maxZoom.get()));

  // Hiding all takes models 0 to 4 of both lists and the three buttons, and no more.
  GameObject* extra = obj("Sniper5", shop->AllWeapons.get());
  shop->SniperRifles.push_back(extra->ref());
  shop->DeactivateAllGuns();
  EXPECT_THAT(models(shop->SniperRifles), ElementsAre(5));
  EXPECT_THAT(models(shop->AssaultRifles), IsEmpty());
  EXPECT_EQ(buttons(), "none");
}

// Viewing an assault rifle sets MenuSelected to 1, and UpgradeGun() passes that on as the kind
// before it swaps the panels. The upgrade shop then shows the equipped assault gun, which is gun 0
// here.
TEST_F(ShopsTest, TheUpgradeButtonOpensTheUpgradeShopForTheListInUse) {
  shop->SelectAssaultGun(0);
  shop->UpgradeGun();
  EXPECT_EQ(UpgradeMenuController::GunTypeSelected, 1);
  EXPECT_FALSE(shown(weaponsPanel));
  EXPECT_TRUE(shown(upgradePanel));
  EXPECT_EQ(GameConstants::menuSelected, "Upgrades");
  EXPECT_THAT(models(upgrades->AssaultRiflesArray), ElementsAre(0));
  EXPECT_FALSE(shown(upgrades->maxZoom.get()));
}

// The cost must be strictly below the balance: 1150 coins do not pay for an upgrade of 1150, while
// 1151 do and leave 1. The row mixes two levels, with the stats of the level owned now beside the
// cost and number of the next one.
TEST_F(ShopsTest, AnUpgradeIsPaidOnlyWhenItCostsLessThanTheBalance) {
  // Sniper gun 0 at level 0 offers level 1's row: 1150 coins, "Level 2".
  openUpgrades(0);
  EXPECT_THAT(upgradeStats.row(), ElementsAre("20", "5", "50", "45", "3", "1", "1150", "Level 2"));
  EXPECT_TRUE(shown(upgrades->UpdateButton.get()));
  EXPECT_TRUE(shown(upgrades->Snipers.get()));
  EXPECT_THAT(models(upgrades->SnipersArray), ElementsAre(0));

  state.store.setInt("Cash", 1150);
  state.store.writes.clear();
  upgrades->setUpdateOfSniperPurchased();
  EXPECT_THAT(state.store.writes, IsEmpty());
  EXPECT_EQ(AlertDialogController::MessageText, kNotEnough);

  state.store.setInt("Cash", 1151);
  upgrades->setUpdateOfSniperPurchased();
  EXPECT_EQ(state.store.getInt("Cash"), 1);
  EXPECT_EQ(state.store.getInt("SniperLevelUpdate0"), 1);
  EXPECT_THAT(upgradeStats.row(),
              ElementsAre("30", "4.5", "45", "40", "2.7", "2", "1250", "Level 3"));
  // Only the recorded gun moved on.
  for (int g = 1; g < 5; ++g)
    EXPECT_EQ(state.store.getInt("SniperLevelUpdate" + std::to_string(g)), 0);
  for (int g = 0; g < 5; ++g)
    EXPECT_EQ(state.store.getInt("AssaultLevelUpdate" + std::to_string(g)), 0);
}

// Stored levels end at 3. From 2 the last offer costs 1450 and leaves 3550 of the 5000 coins; the
// stats then move to the top row and the button goes.
TEST_F(ShopsTest, TheTopLevelHidesTheUpgradeButtonForGood) {
  state.store.setInt("SniperLevelUpdate0", 2);
  state.store.setInt("Cash", 5000);
  openUpgrades(0);
  EXPECT_THAT(upgradeStats.row(),
              ElementsAre("40", "4", "40", "30", "2.5", "3", "1450", "Level 4"));
  upgrades->setUpdateOfSniperPurchased();
  EXPECT_EQ(state.store.getInt("SniperLevelUpdate0"), 3);
  EXPECT_EQ(state.store.getInt("Cash"), 5000 - 1450);
  EXPECT_FALSE(shown(upgrades->UpdateButton.get()));
  // The cost and level texts keep their last offer; a press past the top pays nothing.
  EXPECT_THAT(upgradeStats.row(),
              ElementsAre("50", "3.5", "35", "30", "2", "4", "1450", "Level 4"));
  // Called directly, since hiding the button does not stop the method from running. The level and
  // the balance must both stay as they were.
  upgrades->setUpdateOfSniperPurchased();
  EXPECT_EQ(state.store.getInt("SniperLevelUpdate0"), 3);
  EXPECT_EQ(state.store.getInt("Cash"), 5000 - 1450);
  openUpgrades(0);
  EXPECT_FALSE(shown(upgrades->UpdateButton.get()));
}

TEST_F(ShopsTest, TheUpgradeButtonPaysForTheKindOnShow) {
  state.store.setInt("SniperGun", 2);
  state.store.setInt("AssaultGun", 3);
  struct Case {
    int shownKind, mode;
    const char* upgradedKey;
    bool maxZoom;
  };
  // The kind on show decides, whatever mode was played last.
  const Case cases[] = {
      {0, 0, "SniperLevelUpdate2", true},
      {1, 1, "AssaultLevelUpdate3", false},
      {1, 0, "AssaultLevelUpdate3", false},
      {0, 1, "SniperLevelUpdate2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("shown " + std::to_string(c.shownKind) + ", mode " + std::to_string(c.mode));
    // Both levels go back to 0 for each row, so the sum of 1 checked below proves that one gun was
    // upgraded and the other was not.
    for (const char* k : {"SniperLevelUpdate2", "AssaultLevelUpdate3"}) state.store.setInt(k, 0);
    state.store.setInt("Cash", 10000);
    GameConstants::modeSelected = c.mode;
    openUpgrades(c.shownKind);
    upgrades->setUpdateOfSniperPurchased();
    EXPECT_EQ(state.store.getInt(c.upgradedKey), 1);
    EXPECT_EQ(state.store.getInt("SniperLevelUpdate2") + state.store.getInt("AssaultLevelUpdate3"),
              1);
    EXPECT_EQ(shown(upgrades->maxZoom.get()), c.maxZoom);
  }
}

// validate() returns an empty string for usable data and otherwise a message naming the list, with
// the index where a single entry is at fault. The lists run in parallel by gun index, so a short
// one would leave a gun without its price or model.
TEST_F(ShopsTest, ShopDataShortOfTheGunsIsRefusedByName) {
  EXPECT_EQ(WeaponsMenuController::validate(*shop), "");
  shop->AssaultPrices.pop_back();
  EXPECT_EQ(WeaponsMenuController::validate(*shop),
            "AssaultPrices: 4 entries; the shop needs one for each of its 5 guns");
  shop->AssaultPrices = {0, 1, -2, 3, 4};
  EXPECT_EQ(WeaponsMenuController::validate(*shop),
            "AssaultPrices[2]: a price of -2 coins; prices are 0 or more");
  upgrades->SnipersArray.resize(2);
  EXPECT_EQ(UpgradeMenuController::validate(*upgrades),
            "SnipersArray: 2 models; the shop needs one for each of its 5 guns");
  // A gun index past the lists is refused with a line, not read past the end.
  state.log.take();
  shop->SelectSniperGun(7);
  EXPECT_THAT(takeLog(),
              ElementsAre("WeaponsMenuController.SelectSniperGun on /WeaponsMenu: gun 7 is not one "
                          "of the 5 sniper guns"));
}

}  // namespace

namespace {

// The viewed guns (sniperGunSelected, assaultGunSelected) are separate from the equipped ones in
// the store. Each opening copies the equipped indices into the viewed ones, and a tab press can
// copy a viewed one back.
TEST_F(ShopsTest, EachVisitStartsFromTheEquippedGunsSoATabEquipsOnlyAGunViewedSinceThen) {
  state.store.setInt("Sniper1", 1);
  state.store.setInt("Sniper3", 1);
  state.store.setInt("Assault2", 1);
  state.store.setInt("SniperGun", 3);
  state.store.setInt("AssaultGun", 2);
  // The scene's values of the viewed guns are 0; opening the panel replaces them.
  weaponsPanel->setActive(false);
  weaponsPanel->setActive(true);
  EXPECT_EQ(shop->sniperGunSelected, 3);
  EXPECT_EQ(shop->assaultGunSelected, 2);
  shop->ShowViewedGun(0);
  EXPECT_THAT(models(shop->SniperRifles), ElementsAre(3));
  EXPECT_EQ(buttons(), "upgrade");

  // A tab, then the gun viewed in its list, as the shop's tab buttons run them.
  struct Step {
    const char* what;
    int viewSniper;  // a sniper tile pressed first, or -1
    bool assaultTab;
    int sniperGun, assaultGun;  // equipped afterwards
    int shown;                  // the model on the stand
  };
  // Each step builds on the one before. Step three views sniper 1 and presses the assault tab,
  // which leaves SniperGun at 3; step four presses the sniper tab, and only then does the viewed
  // gun 1 become the equipped one.
  const Step steps[] = {
      {"assault tab", -1, true, 3, 2, 2},
      {"sniper tab", -1, false, 3, 2, 3},
      {"owned gun 1 viewed, then a tab", 1, true, 3, 2, 2},
      {"back to its list: the viewed owned gun is taken", -1, false, 1, 2, 1},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    if (st.viewSniper >= 0) shop->SelectSniperGun(st.viewSniper);
    st.assaultTab ? shop->SelectAssaultGunMenu() : shop->SelectSniperGunMenu();
    shop->DeactivateAllGuns();
    shop->ShowViewedGun(st.assaultTab ? 1 : 0);
    EXPECT_EQ(state.store.getInt("SniperGun"), st.sniperGun);
    EXPECT_EQ(state.store.getInt("AssaultGun"), st.assaultGun);
    EXPECT_THAT(models(st.assaultTab ? shop->AssaultRifles : shop->SniperRifles), ElementsAre(st.shown));
  }

  // A later visit looks at the equipped guns again, whatever was viewed on the last one.
  shop->SelectSniperGun(3);
  // Gun 3 is owned and in view at this point while gun 1 is equipped. Without the copy on opening,
  // the tab press below would equip 3.
  weaponsPanel->setActive(false);
  weaponsPanel->setActive(true);
  EXPECT_EQ(shop->sniperGunSelected, 1);
  shop->SelectSniperGunMenu();
  EXPECT_EQ(state.store.getInt("SniperGun"), 1);
  // An equipped index that is no gun (a damaged store) is viewed as gun 0.
  state.store.setInt("AssaultGun", 9);
  weaponsPanel->setActive(false);
  weaponsPanel->setActive(true);
  EXPECT_EQ(shop->assaultGunSelected, 0);
}

// The reset locks bought guns again, so an equipped index above 0 would point at a gun the player
// no longer owns. With guns 3 and 0 equipped, the sniper index falls to 0 and the assault index is
// already there.
TEST_F(ShopsTest, TheResetEquipsGunZeroOfAKindWhoseEquippedGunItLocked) {
  struct Case {
    int sniperGun, assaultGun;
    int sniperAfter, assaultAfter;
  };
  const Case cases[] = {
      {3, 0, 0, 0},
      {0, 2, 0, 0},
      {4, 1, 0, 0},
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sniperGun) + " and " + std::to_string(c.assaultGun));
    // The reset of the row before has locked these guns, so each row has to own them again before
    // it equips one.
    for (int i = 1; i < 5; ++i) {
      state.store.setInt("Sniper" + std::to_string(i), 1);
      state.store.setInt("Assault" + std::to_string(i), 1);
    }
    state.store.setInt("SniperGun", c.sniperGun);
    state.store.setInt("AssaultGun", c.assaultGun);
    shop->ResetSettings();
    EXPECT_EQ(state.store.getInt("Cash"), 5000);
    EXPECT_EQ(state.store.getInt("Sniper3"), 0);
    EXPECT_EQ(state.store.getInt("SniperGun"), c.sniperAfter);
    EXPECT_EQ(state.store.getInt("AssaultGun"), c.assaultAfter);
    // The upgrade shop then shows an owned gun.
    openUpgrades(0);
    EXPECT_THAT(models(upgrades->SnipersArray), ElementsAre(c.sniperAfter));
  }
}

TEST_F(ShopsTest, TheGunListMarksTheEquippedTheOwnedAndTheLockedAndLightsTheViewedOne) {
  // Created inactive, so that the marks are fully wired before the list is switched on below.
  GameObject* list = obj("SniperTiles", weaponsPanel, false);
  auto* marks = bf::addComponent<GunListMarks>(*list);
  marks->shop = shop->refAs<WeaponsMenuController>();
  std::vector<bf::Image*> tiles;
  std::vector<bf::Text*> states;
  std::vector<GameObject*> coins;
  // The three lists are filled together, so index i means the same gun in Tiles, States and Coins.
  for (int i = 0; i < 5; ++i) {
    GameObject* tile = obj("Gun" + std::to_string(i), list);
    tiles.push_back(bf::addComponent<bf::Image>(*tile));
    states.push_back(text("State", tile));
    coins.push_back(obj("Coin", tile, false));
    marks->Tiles.push_back(tiles.back()->refAs<bf::Image>());
    marks->States.push_back(states.back()->refAs<bf::Text>());
    marks->Coins.push_back(coins.back()->ref());
  }
  EXPECT_EQ(GunListMarks::validate(*marks), "");
  state.store.setInt("Sniper2", 1);
  state.store.setInt("SniperGun", 2);
  list->setActive(true);
  // Describes each tile in one string: its state text, then "coin" if the coin shows, then "lit"
  // if the tile has the viewed colour. "2700 coin lit" is a locked gun of 2700 coins that is being
  // viewed.
  auto marked = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < 5; ++i)
      out.push_back(states[i]->text + (shown(coins[i]) ? " coin" : "") +
                    (tiles[i]->color == marks->viewedColor ? " lit" : ""));
    return out;
  };
  shop->SelectSniperGun(3);
  // The marks catch up when a frame runs, not at the moment the shop changes, so every change is
  // followed by a frame before the tiles are read.
  frames(1);
  EXPECT_THAT(marked(), ElementsAre("Owned", "900 coin", "In use", "2700 coin lit", "3600 coin"));
  EXPECT_EQ(states[2]->color, marks->inUseColor);
  EXPECT_EQ(states[0]->color, marks->ownedColor);
  // Bought and then selected: the marks follow the store.
  state.store.setInt("Cash", 5000);
  shop->BuyGun();
  frames(1);
  EXPECT_THAT(marked(), ElementsAre("Owned", "900 coin", "In use", "Owned lit", "3600 coin"));
  // Equipping gun 3 must change two tiles: gun 2 falls back from "In use" to "Owned" as gun 3
  // takes the mark. The light stays, because the viewed gun is the same.
  shop->SelectGun();
  frames(1);
  EXPECT_THAT(marked(), ElementsAre("Owned", "900 coin", "Owned", "In use lit", "3600 coin"));
  marks->Coins.pop_back();
  EXPECT_EQ(GunListMarks::validate(*marks),
            "Tiles, States and Coins: 5, 5 and 4 entries; each gun's tile needs its state text and "
            "its coin");
}

TEST_F(ShopsTest, TheKindSwitchShowsTheOtherKindNamedAndTheButtonPaysForIt) {
  state.store.setInt("SniperGun", 2);
  state.store.setInt("AssaultGun", 4);
  state.store.setInt("Cash", 10000);
  // The mode stays at 0 for the whole test, so the assault purchases below can only come from the
  // kind on show.
  GameConstants::modeSelected = 0;
  openUpgrades(0);
  struct Case {
    int kind;
    std::vector<int> snipers, assaults;
    const char *name, *kindText, *upgradedKey;
    bool maxZoom;
  };
  // The switch goes there, back and there again. The last row upgrades assault gun 4 a second
  // time, from 1 to 2, which is why the check compares with the level read just before the press
  // and not with a fixed number.
  const Case cases[] = {
      {1, {}, {4}, "A-four", "Assault rifle", "AssaultLevelUpdate4", false},
      {0, {2}, {}, "S-two", "Sniper rifle", "SniperLevelUpdate2", true},
      {1, {}, {4}, "A-four", "Assault rifle", "AssaultLevelUpdate4", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("to kind " + std::to_string(c.kind));
    upgrades->SelectGunType(c.kind);
    EXPECT_EQ(UpgradeMenuController::GunTypeSelected, c.kind);
    EXPECT_EQ(models(upgrades->SnipersArray), c.snipers);
    EXPECT_EQ(models(upgrades->AssaultRiflesArray), c.assaults);
    EXPECT_EQ(upgrades->GunName->text, c.name);
    EXPECT_EQ(upgrades->GunKind->text, c.kindText);
    EXPECT_EQ(shown(upgrades->maxZoom.get()), c.maxZoom);
    const int before = state.store.getInt(c.upgradedKey);
    upgrades->setUpdateOfSniperPurchased();
    EXPECT_EQ(state.store.getInt(c.upgradedKey), before + 1);
  }
  EXPECT_EQ(UpgradeMenuController::validate(*upgrades), "");
  upgrades->AssaultGunNames.resize(3);
  EXPECT_EQ(UpgradeMenuController::validate(*upgrades),
            "AssaultGunNames: 3 names; a panel that names its gun needs one for each of its 5 guns");
}

}  // namespace
