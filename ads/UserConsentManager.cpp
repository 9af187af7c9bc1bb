/*
 * Tells a first launch from later ones by the stored TermsShown flag, then moves on through
 * delayed calls, from onCreate or answer to LoadNextScene and on to Loading, each named by a
 * string that must match its method.
 */
#include "ads/UserConsentManager.h"

#include "ads/AdsPlugin.h"
#include "ads/MediationSettings.h"
#include "platform/scene/engine.h"
#include "platform/services/store.h"

void UserConsentManager::onCreate() {
  if (engine().activeSceneIndex() != 0) {
    show(Background, false);
    show(PrivacyButton, true);
    return;
  }
  if (bf::Prefs::getInt("TermsShown") != 0) {
    MediationSettings::userConsent = bf::Prefs::getInt("userConsent") != 0;
    invoke("LoadNextScene", 2.0);
    return;
  }
  show(TermsPanel, true);
}

void UserConsentManager::OnClickYes() {
  answer(true);
}
void UserConsentManager::OnClickNo() {
  answer(false);
}

void UserConsentManager::answer(bool consent) {
  // Written to the store for later launches and to MediationSettings for this one.
  bf::Prefs::setInt("userConsent", consent ? 1 : 0);
  bf::Prefs::setInt("TermsShown", 1);
  MediationSettings::userConsent = consent;
  show(TermsPanel, false);
  // An answer changed in another scene loads nothing, so the player stays there.
  if (engine().activeSceneIndex() == 0) invoke("LoadNextScene", 1.0);
}

void UserConsentManager::LoadNextScene() {
  if (AdsPlugin* ads = AdsPlugin::Instance(engine()))
    ads->initiliazePlugin(MediationSettings::userConsent);
  invoke("Loading", 5.0);
}

void UserConsentManager::Loading() {
  engine().loadScene(engine().activeSceneIndex() + 1);
}
