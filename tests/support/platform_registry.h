#pragma once
// A registry of the engine's own types and nothing of a game's, made once, for engine tests whose
// engines need no types or libraries of their own (they leave it as it is).
#include "platform/scene/registry.h"

namespace bf::test {

inline Registry& platformRegistry() {
  static Registry* registry = [] {
    auto* r = new Registry();
    registerPlatformTypes(*r);
    return r;
  }();
  return *registry;
}

}  // namespace bf::test
