#pragma once
// Class-wide ad settings: the application identifier, the six ad units, banner sizes and
// positions, and the in-memory consent flag every ad request reads. The identifiers come from
// the game's settings file (ads.applicationId, ads.bannerUnit ... ads.extraBigBannerRightUnit);
// until those are read the fields hold the shipped file's values.
#include <string>

#include "platform/ads/ads.h"

namespace bf {
class Settings;
}

class MediationSettings {
 public:
  using AdPosition = bf::ads::AdPosition;
  using AdSize = bf::ads::AdSize;

  // The shipped settings' identifiers, the values before the settings are read.
  static constexpr const char* kApplicationId = "house-test-app~brackenfell";
  static constexpr const char* kUnit1 = "house-test/banner";
  static constexpr const char* kUnit2 = "house-test/big-banner";
  static constexpr const char* kUnit3 = "house-test/interstitial";
  static constexpr const char* kUnit4 = "house-test/rewarded";
  static constexpr const char* kUnit5 = "house-test/extra-big-left";
  static constexpr const char* kUnit6 = "house-test/extra-big-right";
  static constexpr const char* kTestDevice = "house-test-device";

  static inline std::string applicationId = kApplicationId;
  static inline AdPosition bannerPosition = AdPosition::TopLeft;
  static inline AdSize bannerSize{400, 45};
  static inline AdPosition BigbannerPosition = AdPosition::BottomLeft;
  static inline AdSize bigBannerSize{80, 50};
  static inline std::string bannerAdUnitId = kUnit1;
  static inline std::string bigBannerAdUnitId = kUnit2;
  // Unit 3 serves five fields: the shop requests under one name and shows under another, and
  // both in-game callers meet in one pre-load entry.
  static inline std::string rectangleAdUnitId = kUnit3;
  static inline std::string interOnModeSelection = kUnit3;
  static inline std::string interOnSelectionAdUnitId = kUnit3;
  static inline std::string interOnGpEndAdUnitId = kUnit3;
  static inline std::string interOnPauseAdUnitId = kUnit3;
  static inline std::string rewardedAdUnitId = kUnit4;
  static inline std::string ExtraBigbannerLeftAdUnitId = kUnit5;
  static inline std::string ExtraBigbannerRightAdUnitId = kUnit6;
  static inline AdPosition ExtraBannerPositionLeft = AdPosition::BottomLeft;
  static inline AdPosition ExtraBannerPositionright = AdPosition::BottomRight;
  static inline AdSize ExtraBigBannerSize{300, 250};
  static inline AdSize ExtraBigBannerSizeSmall{250, 210};
  static inline AdSize BannerGamePlay{400, 45};
  static inline bool userConsent = false;

  // The development phone's test-device identifier, added to every ad request.
  static inline std::string testDeviceId = kTestDevice;

  // Takes the seven identifiers and the test device from the settings; keys the settings lack
  // keep their current values.
  static void readSettings(const bf::Settings& settings);
  // Every field back at its initial value (tests).
  static void reset();
};
