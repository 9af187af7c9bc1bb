// The shipped levels as a player meets them: where fleeing deer go, where the walkers stand and
// whether a bullet stops on them, and that an idle hunter's level does not escape early.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/CiviliaAnimationScript.h"
#include "actors/walkingNodes.h"
#include "platform/physics/physics.h"
#include "platform/player/shooter.h"
#include "tests/level/mode_hunt.h"

namespace {

using bf::GameObject;
using bf::test::ModeHuntTest;

class LevelDesignTest : public ModeHuntTest {
 protected:
  // The walking nodes of the selected level, with their kinds.
  struct Node {
    GameObject* object;
    int kind;
    GameObject* civilian;
  };
  std::vector<Node> nodes() const {
    std::vector<Node> out;
    auto add = [&](auto* n) { out.push_back({&n->object(), n->State, n->Civilian.get()}); };
    for (auto& child : at(levelPath() + "/Nodes")->children()) {
      if (auto* n = child->getComponent<CivilianWalkingNodeScript>()) add(n);
      if (auto* n = child->getComponent<civilianwalkingNodeAssaultScript>()) add(n);
    }
    return out;
  }
  // Degrees between the hunter's view ahead from his start point and the way to a point.
  float offAhead(glm::vec3 p) const {
    GameObject* start = level().gameSpawners.get();
    glm::vec3 ahead = start->rotation() * glm::vec3(0, 0, 1);
    glm::vec2 a(ahead.x, ahead.z), d(p.x - start->position().x, p.z - start->position().z);
    return glm::degrees(std::acos(glm::dot(glm::normalize(a), glm::normalize(d))));
  }
  float across(glm::vec3 a, glm::vec3 b) const { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
  // The shortest reach of the mode's guns.
  float reach() const {
    float r = 1e9f;
    for (bf::Component* c : engine.componentsOfType(*bf::TypeOf<bf::Gun>::info)) {
      for (const GameObject* o = c->gameObject(); o; o = o->parent())
        if (o == at(playerPath())) r = std::min(r, static_cast<bf::Gun*>(c)->range);
    }
    return r;
  }
};

// Every level: the run-away point lies in front of the hunter, within the guns' reach, well clear
// of the fail nodes; a walker stands where a deer comes to watch him, on the hunter's line of fire
// past it.
TEST_P(LevelDesignTest, FleeingDeerStayInReachAndWalkersStandInTheLineOfFire) {
  for (int k = 0; k < kLevels; ++k) {
    SCOPED_TRACE(levelPath(k));
    ASSERT_NO_FATAL_FAILURE(loadHunt(k));
    const glm::vec3 start = level().gameSpawners->position();
    const glm::vec3 runAway = level().RunAwayNode->position();
    EXPECT_LT(offAhead(runAway), 45.0f) << "in the hunter's field of fire";
    EXPECT_GT(across(start, runAway), 30.0f);
    EXPECT_LT(across(start, runAway), std::min(120.0f, reach())) << "within reach";
    int walkers = 0;
    for (const Node& n : nodes()) {
      if (n.kind == 8) {
        EXPECT_GT(across(n.object->position(), runAway), 40.0f) << n.object->path();
      }
      if (n.kind != 5 || !n.civilian) continue;
      ++walkers;
      const glm::vec3 civ = n.civilian->position(), node = n.object->position();
      EXPECT_LT(std::abs(offAhead(civ) - offAhead(node)), 8.0f) << n.civilian->path() << " beside the line of fire";
      EXPECT_GT(across(start, civ), across(start, node)) << n.civilian->path() << " past the deer";
      // The chain of this node is walked: deer take the spawn points in turn.
      const std::string chain = n.object->name().substr(1, n.object->name().find('_') - 1);
      EXPECT_LT(std::stoi(chain), level().enemycount) << n.object->path() << " is on a chain no deer walks";
    }
    if (k == 0) {
      EXPECT_GE(walkers, 1) << "the first level shows a walker";
    }
  }
}

// A bullet aimed at a walker stops on him, as on a deer.
TEST_P(LevelDesignTest, ABulletStopsOnAWalker) {
  ASSERT_NO_FATAL_FAILURE(loadHunt(0));
  frames(2);
  const auto& walkers = at(levelPath() + "/Civilians")->children();
  ASSERT_FALSE(walkers.empty());
  GameObject& walker = *walkers.front();
  bf::PhysicsWorld* world = bf::physicsOf(engine);
  ASSERT_NE(world, nullptr);
  const glm::vec3 eye = level().gameSpawners->position() + glm::vec3(0, 1.6f, 0);
  const glm::vec3 chest = walker.position() + glm::vec3(0, 1.2f, 0);
  auto hit = world->raycast(eye, glm::normalize(chest - eye), 500.0f);
  ASSERT_TRUE(hit.has_value()) << "the ray went through";
  GameObject* struck = hit->gameObject();
  bool onWalker = false;
  for (GameObject* o = struck; o; o = o->parent()) onWalker = onWalker || o == &walker;
  EXPECT_TRUE(onWalker) << "struck " << (struck ? struck->path() : "nothing");
}

// With no shot fired, no deer of the first level reaches a fail node before three quarters of the
// clock have run (coarse frames keep it short; the play-testing tool measures every level).
TEST_P(LevelDesignTest, AnIdleHuntersFirstLevelDoesNotEscapeBeforeThreeQuartersOfTheClock) {
  for (int seed : {1, 4}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    engine.random().seed(seed);
    ASSERT_NO_FATAL_FAILURE(loadHunt(0));
    const int clock = level().LevelTimer;
    const int frames = static_cast<int>(0.75 * clock / 0.05);
    for (int f = 0; f < frames && !shown("/Canvas/LevelFail"); ++f) engine.frame(0.05);
    EXPECT_FALSE(shown("/Canvas/LevelFail")) << "failed with " << level().LevelTimer << " s left";
    EXPECT_LE(level().LevelTimer, clock / 4 + 1);
    engine.loadScene(0);
    engine.frame(0.05);
  }
}

INSTANTIATE_TEST_SUITE_P(BothModes, LevelDesignTest, ::testing::Values(0, 1), bf::test::modeName);

}  // namespace
