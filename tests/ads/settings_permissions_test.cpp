// The ad settings read from the game's settings file, and the storage permission asked at
// start-up: only on Android, only when missing, both names in one request, write first.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/game_types.h"
#include "ads/AndroidPermissionsUsage.h"
#include "ads/MediationSettings.h"
#include "platform/services/application.h"
#include "platform/scene/engine.h"
#include "platform/services/permissions.h"
#include "platform/scene/registry.h"
#include "platform/services/settings.h"
#include "tests/support/game_state.h"
#include "tests/support/temp_dir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks two things done at start-up: copying ad identifiers from a settings file into the static
// fields of MediationSettings, and asking for the storage permissions through a fake Android
// bridge. The settings test loads a file, calls readSettings() and compares the fields, with
// reset() after each half because static fields outlive a test. The permission tests pick a
// platform with on(), call initiate(), and look at the requests the bridge recorded; an answer is
// handed in separately and takes effect in a later frame.
constexpr const char* kWrite = "android.permission.WRITE_EXTERNAL_STORAGE";
constexpr const char* kRead = "android.permission.READ_EXTERNAL_STORAGE";

TEST(MediationSettingsTest, IdentifiersComeFromTheSettingsWithUnitThreeSharedByFiveFields) {
  bf::test::GameState state;
  bf::test::TempDir dir;
  auto shipped = dir.write("shipped/settings.json", R"({
    "ads.applicationId": "app-7", "ads.bannerUnit": "u1", "ads.bigBannerUnit": "u2",
    "ads.interstitialUnit": "u3", "ads.rewardedUnit": "u4", "ads.extraBigBannerLeftUnit": "u5",
    "ads.extraBigBannerRightUnit": "u6", "ads.testDeviceId": "phone"})");
  // The test writes no player/settings.json, so the values checked below come from the shipped
  // file alone.
  bf::Settings settings =
      bf::Settings::load(shipped, dir.path() / "player/settings.json", state.log);
  MediationSettings::readSettings(settings);
  using M = MediationSettings;
  EXPECT_EQ(M::applicationId, "app-7");
  EXPECT_EQ(M::bannerAdUnitId, "u1");
  EXPECT_EQ(M::bigBannerAdUnitId, "u2");
  for (const std::string* unit3 :
       {&M::rectangleAdUnitId, &M::interOnModeSelection, &M::interOnSelectionAdUnitId,
        &M::interOnGpEndAdUnitId, &M::interOnPauseAdUnitId}) {
    EXPECT_EQ(*unit3, "u3");
  }
  EXPECT_EQ(M::rewardedAdUnitId, "u4");
  EXPECT_EQ(M::ExtraBigbannerLeftAdUnitId, "u5");
  EXPECT_EQ(M::ExtraBigbannerRightAdUnitId, "u6");
  EXPECT_EQ(M::testDeviceId, "phone");
  MediationSettings::reset();

  // The shipped file of the game gives the values the fields start with.
  bf::Settings real =
      bf::Settings::load(std::filesystem::path(BF_SOURCE_DIR) / "scenes/settings.json",
                         dir.path() / "none/settings.json", state.log);
  MediationSettings::readSettings(real);
  EXPECT_EQ(M::applicationId, M::kApplicationId);
  EXPECT_EQ(M::rectangleAdUnitId, M::kUnit3);
  EXPECT_EQ(M::ExtraBigbannerRightAdUnitId, M::kUnit6);
  EXPECT_EQ(M::testDeviceId, M::kTestDevice);
  EXPECT_THAT(state.errors(), IsEmpty());
  MediationSettings::reset();
}

class StoragePermissionTest : public ::testing::Test {
 protected:
  // `bridge` refers to an object the engine's services own. It is declared after `engine`, so the
  // service exists when the reference is bound, and it must not be used once that service is
  // removed.
  StoragePermissionTest()
      : engine(bf::gameRegistry(), state.log),
        bridge(engine.services().add<bf::PermissionBridge>(std::make_unique<bf::FakeAndroidBridge>(engine))) {}
  // The platform is a property of the Application service, so changing it means replacing the
  // service; a test may do so more than once.
  void on(bf::Platform platform) {
    engine.services().replace(std::make_unique<bf::Application>(
        state.log, std::make_unique<bf::RecordingUrlOpener>(), platform));
  }
  void initiate() { AndroidPermissionsUsage::Instance().InitiatePermissionsUsage(engine); }
  // take() empties the log, so each call returns the lines written since the last one, whatever
  // their level.
  std::vector<std::string> info() {
    std::vector<std::string> out;
    for (const auto& l : state.log.take()) out.push_back(l.text);
    return out;
  }

  bf::test::GameState state;
  bf::Engine engine;
  bf::FakeAndroidBridge& bridge;
};

TEST_F(StoragePermissionTest, TheInstanceIsMadeOnceWithBothNamesWriteFirst) {
  AndroidPermissionsUsage& a = AndroidPermissionsUsage::Instance();
  EXPECT_EQ(&a, &AndroidPermissionsUsage::Instance());
  EXPECT_THAT(a.permissionNames, ElementsAre(kWrite, kRead));
}

TEST_F(StoragePermissionTest, OnAndroidAMissingPermissionIsAskedForWithoutWaiting) {
  on(bf::Platform::Android);
  initiate();
  ASSERT_EQ(bridge.requests().size(), 1u);
  EXPECT_THAT(bridge.requests()[0], ElementsAre(kWrite, kRead));
  EXPECT_THAT(info(), IsEmpty());  // the game goes on; the answer comes later
  ASSERT_TRUE(bridge.answer({{kWrite, true}, {kRead, false}}));
  // answer() alone logs nothing that is checked; the frame delivers it. The lines follow the
  // request's order, so "granted" is for write and "denied" for read.
  engine.frame(1.0 / 60);
  EXPECT_THAT(info(), ElementsAre("permissions granted", "permissions denied"));

  // Granted now: nothing more is asked.
  initiate();
  // Still one request although read was denied: having the write permission is enough to stop the
  // asking.
  EXPECT_EQ(bridge.requests().size(), 1u);
}

TEST_F(StoragePermissionTest, NothingIsAskedOffAndroidOrWhenGranted) {
  on(bf::Platform::Linux);
  initiate();
  EXPECT_THAT(bridge.requests(), IsEmpty());
  on(bf::Platform::Android);
  // Write alone is granted, and that settles it, as in the test above.
  bridge.setGranted(kWrite, true);
  initiate();
  EXPECT_THAT(bridge.requests(), IsEmpty());
  EXPECT_THAT(state.errors(), IsEmpty());
}

}  // namespace

namespace {

TEST_F(StoragePermissionTest, OnAndroidWithoutABridgeOneErrorLineSaysWhatCannotBeAsked) {
  // Takes away the bridge the constructor added; from here on the `bridge` member refers to
  // nothing and is left alone.
  engine.services().remove<bf::PermissionBridge>();
  on(bf::Platform::Android);
  initiate();
  EXPECT_THAT(state.errors(), ElementsAre(::testing::HasSubstr("no runtime-permission bridge")));
}

}  // namespace
