// The deer's edge marker: where it is pinned for a target that is not on screen.
#include <gtest/gtest.h>

#include "app/game_types.h"
#include "actors/enemyNaviagtorScript.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/ui/ui.h"
#include "state/GameConstants.h"
#include "tests/support/game_state.h"

namespace {

// Checks the two deer markers in a bare 1280x720 scene of a canvas, a camera and a deer carrying
// enemyNaviagtorScript. One test passes screen points straight to PlaceOffscreen and reads the off
// marker's position back. The other moves the deer, runs whole engine frames and looks at which
// marker is active and whether its image is drawn. The store behind GameConstants has to be bound
// before the script or a test touches the setting, so state is the first member, built before the
// engine and destroyed after it.
class IndicatorTest : public ::testing::Test {
 protected:
  IndicatorTest() : engine(bf::gameRegistry(), log) {  // state first: the store is bound
    log.setEcho(false);
    engine.setScreenSize(1280, 720);
    bf::GameObject* canvas = engine.createObject("Canvas");
    bf::addComponent<bf::Canvas>(*canvas);
    on = marker(canvas, "On");
    off = marker(canvas, "Off");
    bf::GameObject* cam = engine.createObject("Camera");
    camera = bf::addComponent<bf::Camera>(*cam);
    deer = engine.createObject("Deer");
    ens = bf::addComponent<enemyNaviagtorScript>(*deer);
    ens->go = deer->ref();
    ens->setIndicators(on->ref(), off->ref(), camera->refAs<bf::Camera>());
  }
  bf::GameObject* marker(bf::GameObject* parent, const char* name) {
    bf::GameObject* m = engine.createObject(name, parent);
    auto* r = bf::addComponent<bf::UiRect>(*m);
    // Both anchors sit on one corner, so the positions read back count from the canvas corner at
    // (0, 0).
    r->anchorMin = r->anchorMax = {0.0f, 0.0f};
    bf::addComponent<bf::Image>(*m);
    return m;
  }

  bf::test::GameState state;  // a fresh store bound for GameConstants
  bf::Log log;
  bf::Engine engine;
  bf::GameObject* on = nullptr;
  bf::GameObject* off = nullptr;
  bf::Camera* camera = nullptr;
  bf::GameObject* deer = nullptr;
  enemyNaviagtorScript* ens = nullptr;
};

TEST_F(IndicatorTest, EdgeMarkerPlacement) {
  struct Case {
    const char* name;
    glm::vec3 p;
    glm::vec2 expected;
  };
  // The margin is 10 pixels, so x is held to 10..1270 and y to 10..710: (1500, 300) gives (1270,
  // 300). The three rows with a negative z all expect (10, 10), wherever their x and y lie.
  const Case cases[] = {
      // The marker always stays on the screen, at least the margin in from its edges.
      {"on the left edge is pulled in to the margin", {0, 300, 5}, {10, 300}},
      {"beyond the right edge", {1500, 300, 5}, {1270, 300}},
      {"below and left", {-40, -30, 5}, {10, 10}},
      {"above the top", {640, 900, 5}, {640, 710}},
      {"behind: the mirrored point is tested, then clamped", {-50, 2000, -5}, {10, 10}},
      {"behind with the mirror inside the screen", {-300, -200, -5}, {10, 10}},
      {"behind, far right and above", {3000, 5000, -5}, {10, 10}},
      {"in front, within the margin of the bottom edge", {640, 4, 5}, {640, 10}},
  };
  // No frame runs between the call and the reading, so PlaceOffscreen has to move the marker
  // itself. The same marker serves each case, so a result must not depend on the one before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ens->PlaceOffscreen(c.p);
    glm::vec3 at = bf::uiPosition(*off);
    EXPECT_NEAR(at.x, c.expected.x, 1e-3);
    EXPECT_NEAR(at.y, c.expected.y, 1e-3);
  }
  // A cut-out of 80 pixels on the left and a gesture bar of 40 below: the marker keeps clear.
  engine.setSafeArea({80, 0, 0, 40});
  // The margin is added to the inset: 80 + 10 = 90 on the left and 40 + 10 = 50 at the bottom. The
  // right side has no inset and keeps 1270.
  const Case cutOut[] = {
      {"on the left edge, in from the cut-out", {0, 300, 5}, {90, 300}},
      {"under the cut-out but on the screen", {50, 300, 5}, {90, 300}},
      {"below and left", {-40, -30, 5}, {90, 50}},
      {"beyond the right edge, where nothing is cut out", {1500, 300, 5}, {1270, 300}},
  };
  for (const auto& c : cutOut) {
    SCOPED_TRACE(c.name);
    ens->PlaceOffscreen(c.p);
    glm::vec3 at = bf::uiPosition(*off);
    EXPECT_NEAR(at.x, c.expected.x, 1e-3);
    EXPECT_NEAR(at.y, c.expected.y, 1e-3);
  }
  engine.setSafeArea({});
}

TEST_F(IndicatorTest, SwitchHidesMarkersAndTheFirstFrameAfterShowsThemPlaced) {
  deer->setPosition({0, 0, 20});  // straight ahead of the camera
  engine.frame(1.0 / 60);
  EXPECT_TRUE(on->activeSelf());
  EXPECT_FALSE(off->activeSelf());
  // The deer is at x 0, straight ahead, so it projects to half the width: 1280 / 2 = 640.
  EXPECT_NEAR(bf::uiPosition(*on).x, 640, 0.5);
  EXPECT_TRUE(on->getComponent<bf::Image>()->enabled());

  // A setting of 1 hides the markers and 0 shows them. It works on the Image components, while
  // activeSelf tells which of the two markers applies.
  GameConstants::setIndecators(1);
  engine.frame(1.0 / 60);
  EXPECT_FALSE(on->getComponent<bf::Image>()->enabled());
  EXPECT_FALSE(off->getComponent<bf::Image>()->enabled());

  // The deer moves and the setting returns before the same frame, so that single frame must both
  // swap the markers and turn the image on again.
  deer->setPosition({0, 0, -20});  // now behind
  GameConstants::setIndecators(0);
  engine.frame(1.0 / 60);
  EXPECT_FALSE(on->activeSelf());
  EXPECT_TRUE(off->activeSelf());
  EXPECT_TRUE(off->getComponent<bf::Image>()->enabled());
}

}  // namespace
