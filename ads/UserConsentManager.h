#pragma once
// The consent screen. In the consent scene (build index 0) it asks once, on the first launch,
// whether the player consents to personalised ads, and then hands over to the main menu: 1 s
// after the answer the ad manager is initialised, 5 s later the next scene loads. Later launches
// skip the question: 2 s, initialisation, 5 s, next scene. In other scenes it only offers the
// privacy control, through which the answer can be changed.
#include "platform/scene/object.h"

class UserConsentManager : public bf::Component {
 public:
  bf::Ref<bf::GameObject> TermsPanel;
  bf::Ref<bf::GameObject> PrivacyButton;
  bf::Ref<bf::GameObject> Background;

  void OnClickYes();
  void OnClickNo();
  void LoadNextScene();
  void Loading();

 protected:
  void onCreate() override;  // first active in a scene

 private:
  void answer(bool consent);
};
