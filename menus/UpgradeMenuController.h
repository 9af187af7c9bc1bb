#pragma once
// The upgrade shop: the equipped gun of one kind with its stats and the offer of its next
// upgrade level. An upgrade is paid only when its cost is strictly less than the balance.
//
// The kind the upgrade button upgrades is the kind the panel shows (GunTypeSelected), so the
// player always pays for the gun in front of them. The panel names the gun and its kind
// (GunName, GunKind, from the name lists), and its kind switch, SelectGunType, shows the
// equipped gun of the other kind.
#include <string>
#include <vector>

#include "platform/scene/object.h"
#include "platform/ui/ui.h"

class UpgradeMenuController : public bf::Component {
 public:
  static inline int GunTypeSelected = 0;  // 0 sniper, 1 assault

  bf::Ref<bf::GameObject> Snipers;
  bf::Ref<bf::GameObject> AssaultRifles;
  std::vector<bf::Ref<bf::GameObject>> SnipersArray;
  std::vector<bf::Ref<bf::GameObject>> AssaultRiflesArray;
  bf::Ref<bf::GameObject> UpdateButton;
  bf::Ref<bf::GameObject> maxZoom;
  bf::Ref<bf::Text> SniperPower;
  bf::Ref<bf::Text> SniperRecoilTimeText;
  bf::Ref<bf::Text> SniperStabilityText;
  bf::Ref<bf::Text> SniperMaxZoomText;
  bf::Ref<bf::Text> SniperReloadTimeText;
  bf::Ref<bf::Text> SniperCapacityText;
  bf::Ref<bf::Text> updateCostText;
  bf::Ref<bf::Text> LevelNumberText;
  bf::Ref<bf::Text> GunName;
  bf::Ref<bf::Text> GunKind;
  std::vector<std::string> SniperGunNames;
  std::vector<std::string> AssaultGunNames;

  static constexpr int kTopLevel = 3;  // "Level 4"

  void SelectredGunStats(int g);
  void SelectredGunStatsAssault(int g);
  void setUpdateOfSniperPurchased();
  void setUpdateOfAssaultPurchased();
  // The kind switch: GunTypeSelected becomes `kind` (0 sniper, 1 assault) and the panel shows
  // the equipped gun of that kind, as when it opens.
  void SelectGunType(int kind);

  static std::string validate(const UpgradeMenuController& c);
  static void registerType(bf::Registry& registry);  // in menus/register_types.cpp

 protected:
  void onEnable() override;

 private:
  int selectedSniperGun = 0;
  int selectedAssautGun = 0;

  void showKind(bool assault);
  void fillStats(bool assault, int g);
  void upgrade(bool assault);
};
