// The ad manager: the ad switch in front of every banner and interstitial, the banner registry
// by identifier and every banner kind, ad requests and consent, the two interstitial families
// with their waits, rewarded video and its reward list, and calls in any order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "platform/services/application.h"
#include "platform/services/permissions.h"
#include "platform/scene/scene_loader.h"
#include "app/drive_services.h"
#include "tests/ads/ads_fixture.h"
#include "tests/support/scripted_ads.h"
#include "tests/support/services.h"
#include "tests/support/temp_dir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using P = bf::ads::AdPosition;

// Drives the ad manager against a house-ads service that records its calls, and checks those
// calls, the log, the screen and the manager's registries. Most tests initialise, turn the ad
// switch on, request an ad, let the load finish and then show, hide or close it. Loads, closings
// and rewards arrive through frames, so a step is followed by settle or a few frames before its
// result is read. The registries, consent flag and hide and show lists are class-wide, and the
// fixture resets them around each test.
class AdsPluginTest : public bf::test::AdsFixture {};

// One manager operation behind the ad switch, wrapped so that a single loop can call operations
// with different parameters.
struct GatedCase {
  const char* name;
  std::function<void(AdsPlugin&)> call;
  bool hides;  // the one operation that logs before the switch
};

// The table of operations that must do nothing while the switch is off. An operation newly put
// behind the switch needs an entry here, or the test below will not cover it.
std::vector<GatedCase> gatedOperations() {
  const std::string id = "u-id";
  return {
      {"requestBannerAd(id,size,pos)",
       [](AdsPlugin& a) {
         a.requestBannerAd("u-id", {320, 50}, P::Top);
       },
       false},
      {"showBannerAd(id)", [](AdsPlugin& a) { a.showBannerAd(std::string("u-id")); }, false},
      {"hideBannerAd(id)", [](AdsPlugin& a) { a.hideBannerAd(std::string("u-id")); }, true},
      {"requestBannerAd", [](AdsPlugin& a) { a.requestBannerAd(); }, false},
      {"showBannerAd", [](AdsPlugin& a) { a.showBannerAd(); }, false},
      {"hideBannerAd", [](AdsPlugin& a) { a.hideBannerAd(); }, true},
      {"requestBigBannerAd", [](AdsPlugin& a) { a.requestBigBannerAd(); }, false},
      {"showBigBannerAd", [](AdsPlugin& a) { a.showBigBannerAd(); }, false},
      {"hideBigBannerAd", [](AdsPlugin& a) { a.hideBigBannerAd(); }, true},
      {"requestExtraBigBannerAdLeft", [](AdsPlugin& a) { a.requestExtraBigBannerAdLeft(); }, false},
      {"showExtraBigBannerAdLeft", [](AdsPlugin& a) { a.showExtraBigBannerAdLeft(); }, false},
      {"hideExtraBigBannerAdLeft", [](AdsPlugin& a) { a.hideExtraBigBannerAdLeft(); }, true},
      {"requestExtraBigBannerAdRight", [](AdsPlugin& a) { a.requestExtraBigBannerAdRight(); },
       false},
      {"showExtraBigBannerAdRight", [](AdsPlugin& a) { a.showExtraBigBannerAdRight(); }, false},
      {"hideExtraBigBannerAdRight", [](AdsPlugin& a) { a.hideExtraBigBannerAdRight(); }, true},
      {"requestExtraBigBannerAdLeftWithID",
       [](AdsPlugin& a) { a.requestExtraBigBannerAdLeftWithID("u-id"); }, false},
      {"showExtraBigBannerAdLeftWithID",
       [](AdsPlugin& a) { a.showExtraBigBannerAdLeftWithID("u-id"); }, false},
      {"hideExtraBigBannerAdLeftWithID",
       [](AdsPlugin& a) { a.hideExtraBigBannerAdLeftWithID("u-id"); }, true},
      {"requestExtraBigBannerAdRightWithID",
       [](AdsPlugin& a) { a.requestExtraBigBannerAdRightWithID("u-id"); }, false},
      {"showExtraBigBannerAdRightWithID",
       [](AdsPlugin& a) { a.showExtraBigBannerAdRightWithID("u-id"); }, false},
      {"hideExtraBigBannerAdRightWithID",
       [](AdsPlugin& a) { a.hideExtraBigBannerAdRightWithID("u-id"); }, true},
      {"requestGameBanner", [](AdsPlugin& a) { a.requestGameBanner("u-id"); }, false},
      {"showGameBanner", [](AdsPlugin& a) { a.showGameBanner("u-id"); }, false},
      {"hideGameBanner", [](AdsPlugin& a) { a.hideGameBanner("u-id"); }, true},
      {"requestRectangleAd", [](AdsPlugin& a) { a.requestRectangleAd(P::Center); }, false},
      {"showRectangleAd", [](AdsPlugin& a) { a.showRectangleAd(); }, false},
      {"hideRectangleAd", [](AdsPlugin& a) { a.hideRectangleAd(); }, true},
      {"requestInterstitialAd", [](AdsPlugin& a) { a.requestInterstitialAd("u-id"); }, false},
      {"showInterstitialAd", [](AdsPlugin& a) { a.showInterstitialAd("u-id"); }, false},
      {"requestInterstitialPreLoadAd", [](AdsPlugin& a) { a.requestInterstitialPreLoadAd("u-id"); },
       false},
      {"showInterstitialPreLoadAd", [](AdsPlugin& a) { a.showInterstitialPreLoadAd("u-id"); },
       false},
  };
}

TEST_F(AdsPluginTest, TheSwitchOffStopsEveryBannerAndInterstitialOperation) {
  initialise();
  // Never written (a first launch before any fetch), and a value that is not 1.
  for (int stored : {-1, 0, 2}) {
    // -1 is a marker for leaving the key unwritten, so the first round sees a store that has no
    // value at all; 0 and 2 are then really stored.
    if (stored >= 0) state.store.setInt("RemoteConfigCheck", stored);
    for (const GatedCase& c : gatedOperations()) {
      SCOPED_TRACE(std::string(c.name) + " with RemoteConfigCheck " + std::to_string(stored));
      c.call(*plugin);
      // Taking the calls also forgets them, so each operation is judged only on what it did
      // itself.
      EXPECT_THAT(takeCalls(), IsEmpty());
      if (c.hides) {
        // The hide operations write their line before they look at the switch, so the line is no
        // proof that anything was hidden.
        EXPECT_THAT(takeLog(), ElementsAre("hideBanner called"));
      } else {
        EXPECT_THAT(takeLog(), IsEmpty());
      }
    }
  }
  // A load would report only after the service's latency, so the checks are repeated once that
  // time has passed.
  settle();
  EXPECT_THAT(takeCalls(), IsEmpty());
  EXPECT_THAT(onScreen(), IsEmpty());
  // A refused operation must leave nothing behind either: no waiting sequence and no registry
  // entry that would act once the switch is turned on.
  EXPECT_EQ(engine.runningSequences(), 0u);
  EXPECT_TRUE(AdsPlugin::_bannerPluginsDict.empty());
  EXPECT_TRUE(AdsPlugin::_interstitialPluginsDict.empty());
  EXPECT_TRUE(AdsPlugin::_interstitialPluginsDict1.empty());
}

TEST_F(AdsPluginTest, HideWithTheSwitchOffLeavesABannerOnScreen) {
  initialise();
  adsOn();
  plugin->requestBannerAd();
  settle();
  ASSERT_THAT(onScreen(), ElementsAre("house-test/banner 400x45 top-left"));
  // Turned off only after the banner is up, so the hide below meets a visible banner and a closed
  // switch.
  state.store.setInt("RemoteConfigCheck", 0);
  takeLog();
  plugin->hideBannerAd();
  settle();
  EXPECT_THAT(takeLog(), ElementsAre("hideBanner called"));
  // The hide returned at the switch. A caller that wants the banner gone has to hide it before
  // turning ads off.
  EXPECT_THAT(onScreen(), ElementsAre("house-test/banner 400x45 top-left"));
}

TEST_F(AdsPluginTest, TheFirstRequestForAnIdentifierFixesItsBanner) {
  initialise();
  adsOn();
  // This request creates the view, and its size and corner stay with the identifier for as long as
  // the registry holds it.
  plugin->requestExtraBigBannerAdLeftWithID("shared");
  plugin->requestExtraBigBannerAdRightWithID("shared");  // another size and corner: ignored
  plugin->requestGameBanner("shared");
  // Three requests, yet one create and one load: the later two find the identifier taken and do
  // not reach the service.
  EXPECT_THAT(takeCalls(), ElementsAre("banner.create shared 250x210 bottom-left",
                                       ::testing::StartsWith("banner.load shared")));
  settle();
  EXPECT_THAT(onScreen(), ElementsAre("shared 250x210 bottom-left"));
  // Show and hide of any kind reach the one view under that identifier.
  plugin->hideGameBanner("shared");
  // The view was requested as a left banner and hidden through the game banner call, because the
  // lookup goes by identifier alone.
  EXPECT_THAT(onScreen(), IsEmpty());
  plugin->showExtraBigBannerAdRightWithID("shared");
  EXPECT_THAT(onScreen(), ElementsAre("shared 250x210 bottom-left"));
  EXPECT_THAT(takeLog(), ::testing::Contains("HandleAdLoaded event received"));
}

TEST_F(AdsPluginTest, EveryBannerKindHasItsIdentifierSizeAndCorner) {
  // One banner kind: how it is requested, and the identifier, size and corner it must appear with.
  struct Kind {
    const char* name;
    std::function<void(AdsPlugin&)> request;
    std::string expected;
  };
  const std::vector<Kind> kinds = {
      {"banner", [](AdsPlugin& a) { a.requestBannerAd(); }, "house-test/banner 400x45 top-left"},
      {"big banner", [](AdsPlugin& a) { a.requestBigBannerAd(); },
       "house-test/big-banner 80x50 bottom-left"},
      {"extra-big left", [](AdsPlugin& a) { a.requestExtraBigBannerAdLeft(); },
       "house-test/extra-big-left 300x250 bottom-left"},
      {"extra-big right", [](AdsPlugin& a) { a.requestExtraBigBannerAdRight(); },
       "house-test/extra-big-right 300x250 bottom-right"},
      {"left by id", [](AdsPlugin& a) { a.requestExtraBigBannerAdLeftWithID("L"); },
       "L 250x210 bottom-left"},
      {"right by id", [](AdsPlugin& a) { a.requestExtraBigBannerAdRightWithID("R"); },
       "R 250x210 bottom-right"},
      {"game banner", [](AdsPlugin& a) { a.requestGameBanner("G"); }, "G 400x45 bottom-left"},
      {"rectangle", [](AdsPlugin& a) { a.requestRectangleAd(P::Top); },
       "house-test/interstitial 300x250 top"},
  };
  initialise();
  adsOn();
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    k.request(*plugin);
    // The banner comes on screen only when its load has reported, without any call to show it.
    settle();
    EXPECT_THAT(onScreen(), ElementsAre(k.expected));
    // Each kind's destroy, or the plain hide, takes it off again.
    for (const auto& [unit, view] : AdsPlugin::_bannerPluginsDict) view->hide();
  }
  plugin->destroyBannerAd();
  plugin->destroyRectangleAd();
  EXPECT_FALSE(AdsPlugin::_bannerPluginsDict.contains("house-test/banner"));
  EXPECT_FALSE(AdsPlugin::_bannerPluginsDict.contains("house-test/interstitial"));
  // The eight kinds use eight different identifiers, and two were destroyed, which leaves six
  // entries. The count would fall further if two kinds came to share an identifier.
  EXPECT_EQ(AdsPlugin::_bannerPluginsDict.size(), kinds.size() - 2);
}

TEST_F(AdsPluginTest, EveryRequestCarriesTheConsentAsNpa) {
  adsOn();
  for (bool consent : {true, false}) {
    SCOPED_TRACE(consent);
    // Without this the second round's banner request would find its identifier taken and load
    // nothing, and the round would count two loads instead of three.
    AdsPlugin::_bannerPluginsDict.clear();
    initialise(consent);
    plugin->requestBannerAd();
    plugin->requestInterstitialAd("i");
    plugin->requestRewardedVideo("r");
    int loads = 0;
    for (const auto& c : service.calls()) {
      // Calls such as a create carry no ad request, so there is nothing to inspect in them.
      if (!c.request) continue;
      ++loads;
      // The value is inverted: consent given sends "0", consent refused sends "1".
      EXPECT_EQ(c.request->extra("npa"), consent ? "0" : "1") << c.text();
      EXPECT_THAT(c.request->keywords(), ElementsAre("game"));
      EXPECT_THAT(c.request->testDevices(), ElementsAre("SIMULATOR", "house-test-device"));
    }
    // One load each for the banner, the interstitial and the rewarded video. The count also keeps
    // the loop above from passing without having looked at a request.
    EXPECT_EQ(loads, 3);
  }
  // A change of the flag later in the run reaches the next request.
  service.clearCalls();
  // The last round left consent refused, so a "0" below shows that the flag is read for each
  // request and not kept from start-up.
  MediationSettings::userConsent = true;
  plugin->requestInterstitialAd("other");
  ASSERT_FALSE(service.calls().empty());
  EXPECT_EQ(service.calls().back().request->extra("npa"), "0");
}

TEST_F(AdsPluginTest, InitialisationPassesTheConsentToTheServiceAndTheNetworks) {
  plugin->initiliazePlugin(false);
  // The rewarded video is loaded ahead, so that the first press plays one.
  EXPECT_THAT(takeCalls(), ElementsAre("setiOSAppPauseOnBackground true",
                                       "initialize house-test-app~brackenfell",
                                       "networkA.restrictDataCollection true",
                                       "networkB.gdprConsent false", "networkC.consent false",
                                       ::testing::StartsWith("rewarded.load house-test/rewarded ")));
  EXPECT_THAT(takeLog(), ElementsAre("initiliazePlugin with consent: False", "requestRewardedVideo(): isLoaded False"));
  EXPECT_FALSE(MediationSettings::userConsent);
  plugin->initiliazePlugin(true);
  EXPECT_TRUE(MediationSettings::userConsent);
  EXPECT_EQ(service.mediationConsent().networkARestrictDataCollection, false);
  EXPECT_THAT(takeLog(), ElementsAre("initiliazePlugin with consent: True", "requestRewardedVideo(): isLoaded False"));
}

// The rewarded video is ready before the first press and again after each one: loaded ahead at
// start-up, and again as each closes, watched or not.
TEST_F(AdsPluginTest, TheRewardedVideoIsLoadedAheadAtStartUpAndAfterEachShow) {
  int paid = 0;
  plugin->onCompleteRewardedVideo.add(this, "Reward", [&] { ++paid; });
  EXPECT_FALSE(plugin->rewardedAvailable());
  EXPECT_FALSE(plugin->rewardedLoading());
  plugin->initiliazePlugin(true);
  EXPECT_TRUE(plugin->rewardedLoading());
  settle();
  EXPECT_TRUE(plugin->rewardedAvailable());
  EXPECT_FALSE(plugin->rewardedLoading());
  for (bool watched : {true, false, true}) {
    SCOPED_TRACE(watched);
    const int before = paid;
    takeLog();
    plugin->requestRewardedVideo(MediationSettings::rewardedAdUnitId);
    plugin->showRewardedVideo();  // the first press plays it
    ASSERT_TRUE(service.fullScreen());
    EXPECT_EQ(service.fullScreen()->unit, MediationSettings::rewardedAdUnitId);
    EXPECT_THAT(takeLog(), ElementsAre("requestRewardedVideo(): isLoaded True"));
    frames(1);
    ASSERT_TRUE(watched ? service.watch() : service.close());
    frames(2);
    EXPECT_EQ(paid, before + (watched ? 1 : 0));
    EXPECT_TRUE(plugin->rewardedLoading()) << "the next one loads as this one closes";
    settle();
    EXPECT_TRUE(plugin->rewardedAvailable());
  }
  // With no fill the press finds none loaded, which the menu can say.
  plugin->showRewardedVideo();
  frames(1);
  service.setFill(false);
  service.close();
  settle();
  EXPECT_FALSE(plugin->rewardedAvailable());
  EXPECT_FALSE(plugin->rewardedLoading());
}

// A placement on the consent panel asks for its banner before the ad manager initialises the
// service; the load waits for the initialisation, and the banner comes up.
TEST_F(AdsPluginTest, ABannerAskedForBeforeInitialisationComesUpOnceItIsDone) {
  adsOn();
  plugin->requestBannerAd();
  plugin->showBannerAd();
  seconds(2);
  EXPECT_THAT(onScreen(), IsEmpty());
  plugin->initiliazePlugin(true);
  settle();
  EXPECT_THAT(onScreen(), ElementsAre(MediationSettings::bannerAdUnitId + " 400x45 top-left"));
  for (const std::string& line : takeLog()) EXPECT_EQ(line.find("HandleFailedToReceiveAd"), std::string::npos) << line;
}

// One pending show per placement: taps while an interstitial loads add no waiter, and a wait is
// dropped when the scene it was asked in goes, so a menu's interstitial never comes up in the hunt.
TEST_F(AdsPluginTest, OnePendingShowPerPlacementDroppedWithItsScene) {
  initialise();
  adsOn();
  service.setLatency(3);
  plugin->requestInterstitialAd("menu");
  for (int tap = 0; tap < 5; ++tap) {
    plugin->showInterstitialAd("menu");
    plugin->showInterstitialPreLoadAd("game");  // no request: nothing
  }
  EXPECT_EQ(engine.runningSequences(), 1u) << "five taps, one wait";
  seconds(3.5);
  ASSERT_TRUE(service.fullScreen());
  EXPECT_EQ(service.fullScreen()->unit, "menu");
  ASSERT_TRUE(service.close());
  seconds(0.2);
  // In-game taps: each request replaces the interstitial still loading, and its wait with it.
  for (int tap = 0; tap < 5; ++tap) {
    plugin->requestInterstitialPreLoadAd("game");
    plugin->showInterstitialPreLoadAd("game");
  }
  seconds(0.2);
  EXPECT_EQ(engine.runningSequences(), 1u) << "five taps, one wait";
  seconds(3);
  ASSERT_TRUE(service.fullScreen());
  EXPECT_EQ(service.fullScreen()->unit, "game");
  ASSERT_TRUE(service.close());
  seconds(1.5);
  EXPECT_EQ(engine.runningSequences(), 0u);

  // Asked in one scene, the scene goes before the interstitial loads: nothing comes up after.
  bf::test::TempDir dir;
  dir.write("build.json", R"({"scenes": [{"name": "Menu", "file": "a.json"}, {"name": "Hunt", "file": "b.json"}]})");
  dir.write("a.json", R"({"objects": [{"name": "Shop"}]})");
  dir.write("b.json", R"({"objects": [{"name": "Field"}]})");
  bf::SceneLibrary library(dir.path(), bf::gameRegistry());
  std::string error;
  ASSERT_TRUE(library.loadBuildList(error)) << error;
  engine.setSceneLibrary(&library);
  ASSERT_TRUE(engine.loadSceneNow(0));
  takeLog();
  plugin->requestInterstitialAd("shop");
  plugin->showInterstitialAd("shop");
  plugin->requestInterstitialPreLoadAd("pause");
  plugin->showInterstitialPreLoadAd("pause");
  ASSERT_EQ(engine.runningSequences(), 2u);
  ASSERT_TRUE(engine.loadScene(1));
  seconds(4);
  EXPECT_FALSE(service.fullScreen());
  EXPECT_EQ(engine.runningSequences(), 0u);
  EXPECT_THAT(takeLog(), ::testing::IsSupersetOf({"Interstitial for shop dropped: the scene it was asked in has gone",
                                                  "Interstitial for pause dropped: the scene it was asked in has gone"}));
  // Asked again in the new scene, it shows there.
  plugin->showInterstitialAd("shop");
  EXPECT_TRUE(service.fullScreen());
  engine.setSceneLibrary(nullptr);
}

TEST_F(AdsPluginTest, AMenuInterstitialShownBeforeItLoadedWaitsInScaledTime) {
  initialise();
  adsOn();
  plugin->showInterstitialAd("never-requested");
  EXPECT_EQ(engine.runningSequences(), 0u);
  EXPECT_THAT(takeLog(), IsEmpty());

  plugin->requestInterstitialAd("menu");
  plugin->showInterstitialAd("menu");
  EXPECT_THAT(takeLog(), ElementsAre("requestInterstitialAd(): with AdUnit: menu",
                                     "createInterstitialAd() with adUnit: menu",
                                     "Interstitial video ad is not ready yet"));
  engine.setTimeScale(0.0);
  seconds(3);  // loaded long ago, but the wait does not advance at time scale 0
  ASSERT_TRUE(AdsPlugin::_interstitialPluginsDict.at("menu")->isLoaded());
  EXPECT_FALSE(service.fullScreen());
  engine.setTimeScale(1.0);
  seconds(0.2);
  ASSERT_TRUE(service.fullScreen());
  EXPECT_EQ(service.fullScreen()->unit, "menu");
  EXPECT_EQ(plugin->lastInterstitialId(), "menu");

  // Closing it asks for a fresh one under the identifier last shown.
  takeLog();
  ASSERT_TRUE(service.close());
  frames(2);
  EXPECT_THAT(takeLog(), ElementsAre("requestInterstitialAd(): isLoaded False",
                                     "requestInterstitialAd(): with AdUnit: menu",
                                     "createInterstitialAd() with adUnit: menu",
                                     "HandleInterstitialClosed event received"));
}

TEST_F(AdsPluginTest, AWaitEndsWhenItsInterstitialIsReplaced) {
  initialise();
  adsOn();
  plugin->requestInterstitialAd("menu");
  plugin->showInterstitialAd("menu");
  plugin->requestInterstitialAd("menu");  // not loaded yet: replaced, and the wait's ad destroyed
  seconds(3);
  EXPECT_FALSE(service.fullScreen()) << "the replaced one is never shown";
  EXPECT_EQ(engine.runningSequences(), 0u) << "nor polled for ever";
  plugin->showInterstitialAd("menu");  // the new one has loaded: shown at once
  ASSERT_TRUE(service.fullScreen());
}

TEST_F(AdsPluginTest, ThePreLoadGuardPairsOneRequestWithOneShow) {
  initialise();
  adsOn();
  plugin->showInterstitialPreLoadAd("game");  // no request before it
  EXPECT_FALSE(plugin->preLoadRequested());
  EXPECT_THAT(takeCalls(), IsEmpty());

  plugin->requestInterstitialPreLoadAd("game");
  plugin->requestInterstitialPreLoadAd("game");  // the guard holds: one interstitial
  EXPECT_TRUE(plugin->preLoadRequested());
  int creates = 0;
  for (const auto& c : service.calls()) creates += c.op == "interstitial.create";
  EXPECT_EQ(creates, 1);
  plugin->showInterstitialPreLoadAd("game");
  EXPECT_FALSE(plugin->preLoadRequested());
  plugin->showInterstitialPreLoadAd("game");  // a second show without a request: nothing more
  EXPECT_EQ(engine.runningSequences(), 1u);

  // With the switch off a request still sets the guard; its show clears it and shows nothing.
  settle();
  takeCalls();
  state.store.setInt("RemoteConfigCheck", 0);
  plugin->requestInterstitialPreLoadAd("game");
  EXPECT_TRUE(plugin->preLoadRequested());
  plugin->showInterstitialPreLoadAd("game");
  EXPECT_FALSE(plugin->preLoadRequested());
  EXPECT_THAT(takeCalls(), IsEmpty());
}

TEST_F(AdsPluginTest, AnInGameInterstitialShowsInRealTimeWithTheOverlayForOneSecond) {
  bf::GameObject* loader = engine.createObject("Loader");
  auto* image = bf::addComponent<bf::Image>(*loader);
  // Both parts of the overlay start hidden, the image by its enabled flag and the spinner by its
  // active flag, so that the show has to turn on each.
  image->setEnabled(false);
  bf::GameObject* spinner = engine.createObject("Spinner", loader);
  spinner->setActive(false);
  plugin->Loader = loader->ref();
  initialise();
  adsOn();

  // Loaded already: shown at once, also while the hunt is paused.
  plugin->requestInterstitialPreLoadAd("game");
  settle();
  // The time scale stays 0 for the rest of the test, so the overlay's second and the later polling
  // both have to run in real time.
  engine.setTimeScale(0.0);
  frames(1);
  plugin->showInterstitialPreLoadAd("game");
  EXPECT_TRUE(image->enabled());
  EXPECT_TRUE(spinner->activeSelf());
  ASSERT_TRUE(service.fullScreen());
  // 0.9 s and then 0.2 s more place the checks on either side of the one-second mark without
  // relying on the exact frame.
  seconds(0.9);
  EXPECT_TRUE(image->enabled());
  seconds(0.2);
  EXPECT_FALSE(image->enabled());
  EXPECT_FALSE(spinner->activeSelf());
  ASSERT_TRUE(service.close());

  // Not loaded yet: polled in real time, then the same overlay.
  plugin->requestInterstitialPreLoadAd("game");  // the shown one is spent: replaced
  // The replacement has not loaded, so the overlay must wait with it: covering the screen now
  // would leave it up for the whole load.
  plugin->showInterstitialPreLoadAd("game");
  EXPECT_FALSE(image->enabled());
  EXPECT_THAT(takeLog(), ::testing::Contains("Interstitial video ad is not ready yet"));
  settle();
  EXPECT_TRUE(image->enabled());
  ASSERT_TRUE(service.fullScreen());
  seconds(1.1);
  EXPECT_FALSE(image->enabled());
  // Both the wait and the overlay's timer must have ended, even though game time never moved.
  EXPECT_EQ(engine.runningSequences(), 0u);
}

TEST_F(AdsPluginTest, AFailedInGameInterstitialIsAskedForAgainOnlyAfterAShow) {
  initialise();
  adsOn();
  service.setFill(false);
  plugin->requestInterstitialPreLoadAd(MediationSettings::interOnGpEndAdUnitId);
  settle();  // fails while the guard is set: the handler's request does nothing
  int creates = 0;
  for (const auto& c : service.calls()) creates += c.op == "interstitial.create";
  EXPECT_EQ(creates, 1);
  EXPECT_THAT(
      takeLog(),
      ::testing::Contains("HandleInterstitialFailedToLoad event received with message: No fill"));

  plugin->showInterstitialPreLoadAd(
      MediationSettings::interOnGpEndAdUnitId);  // clears the guard; waits
  takeCalls();
  // A pair whose load fails: the show has cleared the guard, so the handler's request replaces
  // the failed entry with a new interstitial and sets the guard for the next pair.
  plugin->requestInterstitialPreLoadAd(MediationSettings::interOnGpEndAdUnitId);
  plugin->showInterstitialPreLoadAd(MediationSettings::interOnGpEndAdUnitId);
  settle();  // fails with the guard clear: the handler replaces the entry
  creates = 0;
  for (const auto& c : service.calls()) creates += c.op == "interstitial.create";
  EXPECT_EQ(creates, 2);
  EXPECT_TRUE(plugin->preLoadRequested());
}

TEST_F(AdsPluginTest, ARewardPaysEveryReceiverOnce) {
  // Before start-up nothing happens and nothing is logged.
  plugin->showRewardedVideo();
  // The service has not been started, so request, show and the availability query all have to cope
  // without a rewarded video to work on.
  plugin->requestRewardedVideo("r");
  EXPECT_FALSE(plugin->rewardedAvailable());
  EXPECT_THAT(takeLog(), IsEmpty());
  EXPECT_THAT(takeCalls(), IsEmpty());

  initialise();  // the switch stays off: rewarded video does not depend on it
  std::vector<std::string> paid;
  int owner1 = 0, owner2 = 0;
  plugin->requestRewardedVideo("r");
  // Unlike the interstitials, a rewarded video shown too early starts no wait. The call only logs,
  // and the caller has to try again later.
  plugin->showRewardedVideo();
  EXPECT_THAT(takeLog(), ElementsAre("requestRewardedVideo(): isLoaded False",
                                     "Reward based video ad is not ready yet"));
  settle();
  EXPECT_TRUE(plugin->rewardedAvailable());

  // No receiver: nothing is paid.
  plugin->showRewardedVideo();
  // A frame between show and watch gives the video time to open before it is watched to its end.
  frames(1);
  ASSERT_TRUE(service.watch());
  // The reward is delivered in a later frame, not inside the watch call, so results are read after
  // these.
  frames(2);
  EXPECT_THAT(takeLog(),
              ::testing::Contains("HandleRewardBasedVideoRewarded event received for 10 coins"));

  // The addresses of the two integers serve only as identities, so that a receiver can later be
  // removed by owner and name.
  plugin->onCompleteRewardedVideo.add(&owner1, "Reward", [&] { paid.push_back("menu"); });
  plugin->onCompleteRewardedVideo.add(&owner2, "Reward", [&] { paid.push_back("ammo"); });
  // A rewarded video is spent once shown, so each further reward needs a new request and time to
  // load.
  plugin->requestRewardedVideo("r");
  settle();
  plugin->showRewardedVideo();
  frames(1);
  ASSERT_TRUE(service.watch());
  frames(2);
  // Receivers are paid in the order in which they were added.
  EXPECT_THAT(paid, ElementsAre("menu", "ammo"));

  // A receiver that left is not paid; one closed early pays nobody.
  paid.clear();
  // Only the entry of this owner goes, although both receivers were added under the same name.
  plugin->onCompleteRewardedVideo.remove(&owner1, "Reward");
  plugin->requestRewardedVideo("r");
  settle();
  plugin->showRewardedVideo();
  frames(1);
  ASSERT_TRUE(service.watch());
  frames(2);
  EXPECT_THAT(paid, ElementsAre("ammo"));
  paid.clear();
  plugin->requestRewardedVideo("r");
  settle();
  plugin->showRewardedVideo();
  frames(1);
  // Closing ends the video without a reward, where watching it to the end gives one.
  ASSERT_TRUE(service.close());
  frames(2);
  EXPECT_THAT(paid, IsEmpty());
}

TEST_F(AdsPluginTest, ASecondStartUpDoesNotPayRewardsTwice) {
  initialise();
  // Start-up attaches the manager to the service's reward event. Attached twice, one watched video
  // would pay the single receiver twice.
  initialise();
  int paid = 0;
  plugin->onCompleteRewardedVideo.add(this, "Reward", [&] { ++paid; });
  plugin->requestRewardedVideo("r");
  settle();
  plugin->showRewardedVideo();
  frames(1);
  ASSERT_TRUE(service.watch());
  frames(2);
  EXPECT_EQ(paid, 1);
}

TEST_F(AdsPluginTest, HideAllAndShowAllCallTheirListsInOrder) {
  std::vector<std::string> calls;
  int a = 0, b = 0;
  // Running an empty list must be harmless, because the buttons or scenes that register may not
  // exist yet.
  plugin->hideAllAds();  // empty lists: nothing
  plugin->showAllAds();
  AdsPlugin::HideAllAds.add(&a, "HideAd", [&] { calls.push_back("hide a"); });
  AdsPlugin::HideAllAds.add(&b, "HideAd", [&] { calls.push_back("hide b"); });
  AdsPlugin::ShowAllAds.add(&b, "ShowAd", [&] { calls.push_back("show b"); });
  plugin->hideAllAds();
  plugin->showAllAds();
  // The show list holds only b, so a is hidden and not shown again: the two lists are independent
  // and nothing pairs their entries.
  EXPECT_THAT(calls, ElementsAre("hide a", "hide b", "show b"));
}

// The manager's every registered operation, in a seeded random order with frames between and
// the switch and the service's fill turned on and off: nothing throws or crashes, and the
// registries never hold an empty handle.
TEST_F(AdsPluginTest, NoOrderOfCallsBreaksTheManager) {
  // The operations are taken from the registered type information, so a newly registered one joins
  // this test without a change here.
  const bf::TypeInfo& type = *bf::TypeOf<AdsPlugin>::info;
  std::vector<const bf::OperationInfo*> ops;
  for (const auto& op : type.operations) ops.push_back(&op);
  // The fixed seed repeats the same sequence of calls, which makes a failure reproducible.
  std::mt19937 rng(7);
  // Few identifiers on purpose: they collide often, and one of them is also the identifier the
  // rectangle banner uses.
  const std::vector<std::string> units = {"u1", "u2", "house-test/interstitial", ""};
  // Builds a value for a parameter from its declared kind. A kind not listed gets an empty value,
  // so an operation with a new kind of parameter needs a case here.
  auto arg = [&](const bf::FieldType& t) -> bf::Value {
    switch (t.kind) {
      case bf::FieldKind::Bool:
        return rng() % 2 == 0;
      case bf::FieldKind::Double:
        return 2.5;
      case bf::FieldKind::Vec2:
        return glm::vec2(300, 250);
      case bf::FieldKind::String:
        return units[rng() % units.size()];
      default:
        return bf::Value();
    }
  };
  state.log.setEcho(false);
  for (int i = 0; i < 3000; ++i) {
    const bf::OperationInfo* op = ops[rng() % ops.size()];
    std::vector<bf::Value> args;
    for (const auto& p : op->params) args.push_back(arg(p));
    // Positions are text: give the two position parameters a real one.
    if (op->name == "requestRectangleAd") args[0] = std::string("center");
    // Two operations share this name, so the argument count tells the one with a position from the
    // one without parameters.
    if (op->name == "requestBannerAd" && args.size() == 3) args[2] = std::string("bottom");
    ASSERT_NO_THROW(op->invoke(plugin, args)) << op->name;
    // Values 0 to 5 disturb the surroundings and 6 to 9 do nothing, so about four calls in ten
    // follow directly on the one before.
    switch (rng() % 10) {
      case 0:
        state.store.setInt("RemoteConfigCheck", static_cast<int>(rng() % 2));
        break;
      case 1:
        service.setFill(rng() % 2 == 0);
        break;
      case 2:
        // Up to 89 frames, about a second and a half, so loads and waits are sometimes finished
        // and sometimes cut into by the next call.
        frames(static_cast<int>(rng() % 90));
        break;
      case 3:
        service.close();
        break;
      case 4:
        service.watch();
        break;
      case 5:
        engine.setTimeScale(rng() % 2 == 0 ? 0.0 : 1.0);
        break;
      default:
        break;
    }
  }
  // A null entry would be dereferenced by the next show or request for its identifier, so
  // replacing or destroying an ad must never leave one behind.
  for (const auto* dict :
       {&AdsPlugin::_interstitialPluginsDict, &AdsPlugin::_interstitialPluginsDict1}) {
    for (const auto& [unit, ad] : *dict) EXPECT_NE(ad, nullptr) << unit;
  }
  for (const auto& [unit, view] : AdsPlugin::_bannerPluginsDict) EXPECT_NE(view, nullptr) << unit;
  EXPECT_THAT(state.errors(), IsEmpty());
}

}  // namespace

namespace {

TEST_F(AdsPluginTest, StartUpAsksForTheStoragePermissionFirstOnAndroid) {
  auto& bridge = engine.services().add<bf::PermissionBridge>(std::make_unique<bf::FakeAndroidBridge>(engine));
  engine.services().add(std::make_unique<bf::Application>(
      state.log, std::make_unique<bf::RecordingUrlOpener>(), bf::Platform::Android));
  plugin->initiliazePlugin(true);
  EXPECT_EQ(bridge.requests().size(), 1u);
  EXPECT_TRUE(service.initialized());  // without waiting for the answer
}

TEST_F(AdsPluginTest, BadPositionsAndSizesFromOutsideAreRefusedByName) {
  initialise();
  adsOn();
  const bf::TypeInfo& type = *bf::TypeOf<AdsPlugin>::info;
  // Called through the registered operation, because the conversion of the text into a position
  // happens there and not in the typed method.
  type.operation("requestRectangleAd", 1)->invoke(plugin, {std::string("nowhere")});
  type.operation("requestBannerAd", 3)
      ->invoke(plugin, {std::string("u"), glm::vec2(10.5f, 3), std::string("top")});
  // A refused argument stops the call before it reaches the service; no default position or
  // rounded size takes its place.
  EXPECT_THAT(takeCalls(), IsEmpty());
  EXPECT_THAT(
      state.errors(),
      ElementsAre(::testing::HasSubstr("AdsPlugin.requestRectangleAd position: \"nowhere\""),
                  ::testing::HasSubstr("AdsPlugin.requestBannerAd adSize")));
  // The same identifier with proper values now works, so the refused call left no entry that would
  // block it. The width of 10.5 was refused because sizes are whole numbers.
  type.operation("requestBannerAd", 3)
      ->invoke(plugin, {std::string("u"), glm::vec2(320, 50), std::string("top")});
  settle();
  EXPECT_THAT(onScreen(), ElementsAre("u 320x50 top"));
}

TEST(AdsPluginServiceTest, AManagerOnAnEngineWithoutAnAdsServiceSaysSoOnceAndDoesNothing) {
  bf::test::GameState state;
  bf::test::resetAdState();
  {
    bf::Engine engine(bf::gameRegistry(), state.log);
    bf::GameObject* o = engine.createObject("AdsManager");
    bf::addComponent<AdsPlugin>(*o);
    EXPECT_EQ(engine.services().find<bf::ads::AdsService>(), nullptr) << "it makes no service of its own";
    AdsPlugin* plugin = AdsPlugin::Instance(engine);
    ASSERT_NE(plugin, nullptr);
    plugin->initiliazePlugin(false);
    state.store.setInt("RemoteConfigCheck", 1);
    plugin->requestBannerAd();
    plugin->requestInterstitialAd("u3");
    plugin->showRewardedVideo();
    for (int i = 0; i < 120; ++i) engine.frame(1.0 / 60);
    EXPECT_THAT(state.errors(), ElementsAre("AdsPlugin: no ads service is attached; nothing was initialised"));
    EXPECT_TRUE(AdsPlugin::_bannerPluginsDict.empty());
  }
  bf::test::resetAdState();
}

}  // namespace

// --- over an ads service that is not the house ads -----------------------------------------------

namespace {

using bf::test::ScriptedAds;

// The ad manager and the player's controls go through the ads service's interface only: here a
// scripted service whose loads the test answers, as a phone's ad network would.
class AnotherAdsServiceTest : public ::testing::Test {
 protected:
  AnotherAdsServiceTest()
      : engine(bf::gameRegistry(), state.log),
        ads(engine.services().add<bf::ads::AdsService>(std::make_unique<ScriptedAds>(engine))) {
    bf::test::resetAdState();
    bf::test::addServices(engine, {bf::test::Service::Input});
    plugin = bf::addComponent<AdsPlugin>(*engine.createObject("AdsManager"));
    plugin->onCompleteRewardedVideo.add(this, "count", [this] { ++rewards; });
  }
  ~AnotherAdsServiceTest() override { bf::test::resetAdState(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
  }
  std::vector<std::string> takeLog() {
    std::vector<std::string> out;
    for (const auto& l : state.log.take()) out.push_back(l.text);
    return out;
  }

  bf::test::GameState state;
  bf::Engine engine;
  ScriptedAds& ads;
  AdsPlugin* plugin = nullptr;
  int rewards = 0;
};

TEST_F(AnotherAdsServiceTest, TheRewardedVideoComesWhenTheNetworkAnswersAndPaysThroughTheManager) {
  const std::string unit = MediationSettings::rewardedAdUnitId;
  plugin->initiliazePlugin(true);
  EXPECT_THAT(ads.calls(), ElementsAre("initialize " + MediationSettings::applicationId, "networkA collect",
                                       "networkB consent", "networkC consent", "rewarded.load " + unit));
  frames(30);
  EXPECT_FALSE(plugin->rewardedAvailable()) << "nothing loads until the network answers";
  takeLog();

  ASSERT_TRUE(ads.answer(unit, false, "Network error"));
  EXPECT_THAT(takeLog(), IsEmpty()) << "the answer comes in the next frame";
  frames(1);
  EXPECT_THAT(takeLog(), ElementsAre("HandleRewardBasedVideoFailedToLoad event received with message: Network error"));

  plugin->requestRewardedVideo(unit);
  ASSERT_TRUE(ads.answer(unit, true));
  frames(1);
  ASSERT_TRUE(plugin->rewardedAvailable());
  plugin->showRewardedVideo();
  ASSERT_TRUE(ads.fullScreen().has_value());
  frames(1);
  ASSERT_TRUE(ads.watch());
  frames(1);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(ads.waiting(unit), 1) << "the next video is asked for once this one is closed";
  EXPECT_THAT(state.errors(), IsEmpty());
}

TEST_F(AnotherAdsServiceTest, TheBackKeyClosesItsFullScreenAdAndTheDriveSaysWhatItCannotSet) {
  state.store.setInt("RemoteConfigCheck", 1);
  plugin->initiliazePlugin(true);
  plugin->requestInterstitialAd("inter");
  ASSERT_TRUE(ads.answer("inter", true));
  frames(1);
  plugin->showInterstitialAd("inter");
  ASSERT_TRUE(ads.fullScreen().has_value());
  bf::inputOf(engine)->pressKey("back");
  EXPECT_FALSE(ads.fullScreen().has_value()) << "the back key closed the ad, not the game under it";
  frames(1);
  EXPECT_EQ(ads.waiting("inter"), 1) << "a closed interstitial is asked for again";
  EXPECT_EQ(bf::driveServiceCommand(engine, "ads", {"ads", "showing"}), R"(ok {"banners":[],"fullscreen":null})");
  EXPECT_EQ(bf::driveServiceCommand(engine, "ads", {"ads", "fill", "off"}),
            "error the ads service is not the house ads: `ads fill` needs them");
}

}  // namespace
