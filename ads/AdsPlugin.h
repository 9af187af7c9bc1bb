#pragma once
// The ad manager: the one part of the game that talks to the ads service. It initialises the
// service once per launch with the player's consent, keeps banner views and interstitials by
// ad-unit identifier, lets banners and interstitials through only while the stored ad switch
// "RemoteConfigCheck" is 1, waits for interstitials asked to show before they loaded, and pays
// rewarded videos through its reward list.
//
// Interstitials asked to show before they have loaded wait for them, one wait per placement
// (ad-unit identifier and family) at a time, and a wait is dropped when the scene it was asked in
// has gone, so that a menu's interstitial never pops up in the hunt. The rewarded video is loaded
// ahead, at start-up and again after each one closes, so that a player's first press plays one.
//
// One instance lives for the whole run: the first one created keeps its object across scene
// loads; a later copy (the consent scene loaded again) destroys its own object.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "ads/CallbackList.h"
#include "platform/ads/ads.h"
#include "platform/scene/object.h"
#include "platform/scene/sequence.h"

class AdsPlugin : public bf::Component {
 public:
  using BannerView = std::shared_ptr<bf::ads::BannerView>;
  using InterstitialAd = std::shared_ptr<bf::ads::Interstitial>;
  using AdSize = bf::ads::AdSize;
  using AdPosition = bf::ads::AdPosition;


  // The single manager: the recorded one, else the first found in the engine's scenes (then
  // recorded and kept across loads). Null, with one error line, when no scene holds one (a menu
  // or hunt scene loaded straight, without the consent scene).
  static AdsPlugin* Instance(bf::Engine& engine);

  // Class-wide state.
  static inline std::map<std::string, BannerView> _bannerPluginsDict;
  static inline std::map<std::string, InterstitialAd> _interstitialPluginsDict;
  static inline std::map<std::string, InterstitialAd> _interstitialPluginsDict1;
  static inline bf::Ref<AdsPlugin> _instance;
  static inline bf::ads::CallbackList HideAllAds;
  static inline bf::ads::CallbackList ShowAllAds;
  // Everything class-wide back at program start (tests).
  static void resetClassState();

  // Per-instance fields.
  std::shared_ptr<bf::ads::RewardedVideo> rewardedAd;
  bf::Ref<bf::GameObject> Loader;
  bf::ads::CallbackList onCompleteRewardedVideo;

  // Start-up.
  void initiliazePlugin(bool userConsent);
  void initializeRewardedVideo();

  // Banners by identifier.
  void requestBannerAd(const std::string& adUnitId, AdSize adSize, AdPosition position);
  void showBannerAd(const std::string& adUnitId);
  void hideBannerAd(const std::string& adUnitId);
  void destroyBannerAd(const std::string& adUnitId);

  // Banner kinds.
  void requestBannerAd();
  void showBannerAd();
  void hideBannerAd();
  void destroyBannerAd();
  void requestBigBannerAd();
  void showBigBannerAd();
  void hideBigBannerAd();
  void requestExtraBigBannerAdLeft();
  void showExtraBigBannerAdLeft();
  void hideExtraBigBannerAdLeft();
  void requestExtraBigBannerAdRight();
  void showExtraBigBannerAdRight();
  void hideExtraBigBannerAdRight();
  void requestExtraBigBannerAdLeftWithID(const std::string& ID);
  void showExtraBigBannerAdLeftWithID(const std::string& ID);
  void hideExtraBigBannerAdLeftWithID(const std::string& ID);
  void requestExtraBigBannerAdRightWithID(const std::string& ID);
  void showExtraBigBannerAdRightWithID(const std::string& ID);
  void hideExtraBigBannerAdRightWithID(const std::string& ID);
  void requestGameBanner(const std::string& ID);
  void showGameBanner(const std::string& ID);
  void hideGameBanner(const std::string& ID);
  void requestRectangleAd(AdPosition position);
  void showRectangleAd();
  void hideRectangleAd();
  void destroyRectangleAd();

  void hideAllAds();
  void showAllAds();

  // Menu interstitials.
  void requestInterstitialAd(const std::string& adUnitId);
  void showInterstitialAd(const std::string& adUnitId);
  void destroyInterstitialAd(const std::string& adUnitId);
  // In-game interstitials, one request paired with one show.
  void requestInterstitialPreLoadAd(const std::string& adUnitId);
  void showInterstitialPreLoadAd(const std::string& adUnitId);
  void destroyPreLoadInterstitialAd(const std::string& adUnitId);

  // Rewarded video (never behind the ad switch).
  void requestRewardedVideo(const std::string& adUnitID);
  void showRewardedVideo();
  // Whether a rewarded video is loaded, so that showRewardedVideo() plays it now; false before
  // initialisation. What a menu asks before it says on screen that no video is ready.
  bool rewardedAvailable();
  // Whether a rewarded video is loading now (asked for, its result not in yet).
  bool rewardedLoading();

  // Service event handlers.
  void HandleAdLoaded();
  void HandleAdFailedToLoad(const std::string& message);
  void HandleAdOpened();
  void HandleAdClosed();
  void HandleAdLeftApplication();
  void HandleInterstitialLoaded();
  void HandleInterstitialFailedToLoad(const std::string& message);
  void HandleInterstitialOpened();
  void HandleInterstitialClosed();
  void HandleInterstitialLeftApplication();
  void HandlePreLoadInterstitialLoaded();
  void HandlePreLoadInterstitialFailedToLoad(const std::string& message);
  void HandlePreLoadInterstitialOpened();
  void HandlePreLoadInterstitialClosed();
  void HandlePreLoadInterstitialLeftApplication();
  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad(const std::string& message);
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoStarted();
  void HandleRewardBasedVideoRewarded(double amount, const std::string& type);
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoLeftApplication();

  // The ads service this manager talks to: the engine's (the program adds it); none, and the
  // manager does nothing.
  bf::ads::AdsService* service();

  // The identifier of the menu interstitial last shown (its close asks for a fresh one under it),
  // and whether an in-game interstitial has been asked for and not shown since.
  const std::string& lastInterstitialId() const { return _tempid; }
  bool preLoadRequested() const { return check; }

  static void registerType(bf::Registry& registry);  // in ads/register_types.cpp

 protected:
  void onCreate() override;
  void onDestroy() override;

 private:
  std::string _tempid;
  bool check = false;

  static bool adsSwitchOn();
  bf::ads::AdRequest CreateAdRequest();
  BannerView createBannerAd(const std::string& adUnitId, AdSize size, AdPosition position);
  InterstitialAd createInterstitialAd(const std::string& adUnitId);
  InterstitialAd createInterstitialPreLoadAd(const std::string& adUnitId);
  void requestInterstitialIn(std::map<std::string, InterstitialAd>& registry,
                             const std::string& adUnitId, bool preLoad);
  void loaderOverlay(bool on);

  // A show waiting for its interstitial to load: one per identifier in each family.
  struct PendingShow {
    InterstitialAd ad;
    int scene = 0;             // the scene it was asked in (SceneManager::rootSceneId)
    std::uint64_t serial = 0;  // which wait owns it
  };
  using PendingShows = std::map<std::string, PendingShow>;
  // Starts a wait for the show unless one waits for that very interstitial in this scene; the
  // serial of the wait to start, 0 for none.
  std::uint64_t addPendingShow(PendingShows& pending, const std::string& id, const InterstitialAd& ad);
  // Whether the wait may go on: still the placement's pending show, in the scene it was asked in,
  // and its interstitial not replaced. A wait that may not is forgotten.
  bool stillPending(PendingShows& pending, const std::string& id, std::uint64_t serial);

  bf::Sequence waitAdToLoad(InterstitialAd ad, std::string id, std::uint64_t serial);
  bf::Sequence waitAdPreLoadToLoad(InterstitialAd ad, std::string id, std::uint64_t serial);
  bf::Sequence waitAdShow(InterstitialAd ad, std::string id);

  PendingShows pendingShows_;         // menu interstitials
  PendingShows pendingPreLoadShows_;  // in-game interstitials
  std::uint64_t nextPendingSerial_ = 1;
};
