#pragma once
// The ads service: exactly the facilities of a mobile ads SDK that the game's ad manager uses
// (initialisation with an application identifier, the iOS pause-on-background option, ad
// requests with test devices, keywords and extras, banner views, interstitials, the one
// rewarded-video object and the consent calls of three mediation networks), what is on screen and
// what the player does to it. AdsService is the interface, a service of the engine
// (services.h): the ad manager, the interface's drawing, the window's presses and the drive all
// go through it. HouseAds, below, is the desktop's implementation, a house-ads stand-in; an ad
// network's adapter on a phone would be another.
//
// What every implementation keeps to:
// - Every event reaches the game through the engine's main-thread queue, in step 2 of a later
//   frame, never inside the call that caused it.
// - An interstitial or rewarded video shows once per load; a rewarded video watched to its end
//   reports its reward once, then its close; one closed early reports only the close.
// - A banner view comes on screen once it has loaded, unless hidden; show and hide act at once on
//   a loaded banner and are remembered for one still loading.
// - No call throws or crashes in any order: show before load, destroy twice, calls on a handle
//   whose service is gone, events with nobody listening. Calls that cannot act do nothing.
//
// How the house ads behave besides:
// - A load finishes `latency` seconds of the engine's REAL time after the call (Time's
//   realtimeSinceStartup, which drive mode advances by frames, so a script replays identically).
//   Whether it fills is decided when the load is asked for: `fill off` fails every load with
//   "No fill"; otherwise it fills with probability `fillRate` (a generator of the service's own,
//   seeded, so the game's random numbers are untouched). A load's result is delivered in the
//   first frame whose step 2 sees realtimeSinceStartup at or past its due time; its state
//   (isLoaded, a banner coming on screen) changes in the same step, just before its event. The
//   state changes of show, hide, close and watch are immediate; their events come with the next
//   frame.
// - A load asked for before initialize() waits for it: its latency counts from initialisation
//   (a placement may come on screen before the game has initialised the service).
// - A rewarded video on screen for kRewardedSeconds of real time has been watched to its end: the
//   service's own step of the frame (step 2, with the events) says so, drawn or not.
// - Calls that cannot act say why in the call log (when a test records it). In window mode the
//   interface draws its banners, interstitials and rewarded videos as marked test ads.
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

// A banner view of one ad unit, at one size and screen anchor, made by the ads service.
class BannerView {
 public:
  virtual ~BannerView() = default;
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  // Starts a load; a load while one is running replaces it. A loaded banner stays up with its
  // current ad until the new one arrives.
  virtual void loadAd(const AdRequest& request) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  // Takes it off the screen for good; later calls do nothing and no more events come.
  virtual void destroy() = 0;

  const std::string& adUnitId() const { return unit_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  virtual bool isLoaded() const = 0;
  virtual bool isOnScreen() const = 0;
  virtual bool isDestroyed() const = 0;

  AdEvent<> onAdLoaded;
  AdEvent<const std::string&> onAdFailedToLoad;  // the message: "No fill", ...
  AdEvent<> onAdOpening;                         // the player tapped it
  AdEvent<> onAdClosed;                          // the player came back from it
  AdEvent<> onAdLeavingApplication;              // the tap leaves the game (for the browser)

 protected:
  BannerView(std::string unit, AdSize size, AdPosition position)
      : unit_(std::move(unit)), size_(size), position_(position) {}

 private:
  std::string unit_;
  AdSize size_;
  AdPosition position_;
};

// A full-screen interstitial of one ad unit, made by the ads service. Shows once per load.
class Interstitial {
 public:
  virtual ~Interstitial() = default;
  Interstitial(const Interstitial&) = delete;
  Interstitial& operator=(const Interstitial&) = delete;

  // Starts a load unless one is running or an ad is loaded and not yet shown.
  virtual void loadAd(const AdRequest& request) = 0;
  virtual bool isLoaded() const = 0;
  // Puts the loaded ad on screen (opening follows). Not loaded, or another full-screen ad
  // up: nothing.
  virtual void show() = 0;
  virtual void destroy() = 0;

  const std::string& adUnitId() const { return unit_; }
  virtual bool isDestroyed() const = 0;

  AdEvent<> onAdLoaded;
  AdEvent<const std::string&> onAdFailedToLoad;
  AdEvent<> onAdOpening;
  AdEvent<> onAdClosed;
  AdEvent<> onAdLeavingApplication;

 protected:
  explicit Interstitial(std::string unit) : unit_(std::move(unit)) {}

 private:
  std::string unit_;
};

// The SDK's one rewarded-video object. Each load names its ad unit; shows once per load.
class RewardedVideo {
 public:
  virtual ~RewardedVideo() = default;
  RewardedVideo(const RewardedVideo&) = delete;
  RewardedVideo& operator=(const RewardedVideo&) = delete;

  // Starts a load unless one is running or a video is loaded and not yet shown.
  virtual void loadAd(const AdRequest& request, const std::string& adUnitId) = 0;
  virtual bool isLoaded() const = 0;
  virtual bool isLoading() const = 0;
  // Puts the loaded video on screen (opening, then started, follow).
  virtual void show() = 0;

  // The unit of the last load asked for.
  virtual const std::string& adUnitId() const = 0;

  AdEvent<> onAdLoaded;
  AdEvent<const std::string&> onAdFailedToLoad;
  AdEvent<> onAdOpening;
  AdEvent<> onAdStarted;
  AdEvent<const Reward&> onAdRewarded;
  AdEvent<> onAdClosed;
  AdEvent<> onAdLeavingApplication;

 protected:
  RewardedVideo() = default;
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

// The ads service: hands out the ad objects and knows what is on screen. Its handles may outlive
// it; they then do nothing.
class AdsService {
 public:
  virtual ~AdsService() = default;

  // --- the SDK's facilities ---
  // Loads asked for before this wait for it; they start now.
  virtual void initialize(const std::string& applicationId) = 0;
  virtual bool initialized() const = 0;
  virtual void setiOSAppPauseOnBackground(bool pause) = 0;

  virtual std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                                   AdPosition position) = 0;
  virtual std::shared_ptr<Interstitial> createInterstitial(const std::string& adUnitId) = 0;
  // The same object on every call.
  virtual std::shared_ptr<RewardedVideo> rewardedVideo() = 0;

  // Mediation network A: restrict data collection; B: GDPR consent metadata; C: consent.
  virtual void setNetworkARestrictDataCollection(bool restrict) = 0;
  virtual void setNetworkBGdprConsent(bool consent) = 0;
  virtual void setNetworkCConsent(bool consent) = 0;

  // --- what is on screen: for the interface's drawing of the house ads, and so that presses
  // that land on an ad go to it and not to the game under it ---
  // Banners in the order they came on screen.
  virtual std::vector<ShownBanner> bannersOnScreen() const = 0;
  virtual std::optional<FullScreenAd> fullScreen() const = 0;
  // Real seconds until the rewarded video on screen has been watched (0 at its end); none when no
  // rewarded video is on screen.
  virtual std::optional<double> rewardedSecondsLeft() const = 0;

  // --- the player (the window's presses, the back key, the drive's `ads watch` and `ads close`)
  // Each is false, with the reason in `error` when given, when there is nothing to act on (the
  // same defaults in every implementation).
  // Watches the rewarded video on screen to its end: rewarded, then closed.
  virtual bool watch(std::string* error = nullptr) = 0;
  // Closes the full-screen ad on screen: closed (a rewarded video closed early pays nothing).
  virtual bool close(std::string* error = nullptr) = 0;
  // Taps the banner of that unit on screen: opening, leaving the application, closed.
  virtual bool tapBanner(std::string_view adUnitId, std::string* error = nullptr) = 0;
  // Taps the full-screen ad on screen: leaving the application.
  virtual bool tapFullScreen(std::string* error = nullptr) = 0;
};

// The drive's `ads showing` answer, e.g.
// {"banners":[{"unit":"u1","size":[400,45],"position":"top-left"}],"fullscreen":null}
// {"banners":[],"fullscreen":{"kind":"rewarded","unit":"u4"}}
std::string showingJson(const AdsService& ads);

class HouseAds;
namespace detail {
struct Core;
}

// The house ads: the desktop's ads service. It records every call it receives, for tests.
class HouseAds : public AdsService {
 public:
  explicit HouseAds(Engine& engine);
  ~HouseAds() override;
  HouseAds(const HouseAds&) = delete;
  HouseAds& operator=(const HouseAds&) = delete;

  // The length of a rewarded video: on screen this long, it counts as watched.
  static constexpr double kRewardedSeconds = 5.0;

  void initialize(const std::string& applicationId) override;
  bool initialized() const override;
  const std::string& applicationId() const;
  void setiOSAppPauseOnBackground(bool pause) override;
  bool iOSAppPauseOnBackground() const;

  std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                           AdPosition position) override;
  std::shared_ptr<Interstitial> createInterstitial(const std::string& adUnitId) override;
  std::shared_ptr<RewardedVideo> rewardedVideo() override;

  void setNetworkARestrictDataCollection(bool restrict) override;
  void setNetworkBGdprConsent(bool consent) override;
  void setNetworkCConsent(bool consent) override;
  MediationConsent mediationConsent() const;

  std::vector<ShownBanner> bannersOnScreen() const override;
  std::optional<FullScreenAd> fullScreen() const override;
  std::optional<double> rewardedSecondsLeft() const override;

  bool watch(std::string* error = nullptr) override;
  bool close(std::string* error = nullptr) override;
  bool tapBanner(std::string_view adUnitId, std::string* error = nullptr) override;
  bool tapFullScreen(std::string* error = nullptr) override;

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
  std::string showingJson() const { return ads::showingJson(*this); }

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
