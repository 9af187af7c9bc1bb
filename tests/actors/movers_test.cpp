// The waypoint patrol and the spinners, frame by frame.
#include <gtest/gtest.h>

#include <vector>

#include "actors/movers.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "tests/support/frame_fixture.h"

namespace {

using MoversTest = bf::test::FrameTest;

// Runs the patrol for 400 frames and sorts each one into a move or a switch. A frame that changes
// the waypoint must not move the bird at all, and any other frame must move it one unit. The
// recorded waypoints must then cycle 0, 1, 2, 0, 1 and so on.
TEST_F(MoversTest, PatrolLoopsThroughItsWaypointsAndHoldsStillOnASwitch) {
  bf::GameObject* a = point("A", {0, 0, 20});
  bf::GameObject* b = point("B", {30, 0, 20});
  bf::GameObject* c = point("C", {30, 0, 60});
  bf::GameObject* bird = engine.createObject("Bird");
  // The object is inactive while it is built, so the script has its waypoints by the time it
  // wakes.
  bird->setActive(false);
  auto* patrol = bf::addComponent<ObjectMoveToScript>(*bird);
  patrol->MoveToPoints = {a->ref(), b->ref(), c->ref()};
  bird->setActive(true);
  EXPECT_NEAR(bird->eulerAngles().y, 0.0f, 1e-3) << "faces the first waypoint at once";

  // Starts with 0 because the first waypoint is never seen as a change.
  std::vector<int> visits = {0};
  for (int f = 0; f < 400; ++f) {
    glm::vec3 before = bird->position();
    int was = patrol->waypoint();
    frames(1);
    float moved = glm::distance(before, bird->position());
    if (patrol->waypoint() != was) {
      visits.push_back(patrol->waypoint());
      EXPECT_FLOAT_EQ(moved, 0.0f) << "moved on the frame it switched, frame " << f;
    } else {
      EXPECT_NEAR(moved, 1.0f, 1e-4) << "frame " << f;
    }
  }
  // Five visits are needed to cover the wrap from 2 back to 0 and the step after it. Without this
  // check a patrol that never switched would pass the loop below.
  ASSERT_GE(visits.size(), 5u);
  for (size_t i = 0; i < visits.size(); ++i) EXPECT_EQ(visits[i], static_cast<int>(i % 3));
}

TEST_F(MoversTest, PatrolWithOneWaypointStopsWithinReach) {
  bf::GameObject* a = point("A", {0, 0, 25});
  bf::GameObject* bird = engine.createObject("Bird");
  auto* patrol = bf::addComponent<ObjectMoveToScript>(*bird);
  patrol->MoveToPoints = {a->ref()};
  frames(100);
  EXPECT_EQ(patrol->waypoint(), 0);
  // The bird starts 25 away and halts about 10 short of the waypoint, so some 15 steps suffice and
  // 100 frames leave plenty. The tolerance of 1 is one step's length.
  EXPECT_NEAR(glm::distance(bird->position(), a->position()), 10.0f, 1.0f);
  glm::vec3 held = bird->position();
  frames(10);
  EXPECT_EQ(bird->position(), held);
}

TEST_F(MoversTest, SpinnersTurnInGameTimeAndHoldTheOtherAxes) {
  struct Case {
    const char* name;
    std::function<void(bf::GameObject&)> add;
    glm::vec3 after1s;  // Euler angles after one second at 90 degrees a second
  };
  // In rotatealongYScript the field rotateSpeedz drives the y axis. The helper also holds z at 180
  // rather than 0.
  const Case cases[] = {
      {"z spinner", [](bf::GameObject& o) { bf::addComponent<roateAlongZScript>(o)->rotateSpeedz = 90; },
       {0, 0, 90}},
      {"y spinner", [](bf::GameObject& o) { bf::addComponent<rotatealongYScript>(o)->rotateSpeedz = 90; },
       {0, 90, 0}},
      {"helper", [](bf::GameObject& o) { bf::addComponent<rotationScriptHelper>(o)->rotateSpeedy = 90; },
       {0, 90, 180}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bf::GameObject* prop = engine.createObject("Prop");
    c.add(*prop);
    // A frame of no length lets the spinner start without turning, so the tilt set next is in
    // place before the first real turn. Ten frames of 0.1 s at 90 degrees a second then give 90.
    frames(1, 0.0);  // start
    prop->setEulerAngles({25, 0, 0});  // something else tilts it: the spinner straightens it
    frames(10, 0.1);
    glm::vec3 e = prop->eulerAngles();
    EXPECT_NEAR(e.x, c.after1s.x, 0.05);
    EXPECT_NEAR(e.y, c.after1s.y, 0.05);
    EXPECT_NEAR(e.z, c.after1s.z, 0.05);
    engine.setTimeScale(0.0);
    frames(10, 0.1);
    // The sum of y and z lets one check serve all three spinners: 90, 90 and 90 + 180 = 270. The
    // frames still carry real time, but at time scale 0 the angle must stay.
    EXPECT_NEAR(prop->eulerAngles().y + prop->eulerAngles().z, c.after1s.y + c.after1s.z, 0.05)
        << "spins in game time";
    // The engine is shared by the cases, so a scale left at 0 would keep the next spinner from
    // turning.
    engine.setTimeScale(1.0);
    engine.destroy(prop);
    frames(1, 0.0);
  }
}

}  // namespace
