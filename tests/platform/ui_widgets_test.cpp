// The menus' user-interface parts without drawing: the column layout, the scrolling list (clamping,
// drags, the wheel, new rows), rich text links, toggles and sliders, and their bindings as the
// scene loader reads them. Scenes are small JSON documents loaded through the engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/window/pointer.h"
#include "platform/input/input.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "tests/support/temp_dir.h"
#include "tests/support/services.h"

namespace {

using bf::GameObject;
using bf::Json;
using bf::Rect;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Stands for the game's components that controls are bound to: records what reached it.
class Probe : public bf::Component {
 public:
  // One entry for each call, in the order the calls came. Tests compare the whole list, so a
  // binding that runs twice, or runs when it should stay quiet, shows up as a mismatch.
  std::vector<std::string> calls;
  void On() { calls.push_back("On"); }
  void Off() { calls.push_back("Off"); }
  void Volume(float v) { calls.push_back("Volume " + bf::formatFloat(v)); }
  // Takes an integer so that a slider binding to it has the wrong parameter type; the scene that
  // names it is expected to be refused at load.
  void Level(int v) { calls.push_back("Level " + std::to_string(v)); }
  // Records no arguments, since the one binding to it is expected to be refused at load before any
  // call can happen.
  void Pair(float a, float b) { calls.push_back("Pair"); }
  void Say(std::string s) { calls.push_back("Say " + s); }
};

// Adds a row to a list when asked, from its own update: what a conversation player does.
class RowMaker : public bf::Component {
 public:
  // Filled by the scene loader from a path in the scene's JSON, through the field registered in
  // the fixture's constructor.
  bf::Ref<GameObject> into;
  // Rows still to be made. A test sets it between frames and the next update counts it down to
  // zero, so the rows come once and not in every frame.
  int pending = 0;

 protected:
  void onUpdate() override {
    // The rows appear during the update, ahead of the list's late update in the same frame. That
    // order is what lets a test expect them to be laid out after a single frame.
    for (; pending > 0; --pending) engine().instantiate(bf::TemplateRef{"Row"}, into.get());
  }
};

// Owns a whole small engine for each test. A test may call load several times: the registry, log
// and directory stay, while the library and engine are made anew. No frame runs unless the test
// calls frame(), so checks made right after load see the state the loader left.
class UiWidgetsTest : public ::testing::Test {
 protected:
  UiWidgetsTest() {
    bf::registerPlatformTypes(registry);
    // These names are the ones binding strings use: "/Game:Probe.On" is the object's path, the
    // component's name and the operation's name.
    registry.component<Probe>("Probe")
        .op("On", &Probe::On)
        .op("Off", &Probe::Off)
        .op("Volume", &Probe::Volume)
        .op("Level", &Probe::Level)
        .op("Pair", &Probe::Pair)
        .op("Say", &Probe::Say);
    registry.component<RowMaker>("RowMaker").field("into", &RowMaker::into);
    log.setEcho(false);
  }

  // Loads the document as the running scene; false with the loader's message when refused.
  bool load(const std::string& objects, std::string* error = nullptr) {
    // The old engine holds a raw pointer to the old library, so it has to go before the library is
    // replaced below.
    engine.reset();
    dir.write("build.json", R"({"scenes": [{"name": "Probe", "file": "probe.json"}]})");
    // The text lands inside the array as it is, so a caller can pass several root objects by
    // joining them with commas.
    dir.write("probe.json", R"({"objects": [)" + objects + "]}");
    library = std::make_unique<bf::SceneLibrary>(dir.path(), registry);
    std::string why;
    EXPECT_TRUE(library->loadBuildList(why)) << why;
    // The template that RowMaker and the refresh test instantiate. Its height of 50 is what their
    // expected offsets are built on: two new rows add 100 units.
    library->addTemplate("Row", Json::parse(R"({"name": "Row", "components": [
        {"type": "UiRect", "sizeDelta": [200, 50]}]})"));
    engine = std::make_unique<bf::Engine>(registry, log);
    bf::test::addWorldServices(*engine);
    // The size is read from the fixture's field here, so a test must change `screen` before it
    // calls load; a later change does not reach the running engine.
    engine->setScreenSize(screen.x, screen.y);
    engine->setSceneLibrary(library.get());
    bool loaded = engine->loadSceneNow(0);
    if (!loaded && error) {
      // Taking the lines empties the log. Lines of every level are joined without a separator,
      // which is enough for the substring checks made on them. After a successful load they stay
      // in the log for errors() to find.
      for (const auto& l : log.take()) *error += l.text;
    }
    return loaded;
  }
  void frame() { engine->frame(1.0 / 60.0); }

  // A missing object fails the test but does not stop it, and null is returned, so a caller that
  // goes on to use the pointer needs the object to exist.
  GameObject* at(const char* path) {
    GameObject* o = engine->findByPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  // Null when the object is missing, which at() reports, or when it has no such component, which
  // is reported nowhere here.
  template <class T>
  T* get(const char* path) {
    GameObject* o = at(path);
    return o ? o->getComponent<T>() : nullptr;
  }
  // In screen pixels with y growing upwards: max.y is the top edge. Tests divide by the canvas
  // scale to get back to reference units. The object must have a UiRect.
  Rect rect(const char* path) { return get<bf::UiRect>(path)->screenRect(); }
  // Drains the whole log and keeps the errors, so each call tells what was logged since the one
  // before. Calling it and dropping the result clears what came earlier.
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const auto& l : log.take()) {
      if (l.level == bf::LogLevel::Error) out.push_back(l.text);
    }
    return out;
  }

  // Equal to the reference resolution of the test canvas, so one unit is one pixel until a test
  // picks another size.
  glm::ivec2 screen{1280, 720};
  // The order of these members matters. They are destroyed from the last to the first, so the
  // engine goes before the library, log and registry it was given, and the library before the
  // directory it reads.
  bf::Registry registry;
  bf::Log log;
  bf::test::TempDir dir;
  std::unique_ptr<bf::SceneLibrary> library;
  std::unique_ptr<bf::Engine> engine;
};

// A canvas of 1280x720 reference units with one child; `inside` is the child's JSON tail.
std::string canvas(const std::string& children) {
  // The result is one complete object, so callers can append ", {...}" to it to place another root
  // object beside the canvas.
  return R"({"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
             "children": [)" +
         children + "]}";
}

// --- layout -------------------------------------------------------------------------------------

TEST_F(UiWidgetsTest, ColumnPlacesActiveRowsTopDownWithSpacingAndPaddingInReferenceUnits) {
  struct Case {
    const char* name;
    glm::ivec2 screen;  // the canvas scale is screen / 1280x720
    std::string group;  // fields of the VerticalLayoutGroup
    // Expected rectangles of rows A, B (C is inactive), in reference units from the container's
    // top-left corner: left, top, width, height.
    glm::vec4 a, b;
    float height;  // the container's own height
  };
  // Padding reads left, right, top, bottom. In the first case the width is 300 - 5 - 15 = 280, A
  // starts at 20, B at 20 + 40 + 10 = 70, and the height is 70 + 60 + 30 = 160. The inactive C,
  // 500 tall, adds neither height nor spacing. Centred rows share the width left by the padding:
  // 20 + (280 - 100) / 2 = 110 for A and 20 + (280 - 50) / 2 = 135 for B. On the right, A starts
  // at 300 - 10 - 100 = 190.
  const std::vector<Case> cases = {
      {"stretched rows, spacing and padding", {1280, 720},
       R"("spacing": 10, "padding": [5, 15, 20, 30])", {5, 20, 280, 40}, {5, 70, 280, 60}, 160},
      {"the same under a canvas scale of 2", {2560, 1440},
       R"("spacing": 10, "padding": [5, 15, 20, 30])", {5, 20, 280, 40}, {5, 70, 280, 60}, 160},
      {"rows keep their width on the left", {1280, 720},
       R"("spacing": 0, "stretchWidth": false, "padding": [5, 15, 0, 0])", {5, 0, 100, 40}, {5, 40, 50, 60}, 100},
      {"centred rows", {1280, 720},
       R"("spacing": 0, "stretchWidth": false, "childAlignment": "center", "padding": [20, 0, 0, 0])",
       {110, 0, 100, 40}, {135, 40, 50, 60}, 100},
      {"right-aligned rows", {1280, 720},
       R"("spacing": 4, "stretchWidth": false, "childAlignment": "right", "padding": [0, 10, 0, 0])",
       {190, 0, 100, 40}, {240, 44, 50, 60}, 104},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen = c.screen;
    // Rows start with anchors, pivots and positions the layout must override.
    ASSERT_TRUE(load(canvas(R"({"name": "List", "components": [
        {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [300, 10]},
        {"type": "VerticalLayoutGroup", )" + c.group + R"(}],
      "children": [
        {"name": "A", "components": [{"type": "UiRect", "sizeDelta": [100, 40], "pivot": [0.2, 0.7],
                                      "anchoredPosition": [33, 44]}]},
        {"name": "C", "active": false, "components": [{"type": "UiRect", "sizeDelta": [100, 500]}]},
        {"name": "B", "components": [{"type": "UiRect", "sizeDelta": [50, 60], "anchorMin": [0, 0],
                                      "anchorMax": [1, 0.5]}]}]})")));
    // Called directly, so the result does not depend on a frame having run.
    get<bf::VerticalLayoutGroup>("/Canvas/List")->layout();
    float s = static_cast<float>(c.screen.x) / 1280.0f;
    // Read after the layout, because the layout changes the container's height from the 10 given
    // in the scene.
    Rect list = rect("/Canvas/List");
    // Turns a pixel rectangle into units from the container's top-left corner. As y grows upwards,
    // the distance from the top is the container's max.y less the row's. At a scale of 2, B's top
    // lies 140 pixels down, which gives the same 70 as at a scale of 1.
    auto expectAt = [&](const char* path, glm::vec4 want) {
      SCOPED_TRACE(path);
      Rect r = rect(path);
      EXPECT_NEAR((r.min.x - list.min.x) / s, want.x, 0.01f);
      EXPECT_NEAR((list.max.y - r.max.y) / s, want.y, 0.01f);
      EXPECT_NEAR(r.size().x / s, want.z, 0.01f);
      EXPECT_NEAR(r.size().y / s, want.w, 0.01f);
    };
    expectAt("/Canvas/List/A", c.a);
    expectAt("/Canvas/List/B", c.b);
    EXPECT_NEAR(list.size().y / s, c.height, 0.01f);
    // The container grew downwards from its top, where its pivot holds it.
    EXPECT_NEAR(list.max.y, c.screen.y, 0.01f);
  }
}

// With anchors stretched over a parent 300 tall, a size delta counts on top of the parent's
// height. To end 500 tall the content needs a delta of 200; writing the rows' height of 500
// straight into it would give 800.
TEST_F(UiWidgetsTest, ColumnStretchedUpAndDownStillEndsAsTallAsItsRows) {
  ASSERT_TRUE(load(canvas(R"({"name": "View", "components": [{"type": "UiRect", "sizeDelta": [400, 300]}],
      "children": [{"name": "Content", "components": [
        {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]},
        {"type": "VerticalLayoutGroup", "spacing": 0, "padding": [0, 0, 0, 0]}],
        "children": [{"name": "A", "components": [{"type": "UiRect", "sizeDelta": [10, 500]}]}]}]})")));
  get<bf::VerticalLayoutGroup>("/Canvas/View/Content")->layout();
  EXPECT_NEAR(rect("/Canvas/View/Content").size().y, 500.0f, 0.01f);
}

// --- the scrolling list -------------------------------------------------------------------------

// A viewport 300 units tall over `rows` rows of 100 (no spacing): the content overflows by
// rows * 100 - 300.
std::string scrollList(int rows, const std::string& scrollFields = "") {
  // `scrollFields` is pasted right after the content field, so it must be empty or begin with a
  // comma. The content is anchored along the viewport's top with its pivot there, so it grows
  // downwards as rows are added, and its height of 0 in the scene is replaced by the layout's.
  std::string kids;
  for (int i = 0; i < rows; ++i) {
    // The comma goes before each row but the first, so zero rows still give a valid empty array.
    kids += std::string(i ? "," : "") + R"({"name": "R)" + std::to_string(i) +
            R"(", "components": [{"type": "UiRect", "sizeDelta": [100, 100]}]})";
  }
  return canvas(R"({"name": "View", "components": [
      {"type": "UiRect", "sizeDelta": [400, 300]},
      {"type": "ScrollRect", "content": "./Content")" + scrollFields + R"(}],
    "children": [{"name": "Content", "components": [
      {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]},
      {"type": "VerticalLayoutGroup", "spacing": 0, "padding": [0, 0, 0, 0]}],
      "children": [)" + kids + "]}]}");
}

// Expects the scene to hold the list at /Canvas/View with its content in a child named Content, as
// scrollList and the horizontal test build it.
class ScrollTest : public UiWidgetsTest {
 protected:
  bf::ScrollRect* list() { return get<bf::ScrollRect>("/Canvas/View"); }
  // Units the content's top stands above the viewport's top.
  float offset() {
    // Dividing by the canvas scale gives units, so the same expected numbers hold on any screen
    // size. The result is 0 at the top and grows as the list is scrolled down.
    float s = static_cast<float>(screen.x) / 1280.0f;
    return (rect("/Canvas/View/Content").max.y - rect("/Canvas/View").max.y) / s;
  }
};

TEST_F(ScrollTest, ScrollingIsClampedAtBothEnds) {
  struct Case {
    const char* name;
    int rows;
    std::function<void(bf::ScrollRect&)> act;
    float offset;  // units
    // Runs from 1 at the top to 0 at the bottom: 1 - offset / overflow. Five rows overflow by 500
    // - 300 = 200, so an offset of 120 reads 0.4 and a position of 0.25 means an offset of 150.
    // Content that fits has no overflow to divide by and reads 1.
    float normalizedY;
  };
  const std::vector<Case> cases = {
      {"at rest the top shows", 5, [](bf::ScrollRect& s) { s.refresh(); }, 0, 1},
      {"down within the content", 5, [](bf::ScrollRect& s) { s.scrollBy({0, 120}); }, 120, 0.4f},
      {"down past the bottom stops at the bottom", 5, [](bf::ScrollRect& s) { s.scrollBy({0, 5000}); }, 200, 0},
      {"up past the top stops at the top", 5,
       [](bf::ScrollRect& s) {
         // Moves away from the top first, so the clamp is tested on a real move up and not on a
         // list that was there already.
         s.scrollBy({0, 150});
         s.scrollBy({0, -5000});
       },
       0, 1},
      {"a normalized position in the middle", 5, [](bf::ScrollRect& s) { s.setNormalizedPosition({0, 0.25f}); },
       150, 0.25f},
      {"a normalized position past the end is the end", 5,
       [](bf::ScrollRect& s) { s.setNormalizedPosition({0, -3}); }, 200, 0},
      {"content shorter than the viewport stays at the top", 2,
       [](bf::ScrollRect& s) {
         // Both ways of moving are tried, since each has to cope with an overflow of zero.
         s.scrollBy({0, 80});
         s.setNormalizedPosition({0, 0});
       },
       0, 1},
      {"a horizontal move leaves a vertical list alone", 5, [](bf::ScrollRect& s) { s.scrollBy({90, 0}); }, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second size halves the canvas scale. Offsets and scroll amounts are in units, so the
    // expectations stay as they are.
    for (glm::ivec2 size : {glm::ivec2{1280, 720}, glm::ivec2{640, 360}}) {
      screen = size;
      std::string why;
      ASSERT_TRUE(load(scrollList(c.rows), &why)) << why;
      // No frame has run since the load. The expected values hold only if the rows count in the
      // content's height by the time the action's clamp is worked out.
      c.act(*list());
      EXPECT_NEAR(offset(), c.offset, 0.01f) << size.x;
      EXPECT_NEAR(list()->normalizedPosition().y, c.normalizedY, 0.001f) << size.x;
      EXPECT_NEAR(list()->normalizedPosition().x, 0.0f, 0.001f);
    }
  }
}

// Six rows overflow by 600 - 300 = 300, so the list starts at its very bottom. Without two rows
// the overflow is 400 - 300 = 100, and an offset left at 300 would show empty space below the last
// row.
TEST_F(ScrollTest, ContentThatShrinksIsPulledBackIntoTheViewport) {
  ASSERT_TRUE(load(scrollList(6)));
  list()->scrollBy({0, 300});
  ASSERT_NEAR(offset(), 300.0f, 0.01f);
  at("/Canvas/View/Content/R5")->setActive(false);
  at("/Canvas/View/Content/R4")->setActive(false);
  frame();  // the list lays out and clamps in its late update
  EXPECT_NEAR(offset(), 100.0f, 0.01f);
}

TEST_F(ScrollTest, DragFollowsThePointerAndTheWheelScrollsByItsSensitivity) {
  screen = {2560, 1440};  // two pixels a unit
  ASSERT_TRUE(load(scrollList(5, R"(, "scrollSensitivity": 30)")));
  bf::ScrollRect& s = *list();
  Rect view = rect("/Canvas/View");
  glm::vec2 mid = (view.min + view.max) * 0.5f;

  // A press outside the viewport starts no drag.
  s.pointerDown(view.min - glm::vec2(5.0f));
  // The move that follows must be ignored as well: it is inside the viewport, but no drag was
  // started there.
  EXPECT_FALSE(s.dragging());
  s.pointerMove(view.min + glm::vec2(0.0f, 100.0f));
  EXPECT_NEAR(offset(), 0.0f, 0.01f);

  // Up by 100 pixels: the content rises 50 units with the finger; sideways moves do nothing.
  s.pointerDown(mid);
  EXPECT_TRUE(s.dragging());
  // The pointer goes 60 pixels up here and stands at 100 on release. The release carries a
  // position of its own that counts as the last move, so the total is 100 pixels, or 50 units at
  // two pixels a unit.
  s.pointerMove(mid + glm::vec2(40.0f, 60.0f));
  s.pointerUp(mid + glm::vec2(80.0f, 100.0f));
  EXPECT_FALSE(s.dragging());
  EXPECT_NEAR(offset(), 50.0f, 0.01f);
  // Moves after the release do nothing.
  s.pointerMove(mid + glm::vec2(0.0f, 300.0f));
  EXPECT_NEAR(offset(), 50.0f, 0.01f);
  // A drag past the end holds at the end, and dragging back starts from there at once.
  s.pointerDown(mid);
  // 2000 pixels would be 1000 units, far past the overflow of 200.
  s.pointerMove(mid + glm::vec2(0.0f, 2000.0f));
  EXPECT_NEAR(offset(), 200.0f, 0.01f);
  // Back by 20 pixels is 10 units, so 200 becomes 190. The distance dragged past the end must not
  // be remembered; otherwise the finger would have to travel all of it back before the list moved.
  s.pointerMove(mid + glm::vec2(0.0f, 1980.0f));
  EXPECT_NEAR(offset(), 190.0f, 0.01f);
  s.pointerUp(mid);

  // Gives the wheel a known start, whatever the drag left behind: half of 200 is 100. One notch up
  // takes off 30, leaving 70, and two notches down add 60, giving 130. The sensitivity is in
  // units, so the canvas scale of 2 does not change these numbers.
  list()->setNormalizedPosition({0, 0.5f});
  s.wheel(1.0f);  // a notch towards the top
  EXPECT_NEAR(offset(), 70.0f, 0.01f);
  s.wheel(-2.0f);
  EXPECT_NEAR(offset(), 130.0f, 0.01f);
  s.wheel(100.0f);
  EXPECT_NEAR(offset(), 0.0f, 0.01f);

  // A disabled list takes no drag.
  s.setEnabled(false);
  s.pointerDown(mid);
  EXPECT_FALSE(s.dragging());
}

// The content is 1000 wide in a viewport of 400, an overflow of 600, so 150 units read 150 / 600 =
// 0.25. Sideways the position grows from 0 at the left to 1 at the right end, while on a vertical
// list 1 is the start.
TEST_F(ScrollTest, HorizontalListDragsSidewaysAndReadsLeftToRight) {
  ASSERT_TRUE(load(canvas(R"({"name": "View", "components": [
      {"type": "UiRect", "sizeDelta": [400, 100]},
      {"type": "ScrollRect", "content": "./Content", "horizontal": true, "vertical": false}],
    "children": [{"name": "Content", "components": [
      {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5], "sizeDelta": [1000, 0]}]}]})")));
  bf::ScrollRect& s = *list();
  Rect view = rect("/Canvas/View");
  glm::vec2 mid = (view.min + view.max) * 0.5f;
  // How far the content's left edge lies beyond the viewport's, the sideways counterpart of
  // offset(). It needs no division because this test keeps the scale at 1.
  auto left = [&] { return view.min.x - rect("/Canvas/View/Content").min.x; };
  s.pointerDown(mid);
  s.pointerUp(mid + glm::vec2(-150.0f, 70.0f));  // to the left shows what lies to the right
  EXPECT_NEAR(left(), 150.0f, 0.01f);
  EXPECT_NEAR(s.normalizedPosition().x, 0.25f, 0.001f);
  // From 150 this asks for 1150 and is held at the overflow of 600.
  s.scrollBy({1000, 0});
  EXPECT_NEAR(left(), 600.0f, 0.01f);
  EXPECT_NEAR(s.normalizedPosition().x, 1.0f, 0.001f);
  s.setNormalizedPosition({0.5f, 0});
  EXPECT_NEAR(left(), 300.0f, 0.01f);
}

// Whether the list follows depends on where it stood before the rows came. Four rows overflow by
// 100, and two more of 50 make that 200, so a list at 100 moves on to 200 while one at 40 stays.
// Three rows just fit, which counts as being at the bottom, so the new overflow of 100 is
// followed. With no rows, the two new ones are 100 tall, still fit, and the offset stays 0.
TEST_F(ScrollTest, RowsAddedInAFrameAreLaidOutThatFrameAndAListAtTheBottomFollowsThem) {
  struct Case {
    const char* name;
    bool follow;
    int startRows;
    float startOffset;  // scrolled to before the rows come
    float endOffset;    // after two rows of 50 were added
  };
  const std::vector<Case> cases = {
      {"an empty list follows as soon as it overflows", true, 0, 0, 0},
      {"a list at its bottom stays at its bottom", true, 4, 100, 200},
      {"a list that fits stays at the newest row once it overflows", true, 3, 0, 100},
      {"a list the player scrolled up stays where it is", true, 4, 40, 40},
      {"without following, the list stays put", false, 4, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(load(scrollList(c.startRows, std::string(R"(, "followNewRows": )") + (c.follow ? "true" : "false")) +
                     R"(, {"name": "Maker", "components": [{"type": "RowMaker", "into": "/Canvas/View/Content"}]})"));
    // Lets the list settle with its first rows before it is scrolled, so the rows made later are
    // the ones it meets as new.
    frame();
    list()->scrollBy({0, c.startOffset});
    ASSERT_NEAR(offset(), c.startOffset, 0.01f);
    get<RowMaker>("/Maker")->pending = 2;
    // A single frame has to do both: RowMaker adds the rows in its update, then the list lays them
    // out and moves to them.
    frame();
    GameObject* content = at("/Canvas/View/Content");
    ASSERT_EQ(content->children().size(), static_cast<size_t>(c.startRows + 2));
    // The newest row sits right under the one before it.
    const auto& rows = content->children();
    Rect newest = rows.back()->getComponent<bf::UiRect>()->screenRect();
    Rect before = rows[rows.size() - 2]->getComponent<bf::UiRect>()->screenRect();
    EXPECT_NEAR(newest.max.y, before.min.y, 0.01f);
    EXPECT_NEAR(newest.size().y, 50.0f, 0.01f);
    EXPECT_NEAR(offset(), c.endOffset, 0.01f);
  }
}

// The scene says nothing about followNewRows, yet the list ends at the bottom, so following is
// what a list does unless told otherwise. Three rows fill the 300 exactly; the new one makes 350
// and an overflow of 50.
TEST_F(ScrollTest, ARowAddedInCodeIsPlacedByTheNextRefreshWithoutAFrame) {
  ASSERT_TRUE(load(scrollList(3)));
  list()->refresh();
  GameObject* row = engine->instantiate(bf::TemplateRef{"Row"}, at("/Canvas/View/Content"));
  ASSERT_NE(row, nullptr);
  list()->refresh();  // what the renderer does before it draws
  // The new row's top lies 250 below the viewport's top, which puts its full height of 50 inside
  // the view, against the lower edge.
  EXPECT_NEAR(rect("/Canvas/View").max.y - row->getComponent<bf::UiRect>()->screenRect().max.y, 300.0f - 50.0f,
              0.01f);
  EXPECT_NEAR(offset(), 50.0f, 0.01f);
}

// --- rich text ----------------------------------------------------------------------------------

TEST(RichTextMarkup, ParsesLinksBoldAndColourAndFallsBackToPlainText) {
  // For malformed text, `plain` repeats the source with its tags and `links` is empty: one mistake
  // turns the whole text plain, including tags that were well formed before it. Text is never
  // dropped.
  struct Case {
    const char* name;
    std::string text;
    std::string plain;
    std::vector<std::string> links;
    bool malformed;
  };
  const std::vector<Case> cases = {
      {"no markup", "Read the terms.", "Read the terms.", {}, false},
      {"one link", R"(Read our <link="privacy">privacy policy</link>.)", "Read our privacy policy.", {"privacy"}, false},
      {"two links in order", R"(<link="terms">Terms</link> and <link=privacy>Privacy</link>)", "Terms and Privacy",
       {"terms", "privacy"}, false},
      {"bold and colour nested in a link", R"(<link="a">x<b>y<color=#ff0000>z</color></b></link>)", "xyz", {"a"},
       false},
      {"a link nested in colour and bold", R"(<color="#00ff00"><b><link="a">go</link></b></color>!)", "go!", {"a"},
       false},
      {"a '<' that starts no tag is text", "1 < 2 and <i>x</i>", "1 < 2 and <i>x</i>", {}, false},
      {"the same link name twice", R"(<link="a">one</link> <link="a">two</link>)", "one two", {"a", "a"}, false},
      {"an unclosed link", R"(Read <link="terms">the terms)", R"(Read <link="terms">the terms)", {}, true},
      {"an unclosed bold", "<b>loud", "<b>loud", {}, true},
      {"a close with nothing open", "quiet</b>", "quiet</b>", {}, true},
      {"tags closed in the wrong order", R"(<b><link="a">x</b></link>)", R"(<b><link="a">x</b></link>)", {}, true},
      {"a link inside a link", R"(<link="a"><link="b">x</link></link>)", R"(<link="a"><link="b">x</link></link>)",
       {}, true},
      {"a link name never closed", R"(<link="a>x</link>)", R"(<link="a>x</link>)", {}, true},
      {"a link with no name", R"(<link="">x</link>)", R"(<link="">x</link>)", {}, true},
      {"a bad colour", "<color=#12345>x</color>", "<color=#12345>x</color>", {}, true},
      {"a tag cut off at the end", "text <link=", "text <link=", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bf::RichText::Markup m = bf::RichText::parse(c.text);
    std::string plain;
    // The runs joined in order must give back the visible text, whatever the split; the next test
    // looks at the split itself.
    for (const auto& r : m.runs) plain += r.text;
    EXPECT_EQ(plain, c.plain);
    EXPECT_EQ(m.links, c.links);
    EXPECT_EQ(!m.error.empty(), c.malformed) << m.error;
  }
}

// A run ends wherever the look or the link changes, so this text gives "a", "b", "c", "d" and "e".
// Each nested tag adds to what is already open, so "d" is bold, coloured and linked, and "e" is
// back to the plain look.
TEST(RichTextMarkup, RunsCarryTheirLookAndLink) {
  bf::RichText::Markup m = bf::RichText::parse(R"(a<b>b<color=#ff8000>c<link="x">d</link></color></b>e)");
  ASSERT_EQ(m.runs.size(), 5u);
  EXPECT_EQ(m.runs[0].text, "a");
  EXPECT_FALSE(m.runs[0].bold);
  EXPECT_TRUE(m.runs[1].bold);
  EXPECT_FALSE(m.runs[1].color);
  ASSERT_TRUE(m.runs[2].color);
  // The green part 80 is 128 in decimal, so it reads 128 / 255, about 0.502.
  EXPECT_NEAR(m.runs[2].color->g, 128.0f / 255.0f, 1e-6f);
  // Minus one stands for no link; other values are indices into the markup's list of links, which
  // is why "d" below has 0.
  EXPECT_EQ(m.runs[2].link, -1);
  EXPECT_EQ(m.runs[3].text, "d");
  EXPECT_EQ(m.runs[3].link, 0);
  EXPECT_TRUE(m.runs[3].bold);
  EXPECT_TRUE(m.runs[3].color);
  EXPECT_EQ(m.runs[4].text, "e");
  EXPECT_FALSE(m.runs[4].bold);
  EXPECT_FALSE(m.runs[4].color);
}

TEST_F(UiWidgetsTest, MalformedMarkupIsLoggedOnceForEachTextWithTheObjectsPath) {
  ASSERT_TRUE(load(canvas(R"({"name": "Terms", "components": [{"type": "UiRect"},
      {"type": "RichText", "text": "<b>never closed"}]})")));
  auto* rich = get<bf::RichText>("/Canvas/Terms");
  // Clears whatever the load logged, so the count below covers the calls that follow.
  errors();
  EXPECT_EQ(rich->plainText(), "<b>never closed");
  EXPECT_TRUE(rich->links().empty());
  EXPECT_FALSE(rich->clickLink("anything"));
  // Three calls have read the same bad text by now and a single error is expected, so the outcome
  // is kept between calls and not worked out and logged again each time.
  auto first = errors();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_THAT(first[0], HasSubstr("/Canvas/Terms"));
  EXPECT_THAT(first[0], HasSubstr("<b> is never closed"));
  rich->plainText();
  EXPECT_TRUE(errors().empty());
  // The text is a plain field with no setter to announce the change, so the next call that reads
  // it has to notice that it differs. A different malformed text further down is logged anew for
  // the same reason.
  rich->text = "fine <link=\"x\">now</link>";
  EXPECT_EQ(rich->links(), std::vector<std::string>{"x"});
  EXPECT_TRUE(errors().empty());
  rich->text = "</link>";
  rich->links();
  EXPECT_EQ(errors().size(), 1u);
}

TEST_F(UiWidgetsTest, LinkClicksReachTheListenersInOrderWithTheLinksName) {
  ASSERT_TRUE(load(canvas(R"({"name": "Terms", "components": [{"type": "UiRect"},
      {"type": "RichText", "text": "<link=\"terms\">Terms</link> or <link=\"Privacy\">privacy</link>"}]})")));
  auto* rich = get<bf::RichText>("/Canvas/Terms");
  std::vector<std::string> heard;
  // The returned number is the handle for removing this listener later; the second listener's is
  // not needed and is dropped.
  int a = rich->addLinkClickListener([&](const std::string& n) { heard.push_back("a:" + n); });
  rich->addLinkClickListener([&](const std::string& n) { heard.push_back("b:" + n); });
  EXPECT_EQ(rich->linkClickListeners(), 2u);

  EXPECT_TRUE(rich->clickLink("Privacy"));
  EXPECT_THAT(heard, ElementsAre("a:Privacy", "b:Privacy"));
  heard.clear();
  // Names are exact: another case or no such link raises nothing.
  EXPECT_FALSE(rich->clickLink("privacy"));
  EXPECT_FALSE(rich->clickLink("nowhere"));
  EXPECT_TRUE(heard.empty());

  rich->removeLinkClickListener(a);
  rich->removeLinkClickListener(a);  // a second removal is harmless
  rich->removeLinkClickListener(999);
  EXPECT_EQ(rich->linkClickListeners(), 1u);
  EXPECT_TRUE(rich->clickLink("terms"));
  EXPECT_THAT(heard, ElementsAre("b:terms"));
}

TEST_F(UiWidgetsTest, ListenersChangedDuringANotificationTakeEffectAsTheyShould) {
  ASSERT_TRUE(load(canvas(R"({"name": "T", "components": [{"type": "UiRect"},
      {"type": "RichText", "text": "<link=\"go\">go</link>"}]})")));
  auto* rich = get<bf::RichText>("/Canvas/T");
  std::vector<std::string> heard;
  // Captured by reference, because a listener's number is known only after it has been added, and
  // the first listener needs its own number and that of the one after it.
  int second = 0, self = 0;
  // The first removes the one after it and itself and adds a new one.
  self = rich->addLinkClickListener([&](const std::string&) {
    heard.push_back("first");
    // The second listener has not been reached yet in this notification, so removing it here must
    // keep it from being called.
    rich->removeLinkClickListener(second);
    // Removes the listener that is running. Its body still uses its captures on the next line, so
    // the callable has to stay alive until it returns.
    rich->removeLinkClickListener(self);
    // A listener added now must wait for the next click: the first click hears "first" and
    // "third", the second "third" and "added".
    rich->addLinkClickListener([&](const std::string&) { heard.push_back("added"); });
  });
  second = rich->addLinkClickListener([&](const std::string&) { heard.push_back("second"); });
  rich->addLinkClickListener([&](const std::string&) { heard.push_back("third"); });

  rich->clickLink("go");
  EXPECT_THAT(heard, ElementsAre("first", "third"));
  heard.clear();
  rich->clickLink("go");
  EXPECT_THAT(heard, ElementsAre("third", "added"));
}

TEST_F(UiWidgetsTest, LinkUnderAPixelComesFromWhereItWasDrawn) {
  ASSERT_TRUE(load(canvas(R"({"name": "T", "components": [{"type": "UiRect"},
      {"type": "RichText", "text": "<link=\"a\">A</link> <link=\"b\">B</link>"}]})")));
  auto* rich = get<bf::RichText>("/Canvas/T");
  // Filled by hand in place of drawing. Each entry is a box in pixels, lower corner then upper
  // corner, and an index into the text's links. The text has links 0 and 1, so the box with index
  // 7 must answer with no name. The point at x 55 falls in the gap between the first two boxes.
  rich->drawnLinks = {{{{10, 10}, {50, 30}}, 0}, {{{60, 10}, {90, 30}}, 1}, {{{0, 0}, {5, 5}}, 7}};
  EXPECT_EQ(rich->linkAt({20, 20}), "a");
  EXPECT_EQ(rich->linkAt({89, 11}), "b");
  EXPECT_EQ(rich->linkAt({55, 20}), "");
  EXPECT_EQ(rich->linkAt({2, 2}), "");  // a box of a link the text no longer has
}

// --- toggle and slider --------------------------------------------------------------------------

// The button under a held pointer is the input layer's to know (the interface only draws it
// pressed): it follows the pointer while it is held and is gone once it lifts.
TEST_F(UiWidgetsTest, TheInputLayerKnowsTheButtonUnderTheHeldPointer) {
  ASSERT_TRUE(load(canvas(R"({"name": "Play", "components": [{"type": "UiRect", "sizeDelta": [200, 100]},
      {"type": "Image"}, {"type": "Button", "onClick": [{"call": "/Game:Probe.On"}]}]})") +
                   R"(, {"name": "Game", "components": [{"type": "Probe"}]})"));
  auto* button = get<bf::Button>("/Canvas/Play");
  const glm::vec2 centre = (rect("/Canvas/Play").min + rect("/Canvas/Play").max) * 0.5f;
  bf::gfx::Pointer pointer;
  pointer.down(*engine, centre);
  // The input layer is used through this pointer in the checks that follow, so the test stops here
  // if there is none.
  ASSERT_NE(bf::inputOf(*engine), nullptr);
  EXPECT_EQ(bf::inputOf(*engine)->heldControl(), button);
  pointer.move(*engine, {10, 10});
  EXPECT_EQ(bf::inputOf(*engine)->heldControl(), nullptr) << "held beside it";
  pointer.move(*engine, centre + glm::vec2(20, 10));
  EXPECT_EQ(bf::inputOf(*engine)->heldControl(), button);
  frame();
  EXPECT_EQ(bf::inputOf(*engine)->heldControl(), button) << "held across frames, drawn or not";
  pointer.up(*engine, centre);
  EXPECT_EQ(bf::inputOf(*engine)->heldControl(), nullptr);
  // Checked after the whole press. A single entry means that pressing, sliding off and coming back
  // ran nothing, and the release over the button ran onClick once.
  EXPECT_THAT(get<Probe>("/Game")->calls, ElementsAre("On"));
}

TEST_F(UiWidgetsTest, ToggleRunsItsBindingsOnlyWhenItsStateChanges) {
  ASSERT_TRUE(load(canvas(R"({"name": "Music", "components": [{"type": "UiRect"},
      {"type": "Toggle", "isOn": true, "graphic": "./Check",
       "onTurnedOn": [{"call": "/Game:Probe.On"}, {"call": "/Game:Probe.Say", "args": ["music on"]}],
       "onTurnedOff": [{"call": "/Game:Probe.Off"}, {"call": "./Check.SetActive", "args": [false]}]}],
      "children": [{"name": "Check", "components": [{"type": "UiRect"}]}]})") +
                   R"(, {"name": "Game", "components": [{"type": "Probe"}]})"));
  auto* toggle = get<bf::Toggle>("/Canvas/Music");
  // A reference to the component's own list, so later checks see calls made after this line.
  auto& calls = get<Probe>("/Game")->calls;
  GameObject* check = at("/Canvas/Music/Check");
  // The scene already has it on, so this is no change and neither list of bindings may run.
  toggle->setIsOn(true);
  EXPECT_TRUE(calls.empty());
  toggle->setIsOn(false);
  EXPECT_THAT(calls, ElementsAre("Off"));
  EXPECT_FALSE(check->activeSelf());
  toggle->setIsOn(false);
  EXPECT_EQ(calls.size(), 1u);
  std::string reason;
  // A press flips the state as a player would, from off to on here, and runs the bindings in the
  // order the scene lists them.
  ASSERT_TRUE(toggle->press(reason)) << reason;
  EXPECT_TRUE(toggle->isOn);
  EXPECT_THAT(calls, ElementsAre("Off", "On", "Say music on"));
  EXPECT_TRUE(check->activeSelf());

  struct Refusal {
    const char* name;
    // `spoil` makes the toggle unusable in one way and `mend` undoes it, so each case starts from
    // a working toggle and has a single cause for its refusal. The hidden case looks the canvas up
    // again while it is inactive, so finding an object by path must not depend on it being active.
    std::function<void()> spoil, mend;
    const char* reason;
  };
  const std::vector<Refusal> refusals = {
      {"not interactable", [&] { toggle->interactable = false; }, [&] { toggle->interactable = true; },
       "the toggle of /Canvas/Music is not interactable"},
      {"disabled", [&] { toggle->setEnabled(false); }, [&] { toggle->setEnabled(true); },
       "the toggle of /Canvas/Music is disabled"},
      {"hidden", [&] { at("/Canvas")->setActive(false); }, [&] { at("/Canvas")->setActive(true); },
       "/Canvas/Music is not active in the hierarchy"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    r.spoil();
    reason.clear();
    EXPECT_FALSE(toggle->press(reason));
    EXPECT_EQ(reason, r.reason);
    // A refused press leaves the state alone, and the count of three after the loop shows that it
    // ran no bindings either.
    EXPECT_TRUE(toggle->isOn);
    r.mend();
  }
  EXPECT_EQ(calls.size(), 3u);
}

// Writing the field goes around setIsOn, so nothing updates the check mark at that moment. The
// toggle has to bring its graphic into line with the field during the next frame.
TEST_F(UiWidgetsTest, ToggleGraphicFollowsAStateSetFromOutside) {
  ASSERT_TRUE(load(canvas(R"({"name": "T", "components": [{"type": "UiRect"},
      {"type": "Toggle", "isOn": false, "graphic": "./Check"}],
      "children": [{"name": "Check", "components": [{"type": "UiRect"}]}]})")));
  EXPECT_FALSE(at("/Canvas/T/Check")->activeSelf());  // shown as the scene set it from the start
  get<bf::Toggle>("/Canvas/T")->isOn = true;          // as the drive's set does
  frame();
  EXPECT_TRUE(at("/Canvas/T/Check")->activeSelf());
}

TEST_F(UiWidgetsTest, SliderClampsAndRoundsAndPassesTheNewValueToItsBindings) {
  struct Case {
    const char* name;
    float min, max;
    bool whole;
    float start;
    float set;
    float value;    // after the set
    bool changed;   // whether the bindings ran
  };
  // Bindings run when the stored value changes, not whenever a value is set: 7 clamps to 1, which
  // the slider has already, so nothing runs. Whole numbers must also obey the range: in 0.5 to
  // 4.5, setting 4.6 clamps to 4.5, which would round up to 5 and leave the range, so the answer
  // is 4.
  const std::vector<Case> cases = {
      {"inside the range", 0, 1, false, 1, 0.25f, 0.25f, true},
      {"below the range", 0, 1, false, 0.5f, -3, 0, true},
      {"above the range", -10, 10, false, 0, 99, 10, true},
      {"the same value runs nothing", 0, 1, false, 0.5f, 0.5f, 0.5f, false},
      {"clamped onto the value it has runs nothing", 0, 1, false, 1, 7, 1, false},
      {"whole numbers round", 0, 10, true, 0, 6.6f, 7, true},
      {"whole numbers round half away from zero", 0, 10, true, 0, 2.5f, 3, true},
      {"rounding onto the value it has runs nothing", 0, 10, true, 3, 3.2f, 3, false},
      {"whole numbers stay inside a fractional range", 0.5f, 4.5f, true, 1, 4.6f, 4, true},
      {"not a number is the lowest value", 2, 8, false, 5, std::nanf(""), 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scene is built from the range and the starting value. The value to set stays out of the
    // text, as JSON has no way to write one that is not a number.
    ASSERT_TRUE(load(canvas(R"({"name": "Volume", "components": [{"type": "UiRect", "sizeDelta": [200, 20]},
        {"type": "Slider", "minValue": )" + bf::formatFloat(c.min) + R"(, "maxValue": )" + bf::formatFloat(c.max) +
                            R"(, "wholeNumbers": )" + (c.whole ? "true" : "false") + R"(, "value": )" +
                            bf::formatFloat(c.start) + R"(, "onValueChanged": [{"call": "/Game:Probe.Volume"}]}]})") +
                     R"(, {"name": "Game", "components": [{"type": "Probe"}]})"));
    auto* slider = get<bf::Slider>("/Canvas/Volume");
    slider->setValue(c.set);
    EXPECT_FLOAT_EQ(slider->value, c.value);
    auto& calls = get<Probe>("/Game")->calls;
    if (c.changed) {
      // Exactly one call, carrying the value after clamping and rounding and not the one that was
      // asked for.
      EXPECT_THAT(calls, ElementsAre("Volume " + bf::formatFloat(c.value)));
    } else {
      EXPECT_TRUE(calls.empty());
    }
  }
}

TEST_F(UiWidgetsTest, SliderPressedAlongItsTrackShowsTheValueInItsFillAndHandle) {
  ASSERT_TRUE(load(canvas(R"({"name": "Volume", "components": [{"type": "UiRect", "sizeDelta": [200, 20]},
        {"type": "Slider", "minValue": 0, "maxValue": 10, "value": 12, "fill": "./Fill", "handle": "./Knob",
         "onValueChanged": [{"call": "/Game:Probe.Volume"}]}],
      "children": [{"name": "Fill", "components": [{"type": "UiRect"}, {"type": "Image", "fillMethod": "horizontal"}]},
                   {"name": "Knob", "components": [{"type": "UiRect", "sizeDelta": [20, 20]}]}]})") +
                   R"(, {"name": "Game", "components": [{"type": "Probe"}]})"));
  auto* slider = get<bf::Slider>("/Canvas/Volume");
  auto& calls = get<Probe>("/Game")->calls;
  // A scene value past the range is brought into it at the start, telling no one.
  EXPECT_FLOAT_EQ(slider->value, 10.0f);
  EXPECT_TRUE(calls.empty());
  Rect track = rect("/Canvas/Volume");
  // Three tenths along the track is 3 in a range of 0 to 10. The y given is the track's lower
  // edge, as the place along the track is what sets the value.
  slider->pointerAt({track.min.x + track.size().x * 0.3f, track.min.y});
  EXPECT_NEAR(slider->value, 3.0f, 1e-4f);
  EXPECT_NEAR(get<bf::Image>("/Canvas/Volume/Fill")->fillAmount, 0.3f, 1e-4f);
  // The handle is compared by its pivot, which must stand at the value's place along the track: at
  // three tenths of it for a value of 3.
  glm::vec2 knob = get<bf::UiRect>("/Canvas/Volume/Knob")->pivotPosition();
  EXPECT_NEAR(knob.x, track.min.x + track.size().x * 0.3f, 0.01f);
  slider->pointerAt({track.max.x + 100.0f, track.min.y});
  EXPECT_FLOAT_EQ(slider->value, 10.0f);
  slider->pointerAt({track.min.x - 100.0f, track.min.y});
  EXPECT_FLOAT_EQ(slider->value, 0.0f);
  // The three presses gave 3, 10 and 0. The correction from 12 to 10 at load is not among the
  // calls.
  ASSERT_EQ(calls.size(), 3u);

  // A slider the player cannot use takes no press, nor a slide as a player would.
  slider->interactable = false;
  // The press is dropped without a word, while slideTo, which acts for the player as well, returns
  // false and says why.
  slider->pointerAt({track.max.x, track.min.y});
  std::string reason;
  EXPECT_FALSE(slider->slideTo(5.0f, reason));
  EXPECT_EQ(reason, "the slider of /Canvas/Volume is not interactable");
  EXPECT_FLOAT_EQ(slider->value, 0.0f);
  slider->interactable = true;
  EXPECT_TRUE(slider->slideTo(5.0f, reason));
  EXPECT_FLOAT_EQ(slider->value, 5.0f);
  EXPECT_EQ(calls.size(), 4u);
}

// The slider supplies the argument itself, so a binding must name an operation with exactly one
// float parameter and give no "args". The shape is checked while the scene loads, so a wrong one
// fails there and not at the first slide.
TEST_F(UiWidgetsTest, SliderBindingsTakeTheValueAndAnyOtherShapeIsRefusedAtLoad) {
  struct Case {
    const char* name;
    std::string binding;
    const char* problem;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {"an operation taking one float", R"({"call": "/Game:Probe.Volume"})", ""},
      {"a binding with arguments", R"({"call": "/Game:Probe.Volume", "args": [0.5]})", "without \"args\""},
      {"an operation taking nothing", R"({"call": "/Game:Probe.On"})", "must take one float"},
      {"an operation taking an integer", R"({"call": "/Game:Probe.Level"})", "it takes"},
      {"an operation taking two floats", R"({"call": "/Game:Probe.Pair"})", "must take one float"},
      {"a SetActive", R"({"call": "/Game.SetActive", "args": [true]})", "without \"args\""},
      {"a SetActive without arguments", R"({"call": "/Game.SetActive"})", "takes true or false"},
      {"no operation", R"({"call": "/Game:Probe.Loud"})", "Loud"},
      {"not a binding", R"("/Game:Probe.Volume")", "must be"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // A good binding is placed first, so the tested one has index 1. The expected "[1]" shows that
    // the message points at the faulty entry and not just at the list.
    bool loaded = load(canvas(R"({"name": "Volume", "components": [{"type": "UiRect"},
        {"type": "Slider", "onValueChanged": [{"call": "/Game:Probe.Volume"}, )" + c.binding + "]}]}") +
                           R"(, {"name": "Game", "components": [{"type": "Probe"}]})",
                       &error);
    if (std::string(c.problem).empty()) {
      ASSERT_TRUE(loaded) << error;
      get<bf::Slider>("/Canvas/Volume")->setValue(0.5f);
      // Two entries, because the good binding in front and the accepted one under test both call
      // Volume with the new value.
      EXPECT_THAT(get<Probe>("/Game")->calls, ElementsAre("Volume 0.5", "Volume 0.5"));
    } else {
      EXPECT_FALSE(loaded);
      EXPECT_THAT(error, HasSubstr("/Canvas/Volume Slider.onValueChanged[1]"));
      EXPECT_THAT(error, HasSubstr(c.problem));
    }
  }
}

// The bounds are not swapped for the author of the scene: the load fails, and the message names
// the object and both numbers.
TEST_F(UiWidgetsTest, SliderRangeTheWrongWayRoundIsRefusedAtLoad) {
  std::string error;
  EXPECT_FALSE(load(canvas(R"({"name": "V", "components": [{"type": "UiRect"},
      {"type": "Slider", "minValue": 5, "maxValue": 1}]})"),
                    &error));
  EXPECT_THAT(error, HasSubstr("/Canvas/V Slider"));
  EXPECT_THAT(error, HasSubstr("minValue 5 must not be above maxValue 1"));
}

}  // namespace
