/*
 * Describes the menu components to the scene registry: a type name for each, then the fields and
 * operations that can be reached by name. registerMenuTypes is the way in; it registers the small
 * components itself and hands the main menu and the two shops to helpers. Components with a static
 * validate get it attached through checkedBy, once their builder exists. The name strings are
 * separate from the C++ names, so a rename in a class has to be carried over here by hand.
 */
#include "menus/types.h"

#include "menus/AlertDialogController.h"
#include "menus/HrefManager.h"
#include "menus/LevelSelectController.h"
#include "menus/MainMenu.h"
#include "menus/UpgradeMenuController.h"
#include "menus/VolumeAdjustmentScript.h"
#include "menus/WeaponsMenuController.h"
#include "menus/menuHelpers.h"
#include "platform/scene/registry.h"
#include "platform/ui/ui_widgets.h"

namespace bf {

namespace {

// T needs a static validate that accepts a const T&, or the call does not compile. The registry
// keeps validators on the base Component type, so the lambda casts back to T; that holds because
// it is stored in T's own type info and must be given a T.
template <class T>
void checkedBy(TypeBuilder<T>& b) {
  b.info().validate = [](const Component& c) { return T::validate(static_cast<const T&>(c)); };
}

void registerMainMenu(Registry& registry) {
  using M = MainMenu;
  auto b = registry.component<M>("MainMenu");
  // The four strings at the end are static properties given a reading function, which fetches the
  // current value when called. No function for writing them is passed, unlike a staticField, which
  // gets the variable's address.
  b.field("MainPanel", &M::MainPanel)
      .field("ModeMenu", &M::ModeMenu)
      .field("WeaponsMenu", &M::WeaponsMenu)
      .field("UpgradesMenu", &M::UpgradesMenu)
      .field("LevelsMenu", &M::LevelsMenu)
      .field("HeaderCash", &M::HeaderCash)
      .field("LoadingScreen", &M::LoadingScreen)
      .field("Sounds", &M::Sounds)
      .field("Music", &M::Music)
      .staticProperty<std::string>("ModeString", [] { return M::ModeString; })
      .staticProperty<std::string>("LevelString", [] { return M::LevelString; })
      .staticProperty<std::string>("WeaponsString", [] { return M::WeaponsString; })
      .staticProperty<std::string>("UpgradesString", [] { return M::UpgradesString; });
  // The op strings repeat the method names exactly, odd spellings such as SetCashOnVideoClomplete
  // included. The compiler does not compare the two, so a typing error in a string still builds.
  b.op("PlayButton", &M::PlayButton)
      .op("WeaponsButton", &M::WeaponsButton)
      .op("UpgradesButton", &M::UpgradesButton)
      .op("SniperLevels", &M::SniperLevels)
      .op("AssaultLevels", &M::AssaultLevels)
      .op("BackModeMenu", &M::BackModeMenu)
      .op("BackLevelMenu", &M::BackLevelMenu)
      .op("BackWeaponsMenu", &M::BackWeaponsMenu)
      .op("BackUpgradesMenu", &M::BackUpgradesMenu)
      .op("Back", &M::Back)
      .op("getRewardedVideo", &M::getRewardedVideo)
      .op("TurnOnMusic", &M::TurnOnMusic)
      .op("TurnOffMusic", &M::TurnOffMusic)
      .op("TurnOnSound", &M::TurnOnSound)
      .op("TurnOffSound", &M::TurnOffSound)
      .op("GameSound", &M::GameSound)
      .op("GameMusic", &M::GameMusic)
      .op("ExitYes", &M::ExitYes)
      .op("ExitGameFun", &M::ExitGameFun)
      .op("LikeGameFun", &M::LikeGameFun)
      .op("MoreGameFun", &M::MoreGameFun)
      .op("SetCashOnVideoClomplete", &M::SetCashOnVideoClomplete);
}

void registerShops(Registry& registry) {
  using W = WeaponsMenuController;
  auto w = registry.component<W>("WeaponsMenuController");
  // The viewed indexes are registered beside the scene wiring, but onEnable overwrites
  // sniperGunSelected and assaultGunSelected from the equipped guns, so values set before enabling
  // do not last. MenuSelected is not reset there and keeps its value between visits.
  w.field("HeaderCash", &W::HeaderCash)
      .field("sniperGunSelected", &W::sniperGunSelected)
      .field("assaultGunSelected", &W::assaultGunSelected)
      .field("MenuSelected", &W::MenuSelected)
      .field("AllWeapons", &W::AllWeapons)
      .field("AssaultRifles", &W::AssaultRifles)
      .field("SniperRifles", &W::SniperRifles)
      .field("AssaultPrices", &W::AssaultPrices)
      .field("SniperPrices", &W::SniperPrices)
      .field("selectBtn", &W::selectBtn)
      .field("buyBtn", &W::buyBtn)
      .field("upgradeBtn", &W::upgradeBtn)
      .field("WeaponPrice", &W::WeaponPrice)
      .field("AlertDialog", &W::AlertDialog)
      .field("maxZoom", &W::maxZoom)
      .field("UpgradeMenu", &W::UpgradeMenu)
      .field("SniperPower", &W::SniperPower)
      .field("SniperRecoilTimeText", &W::SniperRecoilTimeText)
      .field("SniperStabilityText", &W::SniperStabilityText)
      .field("SniperMaxZoomText", &W::SniperMaxZoomText)
      .field("SniperReloadTimeText", &W::SniperReloadTimeText)
      .field("SniperCapacityText", &W::SniperCapacityText)
      .field("updateCostText", &W::updateCostText)
      .field("LevelNumberText", &W::LevelNumberText);
  // The int operations take a gun index, except ShowViewedGun, which takes a kind: 0 for sniper,
  // and any other value counts as assault. The private steps such as selectGun are not registered,
  // because they rely on an index already checked.
  w.op("showSniperGuns", &W::showSniperGuns)
      .op("showAssaultGuns", &W::showAssaultGuns)
      .op("SelectSniperGunMenu", &W::SelectSniperGunMenu)
      .op("SelectAssaultGunMenu", &W::SelectAssaultGunMenu)
      .op("SelectSniperGun", &W::SelectSniperGun)
      .op("SelectAssaultGun", &W::SelectAssaultGun)
      .op("ShowViewedGun", &W::ShowViewedGun)
      .op("BuyGun", &W::BuyGun)
      .op("SelectGun", &W::SelectGun)
      .op("UpgradeGun", &W::UpgradeGun)
      .op("DeactivateAllGuns", &W::DeactivateAllGuns)
      .op("SelectredGunStats", &W::SelectredGunStats)
      .op("SelectredGunStatsAssault", &W::SelectredGunStatsAssault)
      .op("ResetSettings", &W::ResetSettings);
  // Attaches the shop's checks of list lengths and negative prices; without this call the registry
  // would not know of them.
  checkedBy(w);

  // Delegated to the class itself, as this free function cannot name its private fields.
  UpgradeMenuController::registerType(registry);
}

}  // namespace

}  // namespace bf

// Being a static member lets it take the addresses of selectedSniperGun and selectedAssautGun,
// which are private.
void UpgradeMenuController::registerType(bf::Registry& registry) {
  using U = UpgradeMenuController;
  auto u = registry.component<U>("UpgradeMenuController");
  // GunTypeSelected is one variable for the whole class, so it is registered as a static field by
  // its address. The weapons shop writes the same variable in UpgradeGun, before it shows this
  // panel. The two selected-gun indexes go in through privateField, which marks them apart from
  // the public wiring.
  u.staticField("GunTypeSelected", &U::GunTypeSelected)
      .field("Snipers", &U::Snipers)
      .field("AssaultRifles", &U::AssaultRifles)
      .field("SnipersArray", &U::SnipersArray)
      .field("AssaultRiflesArray", &U::AssaultRiflesArray)
      .field("UpdateButton", &U::UpdateButton)
      .field("maxZoom", &U::maxZoom)
      .privateField("selectedSniperGun", &U::selectedSniperGun)
      .field("SniperPower", &U::SniperPower)
      .field("SniperRecoilTimeText", &U::SniperRecoilTimeText)
      .field("SniperStabilityText", &U::SniperStabilityText)
      .field("SniperMaxZoomText", &U::SniperMaxZoomText)
      .field("SniperReloadTimeText", &U::SniperReloadTimeText)
      .field("SniperCapacityText", &U::SniperCapacityText)
      .field("updateCostText", &U::updateCostText)
      .field("LevelNumberText", &U::LevelNumberText)
      .privateField("selectedAssautGun", &U::selectedAssautGun)
      .field("GunName", &U::GunName)
      .field("GunKind", &U::GunKind)
      .field("SniperGunNames", &U::SniperGunNames)
      .field("AssaultGunNames", &U::AssaultGunNames);
  // The two stats operations take a gun index and SelectGunType takes a kind, 0 or 1; the two
  // purchase operations take nothing.
  u.op("SelectredGunStats", &U::SelectredGunStats)
      .op("SelectredGunStatsAssault", &U::SelectredGunStatsAssault)
      .op("setUpdateOfSniperPurchased", &U::setUpdateOfSniperPurchased)
      .op("setUpdateOfAssaultPurchased", &U::setUpdateOfAssaultPurchased)
      .op("SelectGunType", &U::SelectGunType);
  // checkedBy lives in the unnamed namespace inside bf, and this function is outside bf. Argument
  // lookup does not search that inner namespace, so the bf:: prefix is needed.
  bf::checkedBy(u);
}

namespace bf {

// A new menu component needs an entry here or in a helper called from here before the registry
// knows its name.
void registerMenuTypes(Registry& registry) {
  registerMainMenu(registry);

  using A = AlertDialogController;
  // MessageText is static so that a shop can set the message without holding a reference to the
  // dialog.
  registry.component<A>("AlertDialogController")
      .staticField("MessageText", &A::MessageText)
      .field("Text", &A::Text);

  using V = VolumeAdjustmentScript;
  // SoundCheck starts true, so a source for sound effects has to set it to false.
  registry.component<V>("VolumeAdjustmentScript")
      .field("ASSS", &V::ASSS)
      .field("SoundCheck", &V::SoundCheck);

  using L = LevelSelectController;
  // The builder is kept in a variable because checkedBy takes it by non-const reference further
  // down.
  auto l = registry.component<L>("LevelSelectController");
  l.field("SniperSelect", &L::SniperSelect)
      .field("AssaultSelect", &L::AssaultSelect)
      .field("SniperLevels", &L::SniperLevels)
      .field("AssaultLevels", &L::AssaultLevels)
      .field("LoadingScreen", &L::LoadingScreen)
      .op("SelectLevel", &L::SelectLevel)
      .op("GoHunt", &L::GoHunt);
  checkedBy(l);

  registerShops(registry);

  using D = HyperLinkDetails;
  registry.component<D>("HyperLinkDetails")
      .field("hyperlinkName", &D::hyperlinkName)
      .field("hyperlinkURL", &D::hyperlinkURL);
  using H = HrefManager;
  registry.component<H>("HrefManager")
      .field("hyperLinkDetails", &H::hyperLinkDetails)
      .op("OnHrefClick", &H::OnHrefClick);

  using F = HeaderCashFollower;
  // No operations are needed: this component works from its enable and update calls.
  registry.component<F>("HeaderCashFollower").field("HeaderCash", &F::HeaderCash);
  using T = SettingToggleScript;
  registry.component<T>("SettingToggleScript")
      .field("toggle", &T::toggle)
      .field("SoundCheck", &T::SoundCheck);
  using N = MenuNotice;
  // A change to seconds counts from the next Show, which works out the end time once. That end
  // time is private running state and is not registered.
  registry.component<N>("MenuNotice")
      .field("Box", &N::Box)
      .field("Message", &N::Message)
      .field("seconds", &N::seconds)
      .op("Show", &N::Show)
      .op("ShowIfNoVideo", &N::ShowIfNoVideo);
  using GM = GunListMarks;
  auto gm = registry.component<GM>("GunListMarks");
  // Tiles, States and Coins run in parallel by gun index, and the validate attached below reports
  // lists of unequal length. The flag assault picks which of the shop's two lists is marked.
  gm.field("shop", &GM::shop)
      .field("assault", &GM::assault)
      .field("Tiles", &GM::Tiles)
      .field("States", &GM::States)
      .field("Coins", &GM::Coins)
      .field("tileColor", &GM::tileColor)
      .field("viewedColor", &GM::viewedColor)
      .field("inUseColor", &GM::inUseColor)
      .field("ownedColor", &GM::ownedColor);
  checkedBy(gm);
  using UA = UpgradeAlertScript;
  // NoteBalance has to run before the upgrade operation and AlertIfUnpaid after it. With 500 coins
  // noted, 300 afterwards means the upgrade was paid and nothing opens; 500 afterwards opens the
  // dialog.
  registry.component<UA>("UpgradeAlertScript")
      .field("AlertDialog", &UA::AlertDialog)
      .op("NoteBalance", &UA::NoteBalance)
      .op("AlertIfUnpaid", &UA::AlertIfUnpaid);
}

}  // namespace bf
