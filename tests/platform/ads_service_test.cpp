// The house-ads service: events come in later frames only, loads take real time, fill and "No
// fill", once-per-load full-screen ads, the reward then the close, what is on screen as the drive
// sees it, and calls in any order.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/ads/ads.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"

namespace {

using namespace bf::ads;

// Sixty of these steps make one second, so frame counts written as 3 * 60 below read as seconds.
constexpr double kStep = 1.0 / 60.0;

// Gives each test its own engine with one service on it, already initialised and recording its
// calls. Tests that need a service in another state build a second HouseAds on the same engine, so
// one call to frame steps both.
class AdsServiceTest : public ::testing::Test {
 protected:
  AdsServiceTest() : engine(registry, log), ads(engine) {
    log.setEcho(false);
    ads.recordCalls(true);
    ads.initialize("test-app");
  }

  // Runs n whole engine frames. With n of 0 it does nothing, which the random test relies on when
  // it picks no frames.
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine.frame(kStep);
  }
  // Real time, not game time, so it keeps advancing when the time scale is zero.
  double now() const { return engine.time().realtimeSinceStartup; }

  // Records every event of an ad object as "name" or "name:argument".
  template <class Ad>
  void listen(Ad& ad, const std::string& who) {
    // The prefix is captured by value: callers pass a literal, and the temporary string made from
    // it is gone once listen returns, long before the first event.
    ad.onAdLoaded.add([this, who] { events.push_back(who + ".loaded"); });
    ad.onAdFailedToLoad.add(
        [this, who](const std::string& m) { events.push_back(who + ".failed:" + m); });
    ad.onAdOpening.add([this, who] { events.push_back(who + ".opening"); });
    ad.onAdClosed.add([this, who] { events.push_back(who + ".closed"); });
    ad.onAdLeavingApplication.add([this, who] { events.push_back(who + ".left"); });
  }
  // Adds the two events that only a rewarded video has to those recorded by listen.
  void listenRewarded(RewardedVideo& v) {
    listen(v, "rewarded");
    v.onAdStarted.add([this] { events.push_back("rewarded.started"); });
    // The amount is cut to an int because std::to_string on a double prints six decimals: 10.0
    // would read "10.000000" instead of "10".
    v.onAdRewarded.add([this](const Reward& r) {
      events.push_back("rewarded.reward:" + std::to_string(static_cast<int>(r.amount)) + " " +
                       r.type);
    });
  }
  AdRequest request() const {
    return AdRequest::Builder().addKeyword("game").addExtra("npa", "1").build();
  }

  // Loads and delivers the result.
  void loadNow(Interstitial& ad) {
    ad.loadAd(request());
    // The division gives the whole frames in the latency, and the two extra ones cover a cut-off
    // fraction and the frame that delivers. A latency of 0.25 runs 15 + 2 = 17 frames; a latency
    // of 0 still runs 2.
    frame(static_cast<int>(ads.latency() / kStep) + 2);
  }

  // The order of these members matters: the engine is built from the registry and the log, and the
  // service from the engine. They are destroyed in reverse, so the service goes before the engine
  // it works on.
  bf::Registry registry;
  bf::Log log;
  bf::Engine engine;
  HouseAds ads;
  std::vector<std::string> events;
};

TEST_F(AdsServiceTest, EventsNeverArriveInsideTheCallThatCausedThem) {
  // Even with no latency a load may finish only in the next frame, so one frame per step is enough
  // to see its result.
  ads.setLatency(0);
  auto banner = ads.createBanner("b1", {400, 45}, AdPosition::TopLeft);
  auto inter = ads.createInterstitial("i1");
  auto video = ads.rewardedVideo();
  listen(*banner, "banner");
  listen(*inter, "inter");
  listenRewarded(*video);

  // One call and the complete, ordered list of events that a single frame after it must deliver.
  struct Step {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> next;  // the events the next frame delivers
  };
  // The steps share the same ads and build on one another, so they can't be reordered: a show
  // needs the load before it, the tap needs the interstitial on screen, and the interstitial must
  // be closed before the video can come up.
  std::vector<Step> steps = {
      {"banner load", [&] { banner->loadAd(request()); }, {"banner.loaded"}},
      {"banner tap",
       [&] { ads.tapBanner("b1"); },
       {"banner.opening", "banner.left", "banner.closed"}},
      {"interstitial load", [&] { inter->loadAd(request()); }, {"inter.loaded"}},
      {"interstitial show", [&] { inter->show(); }, {"inter.opening"}},
      {"interstitial tap", [&] { ads.tapFullScreen(); }, {"inter.left"}},
      {"interstitial close", [&] { ads.close(); }, {"inter.closed"}},
      {"rewarded load", [&] { video->loadAd(request(), "r1"); }, {"rewarded.loaded"}},
      {"rewarded show", [&] { video->show(); }, {"rewarded.opening", "rewarded.started"}},
      {"rewarded watch", [&] { ads.watch(); }, {"rewarded.reward:10 coins", "rewarded.closed"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    events.clear();
    s.act();
    // Checked before any frame runs, so an event sent straight from the call is caught here rather
    // than mistaken for one delivered by the frame below.
    EXPECT_TRUE(events.empty()) << "first event inside the call: "
                                << (events.empty() ? "" : events[0]);
    frame();
    EXPECT_EQ(events, s.next);
  }
}

TEST_F(AdsServiceTest, AnEventHandlerThatActsGetsItsOwnEventsInALaterFrame) {
  ads.setLatency(0);
  auto inter = ads.createInterstitial("i1");
  // Holds the frame number of each loaded event, so the test can tell the very next frame from the
  // one that delivered the close.
  std::vector<long long> loadedInFrame;
  inter->onAdLoaded.add([&] { loadedInFrame.push_back(engine.time().frameCount); });
  // As the ad manager does on close: ask for the next interstitial at once.
  inter->onAdClosed.add([&] { inter->loadAd(request()); });
  loadNow(*inter);
  inter->show();
  // The show and the close both happen between two frames, so the one frame below delivers the
  // events of both.
  ads.close();
  frame();  // delivers closed; the handler's load must not finish in this same step
  ASSERT_EQ(loadedInFrame.size(), 1u);
  // After a frame returns, the count still names the frame just run, so the handler's load is
  // expected at this number plus one.
  const long long closedFrame = engine.time().frameCount;
  EXPECT_FALSE(inter->isLoaded());
  frame();
  ASSERT_EQ(loadedInFrame.size(), 2u);
  EXPECT_EQ(loadedInFrame[1], closedFrame + 1);
}

TEST_F(AdsServiceTest, LoadsTakeTheirLatencyInRealTimeWhileGameTimeStands) {
  for (double latency : {0.0, 0.25, 1.0, 2.5}) {
    SCOPED_TRACE(latency);
    ASSERT_TRUE(ads.setLatency(latency));
    engine.setTimeScale(0.0);  // a paused hunt: game time stands, real time goes on
    frame();
    auto inter = ads.createInterstitial("i");
    bool loaded = false;
    inter->onAdLoaded.add([&] { loaded = true; });
    // The due time is taken from real time just before the load is asked for, the moment from
    // which the service counts the latency.
    const double due = now() + latency;
    const double gameTime = engine.time().time;
    inter->loadAd(request());
    EXPECT_EQ(ads.pendingLoads(), 1);
    // Counts only the frames that end without a result; the delivering frame comes after the loop.
    // With a latency of 0 the loop doesn't run at all.
    int frames = 0;
    // A result is delivered in step 2 of the first frame that finds real time at its due time.
    while (now() + 1e-9 < due) {
      frame();
      ++frames;
      ASSERT_FALSE(loaded) << "loaded before its latency, at real time " << now();
      ASSERT_FALSE(inter->isLoaded());
    }
    frame();
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(inter->isLoaded());
    EXPECT_EQ(ads.pendingLoads(), 0);
    EXPECT_EQ(engine.time().time, gameTime);
    // A latency of 0.25 should wait about 15 frames and one of 2.5 about 150. One frame of slack
    // absorbs the rounding from adding up sixtieths of a second.
    EXPECT_NEAR(frames, latency / kStep, 1.0);
    engine.setTimeScale(1.0);
  }
  // A refused value must leave the latency as it was, here the 2.5 of the last round. NaN is tried
  // separately because every ordering comparison with it is false, so a plain test for "less than
  // zero" would let it through.
  EXPECT_FALSE(ads.setLatency(-1));
  EXPECT_FALSE(ads.setLatency(std::nan("")));
  EXPECT_EQ(ads.latency(), 2.5);
}

TEST_F(AdsServiceTest, FailedLoadsSayWhy) {
  // One way to set up a service and the message all three kinds of ad must then fail with. The
  // same unit goes to the banner, the interstitial and the video.
  struct Case {
    const char* name;
    std::function<void(HouseAds&)> setUp;
    std::string unit;
    std::string message;  // empty: it fills
  };
  std::vector<Case> cases = {
      {"fill on", [](HouseAds&) {}, "u", ""},
      {"fill off", [](HouseAds& a) { a.setFill(false); }, "u", "No fill"},
      {"fill rate 0", [](HouseAds& a) { a.setFillRate(0.0); }, "u", "No fill"},
      {"no unit", [](HouseAds&) {}, "", "Invalid request: no ad unit identifier"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new service for each case, so a fill switched off or a rate of 0 doesn't carry over into
    // the next one.
    HouseAds fresh(engine);
    fresh.initialize("app");
    fresh.setLatency(0);
    c.setUp(fresh);
    auto banner = fresh.createBanner(c.unit, {400, 45}, AdPosition::Top);
    auto inter = fresh.createInterstitial(c.unit);
    auto video = fresh.rewardedVideo();
    events.clear();
    listen(*banner, "banner");
    listen(*inter, "inter");
    listen(*video, "rewarded");
    // The loads are asked for in the order banner, interstitial, video, and with equal latency the
    // results must come in that same order.
    banner->loadAd(request());
    inter->loadAd(request());
    video->loadAd(request(), c.unit);
    frame();
    if (c.message.empty()) {
      EXPECT_EQ(events,
                (std::vector<std::string>{"banner.loaded", "inter.loaded", "rewarded.loaded"}));
    } else {
      EXPECT_EQ(events,
                (std::vector<std::string>{"banner.failed:" + c.message, "inter.failed:" + c.message,
                                          "rewarded.failed:" + c.message}));
      EXPECT_FALSE(inter->isLoaded());
      EXPECT_FALSE(video->isLoaded());
      EXPECT_EQ(fresh.showingJson(), R"({"banners":[],"fullscreen":null})")
          << "a failed banner stays off screen";
    }
  }
}

// A placement may ask before the game has initialised the service: its load waits for the
// initialisation and then takes its latency, so the banner comes up; no load fails for it.
TEST_F(AdsServiceTest, LoadsAskedForBeforeInitialisationWaitForIt) {
  // Left uninitialised on purpose. The fixture's own service is already initialised, so it can't
  // show this case.
  HouseAds early(engine);
  early.setLatency(0.5);
  auto banner = early.createBanner("b", {400, 45}, AdPosition::TopLeft);
  auto gone = early.createBanner("gone", {400, 45}, AdPosition::Top);
  auto inter = early.createInterstitial("i");
  auto video = early.rewardedVideo();
  listen(*banner, "banner");
  listen(*gone, "gone");
  listen(*inter, "inter");
  listenRewarded(*video);
  banner->loadAd(request());
  gone->loadAd(request());
  inter->loadAd(request());
  video->loadAd(request(), "r");
  gone->destroy();  // its waiting load goes with it
  // Four loads were asked for and the destroyed banner's was dropped, which leaves three. Waiting
  // for the initialisation counts as pending.
  EXPECT_EQ(early.pendingLoads(), 3);
  // Two seconds, four times the latency: if the latency ran from the ask, the results would have
  // arrived by now.
  frame(120);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(banner->isLoaded());

  early.initialize("app");
  // Half a second is 30 frames, so this stops after 28, just short of the due time. The 4 frames
  // that follow carry it past.
  frame(static_cast<int>(0.5 / kStep) - 2);
  EXPECT_TRUE(events.empty()) << "the latency counts from the initialisation";
  frame(4);
  EXPECT_EQ(events, (std::vector<std::string>{"banner.loaded", "inter.loaded", "rewarded.loaded"}));
  EXPECT_EQ(early.showingJson(),
            R"({"banners":[{"unit":"b","size":[400,45],"position":"top-left"}],"fullscreen":null})");
  EXPECT_TRUE(inter->isLoaded());
  EXPECT_TRUE(video->isLoaded());
  EXPECT_EQ(early.pendingLoads(), 0);
}

// The rewarded video's length runs in the service's own step of the frame: shown for its whole
// length, it is watched once, with no drawing at all; closed early it pays nothing, and a later
// showing counts afresh.
TEST_F(AdsServiceTest, TheRewardedCountdownRunsInTheServicesFrameStep) {
  ads.setLatency(0);
  auto video = ads.rewardedVideo();
  listenRewarded(*video);
  EXPECT_EQ(ads.rewardedSecondsLeft(), std::nullopt);
  video->loadAd(request(), "r");
  frame();
  video->show();
  // The full length is left straight after the show, before any frame has run.
  ASSERT_EQ(ads.rewardedSecondsLeft(), HouseAds::kRewardedSeconds);
  const double shown = now();
  frame(3 * 60);
  EXPECT_NEAR(*ads.rewardedSecondsLeft(), HouseAds::kRewardedSeconds - (now() - shown), 1e-9);
  double ended = -1;
  // The bound of four more seconds keeps a video that never ends from looping forever; ended then
  // stays at -1 and the check below fails.
  for (int i = 0; i < 4 * 60 && ended < 0; ++i) {
    frame();
    if (!ads.fullScreen()) ended = now();
  }
  // The end can only be noticed in a frame, so it may come up to one step after the exact length.
  EXPECT_NEAR(ended - shown, HouseAds::kRewardedSeconds, kStep + 1e-9);
  EXPECT_EQ(ads.rewardedSecondsLeft(), std::nullopt);
  frame(2);
  EXPECT_EQ(std::count(events.begin(), events.end(), "rewarded.reward:10 coins"), 1);
  EXPECT_EQ(events.back(), "rewarded.closed");

  // Closed after two seconds, shown again a second later: the first showing's end does not end it.
  events.clear();
  video->loadAd(request(), "r");
  frame();
  video->show();
  frame(2 * 60);
  ASSERT_TRUE(ads.close());
  video->loadAd(request(), "r");
  frame(60);
  video->show();
  // This is six seconds after the first showing began. A countdown left over from that showing
  // would have ended two seconds into this one and taken the video down.
  frame(3 * 60);
  EXPECT_TRUE(ads.fullScreen()) << "two seconds left of the second showing";
  frame(2 * 60 + 2);
  EXPECT_FALSE(ads.fullScreen());
  frame(2);
  // The events were cleared before the first of these two showings, so the single reward belongs
  // to the second; the one closed early added none.
  EXPECT_EQ(std::count(events.begin(), events.end(), "rewarded.reward:10 coins"), 1);
}

// The record of calls is for tests: without one asking for it a long play keeps nothing.
TEST_F(AdsServiceTest, TheCallRecordIsKeptOnlyWhenATestAsksForIt) {
  // The fixture's service has recording switched on, so the default can only be seen on a new one.
  HouseAds quiet(engine);
  quiet.initialize("app");
  auto banner = quiet.createBanner("b", {400, 45}, AdPosition::TopLeft);
  for (int i = 0; i < 5000; ++i) {
    banner->show();
    banner->hide();
  }
  EXPECT_TRUE(quiet.calls().empty());
  quiet.recordCalls(true);
  banner->show();
  ASSERT_EQ(quiet.calls().size(), 1u);
  EXPECT_EQ(quiet.calls()[0].text(), "banner.show b not loaded yet: shown once loaded");
  // Switching the record off also discards what it already holds.
  quiet.recordCalls(false);
  EXPECT_TRUE(quiet.calls().empty());
}

TEST_F(AdsServiceTest, FillIsDecidedWhenTheLoadIsAskedForAndFollowsTheRate) {
  // The latency leaves time to change the fill between the ask and the result. With the decision
  // made at the ask, the first load fills and the second doesn't, though both finish after the
  // change.
  ads.setLatency(0.5);
  auto early = ads.createInterstitial("early");
  early->loadAd(request());
  ads.setFill(false);  // after the ask: that load still fills
  auto late = ads.createInterstitial("late");
  late->loadAd(request());
  frame(40);
  EXPECT_TRUE(early->isLoaded());
  EXPECT_FALSE(late->isLoaded());

  ads.setFill(true);
  ads.setLatency(0);
  ASSERT_TRUE(ads.setFillRate(0.25));
  EXPECT_FALSE(ads.setFillRate(1.5));
  EXPECT_EQ(ads.fillRate(), 0.25);
  // Reseeds the fill, then makes 400 separate loads and counts those that filled. With no latency
  // one frame settles each load, and a new ad each time means no earlier result is counted again.
  auto countFills = [&](std::uint32_t seed) {
    ads.seedFill(seed);
    int filled = 0;
    for (int i = 0; i < 400; ++i) {
      auto ad = ads.createInterstitial("rate");
      ad->loadAd(request());
      frame();
      filled += ad->isLoaded();
    }
    return filled;
  };
  const int filled = countFills(7);
  // A rate of 0.25 over 400 loads averages 100 fills with a standard deviation of about 8.7, so
  // the bounds of 60 and 140 lie more than four deviations away.
  EXPECT_GT(filled, 60);
  EXPECT_LT(filled, 140);
  EXPECT_EQ(countFills(7), filled) << "one seed, one outcome";
}

TEST_F(AdsServiceTest, AFullScreenAdShowsOncePerLoad) {
  auto inter = ads.createInterstitial("i1");
  listen(*inter, "inter");
  inter->show();  // before any load
  EXPECT_FALSE(ads.fullScreen());
  loadNow(*inter);
  ASSERT_TRUE(inter->isLoaded());
  inter->show();
  ASSERT_TRUE(ads.fullScreen());
  EXPECT_EQ(ads.fullScreen()->kind, FullScreenAd::Kind::Interstitial);
  EXPECT_FALSE(inter->isLoaded()) << "shown: the ad is used up";
  inter->show();  // while on screen
  ads.close();
  frame();
  inter->show();  // after the close, without a new load
  EXPECT_FALSE(ads.fullScreen());
  // The three shows without a loaded ad leave no trace among the events; they appear only in the
  // record of calls, with the reason they were ignored.
  EXPECT_EQ(events, (std::vector<std::string>{"inter.loaded", "inter.opening", "inter.closed"}));
  EXPECT_EQ(ads.calls().back().text(), "interstitial.show i1 not loaded: ignored");

  loadNow(*inter);
  inter->show();
  EXPECT_TRUE(ads.fullScreen()) << "a new load shows again";

  // A second full-screen ad waits its turn: it stays loaded.
  auto other = ads.createInterstitial("i2");
  loadNow(*other);
  other->show();
  // Showing the second ad neither replaces the first nor uses up its own load, so it can still be
  // shown later.
  EXPECT_EQ(ads.fullScreen()->unit, "i1");
  EXPECT_TRUE(other->isLoaded());
}

TEST_F(AdsServiceTest, ARewardedVideoWatchedToTheEndPaysOnceThenCloses) {
  auto video = ads.rewardedVideo();
  EXPECT_EQ(video, ads.rewardedVideo()) << "the one rewarded-video object";
  listenRewarded(*video);
  ads.setReward({25.0, "gold"});
  video->loadAd(request(), "r1");
  video->loadAd(request(), "r1");  // while loading: one load
  frame(70);
  video->show();
  EXPECT_EQ(ads.showingJson(), R"({"banners":[],"fullscreen":{"kind":"rewarded","unit":"r1"}})");
  // Watching to the end takes the video off the screen within the call, which is why a second
  // watch finds nothing there. The reward and the close still wait for a frame.
  EXPECT_TRUE(ads.watch());
  std::string why;
  EXPECT_FALSE(ads.watch(&why)) << "watched once";
  EXPECT_EQ(why, "no rewarded video is on screen");
  frame(3);
  EXPECT_EQ(events,
            (std::vector<std::string>{"rewarded.loaded", "rewarded.opening", "rewarded.started",
                                      "rewarded.reward:25 gold", "rewarded.closed"}));
  EXPECT_FALSE(ads.fullScreen());

  // Closed early: the close alone, no reward.
  events.clear();
  video->loadAd(request(), "r1");
  frame(70);
  video->show();
  ads.close();
  // The close has already ended the showing, so there is nothing left to watch and no reward can
  // follow.
  EXPECT_FALSE(ads.watch());
  frame();
  EXPECT_EQ(events, (std::vector<std::string>{"rewarded.loaded", "rewarded.opening",
                                              "rewarded.started", "rewarded.closed"}));

  // Watching an interstitial pays nothing.
  auto inter = ads.createInterstitial("i1");
  loadNow(*inter);
  inter->show();
  EXPECT_FALSE(ads.watch(&why));
  EXPECT_EQ(why, "the ad on screen is an interstitial, not a rewarded video");
}

TEST_F(AdsServiceTest, WhatIsOnScreenIsKeptInTheOrderItCameUp) {
  auto top = ads.createBanner("top-unit", {400, 45}, AdPosition::TopLeft);
  auto left = ads.createBanner("left-unit", {250, 210}, AdPosition::BottomLeft);
  auto right = ads.createBanner("right-unit", {300, 250}, AdPosition::BottomRight);
  auto failing = ads.createBanner("", {80, 50}, AdPosition::Bottom);
  right->hide();  // hidden before it loads: stays off once loaded
  // The loads are asked for in a different order from the creation, so the list below shows that
  // the order of coming up counts: left-unit stands before top-unit.
  left->loadAd(request());
  top->loadAd(request());
  right->loadAd(request());
  failing->loadAd(request());
  failing->show();
  EXPECT_EQ(ads.showingJson(), R"({"banners":[],"fullscreen":null})")
      << "nothing is up before it loads";
  frame(70);
  EXPECT_EQ(ads.showingJson(),
            R"({"banners":[{"unit":"left-unit","size":[250,210],"position":"bottom-left"},)"
            R"({"unit":"top-unit","size":[400,45],"position":"top-left"}],"fullscreen":null})");
  // Hiding takes a banner out of the order and showing puts it at the end. From left, top this
  // goes to top, then top, right, then top, right, left.
  left->hide();
  right->show();
  left->show();
  EXPECT_EQ(
      ads.showingJson(),
      R"({"banners":[{"unit":"top-unit","size":[400,45],"position":"top-left"},)"
      R"({"unit":"right-unit","size":[300,250],"position":"bottom-right"},)"
      R"({"unit":"left-unit","size":[250,210],"position":"bottom-left"}],"fullscreen":null})");
  top->destroy();
  right.reset();  // a dropped handle takes its banner down
  auto inter = ads.createInterstitial("inter-unit");
  loadNow(*inter);
  inter->show();
  EXPECT_EQ(ads.showingJson(),
            R"({"banners":[{"unit":"left-unit","size":[250,210],"position":"bottom-left"}],)"
            R"("fullscreen":{"kind":"interstitial","unit":"inter-unit"}})");
  ASSERT_EQ(ads.bannersOnScreen().size(), 1u);
  EXPECT_EQ(ads.bannersOnScreen()[0].size, (AdSize{250, 210}));

  // Turns each of the nine positions into its name and back, so a name that doesn't parse to its
  // own position fails here.
  for (int i = 0; i < 9; ++i) {
    auto p = static_cast<AdPosition>(i);
    EXPECT_EQ(parsePosition(positionName(p)), p);
  }
  EXPECT_FALSE(parsePosition("middle"));
}

TEST_F(AdsServiceTest, ABannerReloadKeepsItsAdUpAndEarlierLoadsAreDropped) {
  auto banner = ads.createBanner("b", {400, 45}, AdPosition::Top);
  listen(*banner, "banner");
  banner->loadAd(request());
  frame(70);
  // From here on loads fail, while the ad from the first load is already up.
  ads.setFill(false);
  banner->loadAd(request());
  banner->loadAd(request());  // replaces the one before: one result
  frame(70);
  EXPECT_EQ(events, (std::vector<std::string>{"banner.loaded", "banner.failed:No fill"}));
  EXPECT_TRUE(banner->isOnScreen()) << "a failed refresh leaves the loaded ad up";
}

TEST_F(AdsServiceTest, TheCallLogRecordsEveryCommandWithItsRequest) {
  // Drops whatever was recorded during the fixture's setup, so the list below starts with this
  // test's first call.
  ads.clearCalls();
  ads.setiOSAppPauseOnBackground(true);
  ads.setNetworkARestrictDataCollection(true);
  ads.setNetworkBGdprConsent(false);
  ads.setNetworkCConsent(false);
  auto banner = ads.createBanner("b1", {400, 45}, AdPosition::TopLeft);
  AdRequest r = AdRequest::Builder()
                    .addTestDevice("SIMULATOR")
                    .addTestDevice("phone-1")
                    .addKeyword("game")
                    .addExtra("npa", "0")
                    .addExtra("npa", "1")
                    .build();
  banner->loadAd(r);
  banner->destroy();
  // Calls on a destroyed banner do nothing, yet they are still recorded together with the reason.
  banner->destroy();
  banner->show();
  std::vector<std::string> texts;
  for (const AdCall& c : ads.calls()) texts.push_back(c.text());
  EXPECT_EQ(
      texts,
      (std::vector<std::string>{
          "setiOSAppPauseOnBackground true",
          "networkA.restrictDataCollection true",
          "networkB.gdprConsent false",
          "networkC.consent false",
          "banner.create b1 400x45 top-left",
          "banner.load b1 testDevices=[SIMULATOR,phone-1] keywords=[game] extras={npa=0,npa=1}",
          "banner.destroy b1",
          "banner.destroy b1 already destroyed: ignored",
          "banner.show b1 destroyed: ignored",
      }));
  // Index 5 is the banner.load entry. It keeps both values given for "npa" in the order they were
  // added, while a lookup by key returns the last one.
  ASSERT_TRUE(ads.calls()[5].request);
  EXPECT_EQ(ads.calls()[5].request->extra("npa"), "1") << "the last value added wins";
  EXPECT_FALSE(ads.calls()[5].request->extra("absent"));
  MediationConsent consent = ads.mediationConsent();
  EXPECT_EQ(consent.networkARestrictDataCollection, true);
  EXPECT_EQ(consent.networkBGdprConsent, false);
  EXPECT_EQ(consent.networkCConsent, false);
  EXPECT_TRUE(ads.iOSAppPauseOnBackground());
  EXPECT_EQ(ads.applicationId(), "test-app");
}

TEST_F(AdsServiceTest, ADestroyedAdGetsNoMoreEvents) {
  auto inter = ads.createInterstitial("i");
  listen(*inter, "inter");
  inter->loadAd(request());
  // Destroying the ad drops its pending load, and the load asked for afterwards starts none, so
  // nothing is left pending.
  inter->destroy();
  inter->loadAd(request());
  EXPECT_EQ(ads.pendingLoads(), 0);
  frame(70);
  EXPECT_TRUE(events.empty());

  auto shown = ads.createInterstitial("j");
  listen(*shown, "shown");
  loadNow(*shown);
  shown->show();
  shown->destroy();  // while on screen: taken down, and its opening is not delivered
  EXPECT_FALSE(ads.fullScreen());
  frame();
  EXPECT_EQ(events, (std::vector<std::string>{"shown.loaded"}));
  // Destroying the ad had already cleared the screen, so close reports that there was nothing to
  // close.
  EXPECT_FALSE(ads.close());
}

// Random calls in any order, on handles dropped or alive, with and without listeners, and the
// service going away first: nothing may crash, and what is on screen stays consistent.
TEST_F(AdsServiceTest, CallsInAnyOrderNeverCrash) {
  int paid = 0;  // rewards over all runs
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    auto service = std::make_unique<HouseAds>(engine);
    // Every third seed leaves the service uninitialised, so loads in those runs keep waiting and
    // the calls meet ads that never load.
    if (seed % 3) service->initialize("app");
    // The remainder is taken first, so the latencies cycle through 0, 0.05, 0.1 and 0.15 seconds.
    service->setLatency(seed % 4 * 0.05);
    service->setFillRate(seed % 2 ? 1.0 : 0.5);
    // The standard fixes this generator's output for a given seed, and pick uses a plain remainder
    // instead of a library distribution, whose results may differ between platforms. A failing
    // seed therefore makes the same choices everywhere.
    std::mt19937 rng(seed);
    // Returns a number from 0 to n - 1. n must not be zero, hence the checks for empty lists
    // before each pick from one.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<std::shared_ptr<BannerView>> banners;
    std::vector<std::shared_ptr<Interstitial>> inters;
    std::shared_ptr<RewardedVideo> video = service->rewardedVideo();
    int rewards = 0;
    // Only odd seeds listen for rewards; the even ones run the same calls with no listener
    // attached.
    if (seed % 2) video->onAdRewarded.add([&](const Reward&) { ++rewards; });
    // Each time a rewarded video comes on screen it may pay once, never more.
    int videosShown = 0;
    bool videoOnScreen = false;
    // Counts a showing only when a video is on screen now and wasn't at the last look. It must run
    // after every action to miss none, and it tests the service first because it is used again
    // after the service may be gone.
    auto noteScreen = [&] {
      bool now = service && service->fullScreen() &&
                 service->fullScreen()->kind == FullScreenAd::Kind::Rewarded;
      videosShown += now && !videoOnScreen;
      videoOnScreen = now;
    };
    for (int i = 0; i < 400; ++i) {
      // Only three names are in use, so several ads often share one unit.
      const std::string unit = "u" + std::to_string(pick(3));
      switch (pick(16)) {
        case 0:
          banners.push_back(
              service->createBanner(unit, {300, 250}, static_cast<AdPosition>(pick(9))));
          break;
        case 1:
          inters.push_back(service->createInterstitial(unit));
          break;
        case 2:
          if (!banners.empty()) banners[pick(banners.size())]->loadAd(request());
          break;
        case 3:
          if (!banners.empty()) banners[pick(banners.size())]->show();
          break;
        case 4:
          if (!banners.empty()) banners[pick(banners.size())]->hide();
          break;
        case 5:
          if (!banners.empty()) banners[pick(banners.size())]->destroy();
          break;
        case 6:
          if (!inters.empty()) inters[pick(inters.size())]->loadAd(request());
          break;
        case 7:
          if (!inters.empty()) inters[pick(inters.size())]->show();
          break;
        case 8:
          if (!inters.empty()) inters[pick(inters.size())]->destroy();
          break;
        case 9:
          video->loadAd(request(), unit);
          break;
        case 10:
          video->show();
          break;
        case 11:
          service->watch();
          break;
        case 12:
          service->close();
          break;
        case 13:
          service->tapBanner(unit);
          service->tapFullScreen();
          break;
        // Drops a handle in whatever state it is in, perhaps with a load still pending or its ad
        // on screen.
        case 14:
          if (!banners.empty()) banners.erase(banners.begin() + pick(banners.size()));
          if (!inters.empty()) inters.erase(inters.begin() + pick(inters.size()));
          break;
        // Time passes only here, by 0 to 4 frames, so calls often pile up between two frames.
        case 15:
          frame(pick(5));
          break;
      }
      for (const ShownBanner& b : service->bannersOnScreen()) {
        ASSERT_FALSE(b.unit.empty()) << "a banner without a unit never loads";
      }
      if (service->fullScreen()) {
        ASSERT_FALSE(service->fullScreen()->unit.empty());
      }
      (void)service->showingJson();
      noteScreen();
    }
    if (pick(2)) service.reset();  // the service goes first: handles and queued events outlive it
    frame(30);
    // In about half the runs these handles have lost their service, and every call on them must
    // still return quietly.
    for (auto& b : banners) {
      b->loadAd(request());
      b->show();
      b->destroy();
    }
    for (auto& ad : inters) {
      ad->loadAd(request());
      ad->show();
    }
    video->loadAd(request(), "late");
    video->show();
    // Looks once more before the last frames, so a video put up by the show above is counted
    // before it could pay.
    noteScreen();
    frame(30);
    // At most, not equal: a video that was closed early or is still running was shown but hasn't
    // paid.
    EXPECT_LE(rewards, videosShown) << "a reward without a video watched";
    paid += rewards;
  }
  // Without this the limit on rewards would also hold if no video ever paid. Only runs that have a
  // reward listener and an initialised service can add to the sum.
  EXPECT_GT(paid, 0) << "watching a video paid its reward in none of the runs";
}

}  // namespace
