#pragma once
// A bare engine over the game's registry for tests of small components: points to move between
// and frames of a given length.
#include <gtest/gtest.h>

#include <glm/vec3.hpp>

#include "app/game_types.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"

namespace bf::test {

class FrameTest : public ::testing::Test {
 protected:
  FrameTest() : engine(gameRegistry(), log) { log.setEcho(false); }

  GameObject* point(const char* name, glm::vec3 at) {
    GameObject* p = engine.createObject(name);
    p->setPosition(at);
    return p;
  }
  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }

  Log log;
  Engine engine;
};

}  // namespace bf::test
