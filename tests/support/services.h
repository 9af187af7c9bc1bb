#pragma once
// The services a test's own engine runs with, added as the program adds them (app/program.cpp),
// so that a test builds just the world it needs:
//
//   bf::Engine engine(registry, log);
//   bf::test::addServices(engine, {bf::test::Service::Physics, bf::test::Service::Input});
//   bf::ads::HouseAds& ads = bf::test::addHouseAds(engine);
#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "platform/ads/ads.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/scene/engine.h"
#include "platform/input/input.h"
#include "platform/window/focus.h"
#include "platform/window/touch.h"
#include "platform/ui/labels.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/services/remote_config.h"

namespace bf::test {

// In the program's order, which is the order their hooks run in the frame.
enum class Service { Audio, Physics, Navigation, Animation, Input, Labels };

// Adds the named services in the program's order, whatever order they are named in. The sound
// service mixes nothing (no device): its voices still run on the frame's clock. Returns the
// engine's table, to take a service from.
inline Services& addServices(Engine& engine, std::initializer_list<Service> wanted) {
  auto has = [&](Service s) { return std::find(wanted.begin(), wanted.end(), s) != wanted.end(); };
  Services& services = engine.services();
  if (has(Service::Audio)) {
    services.add(std::make_unique<AudioSystem>(engine, nullptr));
  }
  if (has(Service::Physics)) services.add(std::make_unique<PhysicsWorld>(engine));
  if (has(Service::Navigation)) services.add(std::make_unique<NavigationSystem>(engine));
  if (has(Service::Animation)) services.add(std::make_unique<AnimationService>(engine));
  if (has(Service::Input)) {
    services.add(std::make_unique<InputActions>(engine));
    services.add(std::make_unique<TouchInput>(engine));
    services.add(std::make_unique<ControllerFocus>(engine));
  }
  if (has(Service::Labels)) services.add(std::make_unique<Labels>(engine));
  return services;
}

// Every service a scene of the game runs with, except those of the platform's kinds (ads, remote
// configuration, settings, the application, permissions, the store).
inline Services& addWorldServices(Engine& engine) {
  return addServices(engine, {Service::Audio, Service::Physics, Service::Navigation, Service::Animation,
                       Service::Input, Service::Labels});
}

// The desktop's ads service (house ads at their own defaults: loads after 1 s, always filled).
inline ads::HouseAds& addHouseAds(Engine& engine) {
  return engine.services().add<ads::AdsService>(std::make_unique<ads::HouseAds>(engine));
}

// A remote-configuration client over the bundled source with these switches (the game's defaults
// apply to the rest: ads shown).
inline remote::RemoteConfig& addBundledRemote(Engine& engine, std::map<std::string, bool> values = {}) {
  return engine.services().add(std::make_unique<remote::RemoteConfig>(
      engine, std::make_shared<remote::BundledSource>(engine, std::move(values))));
}

}  // namespace bf::test
