#pragma once
// An engine with the ad manager on one object, the test's own house-ads service as the engine's
// ads service, and the class-wide ad state back at program start before and after. Frames are 1/60 s of real time.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "ads/AdsPlugin.h"
#include "ads/MediationSettings.h"
#include "platform/ads/ads.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/ui/ui.h"
#include "tests/support/game_state.h"

namespace bf::test {

constexpr int kAdFps = 60;

inline void resetAdState() {
  AdsPlugin::resetClassState();
  MediationSettings::reset();
}

class AdsFixture : public ::testing::Test {
 public:
  AdsFixture()
      : engine(gameRegistry(), state.log),
        service(engine.services().add<ads::AdsService>(std::make_unique<ads::HouseAds>(engine))) {
    resetAdState();
    service.recordCalls(true);
    GameObject* o = engine.createObject("AdsManager");
    plugin = addComponent<AdsPlugin>(*o);
  }
  ~AdsFixture() override { resetAdState(); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / kAdFps);
  }
  void seconds(double s) { frames(static_cast<int>(std::lround(s * kAdFps))); }
  // Long enough for any load of the service to report.
  void settle() { seconds(service.latency() + 0.2); }

  void adsOn() { state.store.setInt("RemoteConfigCheck", 1); }
  void initialise(bool consent = true) {
    plugin->initiliazePlugin(consent);
    service.clearCalls();
    state.log.take();
  }

  // The service's calls as text, oldest first, and then forgotten.
  std::vector<std::string> takeCalls() {
    std::vector<std::string> out;
    for (const auto& c : service.calls()) out.push_back(c.text());
    service.clearCalls();
    return out;
  }
  std::vector<std::string> takeLog() {
    std::vector<std::string> out;
    for (const auto& l : state.log.take()) out.push_back(l.text);
    return out;
  }
  std::vector<std::string> onScreen() const {
    std::vector<std::string> out;
    for (const auto& b : service.bannersOnScreen())
      out.push_back(b.unit + " " + std::to_string(b.size.width) + "x" +
                    std::to_string(b.size.height) + " " + ads::positionName(b.position));
    return out;
  }

  GameState state;
  Engine engine;
  ads::HouseAds& service;
  AdsPlugin* plugin = nullptr;
};

}  // namespace bf::test
