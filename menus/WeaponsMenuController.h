#pragma once
// The weapons shop: the five sniper and five assault guns, each viewed as locked (buy it),
// owned (select it to take it into the hunt) or equipped (go on to its upgrades), with its
// stats at its current upgrade level. Prices are scene values; ownership, the equipped guns
// and the balance live in the progress store.
//
// Each opening of the panel views the equipped gun of each kind; ShowViewedGun(kind) shows the
// gun viewed in a list (a tab and the panel's opening call it). A list tab stores the gun last
// viewed in that list as equipped only when that gun is owned: a locked gun is never equipped
// by switching lists, and one not looked at in this visit is the equipped one already.
//
// ResetSettings is no player's control (it hands out coins); tests and the drive protocol call
// it. After the progress store's reset it equips gun 0 of a kind whose equipped gun was locked.
#include <string>
#include <vector>

#include "platform/scene/object.h"
#include "platform/ui/ui.h"

class WeaponsMenuController : public bf::Component {
 public:
  bf::Ref<bf::Text> HeaderCash;
  int sniperGunSelected = 0;
  int assaultGunSelected = 0;
  int MenuSelected = 0;  // 0 sniper list, 1 assault list
  bf::Ref<bf::GameObject> AllWeapons;
  std::vector<bf::Ref<bf::GameObject>> AssaultRifles;
  std::vector<bf::Ref<bf::GameObject>> SniperRifles;
  std::vector<int> AssaultPrices;
  std::vector<int> SniperPrices;
  bf::Ref<bf::GameObject> selectBtn;
  bf::Ref<bf::GameObject> buyBtn;
  bf::Ref<bf::GameObject> upgradeBtn;
  bf::Ref<bf::Text> WeaponPrice;
  bf::Ref<bf::GameObject> AlertDialog;
  bf::Ref<bf::GameObject> maxZoom;
  bf::Ref<bf::GameObject> UpgradeMenu;
  bf::Ref<bf::Text> SniperPower;
  bf::Ref<bf::Text> SniperRecoilTimeText;
  bf::Ref<bf::Text> SniperStabilityText;
  bf::Ref<bf::Text> SniperMaxZoomText;
  bf::Ref<bf::Text> SniperReloadTimeText;
  bf::Ref<bf::Text> SniperCapacityText;
  bf::Ref<bf::Text> updateCostText;
  bf::Ref<bf::Text> LevelNumberText;

  static inline const std::string kNotEnoughCoins = "Not Enough Coins! Please watch Reward Video.";

  void showSniperGuns(int g);
  void showAssaultGuns(int g);
  void SelectSniperGunMenu();
  void SelectAssaultGunMenu();
  void SelectSniperGun(int i);
  void SelectAssaultGun(int i);
  // The full view of the gun viewed in a list: 0 sniper, 1 assault.
  void ShowViewedGun(int gunKind);
  void BuyGun();
  void SelectGun();
  void UpgradeGun();
  void DeactivateAllGuns();
  void SelectredGunStats(int g);
  void SelectredGunStatsAssault(int g);
  void ResetSettings();

  static std::string validate(const WeaponsMenuController& c);

 protected:
  void onEnable() override;

 private:
  // One kind's lists, so the two kinds share their steps.
  struct Kind {
    bool assault;
    int& viewed;
    std::vector<bf::Ref<bf::GameObject>>& models;
    std::vector<int>& prices;
  };
  Kind kind(bool assault);
  static bool isGun(const Kind& k, int i);
  bool knownGun(const Kind& k, int i, const char* operation);
  void selectGun(Kind k, int i);
  void showOnly(Kind k, int g);
  void fillStats(bool assault, int g);
  void listTab(Kind k);
};
