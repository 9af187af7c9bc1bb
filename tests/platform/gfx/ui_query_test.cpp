// The drive protocol's view of the interface against what the renderer draws, on the offscreen
// driver: `visible` is true exactly where the element's pixels show, and a text's `screenRect` is
// the box of the ink it draws.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ads/ads.h"
#include "platform/scene/engine.h"
#include "platform/reflection/expr.h"
#include "platform/scene/registry.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "platform/window/window.h"
#include "tests/support/gl_context.h"

namespace bf {
namespace {

// Builds small canvases in a live engine, renders each to a 320x240 window and reads the pixels
// back, then puts the same question to the expression queries and compares the two answers. The
// fixture opens the engine, window and renderer and offers helpers to place elements, draw, sample
// a pixel and ask a query. Each case sets up its scene, runs one engine frame, draws, and only
// then samples and asks, so both sides see the same state. The scene is destroyed and another
// frame run before the next case, because every case uses the same /Canvas paths.
constexpr int kW = 320, kH = 240;

struct Rgb {
  int r, g, b;
};

class UiQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The 0 keeps a driver already chosen in the environment. This has to come before the window
    // is opened, since SDL reads the variable when its video part starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    registerPlatformTypes(registry);
    log.setEcho(false);
    engine = std::make_unique<Engine>(registry, log);
    std::string why = test::openRenderer(*engine, kW, kH, window, renderer);
    // Without a window the test is skipped, unless GL is required here. In that case, or when the
    // window opened but something else failed, the reason text fails the test on the next line.
    if (!window && !test::glRequired()) GTEST_SKIP() << why;
    ASSERT_TRUE(why.empty()) << why;
    expressions = std::make_unique<Expressions>(*engine);
  }
  // The renderer goes before the window it was opened with, and both go while the engine still
  // exists. This also runs after a skipped set-up, where resetting empty pointers does nothing.
  void TearDown() override {
    renderer.reset();
    window.reset();
  }

  GameObject* canvas() {
    GameObject* root = engine->createObject("Canvas");
    // The reference resolution equals the size the window is opened with, so one canvas unit is
    // one pixel and the cases can give sizes in pixels.
    addComponent<Canvas>(*root)->referenceResolution = {static_cast<float>(kW), static_cast<float>(kH)};
    return root;
  }
  GameObject* element(GameObject* parent, const char* name, glm::vec2 pos, glm::vec2 size) {
    GameObject* o = engine->createObject(name, parent);
    auto* r = addComponent<UiRect>(*o);
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return o;
  }
  // An element stretched over its parent.
  GameObject* cover(GameObject* parent, const char* name, glm::vec4 color) {
    GameObject* o = engine->createObject(name, parent);
    auto* r = addComponent<UiRect>(*o);
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
    addComponent<Image>(*o)->color = color;
    return o;
  }
  // A failed assertion returns from this helper only; the calling test carries on with whatever
  // the pixel buffer holds.
  void draw() {
    renderer->drawFrame();
    ASSERT_TRUE(renderer->readPixels(pixels, width, height));
  }
  Rgb at(int x, int y) const {
    // Four bytes a pixel, row after row: at(160, 120) in a 320-wide image starts at byte (120 *
    // 320 + 160) * 4 = 154240. There is no bounds check, so a draw must have filled the buffer
    // first.
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  // Loose enough for a dimmed square: full red under black at 0.3 alpha keeps about 255 * 0.7 =
  // 178, still above 150.
  static bool red(Rgb c) { return c.r > 150 && c.g < 90 && c.b < 90; }
  // A failed query comes back as text starting with "error", which equals neither "true" nor
  // "false", so the comparison fails and shows the reason.
  std::string ask(const std::string& expr) {
    Value v;
    std::string error;
    if (!expressions->get(expr, v, error)) return "error " + error;
    return formatValue(v);
  }

  // Members are destroyed in reverse order: the expressions go before the engine, and the engine
  // before the registry and log it was built from.
  Registry registry;
  Log log;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<Expressions> expressions;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
};

TEST_F(UiQueryTest, VisibleIsTrueExactlyWhereTheElementIsDrawn) {
  // A red square of 40 at the centre of the screen, changed as the case says.
  struct Scene {
    GameObject* root;
    GameObject* panel;   // the square's parent
    GameObject* target;  // the square
  };
  struct Case {
    const char* name;
    std::function<void(Scene&)> change;
    bool visible;
  };
  // Declared outside the table because the ad case fills them by reference, and the interstitial
  // must outlive that lambda until the pixels and queries are checked.
  ads::HouseAds* service = nullptr;
  std::shared_ptr<ads::Interstitial> inter;
  const Case cases[] = {
      {"as it is", [](Scene&) {}, true},
      {"its parent hidden", [](Scene& s) { s.panel->setActive(false); }, false},
      {"its image switched off", [](Scene& s) { s.target->getComponent<Image>()->setEnabled(false); }, false},
      {"its image see-through", [](Scene& s) { s.target->getComponent<Image>()->color.a = 0.0f; }, false},
      {"no size", [](Scene& s) { s.target->getComponent<UiRect>()->sizeDelta = {0, 0}; }, false},
      {"off the screen", [](Scene& s) { s.target->getComponent<UiRect>()->anchoredPosition = {400, 0}; }, false},
      {"its canvas switched off", [](Scene& s) { s.root->getComponent<Canvas>()->setEnabled(false); }, false},
      {"outside the viewport of the list it is in",
       [this](Scene& s) {
         // The list's viewport moved up, the square staying where it was under it.
         auto* list = addComponent<ScrollRect>(*s.panel);
         list->content = element(s.panel, "Content", {0, 0}, {60, 60})->ref();
         s.panel->getComponent<UiRect>()->sizeDelta = {60, 60};
         // The viewport now spans 60 to 120 above the centre, while the square, at 90 - 90 = 0,
         // spans -20 to 20, wholly outside it.
         s.panel->getComponent<UiRect>()->anchoredPosition = {0, 90};
         s.target->getComponent<UiRect>()->anchoredPosition = {0, -90};
       },
       false},
      {"under an opaque screen drawn after it", [this](Scene& s) { cover(s.root, "Loading", {0, 0.3f, 0, 1}); }, false},
      {"under a dimmer drawn after it", [this](Scene& s) { cover(s.root, "Dim", {0, 0, 0, 0.3f}); }, true},
      {"over an opaque screen drawn before it",
       [this](Scene& s) {
         cover(s.root, "Background", {0, 0.3f, 0, 1});
         s.panel->setParent(nullptr);  // back under the canvas, after the background
         s.panel->setParent(s.root);
       },
       true},
      {"under a full-screen ad",
       [&](Scene&) {
         service = &engine->services().add<ads::AdsService>(std::make_unique<ads::HouseAds>(*engine));
         service->initialize("test-app");
         service->setLatency(0.0);
         inter = service->createInterstitial("inter-unit");
         inter->loadAd(ads::AdRequest::Builder().build());
         // With the latency at zero, this frame between loadAd and show lets the load finish.
         engine->frame(0.1);
         inter->show();
         ASSERT_TRUE(service->fullScreen());
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.root = canvas();
    s.panel = element(s.root, "Panel", {0, 0}, {320, 240});
    s.target = element(s.panel, "Target", {0, 0}, {40, 40});
    addComponent<Image>(*s.target)->color = {1, 0, 0, 1};
    c.change(s);
    engine->frame(0.0);
    draw();
    // The square covers x 140 to 180 and y 100 to 140, so the sampled pixel (160, 120) is well
    // away from its edges.
    EXPECT_EQ(red(at(kW / 2, kH / 2)), c.visible) << "the pixels";
    EXPECT_EQ(ask("/Canvas/Panel/Target.visible"), c.visible ? "true" : "false") << "the query";
    EXPECT_EQ(ask("/Canvas/Panel/Target:Image.visible"), c.visible ? "true" : "false") << "asked of the image";
    // Clears the ad and its service, so that no full-screen ad covers the next case.
    inter.reset();
    engine->services().remove<ads::AdsService>();
    service = nullptr;
    engine->destroy(s.root);
    engine->frame(0.0);
  }
}

TEST_F(UiQueryTest, ATextsScreenRectIsTheBoxOfItsInk) {
  struct Case {
    const char* text;
    const char* alignment;
    glm::vec2 size;
    int fontSize;
  };
  // The elements are larger than their ink, as with "Top" in a 200x200 box, so answering with the
  // element's own rectangle would miss by far more than the slack.
  const Case cases[] = {
      {"Hunt", "left", {200, 60}, 32},
      {"gjpq under the line", "right", {280, 60}, 20},
      {"A text long enough to wrap onto more lines than one", "center", {150, 150}, 18},
      {"Top", "upper left", {200, 200}, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GameObject* root = canvas();
    GameObject* o = element(root, "Words", {0, 0}, c.size);
    auto* t = addComponent<Text>(*o);
    t->text = c.text;
    t->alignment = c.alignment;
    t->fontSize = c.fontSize;
    engine->frame(0.0);
    draw();
    // Starts as an inside-out box: the first inked pixel sets all four sides, and hi stays -1 if
    // there is none.
    int lo = width, hi = -1, bottom = height, top = -1;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        Rgb p = at(x, y);
        if (p.r + p.g + p.b < 150) continue;
        lo = std::min(lo, x), hi = std::max(hi, x), bottom = std::min(bottom, y), top = std::max(top, y);
      }
    }
    ASSERT_GE(hi, 0) << "nothing drawn";
    Value rect;
    std::string error;
    ASSERT_TRUE(expressions->get("/Canvas/Words.screenRect", rect, error)) << error;
    const ValueList& r = *rect.as<ValueList>();
    ASSERT_EQ(r.size(), 4u);
    const float x = r[0].number(), y = r[1].number(), w = r[2].number(), h = r[3].number();
    // The ink's edge pixels are partly covered: a pixel of slack each side.
    EXPECT_NEAR(x, lo, 1.5);
    // hi is the last inked column, so the edge lies one further: ink in columns 10 to 19 is 10
    // wide and ends at 20.
    EXPECT_NEAR(x + w, hi + 1, 1.5);
    EXPECT_NEAR(y, bottom, 1.5);
    EXPECT_NEAR(y + h, top + 1, 1.5);
    EXPECT_EQ(ask("/Canvas/Words:Text.screenRect"), formatValue(rect)) << "the text's own, the same";
    engine->destroy(root);
    engine->frame(0.0);
  }
}

}  // namespace
}  // namespace bf
