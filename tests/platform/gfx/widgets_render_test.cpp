// The menus' parts as drawn and as the mouse uses them, on the offscreen video driver: a list shows
// its rows only inside its viewport and follows a drag, a link is hit at its words and nowhere
// else, toggles and sliders show their state and answer presses and drags.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/scene/engine.h"
#include "platform/window/pointer.h"
#include "platform/scene/registry.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "platform/window/window.h"
#include "tests/support/gl_context.h"
#include "tests/support/services.h"

namespace bf {
namespace {

constexpr int kW = 320, kH = 240;

struct Rgb {
  int r, g, b;
};

class Presses : public Component {
 public:
  int count = 0;
  void Hit() { ++count; }
};

class WidgetsRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    registerPlatformTypes(registry);
    registry.component<Presses>("Presses").op("Hit", &Presses::Hit);
    log.setEcho(false);
    engine = std::make_unique<Engine>(registry, log);
    bf::test::addWorldServices(*engine);
    std::string why = test::openRenderer(*engine, kW, kH, window, renderer);
    if (!window && !test::glRequired()) GTEST_SKIP() << why;
    ASSERT_TRUE(why.empty()) << why;
    root = engine->createObject("Canvas");
    addComponent<Canvas>(*root)->referenceResolution = {static_cast<float>(kW), static_cast<float>(kH)};
  }
  void TearDown() override {
    renderer.reset();
    window.reset();
  }

  void draw() {
    renderer->drawFrame();
    ASSERT_TRUE(renderer->readPixels(pixels, width, height));
  }
  Rgb at(int x, int y) const {  // x from the left, y from the bottom
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  Rgb at(glm::vec2 p) const { return at(static_cast<int>(p.x), static_cast<int>(p.y)); }
  static bool bright(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
  static bool dark(Rgb c) { return c.r < 30 && c.g < 30 && c.b < 30; }
  static bool red(Rgb c) { return c.r > 150 && c.g < 90 && c.b < 90; }
  static bool green(Rgb c) { return c.g > c.r + 50 && c.g > c.b + 50; }

  // A UI element centred at `pos` (pixels from the canvas centre) of the given size.
  GameObject* element(GameObject* parent, const char* name, glm::vec2 pos, glm::vec2 size) {
    GameObject* o = engine->createObject(name, parent);
    auto* r = addComponent<UiRect>(*o);
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return o;
  }
  // A list 200 wide and 100 tall at the centre (x 60..260, y 70..170) with `rows` rows of 50,
  // red and green by turns.
  ScrollRect* list(int rows, bool buttons = false) {
    GameObject* view = element(root, "View", {0, 0}, {200, 100});
    GameObject* content = engine->createObject("Content", view);
    auto* cr = addComponent<UiRect>(*content);
    cr->anchorMin = {0, 1};
    cr->anchorMax = {1, 1};
    cr->pivot = {0.5f, 1};
    cr->sizeDelta = {0, 0};
    auto* column = addComponent<VerticalLayoutGroup>(*content);
    column->spacing = 0;
    auto* scroll = addComponent<ScrollRect>(*view);
    scroll->content = content->ref();
    for (int i = 0; i < rows; ++i) {
      GameObject* row = engine->createObject("Row" + std::to_string(i), content);
      addComponent<UiRect>(*row)->sizeDelta = {0, 50};
      addComponent<Image>(*row)->color = i % 2 ? glm::vec4(0, 1, 0, 1) : glm::vec4(1, 0, 0, 1);
      if (buttons) {
        auto* b = addComponent<Button>(*row);
        b->onClick.push_back({presses->ref(), "", "Hit", {}});
      }
    }
    return scroll;
  }
  // A left press and release through the window's events at a pixel (origin lower-left).
  void mouse(Uint32 type, glm::vec2 p) {
    SDL_Event e{};
    e.type = type;
    int x = static_cast<int>(p.x), y = kH - 1 - static_cast<int>(p.y);
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = y;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    window->pollEvents(*engine);
  }
  void click(glm::vec2 p) {
    mouse(SDL_MOUSEBUTTONDOWN, p);
    mouse(SDL_MOUSEBUTTONUP, p);
  }

  Registry registry;
  Log log;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
  GameObject* root = nullptr;
  Presses* presses = nullptr;
};

TEST_F(WidgetsRenderTest, AListDrawsItsRowsOnlyInsideItsViewport) {
  ScrollRect* scroll = list(6);
  draw();
  EXPECT_TRUE(red(at(160, 145))) << "the first row at the top of the viewport";
  EXPECT_TRUE(green(at(160, 95))) << "the second under it";
  // The third row lies at y 20..70, below the viewport.
  EXPECT_TRUE(dark(at(160, 60)));
  EXPECT_TRUE(dark(at(160, 25)));

  scroll->scrollBy({0, 100});
  draw();
  EXPECT_TRUE(red(at(160, 145))) << "the third row now at the top";
  EXPECT_TRUE(green(at(160, 95)));
  // The first two rows lie at y 170..270, above it.
  EXPECT_TRUE(dark(at(160, 180)));
  EXPECT_TRUE(dark(at(160, 230)));
  EXPECT_TRUE(dark(at(160, 60)));

  // A row half out of view is drawn up to the viewport's edge exactly.
  scroll->scrollBy({0, 25});
  draw();
  EXPECT_TRUE(red(at(160, 168)));
  EXPECT_TRUE(dark(at(160, 171)));
  EXPECT_TRUE(red(at(160, 72)));
  EXPECT_TRUE(dark(at(160, 68)));
}

TEST_F(WidgetsRenderTest, ARowAddedBeforeTheFrameIsDrawnInItsPlaceThatFrame) {
  ScrollRect* scroll = list(1);
  draw();
  GameObject* content = scroll->content.get();
  GameObject* row = engine->createObject("Late", content);
  addComponent<UiRect>(*row)->sizeDelta = {0, 50};
  addComponent<Image>(*row)->color = {0, 0, 1, 1};
  draw();
  Rgb c = at(160, 95);
  EXPECT_TRUE(c.b > 150 && c.r < 90 && c.g < 90) << "under the first row, not over it";
  EXPECT_TRUE(red(at(160, 145)));
}

TEST_F(WidgetsRenderTest, ALinkIsHitAtItsWordsAndNotBesideThem) {
  GameObject* o = element(root, "Terms", {0, 0}, {300, 60});
  auto* rich = addComponent<RichText>(*o);
  rich->text = R"(Read <link="terms">TERMS</link> now)";
  rich->alignment = "left";
  rich->fontSize = 28;
  rich->linkColor = {1, 0, 0, 1};
  std::vector<std::string> heard;
  rich->addLinkClickListener([&](const std::string& n) { heard.push_back(n); });
  draw();
  ASSERT_EQ(rich->drawnLinks.size(), 1u);
  Rect box = rich->drawnLinks[0].rect;
  EXPECT_GT(box.size().x, 40.0f);

  // The link's ink (its letters and underline) lies in its box, the other words' outside it.
  int redInside = 0, redOutside = 0, whiteInside = 0, whiteLeft = 0, whiteRight = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgb c = at(x, y);
      bool inside = x >= box.min.x - 1 && x <= box.max.x + 1 && y >= box.min.y - 1 && y <= box.max.y + 1;
      if (red(c)) (inside ? redInside : redOutside)++;
      if (bright(c)) {
        if (inside) ++whiteInside;
        else if (x < box.min.x) ++whiteLeft;
        else ++whiteRight;
      }
    }
  }
  EXPECT_GT(redInside, 50);
  EXPECT_EQ(redOutside, 0);
  EXPECT_EQ(whiteInside, 0);
  EXPECT_GT(whiteLeft, 20) << "Read";
  EXPECT_GT(whiteRight, 20) << "now";
  // The underline: red across the box just under the letters.
  int underlined = 0;
  for (int x = static_cast<int>(box.min.x) + 1; x < box.max.x - 1; ++x) {
    for (int y = static_cast<int>(box.min.y); y < box.min.y + box.size().y * 0.35f; ++y) {
      if (red(at(x, y))) {
        ++underlined;
        break;
      }
    }
  }
  EXPECT_GT(underlined, box.size().x * 0.9f - 2);

  glm::vec2 mid = (box.min + box.max) * 0.5f;
  click({box.min.x - 25, mid.y});  // on "Read"
  click({box.max.x + 40, mid.y});  // on "now"
  click({mid.x, box.max.y + 12});  // above the link
  EXPECT_TRUE(heard.empty());
  click(mid);
  EXPECT_EQ(heard, std::vector<std::string>{"terms"});

  // A disabled text has no link to hit.
  rich->setEnabled(false);
  draw();
  EXPECT_TRUE(rich->drawnLinks.empty());
  click(mid);
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(WidgetsRenderTest, RichTextWrapsInsideItsRectangleUnlessToldNotTo) {
  GameObject* o = element(root, "Note", {0, 0}, {120, 200});  // x 100..220
  auto* rich = addComponent<RichText>(*o);
  rich->text = R"(one two <b>three</b> four <link="x">five six seven eight</link> nine)";
  rich->fontSize = 20;
  rich->linkColor = {1, 1, 1, 1};
  auto inkSpan = [&](int& lo, int& hi, int& bottom, int& top) {
    lo = width, hi = -1, bottom = height, top = -1;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (!bright(at(x, y))) continue;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
      }
    }
  };
  int lo, hi, bottom, top;
  draw();
  inkSpan(lo, hi, bottom, top);
  ASSERT_GE(hi, 0) << "no text drawn";
  EXPECT_GE(lo, 99);
  EXPECT_LE(hi, 221);
  EXPECT_GT(top - bottom, 3 * 20) << "several lines";
  // A link broken over two lines has a box on each.
  std::vector<int> lines;
  for (const auto& box : rich->drawnLinks) lines.push_back(static_cast<int>(box.rect.max.y));
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  EXPECT_GE(lines.size(), 2u);
  EXPECT_EQ(rich->drawnLinks.size(), lines.size());

  rich->wrap = false;
  draw();
  inkSpan(lo, hi, bottom, top);
  EXPECT_LT(top - bottom, 30) << "one line";
  EXPECT_TRUE(lo < 99 || hi > 221) << "wider than the rectangle";
}

// Texts of many sizes in one frame (a window resized through many sizes gets there) fill the
// font cache; a rich text that then opens its regular and its bold font must still be laid out
// with fonts that are open. Under AddressSanitizer a font closed under the layout is a crash.
TEST_F(WidgetsRenderTest, RichTextAfterTheFontCacheFillsIsDrawnWithOpenFonts) {
  for (int i = 0; i < 23; ++i) {
    GameObject* o = element(root, ("Size" + std::to_string(i)).c_str(), {-140.0f + 12.0f * i, -100}, {10, 10});
    auto* t = addComponent<Text>(*o);
    t->text = ".";
    t->fontSize = 8 + i;
  }
  GameObject* o = element(root, "Late", {0, 40}, {300, 80});
  auto* rich = addComponent<RichText>(*o);
  rich->text = R"(<b>Bold</b> and <link="x">LINKED</link> words that wrap onto a line of their own)";
  rich->fontSize = 40;
  rich->linkColor = {1, 1, 1, 1};
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    draw();
    EXPECT_FALSE(rich->drawnLinks.empty());
    int ink = 0;
    for (int y = 40; y < 240; ++y) {
      for (int x = 0; x < width; ++x) ink += bright(at(x, y));
    }
    EXPECT_GT(ink, 500) << "the rich text is drawn";
  }
}

TEST_F(WidgetsRenderTest, ALinkInAListIsHitOnlyWhereTheViewportShowsIt) {
  ScrollRect* scroll = list(4);
  GameObject* row = scroll->content.get()->children()[0].get();
  row->getComponent<Image>()->color = {0, 0, 0, 1};
  auto* rich = addComponent<RichText>(*row);
  rich->text = R"(<link="a">AAAA</link>)";
  std::vector<std::string> heard;
  rich->addLinkClickListener([&](const std::string& n) { heard.push_back(n); });
  draw();
  ASSERT_EQ(rich->drawnLinks.size(), 1u);
  glm::vec2 mid = (rich->drawnLinks[0].rect.min + rich->drawnLinks[0].rect.max) * 0.5f;
  // Scrolled so that the link stands above the viewport: nothing is hit there, not even the row.
  scroll->scrollBy({0, 60});
  draw();
  EXPECT_TRUE(rich->drawnLinks.empty());
  click(mid + glm::vec2(0, 60));
  EXPECT_TRUE(heard.empty());
  scroll->scrollBy({0, -60});
  draw();
  click(mid);
  EXPECT_EQ(heard, std::vector<std::string>{"a"});
}

TEST_F(WidgetsRenderTest, AToggleShowsItsCheckAndFlipsOncePerClick) {
  GameObject* o = element(root, "Sound", {0, 0}, {40, 40});
  auto* toggle = addComponent<Toggle>(*o);
  GameObject* holder = engine->createObject("Counter");
  presses = addComponent<Presses>(*holder);
  toggle->onTurnedOff.push_back({presses->ref(), "", "Hit", {}});
  // Where the check mark is not: the box's own colour.
  glm::vec2 plain{160, 120 + 40 * 0.35f};
  glm::vec2 check{160 - 40 * 0.5f + 40 * (26.0f / 64.0f * 0.68f + 0.16f), 120 - 40 * 0.5f + 40 * 0.3f};
  draw();
  EXPECT_TRUE(green(at(plain))) << "on: a green box";
  EXPECT_TRUE(bright(at(check))) << "with a white check mark";
  click({160, 120});
  EXPECT_FALSE(toggle->isOn);
  EXPECT_EQ(presses->count, 1);
  draw();
  EXPECT_TRUE(bright(at(plain))) << "off: a white box";
  click({160, 120});
  EXPECT_TRUE(toggle->isOn);
  EXPECT_EQ(presses->count, 1);
  toggle->interactable = false;
  click({160, 120});
  EXPECT_TRUE(toggle->isOn);
}

TEST_F(WidgetsRenderTest, ASliderShowsItsValueAndFollowsAPressAndDrag) {
  GameObject* o = element(root, "Volume", {0, 0}, {200, 30});  // x 60..260
  auto* slider = addComponent<Slider>(*o);
  slider->minValue = 0;
  slider->maxValue = 10;
  slider->value = 5;
  draw();
  EXPECT_TRUE(bright(at(160, 120))) << "the knob at the middle";
  EXPECT_TRUE(green(at(80, 120))) << "filled up to it";
  Rgb groove = at(240, 120);
  EXPECT_FALSE(bright(groove) || green(groove)) << "an empty groove after it";

  mouse(SDL_MOUSEBUTTONDOWN, {110, 120});
  EXPECT_NEAR(slider->value, 2.5f, 0.05f);
  mouse(SDL_MOUSEMOTION, {220, 150});  // off the track upwards still slides
  EXPECT_NEAR(slider->value, 8.0f, 0.05f);
  mouse(SDL_MOUSEBUTTONUP, {220, 150});
  float released = slider->value;
  mouse(SDL_MOUSEMOTION, {70, 120});
  EXPECT_EQ(slider->value, released) << "a move after the release does nothing";
  draw();
  EXPECT_TRUE(bright(at(220, 120)));
  EXPECT_TRUE(green(at(180, 120)));
}

TEST_F(WidgetsRenderTest, DraggingAListMovesItAndPressesNoRowWhileATapPressesOne) {
  GameObject* holder = engine->createObject("Counter");
  presses = addComponent<Presses>(*holder);
  ScrollRect* scroll = list(6, true);
  draw();
  auto offset = [&] { return scroll->content.get()->getComponent<UiRect>()->screenRect().max.y - 170.0f; };
  click({160, 150});
  EXPECT_EQ(presses->count, 1) << "a tap on a row presses it, on the release";
  EXPECT_NEAR(offset(), 0.0f, 0.5f);

  mouse(SDL_MOUSEBUTTONDOWN, {160, 100});
  EXPECT_EQ(presses->count, 1) << "not yet: it may become a drag";
  mouse(SDL_MOUSEMOTION, {160, 120});
  mouse(SDL_MOUSEMOTION, {165, 140});
  mouse(SDL_MOUSEBUTTONUP, {165, 140});
  EXPECT_EQ(presses->count, 1) << "a drag presses nothing";
  EXPECT_NEAR(offset(), 40.0f, 0.5f);

  // The wheel turns the list under the pointer, and none elsewhere.
  gfx::Pointer pointer;
  pointer.wheel(*engine, {160, 120}, 1.0f);
  EXPECT_NEAR(offset(), 0.0f, 0.5f);
  pointer.wheel(*engine, {160, 120}, -2.0f);
  EXPECT_NEAR(offset(), 80.0f, 0.5f);
  pointer.wheel(*engine, {20, 20}, 1.0f);
  EXPECT_NEAR(offset(), 80.0f, 0.5f);
}

}  // namespace
}  // namespace bf
