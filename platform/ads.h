#pragma once
// The ads service: a house-ads stand-in for a mobile ads SDK, with exactly the facilities the
// game's ad manager uses: initialisation with an application identifier, the iOS
// pause-on-background option, ad requests (test devices, keywords, extras), banner views,
// interstitials, the one rewarded-video object and the consent calls of three mediation networks.
//
// How it behaves:
// - A load finishes `latency` seconds of the engine's REAL time after the call (Time's
//   realtimeSinceStartup, which drive mode advances by frames, so a script replays identically).
//   Whether it fills is decided when the load is asked for: `fill off` fails every load with
//   "No fill"; otherwise it fills with probability `fillRate` (a generator of the service's own,
//   seeded, so the game's random numbers are untouched).
// - Every event reaches the game through the engine's main-thread queue, in step 2 of a later
//   frame, never inside the call that caused it. A load's result is delivered in the first frame
//   whose step 2 sees realtimeSinceStartup at or past its due time; its state (isLoaded, a banner
//   coming on screen) changes in the same step, just before its event. The state changes of
//   show, hide, close and watch are immediate; their events come with the next frame.
// - A load asked for before initialize() waits for it: its latency counts from initialisation
//   (a placement may come on screen before the game has initialised the service).
// - An interstitial or rewarded video shows once per load. A rewarded video watched to its end
//   reports its reward once, then its close; one closed early reports only the close. A rewarded
//   video on screen for kRewardedSeconds of real time has been watched to its end: the service's
//   own step of the frame (step 2, with the events) says so, drawn or not.
// - A banner view comes on screen once it has loaded, unless hidden (as SDK banner views do);
//   show and hide act at once on a loaded banner and are remembered for one still loading.
// - No call throws or crashes in any order: show before load, destroy twice, calls on a handle
//   whose service is gone, events with nobody listening. Calls that cannot act do nothing and
//   say why in the call log (when a test records it).
//
// Everything here runs on the frame thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace bf {
class Engine;
}

namespace bf::ads {

// The nine screen anchors a banner can sit at.
enum class AdPosition {
  TopLeft,
  Top,
  TopRight,
  Left,
  Center,
  Right,
  BottomLeft,
  Bottom,
  BottomRight
};
// "top-left", "top", "top-right", "left", "center", "right", "bottom-left", "bottom",
// "bottom-right".
const char* positionName(AdPosition position);
std::optional<AdPosition> parsePosition(std::string_view name);

// Width x height in the SDK's size units.
struct AdSize {
  int width = 0;
  int height = 0;
  // The standard medium rectangle.
  static constexpr AdSize mediumRectangle() { return {300, 250}; }
  bool operator==(const AdSize&) const = default;
};

// What one load asks for. Built with AdRequest::Builder, as the SDK's request builder.
class AdRequest {
 public:
  class Builder;

  const std::vector<std::string>& testDevices() const { return testDevices_; }
  const std::vector<std::string>& keywords() const { return keywords_; }
  const std::vector<std::pair<std::string, std::string>>& extras() const { return extras_; }
  // The value of an extra (the last one added under that key), or nothing.
  std::optional<std::string> extra(std::string_view key) const;
  // One line for the call log: testDevices=[A,B] keywords=[game] extras={npa=1}
  std::string describe() const;

 private:
  std::vector<std::string> testDevices_;
  std::vector<std::string> keywords_;
  std::vector<std::pair<std::string, std::string>> extras_;
};

class AdRequest::Builder {
 public:
  Builder& addTestDevice(std::string deviceId);
  Builder& addKeyword(std::string keyword);
  Builder& addExtra(std::string key, std::string value);
  AdRequest build() const { return request_; }

 private:
  AdRequest request_;
};

// An SDK event: handlers added to it are called in the order added when it fires. A handler
// may add handlers or act on ads while the event runs; additions wait for the next firing.
template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;
  void add(Handler handler) {
    if (handler) handlers_.push_back(std::move(handler));
  }
  void clear() { handlers_.clear(); }
  size_t size() const { return handlers_.size(); }
  void fire(const std::remove_cvref_t<Args>&... args) const {
    std::vector<Handler> now = handlers_;
    for (const Handler& h : now) h(args...);
  }

 private:
  std::vector<Handler> handlers_;
};

// The reward a rewarded video pays when watched to its end.
struct Reward {
  double amount = 0.0;
  std::string type;
};

// One call the service received, for tests. `op` is the facility ("initialize", "banner.load",
// "interstitial.show", "rewarded.load", "networkA.restrictDataCollection", "player.watch", ...),
// `unit` the ad-unit identifier where there is one, `detail` the arguments or why nothing
// happened ("not loaded: ignored"), `request` the request a load was given.
struct AdCall {
  std::string op;
  std::string unit;
  std::string detail;
  std::optional<AdRequest> request;
  // op, unit and detail joined by spaces, without the empty ones.
  std::string text() const;
};

class HouseAds;
namespace detail {
struct Core;
}

// A banner view of one ad unit, at one size and screen anchor.
class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  // Starts a load; a load while one is running replaces it. A loaded banner stays up with its
  // current ad until the new one arrives.
  void loadAd(const AdRequest& request);
  void show();
  void hide();
  // Takes it off the screen for good; later calls do nothing and no more events come.
  void destroy();

  const std::string& adUnitId() const { return unit_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  bool isLoaded() const { return loaded_; }
  bool isOnScreen() const;
  bool isDestroyed() const { return destroyed_; }

  AdEvent<> onAdLoaded;
  AdEvent<const std::string&> onAdFailedToLoad;  // the message: "No fill", ...
  AdEvent<> onAdOpening;                         // the player tapped it
  AdEvent<> onAdClosed;                          // the player came back from it
  AdEvent<> onAdLeavingApplication;              // the tap leaves the game (for the browser)

 private:
  friend class HouseAds;
  friend struct detail::Core;
  BannerView(std::weak_ptr<detail::Core> core, std::string unit, AdSize size, AdPosition position);

  std::weak_ptr<detail::Core> core_;
  std::string unit_;
  AdSize size_;
  AdPosition position_;
  bool loaded_ = false;
  bool wanted_ = true;  // shown unless hidden
  bool destroyed_ = false;
  std::uint64_t loadId_ = 0;  // the load whose result counts; earlier ones are dropped
};

// A full-screen interstitial of one ad unit. Shows once per load.
class Interstitial : public std::enable_shared_from_this<Interstitial> {
 public:
  ~Interstitial();
  Interstitial(const Interstitial&) = delete;
  Interstitial& operator=(const Interstitial&) = delete;

  // Starts a load unless one is running or an ad is loaded and not yet shown.
  void loadAd(const AdRequest& request);
  bool isLoaded() const { return loaded_; }
  // Puts the loaded ad on screen (opening follows). Not loaded, or another full-screen ad
  // up: nothing.
  void show();
  void destroy();

  const std::string& adUnitId() const { return unit_; }
  bool isDestroyed() const { return destroyed_; }

  AdEvent<> onAdLoaded;
  AdEvent<const std::string&> onAdFailedToLoad;
  AdEvent<> onAdOpening;
  AdEvent<> onAdClosed;
  AdEvent<> onAdLeavingApplication;

 private:
  friend class HouseAds;
  friend struct detail::Core;
  Interstitial(std::weak_ptr<detail::Core> core, std::string unit);

  std::weak_ptr<detail::Core> core_;
  std::string unit_;
  bool loaded_ = false;
  bool loading_ = false;
  bool destroyed_ = false;
  std::uint64_t loadId_ = 0;
};

// The SDK's one rewarded-video object. Each load names its ad unit; shows once per load.
class RewardedVideo : public std::enable_shared_from_this<RewardedVideo> {
 public:
  RewardedVideo(const RewardedVideo&) = delete;
  RewardedVideo& operator=(const RewardedVideo&) = delete;

  // Starts a load unless one is running or a video is loaded and not yet shown.
  void loadAd(const AdRequest& request, const std::string& adUnitId);
  bool isLoaded() const { return loaded_; }
  bool isLoading() const { return loading_; }
  // Puts the loaded video on screen (opening, then started, follow).
  void show();

  // The unit of the last load asked for.
  const std::string& adUnitId() const { return unit_; }

  AdEvent<> onAdLoaded;
  AdEvent<const std::string&> onAdFailedToLoad;
  AdEvent<> onAdOpening;
  AdEvent<> onAdStarted;
  AdEvent<const Reward&> onAdRewarded;
  AdEvent<> onAdClosed;
  AdEvent<> onAdLeavingApplication;

 private:
  friend class HouseAds;
  friend struct detail::Core;
  explicit RewardedVideo(std::weak_ptr<detail::Core> core);

  std::weak_ptr<detail::Core> core_;
  std::string unit_;
  bool loaded_ = false;
  bool loading_ = false;
  std::uint64_t loadId_ = 0;
};

// A banner as it is on screen, for the renderer and `ads showing`.
struct ShownBanner {
  std::string unit;
  AdSize size;
  AdPosition position = AdPosition::TopLeft;
};

// The full-screen ad on screen.
struct FullScreenAd {
  enum class Kind { Interstitial, Rewarded };
  Kind kind = Kind::Interstitial;
  std::string unit;
};

// The consent the game passed to the three mediation networks; unset until passed.
struct MediationConsent {
  std::optional<bool> networkARestrictDataCollection;
  std::optional<bool> networkBGdprConsent;
  std::optional<bool> networkCConsent;
};

// The service. Hands out the ad objects and keeps what is on screen. Its handles may outlive it;
// they then do nothing.
class HouseAds {
 public:
  explicit HouseAds(Engine& engine);
  ~HouseAds();
  HouseAds(const HouseAds&) = delete;
  HouseAds& operator=(const HouseAds&) = delete;

  // The length of a rewarded video: on screen this long, it counts as watched.
  static constexpr double kRewardedSeconds = 5.0;

  // --- the SDK's facilities ---
  // Loads asked for before this wait for it; they start now.
  void initialize(const std::string& applicationId);
  bool initialized() const;
  const std::string& applicationId() const;
  void setiOSAppPauseOnBackground(bool pause);
  bool iOSAppPauseOnBackground() const;

  std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                           AdPosition position);
  std::shared_ptr<Interstitial> createInterstitial(const std::string& adUnitId);
  // The same object on every call.
  std::shared_ptr<RewardedVideo> rewardedVideo();

  // Mediation network A: restrict data collection; B: GDPR consent metadata; C: consent.
  void setNetworkARestrictDataCollection(bool restrict);
  void setNetworkBGdprConsent(bool consent);
  void setNetworkCConsent(bool consent);
  MediationConsent mediationConsent() const;

  // --- settings of the house service (drive: `ads fill`, `ads latency`) ---
  void setFill(bool fill);
  bool fill() const;
  // 0 to 1; false (and unchanged) outside that range.
  bool setFillRate(double rate);
  double fillRate() const;
  void seedFill(std::uint32_t seed);
  // Real seconds from a load to its result, 0 or more (default 1); false (and unchanged) when
  // negative or not a number.
  bool setLatency(double seconds);
  double latency() const;
  // What a watched rewarded video pays (default 10 "coins").
  void setReward(Reward reward);
  const Reward& reward() const;

  // --- the player (drive: `ads watch`, `ads close`; the window's close and tap controls) ---
  // Watches the rewarded video on screen to its end: rewarded, then closed. False, with the
  // reason, when no rewarded video is on screen.
  bool watch(std::string* error = nullptr);
  // Closes the full-screen ad on screen: closed (a rewarded video closed early pays nothing).
  bool close(std::string* error = nullptr);
  // Taps the banner of that unit on screen: opening, leaving the application, closed.
  bool tapBanner(std::string_view adUnitId, std::string* error = nullptr);
  // Taps the full-screen ad on screen: leaving the application.
  bool tapFullScreen(std::string* error = nullptr);

  // --- what is on screen ---
  // Banners in the order they came on screen.
  std::vector<ShownBanner> bannersOnScreen() const;
  std::optional<FullScreenAd> fullScreen() const;
  // Real seconds until the rewarded video on screen has been watched (0 at its end); none when no
  // rewarded video is on screen. What the interface shows; the service ends the video itself.
  std::optional<double> rewardedSecondsLeft() const;
  // The drive's `ads showing` answer, e.g.
  // {"banners":[{"unit":"u1","size":[400,45],"position":"top-left"}],"fullscreen":null}
  // {"banners":[],"fullscreen":{"kind":"rewarded","unit":"u4"}}
  std::string showingJson() const;

  // --- for tests ---
  // Every command received while recording, oldest first (queries such as isLoaded are not
  // recorded). Off unless a test turns it on, so a long play keeps no record; turning it off
  // forgets what was recorded.
  void recordCalls(bool on);
  const std::vector<AdCall>& calls() const;
  void clearCalls();
  // Loads asked for whose result has not been delivered yet.
  int pendingLoads() const;

 private:
  std::shared_ptr<detail::Core> core_;
};

}  // namespace bf::ads
