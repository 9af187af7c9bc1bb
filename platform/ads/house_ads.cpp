/*
 * Runs an ad service inside the engine itself: loads, shows, taps and closes are simulated and
 * their events fired without a network. HouseAds owns one shared Core, and the banners,
 * interstitials and the rewarded video hold it weakly, so their calls do nothing once it is gone.
 * Load results and events go into Core's schedule and are run by a pump posted to the engine, so
 * handlers fire from the pump rather than inside the call that caused them. Core also keeps what
 * is on screen, the settings and the call log. Loads asked for before initialize() wait until it
 * is called.
 */
#include <algorithm>
#include <cmath>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/core/portable_random.h"
#include "platform/ads/ads.h"
#include "platform/scene/engine.h"

namespace bf::ads {

namespace {

// Real time is a sum of frame steps; a load is due within this much of its end.
constexpr double kDueEpsilon = 1e-7;
// The call log is kept only when a test asks for it; even then a long run must not grow it forever.
constexpr size_t kMaxCalls = 100000;

// The table is read by enum value in positionName() and by index in parsePosition(), so its order
// must match the enumerators of AdPosition, from 0 for top-left to 8 for bottom-right.
constexpr const char* kPositionNames[] = {"top-left",    "top",    "top-right",
                                          "left",        "center", "right",
                                          "bottom-left", "bottom", "bottom-right"};

std::string sizeText(AdSize s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height);
}

}  // namespace

// There is no range check: the position must be one of the nine enumerators, since its value
// indexes the table directly.
const char* positionName(AdPosition position) {
  return kPositionNames[static_cast<int>(position)];
}

// Matches the whole name exactly, case included, so "Top" or an empty name gives nullopt. The
// bound 9 is the length of the table and must change with it.
std::optional<AdPosition> parsePosition(std::string_view name) {
  for (int i = 0; i < 9; ++i) {
    if (name == kPositionNames[i]) return static_cast<AdPosition>(i);
  }
  return std::nullopt;
}

// --- requests ------------------------------------------------------------------------------------

AdRequest::Builder& AdRequest::Builder::addTestDevice(std::string deviceId) {
  request_.testDevices_.push_back(std::move(deviceId));
  return *this;
}

AdRequest::Builder& AdRequest::Builder::addKeyword(std::string keyword) {
  request_.keywords_.push_back(std::move(keyword));
  return *this;
}

// A key added twice is kept twice, in order; extra() decides which of the two counts.
AdRequest::Builder& AdRequest::Builder::addExtra(std::string key, std::string value) {
  request_.extras_.emplace_back(std::move(key), std::move(value));
  return *this;
}

// Searches from the back, so the last value added for a key wins: after a=1 and then a=2,
// extra("a") gives "2".
std::optional<std::string> AdRequest::extra(std::string_view key) const {
  for (auto it = extras_.rbegin(); it != extras_.rend(); ++it) {
    if (it->first == key) return it->second;
  }
  return std::nullopt;
}

// Lists everything in the order it was added, repeated extras included. Keywords a and b with
// nothing else give "testDevices=[] keywords=[a,b] extras={}".
std::string AdRequest::describe() const {
  auto list = [](const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out + "]";
  };
  std::string out =
      "testDevices=" + list(testDevices_) + " keywords=" + list(keywords_) + " extras={";
  for (size_t i = 0; i < extras_.size(); ++i)
    out += (i ? "," : "") + extras_[i].first + "=" + extras_[i].second;
  return out + "}";
}

// Empty parts are left out together with their space, so an op "banner.hide" with unit "u1" and no
// detail reads "banner.hide u1".
std::string AdCall::text() const {
  std::string out = op;
  for (const std::string* part : {&unit, &detail}) {
    if (!part->empty()) out += " " + *part;
  }
  return out;
}

// --- the shared core -----------------------------------------------------------------------------

namespace detail {

// Core holds pointers to these classes before they are defined. Its methods watch() and
// startRewardedCountdown() are therefore defined further down, after the classes.
class HouseBanner;
class HouseInterstitial;
class HouseRewarded;

// The state behind every ad object of one service. It must be held by a shared_ptr and have `self`
// set before anything is scheduled, because the pump reaches it through that weak pointer.
struct Core {
  explicit Core(Engine& e) : engine(e) {}

  Engine& engine;
  bool initialized = false;
  std::string applicationId;
  bool pauseOnBackground = false;
  MediationConsent consent;

  // `fill` is the master switch; `fillRate` is looked at when the switch is on. The generator
  // starts from a fixed seed, so the same loads give the same outcomes from run to run.
  bool fill = true;
  double fillRate = 1.0;
  std::mt19937 fillRandom{1};
  double latency = 1.0;
  Reward reward{10.0, "coins"};

  bool recording = false;
  std::vector<AdCall> calls;

  // Loads asked for before initialisation: started, their latency from then, once it comes.
  struct Parked {
    std::uint64_t loadId;
    std::string unit;
    std::function<void(bool filled, const std::string& message)> deliver;
  };
  std::vector<Parked> parked;

  // The rewarded video on screen: when it came, and which showing it is.
  double rewardedShownAt = 0.0;
  std::uint64_t rewardedShowing = 0;

  // Events and load results waiting for their frame, delivered in (due, seq) order.
  struct Scheduled {
    // `due` is on the clock that now() reads, and `seq` breaks ties, so two events queued at the
    // same moment run in the order they were queued.
    double due;
    std::uint64_t seq;
    std::uint64_t loadId;  // 0 for an event that is not a load's result
    std::function<void()> run;
  };
  // Kept in no particular order; pump() sorts what is due at the time it runs it.
  std::vector<Scheduled> scheduled;
  std::uint64_t nextSeq = 1;
  std::uint64_t nextLoadId = 1;
  // True from the posting of a pump until that pump starts, so at most one is waiting at a time.
  bool pumpPosted = false;
  std::weak_ptr<Core> self;

  // Plain pointers that own nothing. A banner takes itself off in hide(), destroy() and its
  // destructor, which keeps a deleted banner out of this list.
  std::vector<HouseBanner*> onScreen;  // in the order they came on screen
  std::optional<FullScreenAd> fullScreen;
  // Set and cleared together with fullScreen. The owner is compared by address and not followed,
  // while the weak pointer below is what events of an interstitial go through; it stays empty for
  // a rewarded video.
  const void* fullScreenOwner = nullptr;
  std::weak_ptr<HouseInterstitial> fullScreenInterstitial;
  // The service's one rewarded video, made on first request and kept alive here. It points back
  // weakly, so the two do not keep each other alive.
  std::shared_ptr<HouseRewarded> rewarded;

  double now() const { return engine.time().realtimeSinceStartup; }

  void record(std::string op, std::string unit = {}, std::string detail = {},
              std::optional<AdRequest> request = std::nullopt) {
    if (!recording) return;
    // At 100000 entries the oldest 50000 go in one step, so the cost of moving the rest is paid
    // once per 50000 calls rather than on each call.
    if (calls.size() >= kMaxCalls) calls.erase(calls.begin(), calls.begin() + kMaxCalls / 2);
    calls.push_back({std::move(op), std::move(unit), std::move(detail), std::move(request)});
  }

  void schedule(double due, std::uint64_t loadId, std::function<void()> run) {
    scheduled.push_back({due, nextSeq++, loadId, std::move(run)});
    ensurePump();
  }
  // An event for the next frame.
  void later(std::function<void()> run) { schedule(now(), 0, std::move(run)); }

  void cancelLoad(std::uint64_t loadId) {
    // Id 0 marks plain events as well as "no load", so without this return a cancel with nothing
    // loading would wipe out every queued event.
    if (loadId == 0) return;
    std::erase_if(scheduled, [&](const Scheduled& s) { return s.loadId == loadId; });
    std::erase_if(parked, [&](const Parked& p) { return p.loadId == loadId; });
  }

  // A load's result, `latency` after it starts: at once when the service is initialised, else
  // when it is (a placement may ask before the game initialises the service; the load waits).
  void startLoad(std::uint64_t loadId, const std::string& unit,
                 std::function<void(bool filled, const std::string& message)> deliver) {
    // The caller's load id is parked along with the request, so cancelLoad() can still find and
    // drop it here.
    if (!initialized) {
      parked.push_back({loadId, unit, std::move(deliver)});
      return;
    }
    std::string message;
    // The outcome is settled when the load starts, not when it is delivered: a change of fill or
    // fill rate during the latency does not touch loads already under way.
    bool filled = decideFill(unit, message);
    schedule(now() + latency, loadId,
             [deliver = std::move(deliver), filled, message] { deliver(filled, message); });
  }

  void startParked() {
    // The list is moved out before the loop so that startLoad() works on a separate one.
    // `initialized` must already be true, or each load would simply be parked again.
    std::vector<Parked> waiting = std::move(parked);
    parked.clear();
    for (Parked& p : waiting) startLoad(p.loadId, p.unit, std::move(p.deliver));
  }

  void ensurePump() {
    if (pumpPosted) return;
    pumpPosted = true;
    // The posted function holds the core weakly: if the service is destroyed before the pump runs,
    // nothing happens.
    engine.post([weak = self] {
      if (auto core = weak.lock()) core->pump();
    });
  }

  // Step 2 of a frame: what is due runs; what it schedules waits for a later frame.
  void pump() {
    // Reset before anything runs, so that an event which schedules another can post the next pump.
    pumpPosted = false;
    const double t = now();
    std::vector<Scheduled> ready;
    std::vector<Scheduled> waiting;
    // Split first, run afterwards: the functions run below may call schedule() or cancelLoad(),
    // which change `scheduled` and would upset a loop over it.
    for (Scheduled& s : scheduled)
      (s.due <= t + kDueEpsilon ? ready : waiting).push_back(std::move(s));
    scheduled = std::move(waiting);
    // The earlier due time goes first, whatever the order of asking: due 1.0 with seq 5 runs
    // before due 1.2 with seq 2.
    std::sort(ready.begin(), ready.end(), [](const Scheduled& a, const Scheduled& b) {
      return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    // A function in this batch is already out of reach of cancelLoad(), which is why the load
    // callbacks check their id again when they run.
    for (Scheduled& s : ready) s.run();
    // What is left is not due yet, so the pump keeps posting itself until the schedule is empty.
    if (!scheduled.empty()) ensurePump();
  }

  // Whether a load asked for now fills; the failure message when it does not.
  bool decideFill(const std::string& unit, std::string& message) {
    // An empty unit fails whatever the fill settings are, and draws no random number.
    if (unit.empty()) {
      message = "Invalid request: no ad unit identifier";
      return false;
    }
    // A random number is drawn when the rate lies strictly between 0 and 1. Rates of 0 and 1
    // settle it without one and leave the generator's sequence where it was.
    bool filled =
        fill && (fillRate >= 1.0 || (fillRate > 0.0 && uniformDouble(fillRandom, 0.0, 1.0) < fillRate));
    if (!filled) message = "No fill";
    return filled;
  }

  bool bannerOnScreen(const HouseBanner* b) const {
    return std::find(onScreen.begin(), onScreen.end(), b) != onScreen.end();
  }
  void putUp(HouseBanner* b) {
    // A banner already up keeps its place in the order, and showing it twice does not list it
    // twice.
    if (!bannerOnScreen(b)) onScreen.push_back(b);
  }
  void takeDown(const HouseBanner* b) { std::erase(onScreen, b); }

  // Fires nothing. Callers that owe the game a closed event queue it themselves, and need to read
  // the unit and the weak pointer before this clears them.
  void clearFullScreen() {
    fullScreen.reset();
    fullScreenOwner = nullptr;
    fullScreenInterstitial.reset();
  }

  // The player watches the rewarded video on screen to its end: rewarded, then closed.
  bool watch(std::string* error);
  // A rewarded video shown for its whole length counts as watched, as a player would have: the
  // service's own frame step (the pump) ends it, whether or not any frame is drawn.
  void startRewardedCountdown();
};

}  // namespace detail

// --- the house's ad objects -----------------------------------------------------------------------

namespace detail {

// A banner comes on screen once it is both loaded and wanted, in whichever order the two happen.
// It must be owned by a shared_ptr, since its load callback holds weak_from_this().
class HouseBanner final : public BannerView, public std::enable_shared_from_this<HouseBanner> {
 public:
  HouseBanner(std::weak_ptr<Core> core, std::string unit, AdSize size, AdPosition position)
      : BannerView(std::move(unit), size, position), core_(std::move(core)) {}
  ~HouseBanner() override;

  void loadAd(const AdRequest& request) override;
  void show() override;
  void hide() override;
  void destroy() override;
  bool isLoaded() const override { return loaded_; }
  bool isOnScreen() const override;
  bool isDestroyed() const override { return destroyed_; }

 private:
  std::weak_ptr<Core> core_;
  bool loaded_ = false;
  // Starts true, so a loaded banner appears without a call to show(); hide() before the load
  // finishes keeps it off.
  bool wanted_ = true;  // shown unless hidden
  bool destroyed_ = false;
  std::uint64_t loadId_ = 0;  // the load whose result counts; earlier ones are dropped
};

// An interstitial goes from loading to loaded to shown, and needs a new load for each showing.
// Like the banner it must be owned by a shared_ptr.
class HouseInterstitial final : public Interstitial, public std::enable_shared_from_this<HouseInterstitial> {
 public:
  HouseInterstitial(std::weak_ptr<Core> core, std::string unit)
      : Interstitial(std::move(unit)), core_(std::move(core)) {}
  ~HouseInterstitial() override;

  void loadAd(const AdRequest& request) override;
  bool isLoaded() const override { return loaded_; }
  void show() override;
  void destroy() override;
  bool isDestroyed() const override { return destroyed_; }

 private:
  std::weak_ptr<Core> core_;
  bool loaded_ = false;
  bool loading_ = false;
  bool destroyed_ = false;
  // The load under way, or 0 when there is none.
  std::uint64_t loadId_ = 0;
};

// Unlike the other two it has no destroy() and takes its ad unit with each load, so one object
// serves the whole service.
class HouseRewarded final : public RewardedVideo, public std::enable_shared_from_this<HouseRewarded> {
 public:
  explicit HouseRewarded(std::weak_ptr<Core> core) : core_(std::move(core)) {}

  void loadAd(const AdRequest& request, const std::string& adUnitId) override;
  bool isLoaded() const override { return loaded_; }
  bool isLoading() const override { return loading_; }
  void show() override;
  const std::string& adUnitId() const override { return unit_; }

 private:
  std::weak_ptr<Core> core_;
  std::string unit_;
  bool loaded_ = false;
  bool loading_ = false;
  std::uint64_t loadId_ = 0;
};

  // The player watches the rewarded video on screen to its end: rewarded, then closed.
bool Core::watch(std::string* error) {
    if (!fullScreen || fullScreen->kind != FullScreenAd::Kind::Rewarded || !rewarded) {
      record("player.watch", "", "no rewarded video on screen: ignored");
      // `error` may be null, as it is when the countdown calls this; the reason is then found in
      // the call log alone.
      if (error)
        *error = fullScreen ? "the ad on screen is an interstitial, not a rewarded video"
                            : "no rewarded video is on screen";
      return false;
    }
    // The unit is recorded before the screen is cleared, since clearing drops it.
    record("player.watch", fullScreen->unit);
    clearFullScreen();
    std::weak_ptr<RewardedVideo> weak = rewarded;
    // The reward is captured now, so a setReward() before the next frame does not change what this
    // viewing pays. Queued first, it reaches the game before the closed event.
    later([weak, reward = reward] {
      if (auto v = weak.lock()) v->onAdRewarded.fire(reward);
    });
    later([weak] {
      if (auto v = weak.lock()) v->onAdClosed.fire();
    });
    return true;
  }

void Core::startRewardedCountdown() {
    rewardedShownAt = now();
    // The number tells this showing from later ones. If the video is closed early and another is
    // shown, the first countdown still comes due, finds a different number and does nothing.
    const std::uint64_t showing = ++rewardedShowing;
    schedule(rewardedShownAt + HouseAds::kRewardedSeconds, 0, [weak = self, showing] {
      auto core = weak.lock();
      if (!core || core->rewardedShowing != showing || !core->fullScreen ||
          core->fullScreen->kind != FullScreenAd::Kind::Rewarded) {
        return;
      }
      core->watch(nullptr);
    });
  }

// The list on screen holds a plain pointer to this banner, so it has to be removed here.
HouseBanner::~HouseBanner() {
  if (auto core = core_.lock()) {
    core->takeDown(this);
    core->cancelLoad(loadId_);
  }
}

void HouseBanner::loadAd(const AdRequest& request) {
  auto core = core_.lock();
  if (!core) return;
  if (destroyed_) {
    core->record("banner.load", adUnitId(), "destroyed: ignored", request);
    return;
  }
  core->record("banner.load", adUnitId(), request.describe(), request);
  // A new load replaces one still under way, so the earlier request reports neither success nor
  // failure. An ad already loaded stays up meanwhile.
  core->cancelLoad(loadId_);
  const std::uint64_t id = loadId_ = core->nextLoadId++;
  core->startLoad(id, adUnitId(), [weak = weak_from_this(), id](bool filled, const std::string& message) {
    auto self = weak.lock();
    // The id check drops a result that was already in the pump's running batch when a newer load
    // or destroy() came; cancelLoad() could not remove it there.
    if (!self || self->destroyed_ || self->loadId_ != id) return;
    // Cleared before the handlers fire, so a handler may call loadAd() and the new id stays in
    // place.
    self->loadId_ = 0;
    auto core = self->core_.lock();
    if (!core) return;
    if (filled) {
      self->loaded_ = true;
      if (self->wanted_) core->putUp(self.get());
      self->onAdLoaded.fire();
    } else {
      // `loaded_` is left alone: when a reload fails, a banner that was loaded stays loaded and on
      // screen.
      self->onAdFailedToLoad.fire(message);
    }
  });
}

void HouseBanner::show() {
  auto core = core_.lock();
  if (!core) return;
  if (destroyed_) {
    core->record("banner.show", adUnitId(), "destroyed: ignored");
    return;
  }
  core->record("banner.show", adUnitId(), loaded_ ? "" : "not loaded yet: shown once loaded");
  // Remembered even when nothing is loaded yet; the load callback reads it to decide whether to
  // put the banner up.
  wanted_ = true;
  if (loaded_) core->putUp(this);
}

void HouseBanner::hide() {
  auto core = core_.lock();
  if (!core) return;
  if (destroyed_) {
    core->record("banner.hide", adUnitId(), "destroyed: ignored");
    return;
  }
  core->record("banner.hide", adUnitId());
  // The ad stays loaded, so a later show() brings it back at once, at the end of the on-screen
  // order.
  wanted_ = false;
  core->takeDown(this);
}

void HouseBanner::destroy() {
  auto core = core_.lock();
  if (!core) return;
  if (destroyed_) {
    core->record("banner.destroy", adUnitId(), "already destroyed: ignored");
    return;
  }
  core->record("banner.destroy", adUnitId());
  // Final: loading, showing and hiding are refused from here on and logged as ignored. Events
  // already queued by a tap check this flag and are dropped.
  destroyed_ = true;
  loaded_ = false;
  core->takeDown(this);
  core->cancelLoad(loadId_);
  loadId_ = 0;
}

bool HouseBanner::isOnScreen() const {
  auto core = core_.lock();
  return core && core->bannerOnScreen(this);
}

// --- interstitials -------------------------------------------------------------------------------

HouseInterstitial::~HouseInterstitial() {
  // An interstitial released while on screen leaves it, so the screen is not blocked for the next
  // full-screen ad. No closed event is fired.
  if (auto core = core_.lock()) {
    if (core->fullScreenOwner == this) core->clearFullScreen();
    core->cancelLoad(loadId_);
  }
}

void HouseInterstitial::loadAd(const AdRequest& request) {
  auto core = core_.lock();
  if (!core) return;
  // The first reason that applies is the one logged. Unlike a banner, a second load is refused
  // rather than replacing the first.
  const char* refused = destroyed_ ? "destroyed: ignored"
                        : loading_ ? "already loading: ignored"
                        : loaded_  ? "already loaded: ignored"
                                   : nullptr;
  if (refused) {
    core->record("interstitial.load", adUnitId(), refused, request);
    return;
  }
  core->record("interstitial.load", adUnitId(), request.describe(), request);
  loading_ = true;
  const std::uint64_t id = loadId_ = core->nextLoadId++;
  core->startLoad(id, adUnitId(), [weak = weak_from_this(), id](bool filled, const std::string& message) {
    auto self = weak.lock();
    if (!self || self->destroyed_ || self->loadId_ != id) return;
    self->loadId_ = 0;
    // Both flags are settled before the handlers fire, so a handler can call show() on success or
    // loadAd() again on failure.
    self->loading_ = false;
    if (filled) {
      self->loaded_ = true;
      self->onAdLoaded.fire();
    } else {
      self->onAdFailedToLoad.fire(message);
    }
  });
}

void HouseInterstitial::show() {
  auto core = core_.lock();
  if (!core) return;
  const char* refused = destroyed_         ? "destroyed: ignored"
                        : !loaded_         ? "not loaded: ignored"
                        : core->fullScreen ? "another full-screen ad is on screen: ignored"
                                           : nullptr;
  if (refused) {
    core->record("interstitial.show", adUnitId(), refused);
    return;
  }
  core->record("interstitial.show", adUnitId());
  // Cleared at showing rather than at closing, so the next ad can be loaded while this one is
  // still on screen.
  loaded_ = false;  // once per load
  core->fullScreen = FullScreenAd{FullScreenAd::Kind::Interstitial, adUnitId()};
  core->fullScreenOwner = this;
  core->fullScreenInterstitial = weak_from_this();
  // The opening event is queued, so it fires even if the ad is closed in the same frame, and then
  // before the closed event. An ad destroyed in between stays silent.
  core->later([weak = weak_from_this()] {
    if (auto self = weak.lock(); self && !self->destroyed_) self->onAdOpening.fire();
  });
}

void HouseInterstitial::destroy() {
  auto core = core_.lock();
  if (!core) return;
  if (destroyed_) {
    core->record("interstitial.destroy", adUnitId(), "already destroyed: ignored");
    return;
  }
  core->record("interstitial.destroy", adUnitId());
  destroyed_ = true;
  loaded_ = false;
  loading_ = false;
  // Taking the ad off this way queues no closed event, unlike HouseAds::close().
  if (core->fullScreenOwner == this) core->clearFullScreen();
  core->cancelLoad(loadId_);
  loadId_ = 0;
}

// --- the rewarded video --------------------------------------------------------------------------

void HouseRewarded::loadAd(const AdRequest& request, const std::string& adUnitId) {
  auto core = core_.lock();
  if (!core) return;
  const char* refused = loading_  ? "already loading: ignored"
                        : loaded_ ? "already loaded: ignored"
                                  : nullptr;
  if (refused) {
    core->record("rewarded.load", adUnitId, refused, request);
    return;
  }
  core->record("rewarded.load", adUnitId, request.describe(), request);
  // The unit changes when a load is accepted; a refused load leaves the earlier one in place.
  unit_ = adUnitId;
  loading_ = true;
  const std::uint64_t id = loadId_ = core->nextLoadId++;
  core->startLoad(id, unit_, [weak = weak_from_this(), id](bool filled, const std::string& message) {
    auto self = weak.lock();
    // There is no destroyed state to check here, so the id alone decides whether the result still
    // counts.
    if (!self || self->loadId_ != id) return;
    self->loadId_ = 0;
    self->loading_ = false;
    if (filled) {
      self->loaded_ = true;
      self->onAdLoaded.fire();
    } else {
      self->onAdFailedToLoad.fire(message);
    }
  });
}

void HouseRewarded::show() {
  auto core = core_.lock();
  if (!core) return;
  const char* refused = !loaded_           ? "not loaded: ignored"
                        : core->fullScreen ? "another full-screen ad is on screen: ignored"
                                           : nullptr;
  if (refused) {
    core->record("rewarded.show", unit_, refused);
    return;
  }
  core->record("rewarded.show", unit_);
  loaded_ = false;  // once per load
  core->fullScreen = FullScreenAd{FullScreenAd::Kind::Rewarded, unit_};
  core->fullScreenOwner = this;
  // The countdown runs from the call to show(), not from the opening event a frame later.
  core->startRewardedCountdown();
  core->later([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->onAdOpening.fire();
  });
  // Queued after the opening event with the same or a later due time, so the game sees opening
  // before started.
  core->later([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->onAdStarted.fire();
  });
}

}  // namespace detail

// --- the service ---------------------------------------------------------------------------------

using detail::HouseBanner;
using detail::HouseInterstitial;
using detail::HouseRewarded;

// `self` cannot be set inside Core's own constructor, because no shared_ptr owns it yet at that
// point.
HouseAds::HouseAds(Engine& engine) : core_(std::make_shared<detail::Core>(engine)) {
  core_->self = core_;
}

HouseAds::~HouseAds() = default;

void HouseAds::initialize(const std::string& applicationId) {
  core_->record("initialize", "", applicationId);
  // Must come before startParked(), which sends the waiting loads through startLoad(). Their
  // latency is counted from here, and their fill is decided here too.
  core_->initialized = true;
  core_->applicationId = applicationId;
  core_->startParked();
}

bool HouseAds::initialized() const {
  return core_->initialized;
}
const std::string& HouseAds::applicationId() const {
  return core_->applicationId;
}

void HouseAds::setiOSAppPauseOnBackground(bool pause) {
  core_->record("setiOSAppPauseOnBackground", "", pause ? "true" : "false");
  core_->pauseOnBackground = pause;
}

bool HouseAds::iOSAppPauseOnBackground() const {
  return core_->pauseOnBackground;
}

std::shared_ptr<BannerView> HouseAds::createBanner(const std::string& adUnitId, AdSize size,
                                                   AdPosition position) {
  core_->record("banner.create", adUnitId, sizeText(size) + " " + positionName(position));
  // The new banner is not loading yet; the caller has to call loadAd() and keep the pointer, since
  // the service keeps no owning one.
  return std::make_shared<HouseBanner>(core_, adUnitId, size, position);
}

std::shared_ptr<Interstitial> HouseAds::createInterstitial(const std::string& adUnitId) {
  core_->record("interstitial.create", adUnitId);
  return std::make_shared<HouseInterstitial>(core_, adUnitId);
}

std::shared_ptr<RewardedVideo> HouseAds::rewardedVideo() {
  // Repeated calls return the same object, so handlers and a finished load are shared by all its
  // users.
  if (!core_->rewarded) core_->rewarded = std::make_shared<HouseRewarded>(core_);
  return core_->rewarded;
}

void HouseAds::setNetworkARestrictDataCollection(bool restrict) {
  core_->record("networkA.restrictDataCollection", "", restrict ? "true" : "false");
  core_->consent.networkARestrictDataCollection = restrict;
}

void HouseAds::setNetworkBGdprConsent(bool consent) {
  core_->record("networkB.gdprConsent", "", consent ? "true" : "false");
  core_->consent.networkBGdprConsent = consent;
}

void HouseAds::setNetworkCConsent(bool consent) {
  core_->record("networkC.consent", "", consent ? "true" : "false");
  core_->consent.networkCConsent = consent;
}

MediationConsent HouseAds::mediationConsent() const {
  return core_->consent;
}

void HouseAds::setFill(bool fill) {
  core_->fill = fill;
}
bool HouseAds::fill() const {
  return core_->fill;
}

bool HouseAds::setFillRate(double rate) {
  // Written as a negated range test so that a NaN is refused too. A refused rate leaves the old
  // one in force.
  if (!(rate >= 0.0 && rate <= 1.0)) return false;
  core_->fillRate = rate;
  return true;
}

double HouseAds::fillRate() const {
  return core_->fillRate;
}
void HouseAds::seedFill(std::uint32_t seed) {
  core_->fillRandom.seed(seed);
}

bool HouseAds::setLatency(double seconds) {
  // NaN fails the comparison and infinity the second test; either would give loads a due time that
  // is never reached. Zero is allowed and delivers at the next pump.
  if (!(seconds >= 0.0) || !std::isfinite(seconds)) return false;
  core_->latency = seconds;
  return true;
}

double HouseAds::latency() const {
  return core_->latency;
}
void HouseAds::setReward(Reward reward) {
  core_->reward = std::move(reward);
}
const Reward& HouseAds::reward() const {
  return core_->reward;
}

bool HouseAds::watch(std::string* error) {
  return core_->watch(error);
}

std::optional<double> HouseAds::rewardedSecondsLeft() const {
  const auto& full = core_->fullScreen;
  // Empty when nothing or an interstitial is on screen; otherwise clamped at 0 for the moment
  // between the end of the video and the pump that closes it.
  if (!full || full->kind != FullScreenAd::Kind::Rewarded) return std::nullopt;
  return std::max(0.0, core_->rewardedShownAt + kRewardedSeconds - core_->now());
}

bool HouseAds::close(std::string* error) {
  auto& core = *core_;
  if (!core.fullScreen) {
    core.record("player.close", "", "nothing on screen: ignored");
    if (error) *error = "no full-screen ad is on screen";
    return false;
  }
  core.record("player.close", core.fullScreen->unit);
  // Closing a rewarded video by hand gives the closed event without the reward; watch() is the
  // path that pays.
  if (core.fullScreen->kind == FullScreenAd::Kind::Rewarded) {
    core.later([weak = std::weak_ptr<RewardedVideo>(core.rewarded)] {
      if (auto v = weak.lock()) v->onAdClosed.fire();
    });
  } else {
    core.later([weak = core.fullScreenInterstitial] {
      if (auto ad = weak.lock(); ad && !ad->isDestroyed()) ad->onAdClosed.fire();
    });
  }
  // Done last, because the lines above still read the unit, the kind and the weak pointer.
  core.clearFullScreen();
  return true;
}

bool HouseAds::tapBanner(std::string_view adUnitId, std::string* error) {
  auto& core = *core_;
  // The banner that came on screen first wins when several share a unit; the others get no tap.
  for (HouseBanner* b : core.onScreen) {
    if (b->adUnitId() != adUnitId) continue;
    core.record("player.tapBanner", b->adUnitId());
    std::weak_ptr<HouseBanner> weak = b->weak_from_this();
    // Three events queued in one call: they fire as opening, leaving the application, closed, and
    // the banner itself stays on screen.
    core.later([weak] {
      if (auto v = weak.lock(); v && !v->isDestroyed()) v->onAdOpening.fire();
    });
    core.later([weak] {
      if (auto v = weak.lock(); v && !v->isDestroyed()) v->onAdLeavingApplication.fire();
    });
    core.later([weak] {
      if (auto v = weak.lock(); v && !v->isDestroyed()) v->onAdClosed.fire();
    });
    return true;
  }
  core.record("player.tapBanner", std::string(adUnitId), "not on screen: ignored");
  if (error) *error = "no banner of unit " + std::string(adUnitId) + " is on screen";
  return false;
}

bool HouseAds::tapFullScreen(std::string* error) {
  auto& core = *core_;
  if (!core.fullScreen) {
    core.record("player.tapFullScreen", "", "nothing on screen: ignored");
    if (error) *error = "no full-screen ad is on screen";
    return false;
  }
  // A tap does not close the ad: it stays on screen, and the countdown of a rewarded video runs
  // on.
  core.record("player.tapFullScreen", core.fullScreen->unit);
  if (core.fullScreen->kind == FullScreenAd::Kind::Rewarded) {
    core.later([weak = std::weak_ptr<RewardedVideo>(core.rewarded)] {
      if (auto v = weak.lock()) v->onAdLeavingApplication.fire();
    });
  } else {
    core.later([weak = core.fullScreenInterstitial] {
      if (auto ad = weak.lock(); ad && !ad->isDestroyed()) ad->onAdLeavingApplication.fire();
    });
  }
  return true;
}

std::vector<ShownBanner> HouseAds::bannersOnScreen() const {
  std::vector<ShownBanner> out;
  for (const HouseBanner* b : core_->onScreen)
    out.push_back({b->adUnitId(), b->size(), b->position()});
  return out;
}

std::optional<FullScreenAd> HouseAds::fullScreen() const {
  return core_->fullScreen;
}

std::string showingJson(const AdsService& ads) {
  // The ordered type keeps keys as they are inserted, so the text is stable. With nothing showing
  // it is {"banners":[],"fullscreen":null}.
  nlohmann::ordered_json doc;
  doc["banners"] = nlohmann::ordered_json::array();
  for (const ShownBanner& b : ads.bannersOnScreen()) {
    nlohmann::ordered_json banner;
    banner["unit"] = b.unit;
    // Two plain numbers make a JSON array, such as [320,50], while the name and value pairs used
    // for "fullscreen" below make an object.
    banner["size"] = {b.size.width, b.size.height};
    banner["position"] = positionName(b.position);
    doc["banners"].push_back(std::move(banner));
  }
  if (const std::optional<FullScreenAd> full = ads.fullScreen()) {
    doc["fullscreen"] = {
        {"kind", full->kind == FullScreenAd::Kind::Rewarded ? "rewarded" : "interstitial"},
        {"unit", full->unit}};
  } else {
    doc["fullscreen"] = nullptr;
  }
  return doc.dump();
}

void HouseAds::recordCalls(bool on) {
  core_->recording = on;
  // Turning recording off throws the log away, so read it before that.
  if (!on) core_->calls.clear();
}

// This is the live log, not a snapshot: later calls add to it and may drop its oldest half.
const std::vector<AdCall>& HouseAds::calls() const {
  return core_->calls;
}
void HouseAds::clearCalls() {
  core_->calls.clear();
}

int HouseAds::pendingLoads() const {
  // Counts loads parked before initialisation and those waiting out their latency. Events carry
  // load id 0 and are left out.
  return static_cast<int>(
      core_->parked.size() +
      std::count_if(core_->scheduled.begin(), core_->scheduled.end(),
                    [](const detail::Core::Scheduled& s) { return s.loadId != 0; }));
}

}  // namespace bf::ads
