/*
 * The service and its ad objects share one State, which records calls, queues loads and tracks
 * what is on screen. An accepted loadAd() appends a Load; answer() takes the oldest for its unit
 * and posts its callback, which updates the ad and fires the loaded or failed event. Showing a
 * full-screen ad fills the single slot state_->full, which watch() or close() must empty before
 * another can show. That slot changes at once, while the events wait for the engine's queue.
 * Callbacks hold weak pointers, so an ad that no longer exists gets no event.
 */
#pragma once
// An ads service as a test scripts it, to run the game over an ads service that is not the house
// ads (as a phone's ad network would be): nothing loads until the test answers the load, an
// answer or a player's action reaches the game in the next frame (through the engine's
// main-thread queue), and what is on screen is what the ads shown put there.
//
//   auto& ads = engine.services().add<bf::ads::AdsService>(std::make_unique<ScriptedAds>(engine));
//   ads.answer("u4", true);                 // the network fills the rewarded video's load
//   ads.answer("u1", false, "Network error");
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/ads.h"
#include "platform/scene/engine.h"

namespace bf::test {

class ScriptedAds : public ads::AdsService {
 public:
  explicit ScriptedAds(Engine& engine) : state_(std::make_shared<State>(engine)) {}
  // The ad objects share the state; the rewarded video, held by it, is let go here.
  ~ScriptedAds() override {
    // State owns the rewarded video and the video owns State, so without this reset the two would
    // keep each other alive. Banners and interstitials that the game still holds keep State alive
    // after the service has gone.
    state_->rewarded.reset();
    state_->loads.clear();
  }

  // Answers the oldest load waiting for the unit: filled, or failed with the message. False when
  // no load of the unit waits.
  bool answer(const std::string& unit, bool filled, const std::string& message = "No fill") {
    auto& loads = state_->loads;
    auto it = std::find_if(loads.begin(), loads.end(), [&](const Load& l) { return l.unit == unit; });
    if (it == loads.end()) return false;
    // The callback is moved out first, because the erase destroys the entry and invalidates the
    // iterator.
    auto deliver = std::move(it->deliver);
    loads.erase(it);
    // The load leaves the queue now but its callback runs later, so true means that a load was
    // taken, not that an event fired. With two loads of u1 waiting, one answer leaves
    // waiting("u1") at 1 straight away.
    state_->engine.post([deliver = std::move(deliver), filled, message] { deliver(filled, message); });
    return true;
  }
  // Loads of the unit waiting for an answer.
  int waiting(const std::string& unit) const {
    return static_cast<int>(std::count_if(state_->loads.begin(), state_->loads.end(),
                                          [&](const Load& l) { return l.unit == unit; }));
  }
  // What the game asked, oldest first: "initialize app", "banner.load u1", "rewarded.show u4", ...
  const std::vector<std::string>& calls() const { return state_->calls; }

  void initialize(const std::string& applicationId) override {
    state_->calls.push_back("initialize " + applicationId);
    state_->initialized = true;
  }
  bool initialized() const override { return state_->initialized; }
  void setiOSAppPauseOnBackground(bool) override {}
  std::shared_ptr<ads::BannerView> createBanner(const std::string& unit, ads::AdSize size,
                                                ads::AdPosition position) override {
    return std::make_shared<Banner>(state_, unit, size, position);
  }
  std::shared_ptr<ads::Interstitial> createInterstitial(const std::string& unit) override {
    return std::make_shared<Full>(state_, unit);
  }
  std::shared_ptr<ads::RewardedVideo> rewardedVideo() override {
    // Made on the first request and then kept, so later calls return the same object with its load
    // state and whatever is attached to its events.
    if (!state_->rewarded) state_->rewarded = std::make_shared<Rewarded>(state_);
    return state_->rewarded;
  }
  void setNetworkARestrictDataCollection(bool restrict) override {
    state_->calls.push_back(std::string("networkA ") + (restrict ? "restrict" : "collect"));
  }
  void setNetworkBGdprConsent(bool consent) override {
    state_->calls.push_back(std::string("networkB ") + (consent ? "consent" : "none"));
  }
  void setNetworkCConsent(bool consent) override {
    state_->calls.push_back(std::string("networkC ") + (consent ? "consent" : "none"));
  }

  std::vector<ads::ShownBanner> bannersOnScreen() const override {
    std::vector<ads::ShownBanner> out;
    // The raw pointers stay valid because a banner takes itself off the list when it is hidden,
    // destroyed or deleted. The result follows the order in which the banners were put up.
    for (const ads::BannerView* b : state_->onScreen) out.push_back({b->adUnitId(), b->size(), b->position()});
    return out;
  }
  std::optional<ads::FullScreenAd> fullScreen() const override { return state_->full; }
  std::optional<double> rewardedSecondsLeft() const override {
    if (!state_->full || state_->full->kind != ads::FullScreenAd::Kind::Rewarded) return std::nullopt;
    return 1.0;  // the scripted video ends only when the test says
  }

  bool watch(std::string* error = nullptr) override {
    if (!state_->full || state_->full->kind != ads::FullScreenAd::Kind::Rewarded) {
      if (error) *error = "no rewarded video is on screen";
      return false;
    }
    // The slot is emptied before the events are posted, so a handler of the closed event can show
    // the next ad. onClose keeps its old value here, which does not matter: close() refuses while
    // the slot is empty, and the next show() replaces it.
    state_->full.reset();
    std::weak_ptr<Rewarded> video = state_->rewarded;
    state_->engine.post([video] {
      if (auto v = video.lock()) {
        // The reward fires before the closed event, so a closed handler can tell a watched video
        // from one ended by close(), which fires the closed event alone.
        v->onAdRewarded.fire(ads::Reward{3.0, "coins"});
        v->onAdClosed.fire();
      }
    });
    return true;
  }
  bool close(std::string* error = nullptr) override {
    if (!state_->full) {
      if (error) *error = "no full-screen ad is on screen";
      return false;
    }
    state_->full.reset();
    // Moved into the posted task, so that an ad shown before the queue runs can set its own
    // onClose without changing which ad gets this event.
    auto closed = std::move(state_->onClose);
    state_->engine.post([closed = std::move(closed)] {
      if (closed) closed();
    });
    return true;
  }
  bool tapBanner(std::string_view, std::string* error = nullptr) override {
    if (error) *error = "the scripted banners take no taps";
    return false;
  }
  bool tapFullScreen(std::string* error = nullptr) override {
    if (error) *error = "the scripted ads take no taps";
    return false;
  }

 private:
  struct Load {
    std::string unit;
    std::function<void(bool filled, const std::string& message)> deliver;
  };
  class Rewarded;
  struct State {
    explicit State(Engine& e) : engine(e) {}
    // A plain reference: the engine must outlive the uses that the service and the remaining ad
    // objects make of it.
    Engine& engine;
    bool initialized = false;
    std::vector<Load> loads;
    std::vector<std::string> calls;
    std::vector<const ads::BannerView*> onScreen;
    std::optional<ads::FullScreenAd> full;
    std::function<void()> onClose;  // the closed event of the ad on screen
    std::shared_ptr<Rewarded> rewarded;
  };
  using Shared = std::shared_ptr<State>;

  class Banner : public ads::BannerView, public std::enable_shared_from_this<Banner> {
   public:
    Banner(Shared state, std::string unit, ads::AdSize size, ads::AdPosition position)
        : BannerView(std::move(unit), size, position), state_(std::move(state)) {}
    ~Banner() override { std::erase(state_->onScreen, this); }
    void loadAd(const ads::AdRequest&) override {
      // shared_from_this() needs the banner to be owned by a shared_ptr already, which
      // createBanner() sees to; otherwise it throws.
      std::weak_ptr<Banner> self = shared_from_this();
      state_->calls.push_back("banner.load " + adUnitId());
      state_->loads.push_back({adUnitId(), [self](bool filled, const std::string& message) {
                                 auto b = self.lock();
                                 if (!b || b->destroyed_) return;
                                 b->loaded_ = filled;
                                 // wanted_ starts true, so a filled banner goes up without any
                                 // show() call. After load, hide and a filled answer it is loaded
                                 // but off screen until show(). It goes up before the event fires,
                                 // so a loaded handler already finds it on screen.
                                 if (filled && b->wanted_) b->putUp();
                                 if (filled) b->onAdLoaded.fire();
                                 else b->onAdFailedToLoad.fire(message);
                               }});
    }
    void show() override {
      wanted_ = true;
      // Before the fill, only the wish is noted, and the load's callback acts on it.
      if (loaded_) putUp();
    }
    void hide() override {
      wanted_ = false;
      std::erase(state_->onScreen, this);
    }
    void destroy() override {
      destroyed_ = true;
      // With loaded_ cleared, a later show() cannot put the banner back, and destroyed_ makes a
      // late answer do nothing.
      loaded_ = false;
      std::erase(state_->onScreen, this);
    }
    bool isLoaded() const override { return loaded_; }
    bool isOnScreen() const override {
      return std::find(state_->onScreen.begin(), state_->onScreen.end(), this) != state_->onScreen.end();
    }
    bool isDestroyed() const override { return destroyed_; }

   private:
    void putUp() {
      // Keeps the banner listed once, however often it is shown or filled again.
      if (!isOnScreen()) state_->onScreen.push_back(this);
    }
    Shared state_;
    bool loaded_ = false, wanted_ = true, destroyed_ = false;
  };

  class Full : public ads::Interstitial, public std::enable_shared_from_this<Full> {
   public:
    Full(Shared state, std::string unit) : Interstitial(std::move(unit)), state_(std::move(state)) {}
    void loadAd(const ads::AdRequest&) override {
      // A load still waiting does not block another one here: two calls before an answer queue two
      // loads, and each takes its own answer.
      if (loaded_ || destroyed_) return;
      std::weak_ptr<Full> self = weak_from_this();
      state_->calls.push_back("interstitial.load " + adUnitId());
      state_->loads.push_back({adUnitId(), [self](bool filled, const std::string& message) {
                                 auto ad = self.lock();
                                 if (!ad || ad->destroyed_) return;
                                 ad->loaded_ = filled;
                                 if (filled) ad->onAdLoaded.fire();
                                 else ad->onAdFailedToLoad.fire(message);
                               }});
    }
    bool isLoaded() const override { return loaded_; }
    void show() override {
      if (!loaded_ || destroyed_ || state_->full) return;
      // One fill pays for one showing, so the next needs a new load and answer. A call turned away
      // because another ad holds the slot returns earlier and keeps its fill for later.
      loaded_ = false;
      state_->calls.push_back("interstitial.show " + adUnitId());
      state_->full = ads::FullScreenAd{ads::FullScreenAd::Kind::Interstitial, adUnitId()};
      std::weak_ptr<Full> self = weak_from_this();
      state_->onClose = [self] {
        if (auto s = self.lock()) s->onAdClosed.fire();
      };
      state_->engine.post([self] {
        if (auto s = self.lock()) s->onAdOpening.fire();
      });
    }
    void destroy() override { destroyed_ = true; }
    bool isDestroyed() const override { return destroyed_; }

   private:
    Shared state_;
    bool loaded_ = false, destroyed_ = false;
  };

  class Rewarded : public ads::RewardedVideo, public std::enable_shared_from_this<Rewarded> {
   public:
    explicit Rewarded(Shared state) : state_(std::move(state)) {}
    void loadAd(const ads::AdRequest&, const std::string& unit) override {
      // An ignored call changes nothing, unit_ included: asking for u4 and then u5 before the
      // answer records only "rewarded.load u4", and u4 is the unit shown.
      if (loaded_ || loading_) return;
      unit_ = unit;
      loading_ = true;
      std::weak_ptr<Rewarded> self = weak_from_this();
      state_->calls.push_back("rewarded.load " + unit);
      state_->loads.push_back({unit, [self](bool filled, const std::string& message) {
                                 auto v = self.lock();
                                 if (!v) return;
                                 // loading_ stays true until the posted answer runs, even though
                                 // waiting() has already dropped. Both flags are set before the
                                 // event, so a failed handler can call loadAd() again at once.
                                 v->loading_ = false;
                                 v->loaded_ = filled;
                                 if (filled) v->onAdLoaded.fire();
                                 else v->onAdFailedToLoad.fire(message);
                               }});
    }
    bool isLoaded() const override { return loaded_; }
    bool isLoading() const override { return loading_; }
    void show() override {
      if (!loaded_ || state_->full) return;
      loaded_ = false;
      state_->calls.push_back("rewarded.show " + unit_);
      state_->full = ads::FullScreenAd{ads::FullScreenAd::Kind::Rewarded, unit_};
      std::weak_ptr<Rewarded> self = weak_from_this();
      // This is the path for a video closed early: it fires no reward, which comes only from
      // watch().
      state_->onClose = [self] {
        if (auto v = self.lock()) v->onAdClosed.fire();
      };
      state_->engine.post([self] {
        if (auto v = self.lock()) v->onAdOpening.fire();
      });
    }
    const std::string& adUnitId() const override { return unit_; }

   private:
    Shared state_;
    std::string unit_;
    bool loaded_ = false, loading_ = false;
  };

  Shared state_;
};

}  // namespace bf::test
