#pragma once
// The hunt scene's parachute landed at once, as if the intro were over: the level starts.
#include <gtest/gtest.h>

#include "platform/scene/engine.h"
#include "story/GameSceneManager.h"

namespace bf::test {

inline void landNow(Engine& engine) {
  GameObject* intro = engine.findByPath("/Intro");
  auto* g = intro ? intro->getComponent<GameSceneManager>() : nullptr;
  ASSERT_NE(g, nullptr) << "the hunt scene has no intro to land";
  g->parachootReached();
}

}  // namespace bf::test
