#pragma once
// The main menu: switches between the main panel and its four sub-panels (mode menu, level
// select, weapons shop, upgrade shop), remembers the open sub-panel in GameConstants::menuSelected
// so that one back control closes it, gives a new player the starting values, keeps the coin
// balance in the header, turns music and sound effects on and off, pays a rewarded video in coins
// and ends the application.
//
// Scene data:
//   MainPanel, ModeMenu, WeaponsMenu, UpgradesMenu, LevelsMenu   panel objects
//   HeaderCash     Text          the coin balance in the header
//   LoadingScreen  object        hidden when the menu starts
//   Sounds, Music  AudioSources  the scene's sound-effect and music sources
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/scene/object.h"
#include "platform/ui/ui.h"

class MainMenu : public bf::Component {
 public:
  ~MainMenu() override;

  bf::Ref<bf::GameObject> MainPanel;
  bf::Ref<bf::GameObject> ModeMenu;
  bf::Ref<bf::GameObject> WeaponsMenu;
  bf::Ref<bf::GameObject> UpgradesMenu;
  bf::Ref<bf::GameObject> LevelsMenu;
  bf::Ref<bf::Text> HeaderCash;
  bf::Ref<bf::GameObject> LoadingScreen;
  std::vector<bf::Ref<bf::AudioSource>> Sounds;
  std::vector<bf::Ref<bf::AudioSource>> Music;

  // What the menu writes into GameConstants::menuSelected.
  static inline const std::string ModeString = "Mode";
  static inline const std::string LevelString = "Level";
  static inline const std::string WeaponsString = "Weapons";
  static inline const std::string UpgradesString = "Upgrades";

  void PlayButton();
  void WeaponsButton();
  void UpgradesButton();
  void SniperLevels();
  void AssaultLevels();
  void BackModeMenu();
  void BackLevelMenu();
  void BackWeaponsMenu();
  void BackUpgradesMenu();
  // Closes the sub-panel that menuSelected names; nothing for any other value.
  void Back();
  void getRewardedVideo();
  void TurnOnMusic();
  void TurnOffMusic();
  void TurnOnSound();
  void TurnOffSound();
  void GameSound(int i);
  void GameMusic(int i);
  void ExitYes();
  void ExitGameFun();
  // The game has no store page or catalogue of its own to open, so these stay empty.
  void LikeGameFun() {}
  void MoreGameFun() {}
  // The reward handler: 200 coins and the header.
  void SetCashOnVideoClomplete();

 protected:
  void onCreate() override;
  void onStart() override;
  void onEnable() override;
  void onDisable() override;

 private:
  void showHeader();
  void setVolumes(const std::vector<bf::Ref<bf::AudioSource>>& sources, float volume);
  void leaveRewardList();
};
