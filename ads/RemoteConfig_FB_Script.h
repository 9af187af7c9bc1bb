#pragma once
// The remote switches: once per scene load, checks the remote-configuration client, registers
// the defaults, fetches with a cache expiry of zero and, after a successful fetch, stores
// "ShowAdsAndroid" as the ad switch "RemoteConfigCheck" (1 or 0) that the ad manager reads.
// The fetch's continuation does not need the component: an answer that comes after its scene has
// gone is still logged and stored. The client is the engine's (the program adds it); without one
// the component says so in one error line and does nothing.
#include <string>

#include "platform/scene/object.h"
#include "platform/services/remote_config.h"

class RemoteConfig_FB_Script : public bf::Component {
 public:
  bf::remote::DependencyStatus dependencyStatus = bf::remote::DependencyStatus::UnavailableOther;

  bf::remote::FetchTask FetchDataAsync();
  void DisplayData();
  void DebugLog(const std::string& s);

  // The client this component talks to: the engine's, or null.
  static bf::remote::RemoteConfig* client(bf::Engine& engine);

 protected:
  void onStart() override;

 private:
  void FetchComplete(const bf::remote::FetchTask& fetchTask);
  void configureAndFetch();
};
