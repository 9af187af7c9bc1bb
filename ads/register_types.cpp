/*
 * Describes the ad components and settings to the registry, so that they can be read, set and
 * called by name. Plain members are registered directly, while ad sizes and positions go through
 * converters that turn them into number pairs and names and refuse bad input with an error line.
 * Static settings live in holders without a component. registerAdsTypes is the entry point; it
 * hands AdsPlugin over to that class's own registerType. The strings are the public names of the
 * members, so renaming one breaks whatever refers to it.
 */
#include "ads/types.h"

#include <cmath>

#include "ads/AdsPlugin.h"
#include "ads/AndroidPermissionsUsage.h"
#include "ads/MediationSettings.h"
#include "ads/RemoteConfig_FB_Script.h"
#include "ads/UserConsentManager.h"
#include "ads/placements.h"
#include "platform/core/log.h"
#include "platform/scene/registry.h"

namespace bf {

namespace {

using ads::AdPosition;
using ads::AdSize;

// Exposes a map by its keys alone, in the map's own iteration order; the values are dropped. An
// empty map gives an empty list.
std::vector<std::string> keysOf(const auto& map) {
  std::vector<std::string> out;
  for (const auto& [key, value] : map) out.push_back(key);
  return out;
}

// Positions read and written as the service's names ("top-left", ...); a name that is none of
// them is refused with an error line and the field keeps its value.
std::optional<AdPosition> positionFrom(const Value& v, const std::string& where) {
  // The pointer is null when the value is not text. Such a value takes the same refusal as an
  // unknown name, and the error line then prints the value in its general form.
  const std::string* s = v.as<std::string>();
  std::optional<AdPosition> p = s ? ads::parsePosition(*s) : std::nullopt;
  if (!p) {
    Log::global().error(
        where + ": \"" + (s ? *s : formatValue(v)) +
        "\" is not an ad position; use top-left, top, top-right, left, center, right, "
        "bottom-left, bottom or bottom-right");
  }
  return p;
}

// Sizes as [width, height] in whole units.
std::optional<AdSize> sizeFrom(const Value& v, const std::string& where) {
  const glm::vec2* s = v.as<glm::vec2>();
  // Comparing with floor refuses fractions: 320.5 becomes 320 and differs, while 320 passes. A NaN
  // is refused too, since it is unequal to itself. Zero is accepted. The tests come before the
  // casts to int below, so nothing is cut off silently.
  if (!s || s->x < 0.0f || s->y < 0.0f || s->x != std::floor(s->x) || s->y != std::floor(s->y)) {
    Log::global().error(where + ": " + formatValue(v) +
                        " is not an ad size; use [width, height] in whole units");
    return std::nullopt;
  }
  return AdSize{static_cast<int>(s->x), static_cast<int>(s->y)};
}

// Adds a static field that looks like text from outside but is stored as an AdPosition. The member
// pointer is kept in both closures, so it must point to something that outlives the registry, as
// the static settings do.
template <class T>
void positionField(TypeBuilder<T>& b, const std::string& holder, std::string name,
                   AdPosition* member) {
  FieldInfo f;
  f.type = {FieldKind::String};
  f.isStatic = true;
  // Built before name is moved into the field on the next line; after the move, name could no
  // longer be relied on. The result, such as "MediationSettings.bannerPosition", opens the error
  // line of a refused write.
  std::string where = holder + "." + name;
  f.name = std::move(name);
  // Reads through the pointer on each call, so the answer is the current setting and not the one
  // at registration. The component argument is ignored because the field is static.
  f.get = [member](Component*) { return Value(std::string(ads::positionName(*member))); };
  // A refused name leaves the setting as it was, and the caller gets no failure back; the error
  // line is the only sign.
  f.set = [member, where](Component*, const Value& v) {
    if (auto p = positionFrom(v, where)) *member = *p;
  };
  b.info().fields.push_back(std::move(f));
}

// The counterpart of positionField for sizes, which appear as a two-number vector. The same
// lifetime rule holds for the member pointer.
template <class T>
void sizeField(TypeBuilder<T>& b, const std::string& holder, std::string name, AdSize* member) {
  FieldInfo f;
  f.type = {FieldKind::Vec2};
  f.isStatic = true;
  std::string where = holder + "." + name;
  f.name = std::move(name);
  // The whole numbers become floats here and return to int in sizeFrom. The round trip is exact up
  // to 16777216, far beyond a banner's side.
  f.get = [member](Component*) { return Value(glm::vec2(member->width, member->height)); };
  f.set = [member, where](Component*, const Value& v) {
    if (auto s = sizeFrom(v, where)) *member = *s;
  };
  b.info().fields.push_back(std::move(f));
}

// Registers the settings in a holder, since they are static and no component carries them. The
// strings follow the members letter for letter, uneven capitals included, as in
// "BigbannerPosition" beside "bigBannerSize".
void registerMediationSettings(Registry& registry) {
  using MS = MediationSettings;
  const std::string n = "MediationSettings";
  // The builder h is passed on to positionField and sizeField, which append to the same type
  // description as its own staticField calls.
  auto h = registry.holder(n);
  h.staticField("applicationId", &MS::applicationId);
  positionField(h, n, "bannerPosition", &MS::bannerPosition);
  sizeField(h, n, "bannerSize", &MS::bannerSize);
  positionField(h, n, "BigbannerPosition", &MS::BigbannerPosition);
  sizeField(h, n, "bigBannerSize", &MS::bigBannerSize);
  h.staticField("bannerAdUnitId", &MS::bannerAdUnitId)
      .staticField("bigBannerAdUnitId", &MS::bigBannerAdUnitId)
      .staticField("rectangleAdUnitId", &MS::rectangleAdUnitId)
      .staticField("interOnModeSelection", &MS::interOnModeSelection)
      .staticField("interOnSelectionAdUnitId", &MS::interOnSelectionAdUnitId)
      .staticField("interOnGpEndAdUnitId", &MS::interOnGpEndAdUnitId)
      .staticField("interOnPauseAdUnitId", &MS::interOnPauseAdUnitId)
      .staticField("rewardedAdUnitId", &MS::rewardedAdUnitId)
      .staticField("ExtraBigbannerLeftAdUnitId", &MS::ExtraBigbannerLeftAdUnitId)
      .staticField("ExtraBigbannerRightAdUnitId", &MS::ExtraBigbannerRightAdUnitId);
  positionField(h, n, "ExtraBannerPositionLeft", &MS::ExtraBannerPositionLeft);
  positionField(h, n, "ExtraBannerPositionright", &MS::ExtraBannerPositionright);
  sizeField(h, n, "ExtraBigBannerSize", &MS::ExtraBigBannerSize);
  sizeField(h, n, "ExtraBigBannerSizeSmall", &MS::ExtraBigBannerSizeSmall);
  sizeField(h, n, "BannerGamePlay", &MS::BannerGamePlay);
  h.staticField("userConsent", &MS::userConsent).staticField("testDeviceId", &MS::testDeviceId);
}

void registerPermissions(Registry& registry) {
  using A = AndroidPermissionsUsage;
  auto h = registry.holder("AndroidPermissionsUsage");
  // These properties have a getter and no setter, so they can be read but not written. The
  // constants are copied into strings, and "_instance" answers with a bool from made() and not
  // with the object itself.
  h.staticProperty<std::string>("WRITE_STORAGE_PERMISSION",
                                [] { return std::string(A::WRITE_STORAGE_PERMISSION); })
      .staticProperty<std::string>("READ_STORAGE_PERMISSION",
                                   [] { return std::string(A::READ_STORAGE_PERMISSION); })
      .staticProperty<std::vector<std::string>>("permissionNames",
                                                [] { return A::Instance().permissionNames; })
      .staticProperty<bool>("_instance", [] { return A::made(); });
  // The unary plus turns the captureless lambda into a plain function pointer. The lambda could
  // not capture anything without losing that conversion.
  h.staticOp(
      "InitiatePermissionsUsage", +[] { A::Instance().InitiatePermissionsUsage(); });
}

// An operation whose parameters are checked by hand (ad sizes and positions).
template <class T>
void manualOp(TypeBuilder<T>& b, std::string name, std::vector<FieldType> params,
              std::function<void(T&, const std::vector<Value>&)> fn) {
  // The declared kinds describe the arguments to the registry; the callback still has to convert
  // and check what a kind cannot express, such as a position's name.
  OperationInfo o;
  o.name = std::move(name);
  o.params = std::move(params);
  // The cast to T is unchecked, so the operation must be invoked on a component of that very type.
  // The callback returns nothing, so the result is an empty Value, also when the callback refused
  // its arguments.
  o.invoke = [fn](Component* c, const std::vector<Value>& args) {
    fn(*static_cast<T*>(c), args);
    return Value();
  };
  b.info().operations.push_back(std::move(o));
}

}  // namespace

}  // namespace bf

// A member of AdsPlugin, so it may name that class's members whatever their access. That is what
// lets it register the private fields and maps below.
void AdsPlugin::registerType(bf::Registry& registry) {
  using namespace bf;
  using P = AdsPlugin;
  using Str = const std::string&;
  auto b = registry.component<P>("AdsPlugin");
  // Members that have no value form are reduced to something readable: the plugin maps to their
  // keys, the callback lists to their names and rewardedAd to whether it is set. They are views
  // without setters, so the ad objects cannot be replaced by name.
  b.staticProperty<std::vector<std::string>>("_bannerPluginsDict",
                                             [] { return keysOf(P::_bannerPluginsDict); })
      .staticProperty<std::vector<std::string>>("_interstitialPluginsDict",
                                                [] { return keysOf(P::_interstitialPluginsDict); })
      .staticProperty<std::vector<std::string>>("_interstitialPluginsDict1",
                                                [] { return keysOf(P::_interstitialPluginsDict1); })
      .staticProperty<Ref<P>>("_instance", [] { return P::_instance; })
      .staticProperty<std::vector<std::string>>("HideAllAds", [] { return P::HideAllAds.names(); })
      .staticProperty<std::vector<std::string>>("ShowAllAds", [] { return P::ShowAllAds.names(); })
      .property<bool>("rewardedAd", [](const P& p) { return p.rewardedAd != nullptr; })
      .field("Loader", &P::Loader)
      .property<std::vector<std::string>>(
          "onCompleteRewardedVideo", [](const P& p) { return p.onCompleteRewardedVideo.names(); })
      .privateField("_tempid", &P::_tempid)
      .privateField("check", &P::check);

  // The banner operations exist twice in the class, with an identifier and without, so the casts
  // choose the overload meant. Both go under one name and differ in their parameters:
  // "showBannerAd" is registered once with a string and once with none.
  b.op("initiliazePlugin", &P::initiliazePlugin)
      .op("initializeRewardedVideo", &P::initializeRewardedVideo)
      .op("showBannerAd", static_cast<void (P::*)(Str)>(&P::showBannerAd))
      .op("hideBannerAd", static_cast<void (P::*)(Str)>(&P::hideBannerAd))
      .op("destroyBannerAd", static_cast<void (P::*)(Str)>(&P::destroyBannerAd))
      .op("requestBannerAd", static_cast<void (P::*)()>(&P::requestBannerAd))
      .op("showBannerAd", static_cast<void (P::*)()>(&P::showBannerAd))
      .op("hideBannerAd", static_cast<void (P::*)()>(&P::hideBannerAd))
      .op("destroyBannerAd", static_cast<void (P::*)()>(&P::destroyBannerAd))
      .op("requestBigBannerAd", &P::requestBigBannerAd)
      .op("showBigBannerAd", &P::showBigBannerAd)
      .op("hideBigBannerAd", &P::hideBigBannerAd)
      .op("requestExtraBigBannerAdLeft", &P::requestExtraBigBannerAdLeft)
      .op("showExtraBigBannerAdLeft", &P::showExtraBigBannerAdLeft)
      .op("hideExtraBigBannerAdLeft", &P::hideExtraBigBannerAdLeft)
      .op("requestExtraBigBannerAdRight", &P::requestExtraBigBannerAdRight)
      .op("showExtraBigBannerAdRight", &P::showExtraBigBannerAdRight)
      .op("hideExtraBigBannerAdRight", &P::hideExtraBigBannerAdRight)
      .op("requestExtraBigBannerAdLeftWithID", &P::requestExtraBigBannerAdLeftWithID)
      .op("showExtraBigBannerAdLeftWithID", &P::showExtraBigBannerAdLeftWithID)
      .op("hideExtraBigBannerAdLeftWithID", &P::hideExtraBigBannerAdLeftWithID)
      .op("requestExtraBigBannerAdRightWithID", &P::requestExtraBigBannerAdRightWithID)
      .op("showExtraBigBannerAdRightWithID", &P::showExtraBigBannerAdRightWithID)
      .op("hideExtraBigBannerAdRightWithID", &P::hideExtraBigBannerAdRightWithID)
      .op("requestGameBanner", &P::requestGameBanner)
      .op("showGameBanner", &P::showGameBanner)
      .op("hideGameBanner", &P::hideGameBanner)
      .op("showRectangleAd", &P::showRectangleAd)
      .op("hideRectangleAd", &P::hideRectangleAd)
      .op("destroyRectangleAd", &P::destroyRectangleAd)
      .op("hideAllAds", &P::hideAllAds)
      .op("showAllAds", &P::showAllAds)
      .op("requestInterstitialAd", &P::requestInterstitialAd)
      .op("showInterstitialAd", &P::showInterstitialAd)
      .op("destroyInterstitialAd", &P::destroyInterstitialAd)
      .op("requestInterstitialPreLoadAd", &P::requestInterstitialPreLoadAd)
      .op("showInterstitialPreLoadAd", &P::showInterstitialPreLoadAd)
      .op("destroyPreLoadInterstitialAd", &P::destroyPreLoadInterstitialAd)
      .op("requestRewardedVideo", &P::requestRewardedVideo)
      .op("showRewardedVideo", &P::showRewardedVideo)
      .op("rewardedAvailable", &P::rewardedAvailable)
      .op("HandleAdLoaded", &P::HandleAdLoaded)
      .op("HandleAdFailedToLoad", &P::HandleAdFailedToLoad)
      .op("HandleAdOpened", &P::HandleAdOpened)
      .op("HandleAdClosed", &P::HandleAdClosed)
      .op("HandleAdLeftApplication", &P::HandleAdLeftApplication)
      .op("HandleInterstitialLoaded", &P::HandleInterstitialLoaded)
      .op("HandleInterstitialFailedToLoad", &P::HandleInterstitialFailedToLoad)
      .op("HandleInterstitialOpened", &P::HandleInterstitialOpened)
      .op("HandleInterstitialClosed", &P::HandleInterstitialClosed)
      .op("HandleInterstitialLeftApplication", &P::HandleInterstitialLeftApplication)
      .op("HandlePreLoadInterstitialLoaded", &P::HandlePreLoadInterstitialLoaded)
      .op("HandlePreLoadInterstitialFailedToLoad", &P::HandlePreLoadInterstitialFailedToLoad)
      .op("HandlePreLoadInterstitialOpened", &P::HandlePreLoadInterstitialOpened)
      .op("HandlePreLoadInterstitialClosed", &P::HandlePreLoadInterstitialClosed)
      .op("HandlePreLoadInterstitialLeftApplication", &P::HandlePreLoadInterstitialLeftApplication)
      .op("HandleRewardBasedVideoLoaded", &P::HandleRewardBasedVideoLoaded)
      .op("HandleRewardBasedVideoFailedToLoad", &P::HandleRewardBasedVideoFailedToLoad)
      .op("HandleRewardBasedVideoOpened", &P::HandleRewardBasedVideoOpened)
      .op("HandleRewardBasedVideoStarted", &P::HandleRewardBasedVideoStarted)
      .op("HandleRewardBasedVideoRewarded", &P::HandleRewardBasedVideoRewarded)
      .op("HandleRewardBasedVideoClosed", &P::HandleRewardBasedVideoClosed)
      .op("HandleRewardBasedVideoLeftApplication", &P::HandleRewardBasedVideoLeftApplication);

  // A further overload of "requestBannerAd", beside the one without parameters. The vector stands
  // for the size and the last string for the position: [320, 50] and "top" become AdSize{320, 50}
  // and the top position.
  manualOp<P>(b, "requestBannerAd", {{FieldKind::String}, {FieldKind::Vec2}, {FieldKind::String}},
              [](P& p, const std::vector<Value>& args) {
                // Size and position are both converted before either is tested, so a call with two
                // bad arguments logs two error lines.
                auto size = sizeFrom(args[1], "AdsPlugin.requestBannerAd adSize");
                auto position = positionFrom(args[2], "AdsPlugin.requestBannerAd position");
                // The request goes out only when both conversions succeeded. The identifier is
                // dereferenced without a test, so the arguments must already match the declared
                // kinds when the callback runs.
                if (size && position)
                  p.requestBannerAd(*args[0].as<std::string>(), *size, *position);
              });
  manualOp<P>(b, "requestRectangleAd", {{FieldKind::String}},
              [](P& p, const std::vector<Value>& args) {
                // A refused position ends the call after its error line, and no rectangle is
                // requested.
                if (auto position = positionFrom(args[0], "AdsPlugin.requestRectangleAd position"))
                  p.requestRectangleAd(*position);
              });
}

namespace bf {

namespace {

template <class T>
void extraBigFields(TypeBuilder<T>& b) {
  // The members belong to ExtraBigBannerPlacement, so the bare expressions have pointer types of
  // that base. The casts convert them to pointers to members of T, the type the builder was made
  // for.
  b.field("ShowExtraBigBanner", static_cast<bool T::*>(&T::ShowExtraBigBanner))
      .op("ShowAd", static_cast<void (T::*)()>(&T::ShowAd))
      .op("HideAd", static_cast<void (T::*)()>(&T::HideAd));
}

}  // namespace

// Each component is registered under the same string as its class name.
void registerAdsTypes(Registry& registry) {
  registerMediationSettings(registry);
  registerPermissions(registry);
  AdsPlugin::registerType(registry);

  using U = UserConsentManager;
  registry.component<U>("UserConsentManager")
      .field("TermsPanel", &U::TermsPanel)
      .field("PrivacyButton", &U::PrivacyButton)
      .field("Background", &U::Background)
      .op("OnClickYes", &U::OnClickYes)
      .op("OnClickNo", &U::OnClickNo)
      .op("LoadNextScene", &U::LoadNextScene)
      .op("Loading", &U::Loading);

  using R = RemoteConfig_FB_Script;
  // The status is exposed as readable text and cannot be set from outside.
  auto rc = registry.component<R>("RemoteConfig_FB_Script");
  rc.property<std::string>(
        "dependencyStatus",
        [](const R& r) { return std::string(remote::dependencyStatusName(r.dependencyStatus)); })
      .op("DisplayData", &R::DisplayData)
      .op("DebugLog", &R::DebugLog);
  // The method returns a task that the registry is not given, so the wrapper drops it. The
  // operation returns without waiting for the fetch, and a caller learns the outcome from the log
  // or the stored switch.
  manualOp<R>(rc, "FetchDataAsync", {},
              [](R& r, const std::vector<Value>&) { r.FetchDataAsync(); });

  {
    // The blocks limit each builder and alias to one type, so the name b can be used again for the
    // next.
    auto b = registry.component<ExtraBigBannerLeftEnableAndDisableScript>(
        "ExtraBigBannerLeftEnableAndDisableScript");
    extraBigFields(b);
  }
  {
    auto b = registry.component<ExtraBigBannerRightEnableAndDisableScript>(
        "ExtraBigBannerRightEnableAndDisableScript");
    extraBigFields(b);
  }
  {
    using L = extraBigBannerWithIDLeftEnableDisable;
    // The identifier belongs to this subclass and not to the shared base, so it is added after the
    // common members.
    auto b = registry.component<L>("extraBigBannerWithIDLeftEnableDisable");
    extraBigFields(b);
    b.field("ID", &L::ID);
  }
  {
    using Rt = extraBigBannerWithIDRightEnableDisable;
    auto b = registry.component<Rt>("extraBigBannerWithIDRightEnableDisable");
    extraBigFields(b);
    b.field("ID", &Rt::ID);
  }
  using B = BannerEnableAndDisableScript;
  // ShowAd and HideAd have empty bodies in this class; calling them by name succeeds and changes
  // nothing.
  registry.component<B>("BannerEnableAndDisableScript")
      .field("ShowBanner", &B::ShowBanner)
      .op("ShowAd", &B::ShowAd)
      .op("HideAd", &B::HideAd);
  using G = BannerGamePlayEnable;
  registry.component<G>("BannerGamePlayEnable")
      .field("ID", &G::ID)
      .field("EnableCheck", &G::EnableCheck)
      .field("DisableCheck", &G::DisableCheck)
      .op("ShowAd", &G::ShowAd)
      .op("HideAd", &G::HideAd);
  // No fields or operations: this component and the next act only through being enabled and
  // disabled.
  registry.component<PreLoadInterstitailEnableAndDisableScript>(
      "PreLoadInterstitailEnableAndDisableScript");
  registry.component<AdsActivatorDeActovatorScript>("AdsActivatorDeActovatorScript");
  registry.component<ExtraBigBannerLeftDisableScript>("ExtraBigBannerLeftDisableScript");
  using S = ShowLeftRightExtraBannerScript;
  // The flag is registered although no method of the class reads it, so a scene that sets it still
  // finds the field.
  registry.component<S>("ShowLeftRightExtraBannerScript")
      .field("ShowExtraBigBanner", &S::ShowExtraBigBanner);
}

}  // namespace bf
