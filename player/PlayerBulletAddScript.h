#pragma once
// The assault player's ammunition: the read-out of the current gun's rounds, the low-ammunition
// popup (once a level, when the spare rounds are down to 20 or fewer but not out), and a rewarded
// video that refills the gun and adds 15 rounds to the player's "Bullet" bank.
#include "platform/player/first_person.h"
#include "platform/scene/object.h"
#include "platform/ui/ui.h"

class PlayerBulletAddScript : public bf::Component {
 public:
  bf::Ref<bf::Text> AmmoAmountText;
  bf::Ref<bf::GameObject> AmmoLessAdsButton;  // not used
  bf::Ref<bf::GameObject> PlayerController;   // not used
  bf::Ref<bf::GameObject> AmmoPopup;
  bool check = false;

  static constexpr const char* kBankType = "Bullet";
  static constexpr int kRewardRounds = 15;
  static constexpr int kPopupAtMost = 20;  // spare rounds

  void getRewardedVideo();
  void AddAmmo();
  void ShowBulletPopup();
  void SetCheck() { check = true; }

  static void registerType(bf::Registry& registry);  // in player/register_types.cpp

 protected:
  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onUpdate() override;

 private:
  bf::Ref<bf::FPPlayerInventory> m_Inventory;
  bf::Ref<bf::FPInventory> theInventory;
  bf::Ref<bf::FPPlayerEventHandler> m_FPPlayer;  // looked up on first use
  bool CheckB1 = true;                           // the popup may still come
  bool CheckB2 = true;                           // not used
  bool CheckH1 = true;                           // not used
  bool CheckH2 = true;                           // not used

  bf::FPPlayerEventHandler* player();
};
