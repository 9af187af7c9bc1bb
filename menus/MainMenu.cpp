/*
 * Each button method swaps two panels and, where a sub-panel opens, records its name in
 * GameConstants::menuSelected, which Back later reads to pick the matching close method. Volumes
 * go both to the preferences and to the scene's audio sources. The reward handler is registered
 * while the menu is enabled and removed on disable or destruction, so a finished video reaches
 * SetCashOnVideoClomplete through the ads manager's list.
 */
#include "menus/MainMenu.h"

#include "ads/AdsPlugin.h"
#include "ads/MediationSettings.h"
#include "platform/services/application.h"
#include "platform/scene/engine.h"
#include "platform/services/store.h"
#include "state/GameConstants.h"

namespace {

using bf::Prefs;

// These strings are the stored preference keys; with another spelling the values already saved
// would no longer be found.
constexpr const char* kMusicVolume = "game Music";
constexpr const char* kSoundVolume = "game Sound";
constexpr const char* kRewardHandler = "SetCashOnVideoClomplete";

}  // namespace

MainMenu::~MainMenu() {
  leaveRewardList();
}

// Runs its body while FirstTime is 0 and then sets it to 1, so later starts keep the player's
// coins and progress. A new player gets 300 coins, gun 0 of both kinds unlocked and equipped,
// level progress 0 and assault as the mode.
void MainMenu::onCreate() {
  if (Prefs::getInt("FirstTime") != 0) return;
  GameConstants::setCash(300);
  GameConstants::setSniperUnlock(0, 1);
  GameConstants::setAssaultUnlock(0, 1);
  GameConstants::setGunSniper(0);
  GameConstants::setGunAssault(0);
  GameConstants::setSniperLevel(0);
  GameConstants::setAssaultLevel(0);
  GameConstants::modeSelected = 1;
  Prefs::setInt("FirstTime", 1);
  Prefs::setFloat(kMusicVolume, 1.0f);
  Prefs::setFloat(kSoundVolume, 1.0f);
  engine().log().info("First Time Played Called");
}

void MainMenu::onStart() {
  showHeader();
  show(LoadingScreen, false);
}

void MainMenu::onEnable() {
  AdsPlugin* ads = AdsPlugin::Instance(engine());
  if (!ads) return;
  auto self = refAs<MainMenu>();
  // Registered under this object and kRewardHandler; leaveRewardList must pass the same pair to
  // take it out again.
  ads->onCompleteRewardedVideo.add(this, kRewardHandler, [self] {
    if (MainMenu* m = self.get()) m->SetCashOnVideoClomplete();
  });
}

void MainMenu::onDisable() {
  leaveRewardList();
}

void MainMenu::leaveRewardList() {
  // The recorded manager only: looking one up here would log when there is none.
  if (AdsPlugin* ads = AdsPlugin::_instance.get())
    ads->onCompleteRewardedVideo.remove(this, kRewardHandler);
}

void MainMenu::showHeader() {
  if (HeaderCash) HeaderCash->text = std::to_string(GameConstants::getCash());
}

void MainMenu::PlayButton() {
  show(MainPanel, false);
  show(ModeMenu, true);
  GameConstants::menuSelected = ModeString;
}

void MainMenu::WeaponsButton() {
  show(MainPanel, false);
  show(WeaponsMenu, true);
  GameConstants::menuSelected = WeaponsString;
}

void MainMenu::UpgradesButton() {
  show(MainPanel, false);
  show(UpgradesMenu, true);
  GameConstants::menuSelected = UpgradesString;
}

void MainMenu::SniperLevels() {
  // Must be set before LevelsMenu is shown, because LevelSelectController reads modeSelected when
  // it is enabled.
  GameConstants::modeSelected = 0;
  GameConstants::menuSelected = LevelString;
  show(ModeMenu, false);
  show(LevelsMenu, true);
}

void MainMenu::AssaultLevels() {
  GameConstants::modeSelected = 1;
  GameConstants::menuSelected = LevelString;
  show(ModeMenu, false);
  show(LevelsMenu, true);
}

void MainMenu::BackModeMenu() {
  show(MainPanel, true);
  show(ModeMenu, false);
}

void MainMenu::BackLevelMenu() {
  show(LevelsMenu, false);
  show(ModeMenu, true);
  // The mode menu is open again, so its name is recorded: from the level select, one Back leads to
  // the mode menu and the next to the main panel.
  GameConstants::menuSelected = ModeString;
}

void MainMenu::BackWeaponsMenu() {
  show(WeaponsMenu, false);
  show(MainPanel, true);
}

void MainMenu::BackUpgradesMenu() {
  show(UpgradesMenu, false);
  show(MainPanel, true);
}

void MainMenu::Back() {
  // This is a reference to the live value, which BackLevelMenu changes; the else-if chain still
  // runs one branch per call.
  const std::string& open = GameConstants::menuSelected;
  if (open == ModeString) {
    BackModeMenu();
  } else if (open == LevelString) {
    BackLevelMenu();
  } else if (open == WeaponsString) {
    BackWeaponsMenu();
  } else if (open == UpgradesString) {
    BackUpgradesMenu();
  }
}

void MainMenu::getRewardedVideo() {
  AdsPlugin* ads = AdsPlugin::Instance(engine());
  if (!ads) return;
  // The request comes before the show. No coins are added here; they come with the completion
  // callback.
  ads->requestRewardedVideo(MediationSettings::rewardedAdUnitId);
  ads->showRewardedVideo();
}

void MainMenu::SetCashOnVideoClomplete() {
  GameConstants::incrementCash(200);
  showHeader();
}

void MainMenu::setVolumes(const std::vector<bf::Ref<bf::AudioSource>>& sources, float volume) {
  for (const auto& s : sources) {
    // Empty entries in the scene's list are skipped.
    if (s) s->volume = volume;
  }
}

void MainMenu::TurnOnMusic() {
  Prefs::setFloat(kMusicVolume, 1.0f);
  setVolumes(Music, 1.0f);
}

void MainMenu::TurnOffMusic() {
  Prefs::setFloat(kMusicVolume, 0.0f);
  setVolumes(Music, 0.0f);
}

void MainMenu::TurnOnSound() {
  Prefs::setFloat(kSoundVolume, 1.0f);
  setVolumes(Sounds, 1.0f);
}

void MainMenu::TurnOffSound() {
  Prefs::setFloat(kSoundVolume, 0.0f);
  setVolumes(Sounds, 0.0f);
}

// Hands the number to GameConstants only; the volume preferences and the audio sources are left
// alone.
void MainMenu::GameSound(int i) {
  GameConstants::setSound(i);
}
void MainMenu::GameMusic(int i) {
  GameConstants::setMusic(i);
}

void MainMenu::ExitYes() {
  ExitGameFun();
}

void MainMenu::ExitGameFun() {
  if (bf::Application* app = engine().services().find<bf::Application>()) {
    app->quit();
  } else {
    engine().log().error("MainMenu on " + object().path() + ": no application service to quit");
  }
}
