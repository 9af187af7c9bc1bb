// The placement components: what each asks of the ad manager when its object opens and closes,
// the hide-all and show-all lists, shared banners, the in-game interstitial members and the
// level manager's hook.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/placements.h"
#include "level/gameLevelManagerScript.h"
#include "tests/ads/ads_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Opens and closes the placement components on scene objects and compares what the recording ad
// service was asked for, or what is on screen, with exact strings. A test builds a closed object
// with panel(), opens it with setActive(true), lets loads finish with settle(), and reads the
// result through bannerCalls() or onScreen(). A show asked for before its load is done is kept
// until the load arrives, so the place of settle() decides which text is recorded. The banner and
// interstitial dictionaries and the hide and show lists are static members of AdsPlugin, so
// objects in one test share them.
class PlacementsTest : public bf::test::AdsFixture {
 public:
  PlacementsTest() {
    initialise();
    adsOn();
  }
  // A closed panel carrying one component of type T, set up by `setup`.
  template <class T>
  T* panel(const std::string& name, const std::function<void(T&)>& setup = {}) {
    bf::GameObject* o = engine.createObject(name);
    // The object is closed before the component goes on, so `setup` can fill in the flags and ID
    // first; the test's own setActive(true) is then the opening that reads them.
    o->setActive(false);
    T* c = bf::addComponent<T>(*o);
    // The default `setup` is an empty std::function, which tests false; calling it would throw
    // std::bad_function_call.
    if (setup) setup(*c);
    return c;
  }
  // What the service was asked to do with banners, without the loads' request details.
  std::vector<std::string> bannerCalls() {
    std::vector<std::string> out;
    for (const auto& c : service.calls()) {
      // rfind with position 0 tries a match at the start alone, so this is a prefix test;
      // interstitial calls are passed over.
      if (c.op.rfind("banner.", 0) != 0) continue;
      out.push_back(c.op == "banner.load" ? "banner.load " + c.unit : c.text());
    }
    // Clearing makes the next read a delta: without it the calls of the opening would turn up
    // again in the list for the closing. The calls that were passed over above are dropped too.
    service.clearCalls();
    return out;
  }
};

TEST_F(PlacementsTest, EachMemberAsksForItsBannerAsItsFlagSays) {
  const std::string L = "house-test/extra-big-left", R = "house-test/extra-big-right",
                    B = "house-test/banner";
  // One component, opened and closed once. The lists are compared whole and in order, so an empty
  // list means that no banner call at all is accepted.
  struct Case {
    const char* name;
    // A function rather than a finished component, since the panel has to be made inside the loop,
    // after the dictionary is cleared. It calls panel() through a PlacementsTest&, which the test
    // body's derived class could not do if panel() were protected.
    std::function<bf::Component*(PlacementsTest&)> make;
    std::vector<std::string> opened, closed;
  };
  // Each case runs on a fresh registry, so a request creates its banner.
  const std::vector<Case> cases = {
      {"left, shown",
       [](PlacementsTest& t) -> bf::Component* {
         return t.panel<ExtraBigBannerLeftEnableAndDisableScript>(
             "P", [](auto& c) { c.ShowExtraBigBanner = true; });
       },
       {"banner.create " + L + " 300x250 bottom-left", "banner.load " + L,
        "banner.show " + L + " not loaded yet: shown once loaded"},
       {"banner.hide " + L}},
      {"left, kept off",
       [](PlacementsTest& t) -> bf::Component* {
         // No setup, so the flag keeps its default and acts as false: opening finds no banner to
         // hide, and closing is what creates and shows one.
         return t.panel<ExtraBigBannerLeftEnableAndDisableScript>("P");
       },
       {},  // nothing to hide yet
       {"banner.create " + L + " 300x250 bottom-left", "banner.load " + L,
        "banner.show " + L + " not loaded yet: shown once loaded"}},
      {"right, shown",
       [](PlacementsTest& t) -> bf::Component* {
         return t.panel<ExtraBigBannerRightEnableAndDisableScript>(
             "P", [](auto& c) { c.ShowExtraBigBanner = true; });
       },
       {"banner.create " + R + " 300x250 bottom-right", "banner.load " + R,
        "banner.show " + R + " not loaded yet: shown once loaded"},
       {"banner.hide " + R}},
      {"with id, named left: bottom-right",
       [](PlacementsTest& t) -> bf::Component* {
         // The members with an ID use it as the ad unit in place of a house-test one, and ask for
         // 250x210 instead of 300x250.
         return t.panel<extraBigBannerWithIDLeftEnableDisable>("P", [](auto& c) {
           c.ShowExtraBigBanner = true;
           c.ID = "idL";
         });
       },
       {"banner.create idL 250x210 bottom-right", "banner.load idL",
        "banner.show idL not loaded yet: shown once loaded"},
       {"banner.hide idL"}},
      {"with id, named right: bottom-left",
       [](PlacementsTest& t) -> bf::Component* {
         return t.panel<extraBigBannerWithIDRightEnableDisable>("P", [](auto& c) {
           c.ShowExtraBigBanner = true;
           c.ID = "idR";
         });
       },
       {"banner.create idR 250x210 bottom-left", "banner.load idR",
        "banner.show idR not loaded yet: shown once loaded"},
       {"banner.hide idR"}},
      {"plain banner, shown",
       [](PlacementsTest& t) -> bf::Component* {
         return t.panel<BannerEnableAndDisableScript>("P", [](auto& c) { c.ShowBanner = true; });
       },
       {"banner.create " + B + " 400x45 top-left", "banner.load " + B,
        "banner.show " + B + " not loaded yet: shown once loaded"},
       {"banner.hide " + B}},
      {"game banner, both flags: stays up",
       [](PlacementsTest& t) -> bf::Component* {
         // By the time this panel closes, settle() has finished the load, so the second show is a
         // plain "banner.show g" without the "not loaded yet" note of the first.
         return t.panel<BannerGamePlayEnable>("P", [](auto& c) {
           c.ID = "g";
           c.EnableCheck = c.DisableCheck = true;
         });
       },
       {"banner.create g 400x45 bottom-left", "banner.load g",
        "banner.show g not loaded yet: shown once loaded"},
       {"banner.show g"}},
      {"game banner, up while open",
       [](PlacementsTest& t) -> bf::Component* {
         // DisableCheck stays at its default here, and that alone turns the closing call from a
         // show into a hide.
         return t.panel<BannerGamePlayEnable>("P", [](auto& c) {
           c.ID = "g";
           c.EnableCheck = true;
         });
       },
       {"banner.create g 400x45 bottom-left", "banner.load g",
        "banner.show g not loaded yet: shown once loaded"},
       {"banner.hide g"}},
      {"empty members",
       [](PlacementsTest& t) -> bf::Component* {
         // The call log is cleared before make() runs, so a banner call caused by opening Q would
         // appear in the opened list of P and fail the case.
         t.panel<ExtraBigBannerLeftDisableScript>("Q")->object().setActive(true);
         return t.panel<ShowLeftRightExtraBannerScript>(
             "P", [](auto& c) { c.ShowExtraBigBanner = true; });
       },
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first two cases both use the left unit. With the dictionary kept, the second would find
    // the first one's banner and its "banner.create" line would be missing.
    AdsPlugin::_bannerPluginsDict.clear();
    service.clearCalls();
    bf::Component* member = c.make(*this);
    member->object().setActive(true);
    EXPECT_EQ(bannerCalls(), c.opened);
    settle();
    member->object().setActive(false);
    EXPECT_EQ(bannerCalls(), c.closed);
    // After closing, the member must be off both static lists; an entry left behind would carry
    // over into the next case.
    EXPECT_TRUE(AdsPlugin::HideAllAds.empty());
    EXPECT_TRUE(AdsPlugin::ShowAllAds.empty());
  }
}

TEST_F(PlacementsTest, MembersShareOneBannerPerIdentifier) {
  auto* a = panel<extraBigBannerWithIDLeftEnableDisable>("A", [](auto& c) {
    c.ShowExtraBigBanner = true;
    c.ID = "one";
  });
  auto* b = panel<extraBigBannerWithIDLeftEnableDisable>("B", [](auto& c) {
    c.ShowExtraBigBanner = true;
    c.ID = "two";
  });
  auto* c = panel<extraBigBannerWithIDRightEnableDisable>("C", [](auto& m) {
    m.ShowExtraBigBanner = true;
    m.ID = "one";  // the same identifier from the other side: the first banner is kept
  });
  // The order matters: A opens before C, so the banner "one" is made with A's corner,
  // bottom-right, and C's request for bottom-left finds it already there.
  for (auto* m : std::vector<bf::Component*>{a, b, c}) m->object().setActive(true);
  settle();
  EXPECT_THAT(onScreen(), ElementsAre("one 250x210 bottom-right", "two 250x210 bottom-right"));
  // A is still open here, yet its banner goes: members sharing an identifier are not counted, and
  // the last call on the banner decides.
  c->object().setActive(false);
  EXPECT_THAT(onScreen(), ElementsAre("two 250x210 bottom-right"));
}

TEST_F(PlacementsTest, TheActivatorHidesAndShowsTheMembersEnabledAtThatMoment) {
  auto* up = panel<ExtraBigBannerLeftEnableAndDisableScript>(
      "Up", [](auto& c) { c.ShowExtraBigBanner = true; });
  auto* off = panel<ExtraBigBannerRightEnableAndDisableScript>("Off");
  auto* gone = panel<extraBigBannerWithIDLeftEnableDisable>("Gone", [](auto& c) {
    c.ShowExtraBigBanner = true;
    c.ID = "gone";
  });
  auto* activator = panel<AdsActivatorDeActovatorScript>("Dialog");
  // The right member's banner exists and is hidden while its object is open.
  AdsPlugin& ads = *plugin;
  // `off` has its flag unset, so opening it creates no banner. Requesting the right one beforehand
  // gives the activator's later show a loaded banner to put up at once.
  ads.requestExtraBigBannerAdRight();
  settle();
  up->object().setActive(true);
  off->object().setActive(true);
  gone->object().setActive(true);
  settle();
  EXPECT_THAT(onScreen(), ElementsAre("house-test/extra-big-left 300x250 bottom-left",
                                      "gone 250x210 bottom-right"));
  // `off` is on the list as well: being enabled is what enters a member, whatever its flag says.
  EXPECT_EQ(AdsPlugin::HideAllAds.size(), 3u);

  activator->object().setActive(true);
  EXPECT_THAT(onScreen(), IsEmpty());
  gone->object().setActive(false);  // leaves the lists while the dialog is open
  EXPECT_EQ(AdsPlugin::ShowAllAds.size(), 2u);
  activator->object().setActive(false);
  // Both remaining members show, the one whose flag is false too; the one that left does not.
  EXPECT_THAT(onScreen(), ElementsAre("house-test/extra-big-left 300x250 bottom-left",
                                      "house-test/extra-big-right 300x250 bottom-right"));
}

TEST_F(PlacementsTest, EveryInGameInterstitialEnablingIsOneRequestAndShowPair) {
  auto* member = panel<PreLoadInterstitailEnableAndDisableScript>("LevelComplete");
  // Two rounds show that a shown interstitial is used up: the second enabling has to create a new
  // one, which the count at the end confirms.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    member->object().setActive(true);
    EXPECT_FALSE(plugin->preLoadRequested());
    settle();
    ASSERT_TRUE(service.fullScreen());
    EXPECT_EQ(service.fullScreen()->unit, MediationSettings::interOnGpEndAdUnitId);
    // The full-screen ad is closed inside the round, so what fullScreen() returns in round two can
    // only come from the second enabling.
    ASSERT_TRUE(service.close());
    member->object().setActive(false);
    settle();
  }
  int creates = 0;
  // The comparison adds 1 or 0. The call log is not cleared between the rounds, so 2 is one create
  // for each.
  for (const auto& c : service.calls()) creates += c.op == "interstitial.create";
  EXPECT_EQ(creates, 2);
}

TEST_F(PlacementsTest, TheLevelManagersHookShowsTheSameInGameInterstitial) {
  bf::GameObject* o = engine.createObject("GameManager");
  o->setActive(false);
  auto* manager = bf::addComponent<gameLevelManagerScript>(*o);
  manager->InGameInterstitialCall();
  EXPECT_FALSE(plugin->preLoadRequested());
  // The dictionary is keyed by ad unit. The hook's entry is looked up under rectangleAdUnitId,
  // while the component test above compares with interOnGpEndAdUnitId; both fields hold the same
  // identifier.
  ASSERT_TRUE(AdsPlugin::_interstitialPluginsDict1.contains(MediationSettings::rectangleAdUnitId));
  settle();
  ASSERT_TRUE(service.fullScreen());
  EXPECT_EQ(service.fullScreen()->unit, "house-test/interstitial");
}

TEST_F(PlacementsTest, WithTheSwitchOffNoMemberChangesTheScreen) {
  // A banner goes up while ads are still on, so the test can tell "nothing was shown" from
  // "nothing was touched".
  plugin->requestExtraBigBannerAdLeft();
  settle();
  // Written straight to the store after the plugin is running, so the switch has to be looked up
  // when a member acts, not remembered from start-up.
  state.store.setInt("RemoteConfigCheck", 0);
  service.clearCalls();
  auto* a = panel<ExtraBigBannerLeftEnableAndDisableScript>("A");
  auto* b = panel<BannerGamePlayEnable>("B", [](auto& c) {
    c.EnableCheck = true;
    c.ID = "g";
  });
  auto* c = panel<PreLoadInterstitailEnableAndDisableScript>("C");
  auto* d = panel<AdsActivatorDeActovatorScript>("D");
  for (auto* m : std::vector<bf::Component*>{a, b, c, d}) m->object().setActive(true);
  settle();
  for (auto* m : std::vector<bf::Component*>{a, b, c, d}) m->object().setActive(false);
  settle();
  EXPECT_THAT(service.calls(), IsEmpty());
  // Member A has its flag unset, so its opening would hide this very banner if the switch were not
  // respected.
  EXPECT_THAT(onScreen(), ElementsAre("house-test/extra-big-left 300x250 bottom-left"));
}

}  // namespace
