// The intro's screens at the two phone sizes the interface is laid out for (1280x720 and the
// wider, shorter 2400x1080): the story's list between the cinema bars and clear of its buttons,
// each row's portrait beside its bubble with room for two lines, and the objective panel on
// screen clear of its skip control. The same screens drawn at 2400x1080 are
// tests/gfx/intro_pictures_test.cpp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/ui/ui_widgets.h"
#include "tests/support/hunt.h"

namespace {

using bf::Rect;

const glm::vec2 kScreens[] = {{1280, 720}, {2400, 1080}};

// Edges may coincide, and each may overshoot by `slack`, half a pixel by default, so float
// rounding in the layout does not fail a fit.
bool inside(const Rect& inner, const Rect& outer, float slack = 0.5f) {
  return inner.min.x >= outer.min.x - slack && inner.min.y >= outer.min.y - slack &&
         inner.max.x <= outer.max.x + slack && inner.max.y <= outer.max.y + slack;
}
// A gap on one axis is enough, and rectangles that only share an edge count as apart.
bool apart(const Rect& a, const Rect& b) {
  return a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
}
std::string describe(const Rect& r) {
  return "[" + std::to_string(r.min.x) + "," + std::to_string(r.min.y) + " .. " +
         std::to_string(r.max.x) + "," + std::to_string(r.max.y) + "]";
}

class IntroScreensTest : public bf::test::HuntTest {
 protected:
  // EXPECT is used because ASSERT cannot leave a function that returns a value. A missing object
  // or UiRect is recorded as a failure with its path, and the empty Rect lets the remaining checks
  // run.
  Rect rectOf(const std::string& path, glm::vec2 screen) {
    bf::GameObject* o = at(path);
    EXPECT_NE(o, nullptr) << path;
    auto* r = o ? o->getComponent<bf::UiRect>() : nullptr;
    EXPECT_NE(r, nullptr) << path;
    return r ? r->screenRect(screen) : Rect{};
  }
  // The story's list with every row in it, placed as the renderer places them.
  void storyToTheEnd() {
    // The last argument keeps the parachute from landing at once, so the story can play out.
    ASSERT_NO_FATAL_FAILURE(loadHunt(0, {}, 0, false));
    // Steps one frame at a time for at most 60 s of game time (3600 frames) and stops once the
    // play button shows. If it never does, the loop still ends and the next check fails.
    for (int f = 0; f < 60 * bf::test::kFps && !shown("/AeroPlane/StoryCanvas/PlayButton"); ++f)
      frames(1);
    ASSERT_TRUE(shown("/AeroPlane/StoryCanvas/PlayButton"));
    at("/AeroPlane/StoryCanvas/Conversation/Content")
        ->getComponent<bf::VerticalLayoutGroup>()
        ->layout();
  }
};

TEST_F(IntroScreensTest, TheStorysListAndButtonsFitBetweenTheBarsOnBothScreens) {
  ASSERT_NO_FATAL_FAILURE(storyToTheEnd());
  const std::string canvas = "/AeroPlane/StoryCanvas";
  at(canvas + "/SkipButton")->setActive(true);  // measured together, though never shown together
  for (glm::vec2 screen : kScreens) {
    SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)) + "x" +
                 std::to_string(static_cast<int>(screen.y)));
    const Rect full{{0, 0}, screen};
    const Rect top = rectOf(canvas + "/TopBar", screen),
               bottom = rectOf(canvas + "/BottomBar", screen);
    // y grows upwards, so the band runs from the bottom bar's upper edge to the top bar's lower
    // edge.
    const Rect band{{0, bottom.max.y}, {screen.x, top.min.y}};
    const Rect list = rectOf(canvas + "/Conversation", screen);
    EXPECT_TRUE(inside(list, band)) << describe(list) << " in " << describe(band);
    // The limit is 324 pixels on the 720 screen and 486 on the 1080 one.
    EXPECT_GT(list.size().y, 0.45f * screen.y) << "room for three rows and more";
    for (const char* b : {"/SkipButton", "/PlayButton"}) {
      const Rect button = rectOf(canvas + b, screen);
      EXPECT_TRUE(inside(button, bottom) && inside(button, full)) << b << " " << describe(button);
    }
    const auto& rows = at(canvas + "/Conversation/Content")->children();
    // Checked first, because the loop below would pass without testing anything if the list were
    // empty.
    ASSERT_EQ(rows.size(), 4u);
    for (const auto& row : rows) {
      SCOPED_TRACE(row->name());
      const std::string path = row->path();
      const Rect portrait = rectOf(path + "/Portrait", screen),
                 bubble = rectOf(path + "/Bubble", screen);
      const Rect message = rectOf(path + "/Bubble/Message", screen),
                 name = rectOf(path + "/Bubble/Name", screen);
      // Only the left and right edges are held to the list; how high a row sits in it is not
      // checked here.
      EXPECT_GE(portrait.min.x, list.min.x);
      EXPECT_LE(portrait.max.x, list.max.x);
      EXPECT_GE(bubble.min.x, list.min.x);
      EXPECT_LE(bubble.max.x, list.max.x);
      EXPECT_TRUE(apart(portrait, bubble)) << describe(portrait) << " " << describe(bubble);
      EXPECT_TRUE(inside(message, bubble) && inside(name, bubble));
      EXPECT_TRUE(apart(name, message));
      const float scale = at(path)->getComponent<bf::UiRect>()->scale(screen);
      auto* text = at(path + "/Bubble/Message")->getComponent<bf::Text>();
      // Font size times scale is in screen pixels, like the rectangles. At the smallest size
      // accepted below, 20 pixels, the message box must be at least 44 high.
      EXPECT_GE(message.size().y, 2.2f * text->fontSize * scale) << "two lines of the message fit";
      EXPECT_GE(text->fontSize * scale, 20.0f) << "readable on a phone held at arm's length";
    }
  }
}

TEST_F(IntroScreensTest, TheObjectivePanelIsOnScreenBelowTheBarAndClearOfItsSkip) {
  // Levels count from 0, so index 3 goes with Level4 in the panel's path.
  ASSERT_NO_FATAL_FAILURE(loadHunt(3, {}, 0, false));
  const std::string panel = "/IntroScenery/Level4/Briefing/BriefingCamera/ObjectiveCanvas/Panel";
  for (glm::vec2 screen : kScreens) {
    SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)));
    const Rect box = rectOf(panel, screen);
    const Rect top = rectOf("/Parashoot/DescentCanvas/TopBar", screen);
    EXPECT_TRUE(inside(box, {{0, 0}, {screen.x, top.min.y}})) << describe(box);
    EXPECT_TRUE(apart(rectOf(panel + "/Objective", screen), rectOf(panel + "/SkipButton", screen)));
    EXPECT_TRUE(inside(rectOf(panel + "/SkipButton", screen), box));
  }
}

}  // namespace
