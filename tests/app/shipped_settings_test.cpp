// The settings file the game ships (scenes/settings.json).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/services/remote_config.h"
#include "platform/services/settings.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The file the game ships: every setting there, of its type, with the test ad identifiers and the
// bundled remote source by default.
TEST(ShippedSettingsTest, TheGamesOwnFileHoldsEverySetting) {
  bf::Log log;
  // Lines go to the log without being echoed, so the test can check below that loading reported
  // nothing.
  log.setEcho(false);
  bf::test::TempDir data;
  // The second path lies in a fresh temporary directory, so no settings saved on this machine can
  // change what is read from the shipped file.
  bf::Settings s = bf::Settings::load(fs::path(BF_SOURCE_DIR) / "scenes" / "settings.json",
                                      data.path() / "settings.json", log);
  EXPECT_TRUE(log.take().empty());
  for (const char* key : {"ads.applicationId", "ads.bannerUnit", "ads.bigBannerUnit",
                          "ads.interstitialUnit", "ads.rewardedUnit", "ads.extraBigBannerLeftUnit",
                          "ads.extraBigBannerRightUnit", "ads.testDeviceId"}) {
    SCOPED_TRACE(key);
    EXPECT_THAT(s.getString(key, ""), ::testing::StartsWith("house-test"));
  }
  EXPECT_EQ(s.getString("remoteConfig.url", ""), "bundled");
  // The fallback of -1 differs from the expected value, so a missing key fails here instead of
  // passing by its default.
  EXPECT_EQ(s.getDouble("ads.latencySeconds", -1), 1.0);
  EXPECT_EQ(s.getDouble("ads.fillRate", -1), 1.0);
  for (const char* key : {"remoteConfig.connectTimeoutSeconds", "remoteConfig.readTimeoutSeconds",
                          "remoteConfig.totalTimeoutSeconds"}) {
    EXPECT_GT(s.getDouble(key, 0), 0) << key;
  }
  EXPECT_GT(s.getInt("remoteConfig.maxBytes", 0), 0);
  // The bundled JSON is turned back into text and put through the parser for switch documents, so
  // its form is checked along with its values.
  bf::remote::SourceAnswer bundled = bf::remote::parseSwitchDocument(
      s.getJson("remoteConfig.bundled").dump(), "shipped settings", 65536);
  ASSERT_EQ(bundled.kind, bf::remote::SourceAnswer::Kind::Values) << bundled.error;
  // The whole map is compared, so an extra switch fails as surely as a missing or flipped one.
  EXPECT_EQ(bundled.values,
            (std::map<std::string, bool>{
                {"GameEasy", false}, {"ShowAdsAndroid", true}, {"ShowAdsIOS", true}}));
}

}  // namespace
