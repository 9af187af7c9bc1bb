// The parachute's point mover, frame by frame, and its report to the intro.
#include <gtest/gtest.h>

#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "tests/support/frame_fixture.h"
#include "story/GameSceneManager.h"
#include "story/movetoApointScript.h"

namespace {

using ParachuteMoverTest = bf::test::FrameTest;

TEST_F(ParachuteMoverTest, ParachuteMovesHalfAUnitAFrameAndReportsArrivalWithin30) {
  struct Case {
    const char* name;
    float distance;
    int framesMoving;  // frames on which it moves before the frame that reports arrival
  };
  const Case cases[] = {
      {"starts within the arrival distance", 29.0f, 0},
      {"starts exactly at it", 30.0f, 0},
      {"40.25 away: 21 frames, the last from 30.25 to 29.75", 40.25f, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bf::GameObject* start = point("Start", {0, 100, 0});
    start->setEulerAngles({0, 90, 0});
    bf::GameObject* goal = point("Goal", {0, 100 - c.distance, 0});
    bf::GameObject* intro = engine.createObject("Intro");
    auto* gsm = bf::addComponent<GameSceneManager>(*intro);
    bf::GameObject* chute = engine.createObject("Parachute");
    chute->setActive(false);
    gsm->parashoot = chute->ref();
    auto* mover = bf::addComponent<movetoApointScript>(*chute);
    mover->ObjectSetter(start->ref(), goal->ref(), gsm->refAs<GameSceneManager>());
    chute->setActive(true);  // first active: jumps to the start point and takes its rotation
    EXPECT_FLOAT_EQ(chute->position().y, 100.0f);
    EXPECT_NEAR(chute->eulerAngles().y, 90.0f, 1e-3);

    for (int f = 0; f < c.framesMoving; ++f) {
      frames(1);
      ASSERT_TRUE(chute->activeSelf()) << "arrived early, on frame " << f + 1;
      EXPECT_NEAR(100.0f - chute->position().y, 0.5f * (f + 1), 1e-3);
    }
    frames(1);  // the arrival: the parachute is put away
    EXPECT_FALSE(chute->activeSelf());
    EXPECT_NEAR(chute->eulerAngles().y, 90.0f, 1e-3) << "the rotation is the start point's";
    for (bf::GameObject* o : {start, goal, intro, chute}) engine.destroy(o);
    frames(1);
  }
}

}  // namespace
