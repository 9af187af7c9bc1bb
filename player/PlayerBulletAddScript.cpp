/*
 * Keeps the ammunition read-out current, raises the low-ammunition popup and pays out the rewarded
 * video. onCreate finds the inventories, while player() finds the event handler on demand for the
 * other methods. Each update reads the gun's counts, writes the text and may call ShowBulletPopup,
 * which stops game time. The reward comes back by event: onEnable subscribes AddAmmo to the ad
 * plugin's completion and onDisable takes it off again.
 */
#include "player/PlayerBulletAddScript.h"

#include <string>

#include "ads/AdsPlugin.h"
#include "ads/MediationSettings.h"
#include "platform/scene/engine.h"

namespace {
constexpr const char* kRewardKey = "AddAmmo";
}

void PlayerBulletAddScript::onCreate() {
  // The rounds go into the inventory under this player's own root; the list of bank types in
  // theInventory comes from the first FPInventory found anywhere in the engine.
  if (auto* inv = object().root()->getComponentInChildren<bf::FPPlayerInventory>()) {
    m_Inventory = inv->refAs<bf::FPPlayerInventory>();
  }
  if (auto* first = engine().findObjectOfType<bf::FPInventory>())
    theInventory = first->refAs<bf::FPInventory>();
}

bf::FPPlayerEventHandler* PlayerBulletAddScript::player() {
  // An empty result is not remembered, so a handler that appears later is found by a later call.
  if (!m_FPPlayer) {
    if (auto* h = object().root()->getComponentInChildren<bf::FPPlayerEventHandler>()) {
      m_FPPlayer = h->refAs<bf::FPPlayerEventHandler>();
    }
  }
  return m_FPPlayer.get();
}

void PlayerBulletAddScript::onEnable() {
  if (bf::FPPlayerEventHandler* p = player()) p->Register(ref());
  if (AdsPlugin* ads = AdsPlugin::Instance(engine()))
    ads->onCompleteRewardedVideo.add(this, kRewardKey, [this] { AddAmmo(); });
}

// Mirrors onEnable. The removal must use the same owner and kRewardKey as the add, or the lambda
// holding this would still run while the component is disabled.
void PlayerBulletAddScript::onDisable() {
  if (bf::FPPlayerEventHandler* p = player()) p->Unregister(ref());
  if (AdsPlugin* ads = AdsPlugin::Instance(engine()))
    ads->onCompleteRewardedVideo.remove(this, kRewardKey);
}

void PlayerBulletAddScript::onUpdate() {
  bf::FPPlayerEventHandler* p = player();
  // Until the gun is in the hunter's hands there are no rounds to count: a blank read-out, not
  // "0 / 0", which reads as out of ammunition.
  if (!p || !p->currentGun()) {
    if (AmmoAmountText) AmmoAmountText->text.clear();
    return;
  }
  int ammo = p->CurrentWeaponAmmoCount();
  int clip = p->CurrentWeaponClipCount();
  if (AmmoAmountText) AmmoAmountText->text = std::to_string(ammo) + " / " + std::to_string(clip);
  // With 21 spare rounds nothing happens, and at 20 the popup comes. At 0 it does not, and CheckB1
  // stays set, so a later count of 1 to 20 can still raise it.
  if (CheckB1 && clip >= 1 && clip <= kPopupAtMost) {
    CheckB1 = false;
    ShowBulletPopup();
  }
}

void PlayerBulletAddScript::ShowBulletPopup() {
  if (AmmoPopup) AmmoPopup->setActive(true);
  // Updates still draw the read-out, but game time stands still until something sets the scale
  // back, as PlayerGunCheckPlayerScript::ResetTimeScale does.
  engine().setTimeScale(0.0);
}

void PlayerBulletAddScript::getRewardedVideo() {
  AdsPlugin* ads = AdsPlugin::Instance(engine());
  if (!ads) return;
  // Nothing is granted here; AddAmmo runs only when the plugin reports the video complete.
  ads->requestRewardedVideo(MediationSettings::rewardedAdUnitId);
  ads->showRewardedVideo();
}

void PlayerBulletAddScript::AddAmmo() {
  if (bf::FPPlayerEventHandler* p = player()) p->Refill();
  bf::FPInventory* banks = theInventory.get();
  if (!banks || !m_Inventory) return;
  // The bank is paid only if the type list names kBankType, and the return keeps a type listed
  // twice from paying twice.
  for (const std::string& type : banks->unitTypes) {
    if (type == kBankType) {
      m_Inventory->TryGiveUnits(type, kRewardRounds);
      return;
    }
  }
}
