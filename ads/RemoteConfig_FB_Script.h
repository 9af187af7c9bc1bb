#pragma once
// The remote switches: once per scene load, checks the remote-configuration client, registers
// the defaults, fetches with a cache expiry of zero and, after a successful fetch, stores
// "ShowAdsAndroid" as the ad switch "RemoteConfigCheck" (1 or 0) that the ad manager reads.
// The fetch's continuation does not need the component: an answer that comes after its scene has
// gone is still logged and stored (with the program's client; a client the component made for
// itself goes with it, and its fetch with it).
#include <memory>
#include <string>

#include "platform/object.h"
#include "platform/remote_config.h"

class RemoteConfig_FB_Script : public bf::Component {
 public:
  ~RemoteConfig_FB_Script() override;

  bf::remote::DependencyStatus dependencyStatus = bf::remote::DependencyStatus::UnavailableOther;

  bf::remote::FetchTask FetchDataAsync();
  void DisplayData();
  void DebugLog(const std::string& s);

  // The client this component talks to: the one attached to the program, else its own.
  static bf::remote::RemoteConfig* client();

 protected:
  void onStart() override;

 private:
  void FetchComplete(const bf::remote::FetchTask& fetchTask);
  void configureAndFetch();

  // The client this component attached itself, when the program had none; it goes with the
  // component.
  std::unique_ptr<bf::remote::RemoteConfig> ownClient_;
};
