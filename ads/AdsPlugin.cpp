/*
 * Runs the game's advertising through one long-lived manager: banners, two families of
 * interstitials and a rewarded video, all obtained from an ads service that may be absent. Banners
 * and interstitials sit in class-wide maps keyed by ad unit id; a request creates, loads and
 * stores an ad, and the other calls look it up by that id. Showing an interstitial that is not yet
 * loaded starts a sequence that polls until it is, or until the wait is superseded or its scene
 * has gone. initiliazePlugin has to run before rewarded videos work, since it fetches their object
 * and records the consent that requests carry.
 */
#include "ads/AdsPlugin.h"

#include "ads/AndroidPermissionsUsage.h"
#include "ads/MediationSettings.h"
#include "platform/scene/engine.h"
#include "platform/core/number_text.h"
#include "platform/scene/registry.h"
#include "platform/services/settings.h"
#include "platform/services/store.h"
#include "platform/ui/ui.h"

using bf::ads::AdRequest;

namespace {
const char* trueFalse(bool b) {
  return b ? "True" : "False";
}

// Logged once per run of missing managers, so a scene loaded straight says it once, not per call.
bool missingLogged = false;

// Handlers reach the manager through a checked handle: the ad objects live in class-wide
// registries and may report after the manager is gone.
template <class... Args>
auto handler(const bf::Ref<AdsPlugin>& self, void (AdsPlugin::*fn)(Args...)) {
  // The parameter list is deduced from the method: HandleAdFailedToLoad yields a callable taking a
  // const std::string&, and HandleAdLoaded one taking nothing. The handle is captured by value, so
  // the callable does not depend on the caller's variable.
  return [self, fn](const std::remove_cvref_t<Args>&... args) {
    if (AdsPlugin* p = self.get()) (p->*fn)(args...);
  };
}
}  // namespace

// This state belongs to the class and outlives any one manager, so it has to be cleared
// explicitly. The ads are only dropped from the maps; destroy() is not called on them.
void AdsPlugin::resetClassState() {
  _bannerPluginsDict.clear();
  _interstitialPluginsDict.clear();
  _interstitialPluginsDict1.clear();
  _instance = {};
  HideAllAds.clear();
  ShowAllAds.clear();
  missingLogged = false;
}

// Looked up afresh on each call and null when no service is attached, so callers have to test the
// result.
bf::ads::AdsService* AdsPlugin::service() {
  return engine().services().find<bf::ads::AdsService>();
}

// Answers from the cached handle while it is still valid. Otherwise it searches the scenes, caches
// what it finds and keeps that object's root across scene loads. Callers must be ready for null,
// which means going without ads.
AdsPlugin* AdsPlugin::Instance(bf::Engine& engine) {
  if (AdsPlugin* p = _instance.get()) return p;
  if (!bf::TypeOf<AdsPlugin>::info) return nullptr;  // not registered: no scene can hold one
  if (AdsPlugin* found = engine.findObjectOfType<AdsPlugin>(true)) {
    _instance = found->refAs<AdsPlugin>();
    engine.dontDestroyOnLoad(found->object().root());
    return found;
  }
  if (!missingLogged) {
    missingLogged = true;
    engine.log().error(
        "AdsPlugin: no ad manager in the loaded scenes (it lives in the consent scene, build index "
        "0); ads are skipped");
  }
  return nullptr;
}

void AdsPlugin::onCreate() {
  // The first manager created becomes the instance and survives scene loads. A later one destroys
  // its own object, so loading a scene that contains a manager again does not leave two of them.
  if (!_instance) {
    _instance = refAs<AdsPlugin>();
    engine().dontDestroyOnLoad(object().root());
    // A manager exists again, so if it later goes missing that may be logged once more.
    missingLogged = false;
    if (const auto* s = engine().services().find<bf::Settings>()) MediationSettings::readSettings(*s);
  } else if (_instance.get() != this) {
    engine().destroy(&object());
  }
}

void AdsPlugin::onDestroy() {
  // A duplicate removed by onCreate comes through here as well. The comparison keeps it from
  // clearing the handle to the real instance.
  if (_instance.get() == this) _instance = {};
}

// Read from the preferences on each call, so a change counts from the next request on; any value
// other than 1 means off. Banner and interstitial requests and shows obey it, while the
// rewarded-video methods do not ask.
bool AdsPlugin::adsSwitchOn() {
  return bf::Prefs::getInt("RemoteConfigCheck") == 1;
}

// --- start-up
// ---------------------------------------------------------------------------------------

void AdsPlugin::initiliazePlugin(bool userConsent) {
  AndroidPermissionsUsage::Instance().InitiatePermissionsUsage(engine());
  // Stored before any request is built, because CreateAdRequest copies it into the request. The
  // rewarded video requested at the end of this method already relies on it.
  MediationSettings::userConsent = userConsent;
  bf::ads::AdsService* ads = service();
  if (ads) {
    ads->setiOSAppPauseOnBackground(true);
    ads->initialize(MediationSettings::applicationId);
  }
  // Must precede requestRewardedVideo below, which returns at once while rewardedAd is null.
  initializeRewardedVideo();
  if (ads) {
    // This setter takes a restriction and the next two take a consent, so its value is inverted:
    // with consent given it receives false and they receive true.
    ads->setNetworkARestrictDataCollection(!userConsent);
    ads->setNetworkBGdprConsent(userConsent);
    ads->setNetworkCConsent(userConsent);
  } else {
    engine().log().error("AdsPlugin: no ads service is attached; nothing was initialised");
  }
  engine().log().info(std::string("initiliazePlugin with consent: ") + trueFalse(userConsent));
  // Loaded ahead, so that the first "Watch a video" plays one.
  requestRewardedVideo(MediationSettings::rewardedAdUnitId);
}

void AdsPlugin::initializeRewardedVideo() {
  bf::ads::AdsService* ads = service();
  if (!ads) return;
  // The service has one rewarded-video object; a second start-up must not add its handlers
  // again, or every reward would be paid twice.
  if (rewardedAd && rewardedAd == ads->rewardedVideo()) return;
  rewardedAd = ads->rewardedVideo();
  auto self = refAs<AdsPlugin>();
  rewardedAd->onAdLoaded.add(handler(self, &AdsPlugin::HandleRewardBasedVideoLoaded));
  rewardedAd->onAdFailedToLoad.add(handler(self, &AdsPlugin::HandleRewardBasedVideoFailedToLoad));
  rewardedAd->onAdOpening.add(handler(self, &AdsPlugin::HandleRewardBasedVideoOpened));
  rewardedAd->onAdStarted.add(handler(self, &AdsPlugin::HandleRewardBasedVideoStarted));
  // Written out instead of going through handler(), because the event delivers one Reward while
  // the method wants its amount and type separately.
  rewardedAd->onAdRewarded.add([self](const bf::ads::Reward& r) {
    if (AdsPlugin* p = self.get()) p->HandleRewardBasedVideoRewarded(r.amount, r.type);
  });
  rewardedAd->onAdClosed.add(handler(self, &AdsPlugin::HandleRewardBasedVideoClosed));
  rewardedAd->onAdLeavingApplication.add(
      handler(self, &AdsPlugin::HandleRewardBasedVideoLeftApplication));
}

// Banners, interstitials and rewarded videos all load with a request built here. The npa extra is
// the opposite of the consent flag: consent sends "0" and no consent "1". The flag is read at the
// moment of the call, so a later change does not reach requests already made.
AdRequest AdsPlugin::CreateAdRequest() {
  return AdRequest::Builder()
      .addTestDevice("SIMULATOR")
      .addTestDevice(MediationSettings::testDeviceId)
      .addKeyword("game")
      .addExtra("npa", MediationSettings::userConsent ? "0" : "1")
      .build();
}

// --- banners
// ----------------------------------------------------------------------------------------

AdsPlugin::BannerView AdsPlugin::createBannerAd(const std::string& adUnitId, AdSize size,
                                                AdPosition position) {
  bf::ads::AdsService* ads = service();
  if (!ads) return nullptr;
  BannerView view = ads->createBanner(adUnitId, size, position);
  auto self = refAs<AdsPlugin>();
  // Connected before the caller starts loading, so the outcome of the load cannot arrive while
  // nobody listens.
  view->onAdLoaded.add(handler(self, &AdsPlugin::HandleAdLoaded));
  view->onAdFailedToLoad.add(handler(self, &AdsPlugin::HandleAdFailedToLoad));
  view->onAdOpening.add(handler(self, &AdsPlugin::HandleAdOpened));
  view->onAdClosed.add(handler(self, &AdsPlugin::HandleAdClosed));
  view->onAdLeavingApplication.add(handler(self, &AdsPlugin::HandleAdLeftApplication));
  return view;
}

void AdsPlugin::requestBannerAd(const std::string& adUnitId, AdSize adSize, AdPosition position) {
  if (!adsSwitchOn()) return;
  // The id alone decides whether a banner exists. A second request with the same id but another
  // size or position is ignored until destroyBannerAd has removed the first.
  if (_bannerPluginsDict.contains(adUnitId)) return;
  BannerView view = createBannerAd(adUnitId, adSize, position);
  if (!view) return;  // no service: the registry never holds an empty handle
  view->loadAd(CreateAdRequest());
  _bannerPluginsDict[adUnitId] = view;
}

// An id that was never requested is passed over silently; showing does not request a banner by
// itself.
void AdsPlugin::showBannerAd(const std::string& adUnitId) {
  if (!adsSwitchOn()) return;
  if (auto it = _bannerPluginsDict.find(adUnitId); it != _bannerPluginsDict.end())
    it->second->show();
}

void AdsPlugin::hideBannerAd(const std::string& adUnitId) {
  engine().log().info("hideBanner called");
  if (!adsSwitchOn()) return;
  if (auto it = _bannerPluginsDict.find(adUnitId); it != _bannerPluginsDict.end())
    it->second->hide();
}

// Does not ask adsSwitchOn, so a banner can be removed even after ads are switched off. Erasing
// the entry is what allows a new request for the same id.
void AdsPlugin::destroyBannerAd(const std::string& adUnitId) {
  if (auto it = _bannerPluginsDict.find(adUnitId); it != _bannerPluginsDict.end()) {
    it->second->destroy();
    _bannerPluginsDict.erase(it);
  }
}

using MS = MediationSettings;

// The methods from here on fix the id, size and position and pass them to the general versions
// above. The switch and the one-banner-per-id rule therefore hold for them too.
void AdsPlugin::requestBannerAd() {
  requestBannerAd(MS::bannerAdUnitId, MS::bannerSize, MS::bannerPosition);
}
void AdsPlugin::showBannerAd() {
  showBannerAd(MS::bannerAdUnitId);
}
void AdsPlugin::hideBannerAd() {
  hideBannerAd(MS::bannerAdUnitId);
}
void AdsPlugin::destroyBannerAd() {
  destroyBannerAd(MS::bannerAdUnitId);
}

void AdsPlugin::requestBigBannerAd() {
  requestBannerAd(MS::bigBannerAdUnitId, MS::bigBannerSize, MS::BigbannerPosition);
}
void AdsPlugin::showBigBannerAd() {
  showBannerAd(MS::bigBannerAdUnitId);
}
void AdsPlugin::hideBigBannerAd() {
  hideBannerAd(MS::bigBannerAdUnitId);
}

// Left and right share a size but are configured with separate ids. The map holds one banner per
// id, so if both had the same one, whichever side was requested second would be ignored.
void AdsPlugin::requestExtraBigBannerAdLeft() {
  requestBannerAd(MS::ExtraBigbannerLeftAdUnitId, MS::ExtraBigBannerSize,
                  MS::ExtraBannerPositionLeft);
}
void AdsPlugin::showExtraBigBannerAdLeft() {
  showBannerAd(MS::ExtraBigbannerLeftAdUnitId);
}
void AdsPlugin::hideExtraBigBannerAdLeft() {
  hideBannerAd(MS::ExtraBigbannerLeftAdUnitId);
}

void AdsPlugin::requestExtraBigBannerAdRight() {
  requestBannerAd(MS::ExtraBigbannerRightAdUnitId, MS::ExtraBigBannerSize,
                  MS::ExtraBannerPositionright);
}
void AdsPlugin::showExtraBigBannerAdRight() {
  showBannerAd(MS::ExtraBigbannerRightAdUnitId);
}
void AdsPlugin::hideExtraBigBannerAdRight() {
  hideBannerAd(MS::ExtraBigbannerRightAdUnitId);
}

// The caller's ID becomes the map key, so the show and hide calls must be given the same one. Left
// and right need different IDs to be on screen together. These banners use the small size, unlike
// the pair without an ID.
void AdsPlugin::requestExtraBigBannerAdLeftWithID(const std::string& ID) {
  requestBannerAd(ID, MS::ExtraBigBannerSizeSmall, MS::ExtraBannerPositionLeft);
}
void AdsPlugin::showExtraBigBannerAdLeftWithID(const std::string& ID) {
  showBannerAd(ID);
}
void AdsPlugin::hideExtraBigBannerAdLeftWithID(const std::string& ID) {
  hideBannerAd(ID);
}

void AdsPlugin::requestExtraBigBannerAdRightWithID(const std::string& ID) {
  requestBannerAd(ID, MS::ExtraBigBannerSizeSmall, MS::ExtraBannerPositionright);
}
void AdsPlugin::showExtraBigBannerAdRightWithID(const std::string& ID) {
  showBannerAd(ID);
}
void AdsPlugin::hideExtraBigBannerAdRightWithID(const std::string& ID) {
  hideBannerAd(ID);
}

// Only the id is the caller's choice; the size comes from the settings and the corner is always
// the bottom left.
void AdsPlugin::requestGameBanner(const std::string& ID) {
  requestBannerAd(ID, MS::BannerGamePlay, AdPosition::BottomLeft);
}
void AdsPlugin::showGameBanner(const std::string& ID) {
  showBannerAd(ID);
}
void AdsPlugin::hideGameBanner(const std::string& ID) {
  hideBannerAd(ID);
}

// The position counts only for the first request. To move the rectangle, call destroyRectangleAd
// and then request it again.
void AdsPlugin::requestRectangleAd(AdPosition position) {
  requestBannerAd(MS::rectangleAdUnitId, AdSize::mediumRectangle(), position);
}
void AdsPlugin::showRectangleAd() {
  showBannerAd(MS::rectangleAdUnitId);
}
void AdsPlugin::hideRectangleAd() {
  hideBannerAd(MS::rectangleAdUnitId);
}
void AdsPlugin::destroyRectangleAd() {
  destroyBannerAd(MS::rectangleAdUnitId);
}

// Only raises the event and touches no banner itself; what gets hidden is up to whoever
// subscribed. showAllAds works the same way.
void AdsPlugin::hideAllAds() {
  HideAllAds.invoke();
}
void AdsPlugin::showAllAds() {
  ShowAllAds.invoke();
}

// --- interstitials
// ----------------------------------------------------------------------------------

AdsPlugin::InterstitialAd AdsPlugin::createInterstitialAd(const std::string& adUnitId) {
  bf::ads::AdsService* ads = service();
  if (!ads) return nullptr;
  InterstitialAd ad = ads->createInterstitial(adUnitId);
  auto self = refAs<AdsPlugin>();
  ad->onAdLoaded.add(handler(self, &AdsPlugin::HandleInterstitialLoaded));
  ad->onAdFailedToLoad.add(handler(self, &AdsPlugin::HandleInterstitialFailedToLoad));
  ad->onAdOpening.add(handler(self, &AdsPlugin::HandleInterstitialOpened));
  // Closing an ad of this family triggers the request for its successor, in
  // HandleInterstitialClosed.
  ad->onAdClosed.add(handler(self, &AdsPlugin::HandleInterstitialClosed));
  ad->onAdLeavingApplication.add(handler(self, &AdsPlugin::HandleInterstitialLeftApplication));
  engine().log().info("createInterstitialAd() with adUnit: " + adUnitId);
  return ad;
}

// Differs from createInterstitialAd only in the handlers it connects. Closing one of these ads is
// merely logged, with no new request, because the preload family asks for its ads explicitly.
AdsPlugin::InterstitialAd AdsPlugin::createInterstitialPreLoadAd(const std::string& adUnitId) {
  bf::ads::AdsService* ads = service();
  if (!ads) return nullptr;
  InterstitialAd ad = ads->createInterstitial(adUnitId);
  auto self = refAs<AdsPlugin>();
  ad->onAdLoaded.add(handler(self, &AdsPlugin::HandlePreLoadInterstitialLoaded));
  ad->onAdFailedToLoad.add(handler(self, &AdsPlugin::HandlePreLoadInterstitialFailedToLoad));
  ad->onAdOpening.add(handler(self, &AdsPlugin::HandlePreLoadInterstitialOpened));
  ad->onAdClosed.add(handler(self, &AdsPlugin::HandlePreLoadInterstitialClosed));
  ad->onAdLeavingApplication.add(
      handler(self, &AdsPlugin::HandlePreLoadInterstitialLeftApplication));
  engine().log().info("createInterstitialAd() with adUnit: " + adUnitId);
  return ad;
}

// Steps shared by both families once the gate is passed: keep a loaded entry, else replace it.
void AdsPlugin::requestInterstitialIn(std::map<std::string, InterstitialAd>& registry,
                                      const std::string& adUnitId, bool preLoad) {
  auto& log = engine().log();
  // The map passed in must be the one that belongs to preLoad, since the destroy calls below each
  // work on a fixed map. An entry that is still loading is treated like a failed one: it is
  // destroyed and loading starts over.
  if (auto it = registry.find(adUnitId); it != registry.end()) {
    bool loaded = it->second->isLoaded();
    log.info(std::string("requestInterstitialAd(): isLoaded ") + trueFalse(loaded));
    if (loaded) return;
    if (preLoad) {
      destroyPreLoadInterstitialAd(adUnitId);
    } else {
      destroyInterstitialAd(adUnitId);
    }
  }
  log.info("requestInterstitialAd(): with AdUnit: " + adUnitId);
  InterstitialAd ad =
      preLoad ? createInterstitialPreLoadAd(adUnitId) : createInterstitialAd(adUnitId);
  // Without a service nothing is stored, so code that finds an entry in the map can use it without
  // a null test.
  if (!ad) return;
  ad->loadAd(CreateAdRequest());
  registry[adUnitId] = ad;
}

void AdsPlugin::requestInterstitialAd(const std::string& adUnitId) {
  if (!adsSwitchOn()) return;
  requestInterstitialIn(_interstitialPluginsDict, adUnitId, false);
}

void AdsPlugin::showInterstitialAd(const std::string& adUnitId) {
  if (!adsSwitchOn()) return;
  auto it = _interstitialPluginsDict.find(adUnitId);
  if (it == _interstitialPluginsDict.end()) return;
  InterstitialAd ad = it->second;
  if (ad->isLoaded()) {
    // Remembered before the ad is shown, because HandleInterstitialClosed uses it to know which
    // placement to request again.
    _tempid = adUnitId;
    ad->show();
  } else {
    engine().log().info("Interstitial video ad is not ready yet");
    // A serial of 0 means that a wait for this same ad is already running, so no second sequence
    // is started and the ad is not shown twice.
    if (std::uint64_t serial = addPendingShow(pendingShows_, adUnitId, ad))
      startSequence(waitAdToLoad(ad, adUnitId, serial));
  }
}

// Records that a show is wanted and returns the serial identifying the wait, or 0 when an equal
// one exists. Since 0 is the refusal, a real serial must never be 0. Equal means the same
// placement, the same ad object and the same scene.
std::uint64_t AdsPlugin::addPendingShow(PendingShows& pending, const std::string& id, const InterstitialAd& ad) {
  const int scene = engine().scenes().rootSceneId();
  if (auto it = pending.find(id); it != pending.end() && it->second.ad == ad && it->second.scene == scene) {
    return 0;  // a tap while one waits adds none
  }
  // Any earlier wait of the placement (another scene's, or for an interstitial since replaced)
  // ends at its next look.
  const std::uint64_t serial = nextPendingSerial_++;
  // Overwriting the entry is what cancels the older wait. If serial 4 was waiting and 5 is stored
  // now, the sequence holding 4 finds a different number and ends.
  pending[id] = {ad, scene, serial};
  return serial;
}

bool AdsPlugin::stillPending(PendingShows& pending, const std::string& id, std::uint64_t serial) {
  auto it = pending.find(id);
  // Compared before anything is erased, so a superseded wait leaves without removing the entry of
  // the one that replaced it.
  if (it == pending.end() || it->second.serial != serial) return false;
  // The wait holds only while the player is still in the scene where the ad was asked for and the
  // ad has not been destroyed, for instance by a new request for the same id. Otherwise the entry
  // is removed, so a later show can queue again.
  if (it->second.scene == engine().scenes().rootSceneId() && !it->second.ad->isDestroyed()) return true;
  if (it->second.scene != engine().scenes().rootSceneId())
    engine().log().info("Interstitial for " + id + " dropped: the scene it was asked in has gone");
  pending.erase(it);
  return false;
}

// A wait still pending for this ad is not cancelled here; it ends by itself at its next check,
// when stillPending sees that the ad is destroyed.
void AdsPlugin::destroyInterstitialAd(const std::string& adUnitId) {
  if (auto it = _interstitialPluginsDict.find(adUnitId); it != _interstitialPluginsDict.end()) {
    it->second->destroy();
    _interstitialPluginsDict.erase(it);
  }
}

// The parameters are taken by value because the sequence is suspended between checks, and
// references to the caller's id or handle could dangle by then. It looks every 0.1 seconds.
bf::Sequence AdsPlugin::waitAdToLoad(InterstitialAd ad, std::string id, std::uint64_t serial) {
  while (stillPending(pendingShows_, id, serial) && !ad->isLoaded()) co_await bf::waitSeconds(0.1);
  // The loop above ends either because the ad has loaded or because the wait is over; this second
  // check tells the two apart and gives up in the latter case.
  if (!stillPending(pendingShows_, id, serial)) co_return;
  // Cleared before showing, so the entry does not block a later wait for the same placement.
  pendingShows_.erase(id);
  _tempid = id;
  ad->show();
  co_await bf::waitSeconds(0);
}

void AdsPlugin::requestInterstitialPreLoadAd(const std::string& adUnitId) {
  // check makes requests and shows of this family alternate: a request sets it, a show clears it,
  // and a repeated call of either kind returns at once. It is one flag for all ids, and it changes
  // even when ads are switched off, since the switch is asked afterwards.
  if (check) return;
  check = true;
  if (!adsSwitchOn()) return;
  requestInterstitialIn(_interstitialPluginsDict1, adUnitId, true);
}

void AdsPlugin::showInterstitialPreLoadAd(const std::string& adUnitId) {
  // A show without a preceding request does nothing.
  if (!check) return;
  check = false;
  if (!adsSwitchOn()) return;
  auto it = _interstitialPluginsDict1.find(adUnitId);
  if (it == _interstitialPluginsDict1.end()) return;
  InterstitialAd ad = it->second;
  if (ad->isLoaded()) {
    // Goes through waitAdShow, which adds the loader overlay. _tempid is left alone, because
    // closing an ad of this family does not request another.
    startSequence(waitAdShow(ad, adUnitId));
  } else {
    engine().log().info("Interstitial video ad is not ready yet");
    if (std::uint64_t serial = addPendingShow(pendingPreLoadShows_, adUnitId, ad))
      startSequence(waitAdPreLoadToLoad(ad, adUnitId, serial));
  }
}

void AdsPlugin::destroyPreLoadInterstitialAd(const std::string& adUnitId) {
  if (auto it = _interstitialPluginsDict1.find(adUnitId); it != _interstitialPluginsDict1.end()) {
    it->second->destroy();
    _interstitialPluginsDict1.erase(it);
  }
}

// Follows the same steps as waitAdToLoad, but with its own table of pending shows and with real
// seconds for its waits. Once the ad is loaded, the showing itself is handed to a separate
// sequence.
bf::Sequence AdsPlugin::waitAdPreLoadToLoad(InterstitialAd ad, std::string id, std::uint64_t serial) {
  while (stillPending(pendingPreLoadShows_, id, serial) && !ad->isLoaded()) co_await bf::waitRealSeconds(0.1);
  if (!stillPending(pendingPreLoadShows_, id, serial)) co_return;
  pendingPreLoadShows_.erase(id);
  startSequence(waitAdShow(ad, id));
  co_await bf::waitRealSeconds(0);
}

// Puts the overlay up before the ad is shown and takes it down one real second later, whether or
// not the ad has been closed by then.
bf::Sequence AdsPlugin::waitAdShow(InterstitialAd ad, std::string id) {
  loaderOverlay(true);
  ad->show();
  co_await bf::waitRealSeconds(1);
  loaderOverlay(false);
}

// Switches the Image on the Loader object and the first of its children; further children stay as
// they are. With no Loader assigned nothing happens and the ad is shown without an overlay.
void AdsPlugin::loaderOverlay(bool on) {
  bf::GameObject* loader = Loader.get();
  if (!loader) return;
  if (auto* image = loader->getComponent<bf::Image>()) image->setEnabled(on);
  if (!loader->children().empty()) loader->children().front()->setActive(on);
}

// --- rewarded video
// ---------------------------------------------------------------------------------

void AdsPlugin::requestRewardedVideo(const std::string& adUnitID) {
  // Null until initializeRewardedVideo has found a service, so earlier calls have no effect. A
  // video already loaded is kept, whatever id is asked for.
  if (!rewardedAd) return;
  bool loaded = rewardedAd->isLoaded();
  engine().log().info(std::string("requestRewardedVideo(): isLoaded ") + trueFalse(loaded));
  if (!loaded) rewardedAd->loadAd(CreateAdRequest(), adUnitID);
}

void AdsPlugin::showRewardedVideo() {
  if (!rewardedAd) return;
  // Unlike interstitials, a video that is not ready is not waited for: the call only logs it, and
  // the player has to ask again. rewardedAvailable lets callers find out first.
  if (rewardedAd->isLoaded()) {
    rewardedAd->show();
  } else {
    engine().log().info("Reward based video ad is not ready yet");
  }
}

bool AdsPlugin::rewardedAvailable() {
  return rewardedAd && rewardedAd->isLoaded();
}

bool AdsPlugin::rewardedLoading() {
  return rewardedAd && rewardedAd->isLoading();
}

// --- handlers
// ---------------------------------------------------------------------------------------

void AdsPlugin::HandleAdLoaded() {
  engine().log().info("HandleAdLoaded event received");
}
void AdsPlugin::HandleAdFailedToLoad(const std::string& message) {
  engine().log().info("HandleFailedToReceiveAd event received with message: " + message);
}
void AdsPlugin::HandleAdOpened() {
  engine().log().info("HandleAdOpened event received");
}
void AdsPlugin::HandleAdClosed() {
  engine().log().info("HandleAdClosed event received");
}
void AdsPlugin::HandleAdLeftApplication() {
  engine().log().info("HandleAdLeftApplication event received");
}

void AdsPlugin::HandleInterstitialLoaded() {
  engine().log().info("HandleInterstitialLoaded event received");
}
void AdsPlugin::HandleInterstitialFailedToLoad(const std::string& message) {
  engine().log().info("HandleInterstitialFailedToLoad event received with message: " + message);
}
void AdsPlugin::HandleInterstitialOpened() {
  engine().log().info("HandleInterstitialOpened event received");
}
void AdsPlugin::HandleInterstitialClosed() {
  // Requests a successor for the placement shown last, so that the next show can find one loaded.
  // If the closed ad no longer reports itself as loaded, requestInterstitialIn destroys it and
  // puts a new one in its place.
  requestInterstitialAd(_tempid);
  engine().log().info("HandleInterstitialClosed event received");
}
void AdsPlugin::HandleInterstitialLeftApplication() {
  engine().log().info("HandleInterstitialLeftApplication event received");
}

void AdsPlugin::HandlePreLoadInterstitialLoaded() {
  engine().log().info("HandleInterstitialLoaded event received");
}
void AdsPlugin::HandlePreLoadInterstitialFailedToLoad(const std::string& message) {
  requestInterstitialPreLoadAd(MS::interOnGpEndAdUnitId);
  engine().log().info("HandleInterstitialFailedToLoad event received with message: " + message);
}
void AdsPlugin::HandlePreLoadInterstitialOpened() {
  engine().log().info("HandleInterstitialOpened event received");
}
void AdsPlugin::HandlePreLoadInterstitialClosed() {
  engine().log().info("HandleInterstitialClosed event received");
}
void AdsPlugin::HandlePreLoadInterstitialLeftApplication() {
  engine().log().info("HandleInterstitialLeftApplication event received");
}

void AdsPlugin::HandleRewardBasedVideoLoaded() {
  engine().log().info("HandleRewardBasedVideoLoaded event received");
}
void AdsPlugin::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
  engine().log().info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
}
void AdsPlugin::HandleRewardBasedVideoOpened() {
  engine().log().info("HandleRewardBasedVideoOpened event received");
}
void AdsPlugin::HandleRewardBasedVideoStarted() {
  engine().log().info("HandleRewardBasedVideoStarted event received");
}
void AdsPlugin::HandleRewardBasedVideoRewarded(double amount, const std::string& type) {
  engine().log().info("HandleRewardBasedVideoRewarded event received for " +
                      bf::plainDecimal(amount) + " " + type);
  // The amount and type go only into the log. Subscribers learn merely that a reward was earned
  // and decide for themselves what it is worth.
  onCompleteRewardedVideo.invoke();
}
// Reloads under the id the video was last loaded with, so a placement requested with its own id
// keeps it; the configured default is used only when that id is empty.
void AdsPlugin::HandleRewardBasedVideoClosed() {
  engine().log().info("HandleRewardBasedVideoClosed event received");
  // The next one loads while the player goes on, ready for the next press.
  if (rewardedAd)
    requestRewardedVideo(rewardedAd->adUnitId().empty() ? MediationSettings::rewardedAdUnitId : rewardedAd->adUnitId());
}
void AdsPlugin::HandleRewardBasedVideoLeftApplication() {
  engine().log().info("HandleRewardBasedVideoLeftApplication event received");
}
