// The consent scene as shipped: the question on the first launch, the hand-over to the main menu
// on the consent scene's own timeline, the ad manager that survives the move, and the consent
// screen in other scenes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/game_types.h"
#include "ads/AdsPlugin.h"
#include "ads/MediationSettings.h"
#include "ads/UserConsentManager.h"
#include "app/program.h"
#include "platform/ads/ads.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/services/remote_config.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/ui.h"
#include "tests/ads/ads_fixture.h"
#include "tests/support/game_state.h"
#include "tests/support/services.h"

namespace {

using ::testing::IsEmpty;

constexpr int kFps = 60;

class ConsentSceneTest : public ::testing::Test {
 protected:
  ConsentSceneTest()
      : engine(bf::gameRegistry(), state.log),
        library(bf::defaultScenesDir(), bf::gameRegistry()) {
    bf::test::resetAdState();
    engine.setSceneLibrary(&library);
    // What the program gives the consent scene: its world, the ads service, the remote switches.
    bf::test::addWorldServices(engine);
    bf::test::addHouseAds(engine);
    bf::test::addBundledRemote(engine);
    std::string error;
    EXPECT_TRUE(library.loadBuildList(error)) << error;
  }
  ~ConsentSceneTest() override { bf::test::resetAdState(); }

  void start() {
    ASSERT_TRUE(engine.loadSceneNow(0)) << (state.errors().empty() ? "" : state.errors().back());
    frames(1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / kFps);
  }
  // Runs until the active scene is `index`; the frames that took, or -1 after `limit` frames.
  int framesUntilScene(int index, int limit) {
    for (int f = 1; f <= limit; ++f) {
      frames(1);
      if (engine.activeSceneIndex() == index) return f;
    }
    return -1;
  }
  int framesUntilInitialised(int limit) {
    for (int f = 1; f <= limit; ++f) {
      frames(1);
      if (ads().initialized()) return f;
    }
    return -1;
  }
  bf::ads::HouseAds& ads() { return dynamic_cast<bf::ads::HouseAds&>(engine.services().get<bf::ads::AdsService>()); }
  bool shown(const std::string& path) const {
    bf::GameObject* o = engine.findByPath(path);
    return o && o->activeInHierarchy();
  }
  void press(const std::string& path) {
    bf::GameObject* o = engine.findByPath(path);
    ASSERT_NE(o, nullptr) << path;
    std::string reason;
    ASSERT_TRUE(o->getComponent<bf::Button>()->press(reason)) << reason;
  }

  bf::test::GameState state;
  bf::Engine engine;
  bf::SceneLibrary library;
};

TEST_F(ConsentSceneTest, FirstLaunchWaitsForTheAnswerThenTheMenuComesSixSecondsLater) {
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_TRUE(shown("/Canvas/TermsPanel"));
  EXPECT_FALSE(shown("/Canvas/PrivacyButton"));
  frames(60 * kFps);  // the question waits without limit
  EXPECT_EQ(engine.activeSceneIndex(), 0);
  EXPECT_FALSE(ads().initialized());

  ASSERT_NO_FATAL_FAILURE(press("/Canvas/TermsPanel/YesButton"));
  EXPECT_EQ(state.store.getInt("userConsent"), 1);
  EXPECT_EQ(state.store.getInt("TermsShown"), 1);
  EXPECT_TRUE(MediationSettings::userConsent);
  EXPECT_FALSE(shown("/Canvas/TermsPanel"));

  // 1 s to the ad initialisation, 5 s more to the main menu (and one frame for the load).
  int init = framesUntilInitialised(2 * kFps);
  EXPECT_NEAR(init, 1 * kFps, 2);
  int menu = framesUntilScene(1, 10 * kFps);
  ASSERT_GT(menu, 0);
  EXPECT_NEAR(init + menu, 6 * kFps, 2);
  EXPECT_EQ(ads().mediationConsent().networkCConsent, true);

  // The ad manager came along; the rest of the consent scene did not.
  AdsPlugin* ads = AdsPlugin::Instance(engine);
  ASSERT_NE(ads, nullptr);
  EXPECT_EQ(ads->object().path(), "/AdsManager");
  EXPECT_EQ(engine.findByPath("/ConsentManager"), nullptr);
  EXPECT_THAT(state.errors(), IsEmpty());
}

TEST_F(ConsentSceneTest, LaterLaunchesMoveOnSevenSecondsAfterTheSceneStarts) {
  struct Case {
    int stored;  // "userConsent"; -1: never written
    bool consent;
  };
  for (Case c : {Case{0, false}, Case{1, true}, Case{5, true}, Case{-1, false}}) {
    SCOPED_TRACE(c.stored);
    // Each launch starts without the manager the last one kept.
    if (bf::GameObject* kept = engine.findByPath("/AdsManager")) {
      engine.destroy(kept);
      frames(1);
    }
    bf::test::resetAdState();
    engine.services().replace<bf::ads::AdsService>(std::make_unique<bf::ads::HouseAds>(engine));  // the new launch's
    state.store.remove("userConsent");
    state.store.setInt("TermsShown", 1);
    if (c.stored >= 0) state.store.setInt("userConsent", c.stored);
    MediationSettings::userConsent = !c.consent;

    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_FALSE(shown("/Canvas/TermsPanel"));
    EXPECT_EQ(MediationSettings::userConsent, c.consent);
    int init = framesUntilInitialised(3 * kFps);
    EXPECT_NEAR(init + 1, 2 * kFps, 2);
    EXPECT_EQ(ads().mediationConsent().networkARestrictDataCollection, !c.consent);
    int menu = framesUntilScene(1, 10 * kFps);
    ASSERT_GT(menu, 0);
    EXPECT_NEAR(init + 1 + menu, 7 * kFps, 2);
  }
}

TEST_F(ConsentSceneTest, AnAnswerInAnotherSceneIsStoredAndNothingMoves) {
  state.store.setInt("TermsShown", 1);
  state.store.setInt("userConsent", 1);
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_GT(framesUntilScene(1, 10 * kFps), 0);
  bf::ads::HouseAds* service = &ads();
  service->recordCalls(true);

  // The menu's own consent screen: a panel, a privacy control and a backdrop.
  bf::GameObject* holder = engine.createObject("Consent");
  bf::GameObject* panel = engine.createObject("TermsPanel", holder);
  bf::GameObject* privacy = engine.createObject("PrivacyButton", holder);
  bf::GameObject* backdrop = engine.createObject("Background", holder);
  privacy->setActive(false);
  holder->setActive(false);  // its fields are set before it is first active, as a scene's are
  auto* consent = bf::addComponent<UserConsentManager>(*holder);
  consent->TermsPanel = panel->ref();
  consent->PrivacyButton = privacy->ref();
  consent->Background = backdrop->ref();
  holder->setActive(true);  // its first-scene check
  frames(1);
  EXPECT_TRUE(privacy->activeSelf());
  EXPECT_FALSE(backdrop->activeSelf());

  consent->OnClickNo();
  EXPECT_EQ(state.store.getInt("userConsent"), 0);
  EXPECT_EQ(state.store.getInt("TermsShown"), 1);
  EXPECT_FALSE(MediationSettings::userConsent);
  EXPECT_FALSE(panel->activeSelf());
  frames(10 * kFps);
  EXPECT_EQ(engine.activeSceneIndex(), 1);
  EXPECT_FALSE(engine.sceneLoadPending());
  for (const auto& c : service->calls()) EXPECT_NE(c.op, "initialize") << c.text();
}

TEST_F(ConsentSceneTest, TheConsentSceneLoadedAgainKeepsTheFirstAdManager) {
  state.store.setInt("TermsShown", 1);
  ASSERT_NO_FATAL_FAILURE(start());
  AdsPlugin* first = AdsPlugin::Instance(engine);
  ASSERT_NE(first, nullptr);
  ASSERT_GT(framesUntilScene(1, 10 * kFps), 0);
  ASSERT_TRUE(engine.loadScene(0));
  frames(2);
  EXPECT_EQ(AdsPlugin::Instance(engine), first);
  int managers = 0;
  for (bf::Component* c : engine.componentsOfType(*bf::TypeOf<AdsPlugin>::info))
    managers += c != nullptr;
  EXPECT_EQ(managers, 1);
}

TEST_F(ConsentSceneTest, AMenuLoadedWithoutTheConsentSceneSkipsAdsWithOneErrorLine) {
  ASSERT_TRUE(engine.loadSceneNow(1));
  frames(1);
  EXPECT_EQ(AdsPlugin::Instance(engine), nullptr);
  EXPECT_EQ(AdsPlugin::Instance(engine), nullptr);
  EXPECT_EQ(state.errors().size(), 1u);
}

}  // namespace

namespace {

// The panel is up as soon as the scene is, so an answer in the very first frame (a drive script's
// or a fast tap) must not meet a first-scene check that still thinks the question unanswered.
TEST_F(ConsentSceneTest, AnAnswerBeforeTheFirstFrameInitialisesTheAdsOnce) {
  ASSERT_TRUE(engine.loadSceneNow(0));
  EXPECT_TRUE(shown("/Canvas/TermsPanel")) << "the question is up from the scene's load";
  auto* consent = engine.findObjectOfType<UserConsentManager>();
  ASSERT_NE(consent, nullptr);
  consent->OnClickYes();
  ASSERT_GT(framesUntilScene(1, 10 * kFps), 0);
  int inits = 0;
  for (const auto& line : state.log.take()) inits += line.text.rfind("initiliazePlugin with consent", 0) == 0;
  EXPECT_EQ(inits, 1);
}

}  // namespace
