#pragma once
// Components that put ads up and take them down as the objects they sit on open and close. Every
// call goes to the ad manager, which lets banners and interstitials through only while the ad
// switch is on, so with ads off these change nothing on screen.
//
// The extra-big members share one pattern: enabled, they join the manager's hide-all and
// show-all lists and then, with the flag true, request and show their banner (false: hide it);
// disabled, they do the opposite and then leave the lists.
#include <string>

#include "platform/scene/object.h"

class AdsPlugin;

// Base of the four extra-big members: the flag, the list membership and the enable/disable
// pattern; each member names its three banner calls.
class ExtraBigBannerPlacement : public bf::Component {
 public:
  ~ExtraBigBannerPlacement() override;

  bool ShowExtraBigBanner = false;

  void ShowAd();
  void HideAd();

 protected:
  void onEnable() override;
  void onDisable() override;
  virtual void request(AdsPlugin& ads) = 0;
  virtual void show(AdsPlugin& ads) = 0;
  virtual void hide(AdsPlugin& ads) = 0;

 private:
  void requestAndShow();
};

class ExtraBigBannerLeftEnableAndDisableScript : public ExtraBigBannerPlacement {
 protected:
  void request(AdsPlugin& ads) override;
  void show(AdsPlugin& ads) override;
  void hide(AdsPlugin& ads) override;
};

class ExtraBigBannerRightEnableAndDisableScript : public ExtraBigBannerPlacement {
 protected:
  void request(AdsPlugin& ads) override;
  void show(AdsPlugin& ads) override;
  void hide(AdsPlugin& ads) override;
};

// Named left, placed by the right-hand operations: 250 x 210 at the bottom-right.
class extraBigBannerWithIDLeftEnableDisable : public ExtraBigBannerPlacement {
 public:
  std::string ID;

 protected:
  void request(AdsPlugin& ads) override;
  void show(AdsPlugin& ads) override;
  void hide(AdsPlugin& ads) override;
};

// Named right, placed by the left-hand operations: 250 x 210 at the bottom-left.
class extraBigBannerWithIDRightEnableDisable : public ExtraBigBannerPlacement {
 public:
  std::string ID;

 protected:
  void request(AdsPlugin& ads) override;
  void show(AdsPlugin& ads) override;
  void hide(AdsPlugin& ads) override;
};

// The plain banner (top-left, 400 x 45); not on the hide-all and show-all lists.
class BannerEnableAndDisableScript : public bf::Component {
 public:
  bool ShowBanner = false;

  void ShowAd() {}
  void HideAd() {}

 protected:
  void onEnable() override;
  void onDisable() override;
};

// The game banner of one identifier (bottom-left, 400 x 45), with a flag for each direction.
class BannerGamePlayEnable : public bf::Component {
 public:
  std::string ID;
  bool EnableCheck = false;
  bool DisableCheck = false;

  void ShowAd();
  void HideAd();

 protected:
  void onEnable() override;
  void onDisable() override;
};

// Each enabling asks for an in-game interstitial, shown with the loading overlay.
class PreLoadInterstitailEnableAndDisableScript : public bf::Component {
 protected:
  void onEnable() override;
};

// Takes the extra-big banners off while its object is open and brings them back when it closes.
class AdsActivatorDeActovatorScript : public bf::Component {
 protected:
  void onEnable() override;
  void onDisable() override;
};

// Scenes may carry these; they do nothing.
class ExtraBigBannerLeftDisableScript : public bf::Component {};
class ShowLeftRightExtraBannerScript : public bf::Component {
 public:
  bool ShowExtraBigBanner = false;
};
