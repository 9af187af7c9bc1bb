/*
 * Overwrites the class-wide ad settings in place, either from the settings file or with the
 * built-in values, so an ad request built afterwards sees the new values.
 */
#include "ads/MediationSettings.h"

#include "platform/services/settings.h"

// Each field is passed as its own fallback, so a second read with fewer keys keeps what the first
// one set, not the built-in constants; call reset() first to get those.
void MediationSettings::readSettings(const bf::Settings& settings) {
  applicationId = settings.getString("ads.applicationId", applicationId);
  bannerAdUnitId = settings.getString("ads.bannerUnit", bannerAdUnitId);
  bigBannerAdUnitId = settings.getString("ads.bigBannerUnit", bigBannerAdUnitId);
  // One key feeds five fields, with only rectangleAdUnitId as fallback: even when the key is
  // absent, the other four are overwritten with its current value and all five end up equal.
  std::string unit3 = settings.getString("ads.interstitialUnit", rectangleAdUnitId);
  rectangleAdUnitId = unit3;
  interOnModeSelection = unit3;
  interOnSelectionAdUnitId = unit3;
  interOnGpEndAdUnitId = unit3;
  interOnPauseAdUnitId = unit3;
  rewardedAdUnitId = settings.getString("ads.rewardedUnit", rewardedAdUnitId);
  ExtraBigbannerLeftAdUnitId =
      settings.getString("ads.extraBigBannerLeftUnit", ExtraBigbannerLeftAdUnitId);
  ExtraBigbannerRightAdUnitId =
      settings.getString("ads.extraBigBannerRightUnit", ExtraBigbannerRightAdUnitId);
  testDeviceId = settings.getString("ads.testDeviceId", testDeviceId);
}

// These values repeat the initialisers in the header, so a default changed there must be changed
// here too.
void MediationSettings::reset() {
  using P = AdPosition;
  applicationId = kApplicationId;
  bannerPosition = P::TopLeft;
  bannerSize = {400, 45};
  BigbannerPosition = P::BottomLeft;
  bigBannerSize = {80, 50};
  bannerAdUnitId = kUnit1;
  bigBannerAdUnitId = kUnit2;
  rectangleAdUnitId = interOnModeSelection = interOnSelectionAdUnitId = interOnGpEndAdUnitId =
      interOnPauseAdUnitId = kUnit3;
  rewardedAdUnitId = kUnit4;
  ExtraBigbannerLeftAdUnitId = kUnit5;
  ExtraBigbannerRightAdUnitId = kUnit6;
  ExtraBannerPositionLeft = P::BottomLeft;
  ExtraBannerPositionright = P::BottomRight;
  ExtraBigBannerSize = {300, 250};
  ExtraBigBannerSizeSmall = {250, 210};
  BannerGamePlay = {400, 45};
  userConsent = false;
  testDeviceId = kTestDevice;
}
