/*
 * Turns the opening and closing of scene objects into calls on the ad manager, which is looked up
 * afresh each time, so without a manager the banner calls are skipped silently. The extra-big
 * members share one base that holds the flag logic and the list membership, while the subclasses
 * only choose which manager calls are made. The other components talk to the manager directly and
 * keep no state beyond their flags and identifier.
 */
#include "ads/placements.h"

#include "ads/AdsPlugin.h"
#include "ads/MediationSettings.h"
#include "platform/scene/engine.h"

namespace {
AdsPlugin* manager(const bf::Component& c) {
  return AdsPlugin::Instance(c.engine());
}
}  // namespace

// --- extra-big members
// ------------------------------------------------------------------------------

ExtraBigBannerPlacement::~ExtraBigBannerPlacement() {
  // An engine torn down without disable callbacks must not leave this member on the lists.
  AdsPlugin::HideAllAds.remove(this, "HideAd");
  AdsPlugin::ShowAllAds.remove(this, "ShowAd");
}

void ExtraBigBannerPlacement::ShowAd() {
  if (AdsPlugin* ads = manager(*this)) show(*ads);
}

void ExtraBigBannerPlacement::HideAd() {
  if (AdsPlugin* ads = manager(*this)) hide(*ads);
}

// The request comes before the show, and one lookup serves both, so they reach the same manager.
void ExtraBigBannerPlacement::requestAndShow() {
  if (AdsPlugin* ads = manager(*this)) {
    request(*ads);
    show(*ads);
  }
}

void ExtraBigBannerPlacement::onEnable() {
  // The lists are class-wide, so membership holds whether or not a manager exists yet.
  auto self = refAs<ExtraBigBannerPlacement>();
  // The owner and the string together are the key under which onDisable and the destructor remove
  // the entry, so the strings must match in all three places. The callback holds a reference it
  // tests before use, so a call that comes after the component has gone does nothing.
  AdsPlugin::HideAllAds.add(this, "HideAd", [self] {
    if (auto* p = self.get()) p->HideAd();
  });
  AdsPlugin::ShowAllAds.add(this, "ShowAd", [self] {
    if (auto* p = self.get()) p->ShowAd();
  });
  if (ShowExtraBigBanner) {
    requestAndShow();
  } else {
    HideAd();
  }
}

void ExtraBigBannerPlacement::onDisable() {
  // With the flag false the object acts as a cover: opening it hides the banner, and closing it
  // requests and shows the banner again.
  if (ShowExtraBigBanner) {
    HideAd();
  } else {
    requestAndShow();
  }
  AdsPlugin::HideAllAds.remove(this, "HideAd");
  AdsPlugin::ShowAllAds.remove(this, "ShowAd");
}

void ExtraBigBannerLeftEnableAndDisableScript::request(AdsPlugin& ads) {
  ads.requestExtraBigBannerAdLeft();
}
void ExtraBigBannerLeftEnableAndDisableScript::show(AdsPlugin& ads) {
  ads.showExtraBigBannerAdLeft();
}
void ExtraBigBannerLeftEnableAndDisableScript::hide(AdsPlugin& ads) {
  ads.hideExtraBigBannerAdLeft();
}

void ExtraBigBannerRightEnableAndDisableScript::request(AdsPlugin& ads) {
  ads.requestExtraBigBannerAdRight();
}
void ExtraBigBannerRightEnableAndDisableScript::show(AdsPlugin& ads) {
  ads.showExtraBigBannerAdRight();
}
void ExtraBigBannerRightEnableAndDisableScript::hide(AdsPlugin& ads) {
  ads.hideExtraBigBannerAdRight();
}

void extraBigBannerWithIDLeftEnableDisable::request(AdsPlugin& ads) {
  ads.requestExtraBigBannerAdRightWithID(ID);
}
void extraBigBannerWithIDLeftEnableDisable::show(AdsPlugin& ads) {
  ads.showExtraBigBannerAdRightWithID(ID);
}
void extraBigBannerWithIDLeftEnableDisable::hide(AdsPlugin& ads) {
  ads.hideExtraBigBannerAdRightWithID(ID);
}

void extraBigBannerWithIDRightEnableDisable::request(AdsPlugin& ads) {
  ads.requestExtraBigBannerAdLeftWithID(ID);
}
void extraBigBannerWithIDRightEnableDisable::show(AdsPlugin& ads) {
  ads.showExtraBigBannerAdLeftWithID(ID);
}
void extraBigBannerWithIDRightEnableDisable::hide(AdsPlugin& ads) {
  ads.hideExtraBigBannerAdLeftWithID(ID);
}

// --- plain and game banners
// -------------------------------------------------------------------------

void BannerEnableAndDisableScript::onEnable() {
  AdsPlugin* ads = manager(*this);
  if (!ads) return;
  if (ShowBanner) {
    ads->requestBannerAd();
    ads->showBannerAd();
  } else {
    ads->hideBannerAd();
  }
}

// One flag governs both directions here, so closing always undoes what opening did.
void BannerEnableAndDisableScript::onDisable() {
  AdsPlugin* ads = manager(*this);
  if (!ads) return;
  if (ShowBanner) {
    ads->hideBannerAd();
  } else {
    ads->requestBannerAd();
    ads->showBannerAd();
  }
}

void BannerGamePlayEnable::ShowAd() {
  if (AdsPlugin* ads = manager(*this)) ads->showGameBanner(ID);
}

void BannerGamePlayEnable::HideAd() {
  if (AdsPlugin* ads = manager(*this)) ads->hideGameBanner(ID);
}

void BannerGamePlayEnable::onEnable() {
  AdsPlugin* ads = manager(*this);
  if (!ads) return;
  if (EnableCheck) {
    ads->requestGameBanner(ID);
    ads->showGameBanner(ID);
  } else {
    ads->hideGameBanner(ID);
  }
}

// DisableCheck alone decides what closing does. EnableCheck true with DisableCheck false shows the
// banner only while the object is open; both true leave it up after closing; false and then true
// hide it while open and bring it back afterwards.
void BannerGamePlayEnable::onDisable() {
  AdsPlugin* ads = manager(*this);
  if (!ads) return;
  if (DisableCheck) {
    ads->requestGameBanner(ID);
    ads->showGameBanner(ID);
  } else {
    ads->hideGameBanner(ID);
  }
}

// --- interstitial and the hide-all switch
// -----------------------------------------------------------

void PreLoadInterstitailEnableAndDisableScript::onEnable() {
  AdsPlugin* ads = manager(*this);
  if (!ads) return;
  // The identifier is read at each enabling, so a changed setting applies from the next one. Both
  // calls must name the same unit.
  ads->requestInterstitialPreLoadAd(MediationSettings::interOnGpEndAdUnitId);
  ads->showInterstitialPreLoadAd(MediationSettings::interOnGpEndAdUnitId);
}

void AdsActivatorDeActovatorScript::onEnable() {
  if (AdsPlugin* ads = manager(*this)) ads->hideAllAds();
}

void AdsActivatorDeActovatorScript::onDisable() {
  if (AdsPlugin* ads = manager(*this)) ads->showAllAds();
}
