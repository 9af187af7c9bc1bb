// The renderer and the window, on the offscreen video driver: small scenes built in code, checked
// by the pixels they draw.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "content/register_content.h"
#include "platform/ads/ads.h"
#include "platform/animation/animation.h"
#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/drawables/mesh.h"
#include "platform/scene/registry.h"
#include "platform/drawables/drawables.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"
#include "tests/support/gl_context.h"
#include "tests/support/services.h"

namespace bf {
namespace {

// Builds small scenes, draws them into an offscreen window and checks the pixels and the draw and
// triangle counts that come back. RenderTest opens the window and renderer before each test and
// closes them after it; draw() copies the frame into pixels, which at() and atRel() then read, so
// a changed scene must be drawn again before it is sampled. LayoutTest needs no window and asks
// the interface for rectangles and buttons directly. The press tests queue SDL events and let the
// window's pollEvents deliver them to the interface or to an ad. The last test runs this same
// program again as a child process.
constexpr int kW = 320, kH = 240;

struct Rgb {
  int r, g, b;
};

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    registerPlatformTypes(registry);
    registerContent(registry);
    log.setEcho(false);
    engine = std::make_unique<Engine>(registry, log);
    bf::test::addWorldServices(*engine);
    // The answer is empty on success and otherwise gives the reason. Without a window the test is
    // skipped, unless GL is required; a window whose renderer fails is a failure everywhere.
    std::string why = test::openRenderer(*engine, kW, kH, window, renderer);
    if (!window && !test::glRequired()) GTEST_SKIP() << why;
    ASSERT_TRUE(why.empty()) << why;
  }
  // GoogleTest calls this after a skipped or failed SetUp too, when either pointer may be null.
  // The renderer goes before the window it draws in.
  void TearDown() override {
    renderer.reset();
    window.reset();
  }

  void draw() {
    renderer->drawFrame();
    ASSERT_TRUE(renderer->readPixels(pixels, width, height));
  }
  // x from the left, y from the bottom.
  Rgb at(int x, int y) const {
    // Four bytes a pixel, rows from the bottom: at a width of 320, x = 10 and y = 2 start at byte
    // (640 + 10) * 4 = 2600. Nothing is range-checked, so x and y must lie inside the picture.
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  // Scales by width - 1 and height - 1, so 1.0 is the last pixel and not one past it: 0.11 of a
  // width of 320 is column 35.
  Rgb atRel(float fx, float fy) const {
    return at(static_cast<int>(fx * (width - 1)), static_cast<int>(fy * (height - 1)));
  }
  // bright and dark are not opposites: a mid grey is neither, so a test must ask for the one it
  // means.
  static bool bright(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
  static bool dark(Rgb c) { return c.r < 30 && c.g < 30 && c.b < 30; }

  GameObject* canvas() {
    GameObject* c = engine->createObject("Canvas");
    auto* cv = addComponent<Canvas>(*c);
    // The reference equals the window's size, so one canvas unit is one pixel and a font size can
    // be read as pixels.
    cv->referenceResolution = {static_cast<float>(kW), static_cast<float>(kH)};
    return c;
  }
  // A child of the canvas filling the rectangle between the anchors.
  GameObject* element(GameObject* parent, const char* name, glm::vec2 amin, glm::vec2 amax) {
    GameObject* o = engine->createObject(name, parent);
    auto* r = addComponent<UiRect>(*o);
    r->anchorMin = amin;
    r->anchorMax = amax;
    // With no size added to the span of the anchors, the element fills exactly the fractions
    // given.
    r->sizeDelta = {0.0f, 0.0f};
    return o;
  }

  // The registry and the log come first because the engine uses them, and so they outlive it.
  Registry registry;
  Log log;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
};

GameObject* meshAt(Engine& e, const char* name, const char* mesh, glm::vec3 pos, glm::vec4 tint,
                   float scale) {
  GameObject* o = e.createObject(name);
  o->setLocalPosition(pos);
  o->setLocalScale(glm::vec3(scale));
  auto* mr = addComponent<MeshRenderer>(*o);
  mr->mesh = mesh;
  mr->color = tint;
  return o;
}

TEST_F(RenderTest, MeshesAppearWhereTheyStandAndHiddenOnesDoNot) {
  GameObject* cam = engine->createObject("Camera");
  addComponent<Camera>(*cam)->backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
  meshAt(*engine, "Centre", "rock", {0, -0.4f, 10}, {1, 0, 0, 1}, 1.5f);
  GameObject* left = meshAt(*engine, "Left", "rock", {-6, -0.4f, 10}, {0, 1, 0, 1}, 1.2f);
  GameObject* right = meshAt(*engine, "Right", "rock", {6, -0.4f, 10}, {0, 0, 1, 1}, 1.2f);
  draw();
  // Each rock is tinted with one pure channel, so a low sum of the other two shows which rock is
  // at that spot.
  Rgb c = atRel(0.5f, 0.5f), l = atRel(0.11f, 0.5f), r = atRel(0.89f, 0.5f);
  EXPECT_GT(c.r, 30);
  EXPECT_LT(c.g + c.b, 20);
  EXPECT_GT(l.g, 30) << "x to the left of the view shows on the left";
  EXPECT_LT(l.r + l.b, 20);
  EXPECT_GT(r.b, 30);
  EXPECT_TRUE(dark(atRel(0.5f, 0.95f))) << "nothing above the rocks";
  // The figures describe the last frame drawn, so they are taken before the next draw().
  Renderer::Stats drawn = renderer->lastFrameStats();
  EXPECT_EQ(drawn.drawCalls, 1) << "three copies of one mesh are one instanced draw";
  EXPECT_GT(drawn.triangles, 0);

  // Two separate ways to hide a mesh, one on the object and one on its component. The centre rock
  // stays lit below, which shows that the second frame was drawn at all.
  left->setActive(false);
  right->getComponent<MeshRenderer>()->setEnabled(false);
  draw();
  EXPECT_TRUE(dark(atRel(0.11f, 0.5f))) << "an inactive object is not drawn";
  EXPECT_TRUE(dark(atRel(0.89f, 0.5f))) << "a disabled MeshRenderer is not drawn";
  EXPECT_GT(atRel(0.5f, 0.5f).r, 30);
}

// A mesh tinted see-through (a bullet's trail) is blended over what is behind it, whatever the
// order: drawn after the solid things, it neither hides them nor is hidden by them.
TEST_F(RenderTest, AFaintMeshShowsWhatIsBehindIt) {
  GameObject* cam = engine->createObject("Camera");
  addComponent<Camera>(*cam)->backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
  // The near rock is created before the one behind it, so drawing simply in order of creation
  // would not give the blend expected here.
  meshAt(*engine, "Faint", "rock", {0, -0.4f, 6}, {1, 1, 1, 0.3f}, 1.2f);
  meshAt(*engine, "Behind", "rock", {0, -0.4f, 10}, {1, 0, 0, 1}, 2.5f);
  draw();
  // Kept as a copy, since the next draw() overwrites the pixels.
  Rgb both = atRel(0.5f, 0.5f);
  // Same place, size and tint but opaque. The red rock has no green, so green comes from the white
  // ones: a share of it at alpha 0.3, all of it at alpha 1.
  meshAt(*engine, "Cover", "rock", {0, -0.4f, 6}, {1, 1, 1, 1}, 1.2f);
  draw();
  Rgb solid = atRel(0.5f, 0.5f);
  EXPECT_GT(both.r, both.g + 30) << "the red rock shows through";
  EXPECT_GT(both.g, 10) << "tinted by the faint one";
  EXPECT_GT(solid.g, both.g + 30) << "a solid copy in the same place hides it";
}

// An animated deer far off is drawn in its plainer parts, still in its pose and one draw a part.
TEST_F(RenderTest, AFarAnimatedDeerIsDrawnInItsPlainerParts) {
  GameObject* cam = engine->createObject("Camera");
  addComponent<Camera>(*cam)->backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
  registerAnimationTypes(registry);
  GameObject* deer = engine->createObject("Deer");
  // Kept inactive while its body and its Animation are put together, then switched on complete
  // before Play is called.
  deer->setActive(false);
  deer->setEulerAngles({0, 90, 0});
  addComponent<MeshRenderer>(*engine->createObject("Body", deer))->mesh = "stag";
  auto* a = static_cast<Animation*>(deer->addComponent(std::make_unique<Animation>(), TypeOf<Animation>::info));
  deer->setActive(true);
  a->Play("Walk");
  // The stag is drawn as separate parts, each with its own draw, so the number of parts is the
  // number of draws expected at either distance.
  const size_t parts = registry.library<gfx::MeshLibrary>().parts("stag")->size();
  int near = 0;
  // The near distance must come first: its triangle count is what the far one is compared with.
  for (float z : {5.0f, 60.0f}) {
    SCOPED_TRACE(z);
    deer->setPosition({0, -1.0f, z});
    draw();
    Renderer::Stats s = renderer->lastFrameStats();
    EXPECT_EQ(s.drawCalls, static_cast<int>(parts));
    int lit = 0;
    for (int y = 0; y < height; ++y) {
      // Against a black background, any pixel that is not dark counts as part of the deer.
      for (int x = 0; x < width; ++x) lit += dark(at(x, y)) ? 0 : 1;
    }
    EXPECT_GT(lit, 0) << "the deer is seen";
    if (z < 10.0f) {
      near = s.triangles;
    } else {
      EXPECT_LE(s.triangles * 2, near) << "at most half the faces far off";
    }
  }
}

TEST_F(RenderTest, GroundFillsTheLowerViewAndSkyTheUpperInAnyHeading) {
  // The ground's faces turned away are culled and the sky is drawn behind everything: looking
  // level across flat ground, the lower half must be ground and the upper half sky, whichever
  // way the camera faces (a fault in the culling or depth order would leave holes of fog).
  GameObject* level = engine->createObject("Level");
  auto* sun = addComponent<SunLight>(*level);
  // Sky, fog and ground each get a colour led by a different channel. A hole that showed fog would
  // be red and fail both the green and the blue check.
  sun->skyTop = sun->skyHorizon = {0.1f, 0.2f, 0.9f};
  sun->fogColor = {0.9f, 0.1f, 0.1f};
  // Fog starts so far out that it does not tint the ground and sky being sampled.
  sun->fogStart = 2000.0f;
  sun->fogEnd = 3000.0f;
  // Takes the sun's disc out of the sky, where a sample could land on it.
  sun->sunSize = 0.0f;
  auto* ground = addComponent<Terrain>(*engine->createObject("Ground", level));
  // No hills and no raised rim: the land is flat, so the horizon lies at mid-height in any
  // heading.
  ground->heightScale = 0.0f;
  ground->rimHeight = 0.0f;
  ground->grassColor = ground->dryColor = ground->heatherColor = {0.1f, 0.8f, 0.1f};
  GameObject* cam = engine->createObject("Camera");
  addComponent<Camera>(*cam)->fieldOfView = 60.0f;
  cam->setPosition({0, ground->heightAt(0, 0) + 1.7f, 0});
  for (float yaw : {0.0f, 45.0f, 90.0f, 180.0f, 300.0f}) {
    SCOPED_TRACE("yaw " + std::to_string(yaw));
    cam->setEulerAngles({0, yaw, 0});
    draw();
    for (float fx : {0.05f, 0.5f, 0.95f}) {
      // The samples stop at 0.4 below and begin again at 0.6 above, leaving out the band around
      // the horizon.
      for (float fy : {0.05f, 0.25f, 0.4f}) {
        Rgb g = atRel(fx, fy);
        // Compares channels with each other instead of with a fixed level, so the result does not
        // hang on how strongly the ground is lit.
        EXPECT_GT(g.g, 2 * std::max(g.r, g.b)) << "ground at " << fx << "," << fy;
      }
      for (float fy : {0.6f, 0.8f, 0.95f}) {
        Rgb k = atRel(fx, fy);
        EXPECT_GT(k.b, 2 * std::max(k.r, k.g)) << "sky at " << fx << "," << fy;
      }
    }
  }
}

TEST_F(RenderTest, FarCopiesKeepTheirShapeWithFewerFaces) {
  // A scattered prop seen close is the full mesh; seen small it is its plainer stand-in, which
  // still shows where it stands.
  GameObject* cam = engine->createObject("Camera");
  addComponent<Camera>(*cam)->backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
  struct Case {
    const char* kind;
    float distance;
    bool plain;
  };
  // The distances differ by kind: a pine is still drawn in full at 20, while bracken is already
  // plain at 40.
  const Case cases[] = {{"rock", 8.0f, false},    {"rock", 60.0f, true},  {"bracken", 3.0f, false},
                        {"bracken", 40.0f, true}, {"pine", 20.0f, false}, {"pine", 250.0f, true},
                        {"deer", 6.0f, false},    {"stag", 45.0f, true},  {"bear", 6.0f, false},
                        {"bear", 50.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " at " + std::to_string(c.distance));
    GameObject* o = meshAt(*engine, "Prop", c.kind, {0, -0.5f, c.distance}, {1, 1, 1, 1}, 1.0f);
    draw();
    const gfx::MeshData* full = registry.library<gfx::MeshLibrary>().mesh(c.kind);
    const gfx::MeshData* far = registry.library<gfx::MeshLibrary>().far(c.kind);
    ASSERT_NE(full, nullptr);
    int drawn = renderer->lastFrameStats().triangles;
    EXPECT_EQ(drawn, c.plain ? far->triangles() : full->triangles());
    int lit = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) lit += dark(at(x, y)) ? 0 : 1;
    }
    EXPECT_GT(lit, 0) << "the copy is seen";
    // The prop must be gone before the next row, or its triangles would be added to that row's
    // count.
    engine->destroy(o);
    engine->frame(0.0);
  }
}

TEST_F(RenderTest, TextIsDrawnInsideItsRectangleByAlignment) {
  struct Case {
    const char* alignment;
    float minX, maxX;  // where the ink must lie, as parts of the width
  };
  const Case cases[] = {{"left", 0.0f, 0.5f}, {"right", 0.5f, 1.0f}, {"center", 0.25f, 0.75f}};
  GameObject* root = canvas();
  GameObject* label = element(root, "Label", {0, 0}, {1, 1});
  auto* text = addComponent<Text>(*label);
  // Capital H has no descender, so the middle of the ink can be compared with the middle of the
  // rectangle.
  text->text = "HHHH";
  text->fontSize = 40;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.alignment);
    text->alignment = k.alignment;
    draw();
    // The box starts inside out, so the first bright pixel sets all four sides and hi stays -1 if
    // there is none. Rows count from the bottom, which makes top the largest y.
    int lo = width, hi = -1, top = -1, bottom = height;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (!bright(at(x, y))) continue;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
        top = std::max(top, y);
        bottom = std::min(bottom, y);
      }
    }
    ASSERT_GE(hi, 0) << "no text drawn";
    // One pixel of slack at each side: at a width of 320, right-aligned ink may start at 159 and
    // left-aligned ink may end at 161.
    EXPECT_GE(lo, k.minX * width - 1);
    EXPECT_LE(hi, k.maxX * width + 1);
    EXPECT_GT(hi - lo, 60) << "four capitals at 40 px";
    EXPECT_NEAR((top + bottom) * 0.5f, height * 0.5f, 8.0f) << "vertically centred";
  }
  text->setEnabled(false);
  draw();
  EXPECT_TRUE(dark(atRel(0.5f, 0.5f))) << "a disabled Text is not drawn";
}

TEST_F(RenderTest, FillAmountCutsTheImage) {
  struct Case {
    const char* method;
    float amount;
    // Points as fractions of the screen, y from the bottom, that must be white or black after the
    // cut.
    std::vector<glm::vec2> filled, empty;
  };
  // A quarter filled horizontally ends at pixel 80 of 320, so x = 0.2 (pixel 63) is white and 0.3
  // (pixel 95) is black. The method "none" ignores the amount, and an amount of 0 leaves nothing
  // even at the left edge.
  const Case cases[] = {
      {"none", 0.3f, {{0.1f, 0.1f}, {0.9f, 0.9f}}, {}},
      {"horizontal", 0.25f, {{0.05f, 0.5f}, {0.2f, 0.9f}}, {{0.3f, 0.5f}, {0.9f, 0.5f}}},
      {"vertical", 0.5f, {{0.5f, 0.1f}, {0.9f, 0.4f}}, {{0.5f, 0.6f}, {0.1f, 0.9f}}},
      // Clockwise from the bottom: a quarter is the wedge from six to nine o'clock.
      {"radial", 0.25f, {{0.1f, 0.1f}, {0.3f, 0.2f}}, {{0.9f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f}}},
      {"radial", 0.75f, {{0.1f, 0.1f}, {0.1f, 0.9f}, {0.9f, 0.9f}}, {{0.9f, 0.1f}}},
      {"horizontal", 0.0f, {}, {{0.02f, 0.5f}, {0.5f, 0.5f}}},
  };
  GameObject* root = canvas();
  auto* image = addComponent<Image>(*element(root, "Bar", {0, 0}, {1, 1}));
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.method) + " " + std::to_string(k.amount));
    image->fillMethod = k.method;
    image->fillAmount = k.amount;
    draw();
    for (glm::vec2 p : k.filled)
      EXPECT_TRUE(bright(atRel(p.x, p.y))) << "filled at " << p.x << "," << p.y;
    for (glm::vec2 p : k.empty)
      EXPECT_TRUE(dark(atRel(p.x, p.y))) << "empty at " << p.x << "," << p.y;
  }
  // The last row left the amount at 0, which is black anyway; filling the image again makes the
  // check for a disabled Image mean something.
  image->fillAmount = 1.0f;
  image->setEnabled(false);
  draw();
  EXPECT_TRUE(dark(atRel(0.5f, 0.5f))) << "a disabled Image is not drawn";
}

TEST_F(RenderTest, ScreenshotIsThePictureTheRightWayUp) {
  GameObject* root = canvas();
  // Only the upper half is red, so a picture written upside down would swap the two pixels checked
  // below.
  addComponent<Image>(*element(root, "TopHalf", {0, 0.5f}, {1, 1}))->color = {1, 0, 0, 1};
  renderer->drawFrame();
  // The process number keeps test runs going on at the same time from writing the same file.
  auto path =
      std::filesystem::temp_directory_path() / ("bf_shot_" + std::to_string(getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(renderer->writeScreenshot(path.string(), error)) << error;
  int w = 0, h = 0, n = 0;
  // Asking for 4 channels gives RGBA whatever the file holds. The rows come top first, the
  // opposite of readPixels.
  unsigned char* img = stbi_load(path.string().c_str(), &w, &h, &n, 4);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  const unsigned char* first = img;                                        // top-left
  // Skips all rows but the last: 239 * 320 * 4 = 305920 bytes in.
  const unsigned char* last = img + (static_cast<size_t>(h - 1) * w) * 4;  // bottom-left
  EXPECT_GT(first[0], 200);
  EXPECT_LT(first[1], 30);
  EXPECT_LT(last[0], 30);
  EXPECT_EQ(first[3], 255);
  stbi_image_free(img);
  std::filesystem::remove(path);
}

// --- Layout and the pointer, no drawing needed -------------------------------------------------

class LayoutTest : public ::testing::Test {
 protected:
  // No window is opened here: the tests hand the screen size to screenRect or set it on the
  // engine.
  void SetUp() override {
    registerPlatformTypes(registry);
    registerContent(registry);
    log.setEcho(false);
    engine = std::make_unique<Engine>(registry, log);
    root = engine->createObject("Canvas");
    addComponent<Canvas>(*root);  // reference 1280x720
  }
  UiRect* rect(const char* name, glm::vec2 amin, glm::vec2 amax, glm::vec2 pivot, glm::vec2 pos,
               glm::vec2 size, GameObject* parent = nullptr) {
    // Without a parent the element goes straight under the canvas.
    GameObject* o = engine->createObject(name, parent ? parent : root);
    auto* r = addComponent<UiRect>(*o);
    r->anchorMin = amin;
    r->anchorMax = amax;
    r->pivot = pivot;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return r;
  }
  Registry registry;
  Log log;
  std::unique_ptr<Engine> engine;
  GameObject* root = nullptr;
};

TEST_F(LayoutTest, AnchoredElementsFollowTheScreenAndItsSafeArea) {
  // Anchored and pivoted at the upper right, so its position of -20, -20 is a margin measured
  // inwards from that corner.
  UiRect* corner = rect("Corner", {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 80});
  // The anchors span the full width, so a width of 0 means no more and no less than that span; the
  // height of 100 is its own.
  UiRect* bar = rect("Bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 100});
  UiRect* centre = rect("Centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 100});
  UiRect* inner = rect("Inner", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {50, 20}, &centre->object());
  // A backdrop over the whole canvas, and a control laid out inside it at its lower left.
  UiRect* back = rect("Backdrop", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  addComponent<Image>(back->object());
  UiRect* low = rect("Low", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {40, 40}, &back->object());
  // A letterbox bar across the top, and a button as wide as the screen at the bottom.
  UiRect* bar2 = rect("TopBar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 90});
  addComponent<Image>(bar2->object());
  UiRect* wideButton = rect("WideButton", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 60});
  addComponent<Image>(wideButton->object());
  addComponent<Button>(wideButton->object());
  struct Case {
    glm::vec2 screen;
    Engine::Insets insets;
    // Pixels per canvas unit, the smaller of safe width / 1280 and safe height / 720. For
    // 2400x1080 less 30 at the top, 80 at the right and 60 at the bottom these are 2320 / 1280 =
    // 1.81 and 990 / 720 = 1.375, so 1.375 is expected.
    float scale;
  };
  // The reference fitted inside the safe area: by the height on a wide phone, by the width on a
  // tablet; the insets take their pixels off the side they are on.
  const Case cases[] = {
      {{1280, 720}, {}, 1.0f},
      {{2400, 1080}, {}, 1080.0f / 720.0f},
      {{2048, 1536}, {}, 2048.0f / 1280.0f},
      {{2400, 1080}, {80, 0, 0, 0}, 1080.0f / 720.0f},
      {{2400, 1080}, {0, 30, 80, 60}, 990.0f / 720.0f},
      {{2048, 1536}, {0, 0, 80, 0}, 1968.0f / 1280.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(int(k.screen.x)) + "x" + std::to_string(int(k.screen.y)) + " less " +
                 std::to_string(k.insets.left) + "," + std::to_string(k.insets.top) + "," +
                 std::to_string(k.insets.right) + "," + std::to_string(k.insets.bottom));
    engine->setSafeArea(k.insets);
    // The edges of the safe area in pixels. As y counts upwards, the top inset is taken off the
    // screen's height and the bottom one is itself the lower edge.
    const float s = k.scale, L = k.insets.left, B = k.insets.bottom, R = k.screen.x - k.insets.right,
                T = k.screen.y - k.insets.top;
    // At 2400x1080 without insets the scale is 1.5, so the 20-unit margin is 30 pixels and the
    // corner ends at 2370, 1050.
    Rect c = corner->screenRect(k.screen);
    EXPECT_NEAR(c.max.x, R - 20 * s, 0.01f);
    EXPECT_NEAR(c.max.y, T - 20 * s, 0.01f);
    EXPECT_NEAR(c.size().x, 200 * s, 0.01f);
    Rect b = bar->screenRect(k.screen);
    EXPECT_NEAR(b.min.x, L, 0.01f);
    EXPECT_NEAR(b.max.x, R, 0.01f);
    EXPECT_NEAR(b.min.y, B, 0.01f);
    EXPECT_NEAR(b.max.y, B + 100 * s, 0.01f);
    Rect m = centre->screenRect(k.screen);
    EXPECT_NEAR((m.min.x + m.max.x) * 0.5f, (L + R) * 0.5f, 0.01f);
    Rect i = inner->screenRect(k.screen);
    EXPECT_NEAR(i.min.x, m.min.x + 10 * s, 0.01f) << "a child is placed inside its parent";
    EXPECT_NEAR(i.min.y, m.min.y + 10 * s, 0.01f);
    Rect d = back->screenRect(k.screen);
    // Compared exactly, since even a sliver left at the screen's edge would show what lies behind
    // the backdrop.
    EXPECT_TRUE(d.min == glm::vec2(0.0f) && d.max == k.screen) << "a backdrop reaches the screen's edges";
    Rect l = low->screenRect(k.screen);
    EXPECT_NEAR(l.min.x, L, 0.01f) << "what it holds keeps to the safe area";
    EXPECT_NEAR(l.min.y, B, 0.01f);
    Rect top = bar2->screenRect(k.screen);
    EXPECT_TRUE(top.min.x == 0.0f && top.max.x == k.screen.x && top.max.y == k.screen.y)
        << "a bar across the top reaches the edges it meets: " << top.min.x << ".." << top.max.x << ", top " << top.max.y;
    // With 30 pixels inset at the top and a scale of 1.375, T is 1050 and the lower edge 1050 -
    // 123.75 = 926.25; the bar grows upwards by the inset instead of moving.
    EXPECT_NEAR(top.min.y, T - 90 * s, 0.01f) << "and keeps its height below the safe area's top";
    // It has an Image and full-width anchors like the bar above; the Button is what holds it
    // inside the safe area.
    Rect press = wideButton->screenRect(k.screen);
    EXPECT_TRUE(press.min.x == L && press.max.x == R && press.min.y == B) << "a control keeps to the safe area";
  }
  engine->setSafeArea({});
}

TEST_F(LayoutTest, PointerFindsTheTopmostButtonOnEitherScreen) {
  UiRect* back = rect("Back", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
  addComponent<Button>(back->object());
  // Lies wholly within Back and is created after it, so where the two overlap Front is the
  // topmost.
  UiRect* front = rect("Front", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {100, 100});
  addComponent<Button>(front->object());
  addComponent<Image>(*engine->createObject("Icon", &front->object()));  // part of its button
  for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(2400, 1080)}) {
    SCOPED_TRACE(screen.x);
    // buttonAt is given no screen size, so the engine must know it before the pointer is tried.
    engine->setScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    glm::vec2 mid = screen * 0.5f;
    // Turns canvas units into pixels: at 2400x1080 the scale is 1.5 and the 100 units to Front's
    // centre are 150 pixels.
    float s = back->scale(screen);
    EXPECT_EQ(buttonAt(*engine, mid + glm::vec2(100 * s, 0)), front->getComponent<Button>());
    EXPECT_EQ(buttonAt(*engine, mid - glm::vec2(150 * s, 0)), back->getComponent<Button>());
    // Back reaches 200 units either side of the middle, so 250 is past its edge.
    EXPECT_EQ(buttonAt(*engine, mid + glm::vec2(250 * s, 0)), nullptr);
    // An inactive button does not block the one beneath it; it is switched on again for the next
    // screen size.
    front->object().setActive(false);
    EXPECT_EQ(buttonAt(*engine, mid + glm::vec2(100 * s, 0)), back->getComponent<Button>());
    front->object().setActive(true);
  }
}

// --- Presses through the window's events -------------------------------------------------------

class PressCounter : public Component {
 public:
  int presses = 0;
  void Hit() { ++presses; }
};

TEST_F(RenderTest, MousePressRunsTheButtonOnlyWhenItCanBePressed) {
  // The click entry names its method by text, so Hit has to be registered before a button can run
  // it.
  registry.component<PressCounter>("PressCounter").op("Hit", &PressCounter::Hit);
  struct Case {
    const char* name;
    // covered lays a panel over the button, and beside moves the press off it.
    bool interactable, active, covered, beside;
    int presses;
  };
  const Case cases[] = {{"pressable", true, true, false, false, 1},
                        {"not interactable", false, true, false, false, 0},
                        {"hidden", true, false, false, false, 0},
                        {"under a panel", true, true, true, false, 0},
                        {"pressed beside it", true, true, false, true, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GameObject* root = canvas();
    GameObject* holder = engine->createObject("Counter");
    auto* counter = addComponent<PressCounter>(*holder);
    GameObject* b = element(root, "Button", {0.25f, 0.25f}, {0.75f, 0.75f});
    addComponent<Image>(*b);
    auto* button = addComponent<Button>(*b);
    // The press reaches the counter through this entry: the component to call and the name of the
    // operation on it.
    button->onClick.push_back({counter->ref(), "", "Hit", {}});
    button->interactable = k.interactable;
    b->setActive(k.active);
    // The panel is created after the button and so lies over it; it has no Button of its own, yet
    // it must stop the press.
    if (k.covered)
      addComponent<Image>(*element(root, "Panel", {0, 0}, {1, 1}))->color = {0, 0, 0, 0.8f};

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    // The button spans x from 80 to 240, so a press at 32 misses it and one at 160 hits its
    // middle.
    e.button.x = k.beside ? kW / 10 : kW / 2;
    e.button.y = kH / 2;
    // SDL_PushEvent returns 1 when the event was queued; 0 means it was filtered out, and a
    // negative number is an error.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    window->pollEvents(*engine);
    EXPECT_EQ(counter->presses, k.presses);
    // Clears this row's canvas and counter, so that the next press meets only its own button.
    engine->destroy(root);
    engine->destroy(holder);
    engine->frame(0.0);
  }
}

TEST_F(RenderTest, EscapeIsRememberedAsBack) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  window->pollEvents(*engine);
  // Asked first, to show that a key is kept under its own name and that asking for another does
  // not use it up.
  EXPECT_FALSE(window->takeKey("pause"));
  EXPECT_TRUE(window->takeKey("back"));
  EXPECT_FALSE(window->takeKey("back")) << "one press, one take";
}

// --- The house ads over the interface ---------------------------------------------------------

// The engine's ads service for the renderer and the window, loading at once; gone with the object.
struct BoundAds {
  // The engine's services own the ads object and this struct keeps only a reference to it. Declare
  // it in the test before any banner or video, so that those locals are destroyed before the
  // service is removed.
  explicit BoundAds(Engine& engine)
      : engine(engine), service(engine.services().add<ads::AdsService>(std::make_unique<ads::HouseAds>(engine))) {
    // Fills the list from calls(), which the rewarded video test counts.
    service.recordCalls(true);
    service.initialize("test-app");
    // With no latency a requested ad is ready after the next frame, which is why the tests run one
    // between loadAd and their checks.
    service.setLatency(0.0);
  }
  ~BoundAds() { engine.services().remove<ads::AdsService>(); }
  Engine& engine;
  ads::HouseAds& service;
};

// The colour of a banner: strong red, middling green, little blue. White fails on its green and
// blue, pure red on its green.
bool amber(Rgb c) {
  return c.r > 200 && c.g > 150 && c.g < 240 && c.b < 100;
}

TEST_F(RenderTest, ABannerIsDrawnAtItsAnchorAndNowhereElse) {
  // 400x100 points at 320x240 (0.25 pixels a point, as the interface is sized by the width
  // there): 100x25 pixels. Points x from the left, y from the bottom; the first two inside the
  // banner, the last two just outside it.
  struct Case {
    ads::AdPosition position;
    int inside[2][2];
    int outside[2][2];
  };
  // The top-left banner covers x 0 to 99 and y 215 to 239, so (97, 218) is just inside and (103,
  // 225) and (3, 211) just outside.
  const Case cases[] = {
      {ads::AdPosition::TopLeft, {{3, 237}, {97, 218}}, {{103, 225}, {3, 211}}},
      {ads::AdPosition::Center, {{113, 111}, {207, 130}}, {{106, 120}, {160, 137}}},
      {ads::AdPosition::BottomRight, {{223, 3}, {317, 22}}, {{216, 15}, {317, 29}}},
  };
  BoundAds ads(*engine);
  for (const Case& c : cases) {
    SCOPED_TRACE(ads::positionName(c.position));
    auto banner = ads.service.createBanner("banner-unit", {400, 100}, c.position);
    banner->loadAd(ads::AdRequest::Builder().build());
    engine->frame(0.1);
    ASSERT_TRUE(banner->isOnScreen());
    draw();
    for (auto& p : c.inside) EXPECT_TRUE(amber(at(p[0], p[1]))) << p[0] << "," << p[1];
    for (auto& p : c.outside) EXPECT_FALSE(amber(at(p[0], p[1]))) << p[0] << "," << p[1];
    // No frame is run before the next draw, so destroy must take the banner off the picture by
    // itself.
    banner->destroy();
    draw();
    EXPECT_FALSE(amber(at(c.inside[0][0], c.inside[0][1]))) << "gone with its banner";
  }
}

TEST_F(RenderTest, AFullScreenAdTakesThePressesAndItsXClosesIt) {
  registry.component<PressCounter>("PressCounter").op("Hit", &PressCounter::Hit);
  GameObject* root = canvas();
  GameObject* holder = engine->createObject("Counter");
  auto* counter = addComponent<PressCounter>(*holder);
  // The button fills the screen, so any press that the ad lets through would be counted.
  GameObject* b = element(root, "Button", {0, 0}, {1, 1});
  addComponent<Image>(*b);
  addComponent<Button>(*b)->onClick.push_back({counter->ref(), "", "Hit", {}});

  BoundAds ads(*engine);
  auto inter = ads.service.createInterstitial("inter-unit");
  inter->loadAd(ads::AdRequest::Builder().build());
  engine->frame(0.1);
  inter->show();
  ASSERT_TRUE(ads.service.fullScreen());
  draw();
  // The white button under a dimmed backdrop and the ad's panel; a red X top-right, which at
  // 320x240 spans x 304..316, y 224..236 from the bottom.
  EXPECT_FALSE(bright(atRel(0.05f, 0.5f))) << "the backdrop dims the interface";
  // Two pixels in from the lower left corner of the X's box.
  Rgb x = at(306, 226);
  EXPECT_TRUE(x.r > 180 && x.g < 80 && x.b < 80) << x.r << "," << x.g << "," << x.b;

  // SDL counts y from the top while the picture counts from the bottom, so callers turn a picture
  // height y into kH - y.
  auto press = [&](int px, int pyFromTop) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = px;
    e.button.y = pyFromTop;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    window->pollEvents(*engine);
  };
  press(kW / 2, kH / 2);
  EXPECT_EQ(counter->presses, 0) << "the interface below gets no press";
  EXPECT_TRUE(ads.service.fullScreen());
  // Ten pixels from the top is 230 from the bottom, inside the X. The press that closes the ad
  // must not also reach the button under it.
  press(310, kH - 230);
  EXPECT_FALSE(ads.service.fullScreen()) << "the X closes the ad";
  EXPECT_EQ(counter->presses, 0);
  // The same spot as before, now free, so the press lands on the button.
  press(310, kH - 230);
  EXPECT_EQ(counter->presses, 1) << "with the ad gone the interface has its presses back";
}

TEST_F(RenderTest, ABannerPressIsATapOnItsAd) {
  BoundAds ads(*engine);
  auto banner = ads.service.createBanner("tap-unit", {400, 100}, ads::AdPosition::BottomLeft);
  banner->loadAd(ads::AdRequest::Builder().build());
  int opened = 0;
  banner->onAdOpening.add([&] { ++opened; });
  engine->frame(0.1);
  ASSERT_TRUE(banner->isOnScreen());
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.x = 20;
  // Ten pixels above the bottom edge, inside the 100x25 pixels the banner covers in that corner.
  e.button.y = kH - 10;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  window->pollEvents(*engine);
  // The tap is checked after a further frame, and it must have raised the event exactly once.
  engine->frame(0.1);
  EXPECT_EQ(opened, 1);
}

TEST_F(RenderTest, ARewardedVideoShownToTheEndOfItsCountdownIsWatchedOnce) {
  BoundAds ads(*engine);
  auto video = ads.service.rewardedVideo();
  int rewards = 0;
  video->onAdRewarded.add([&](const ads::Reward&) { ++rewards; });
  video->loadAd(ads::AdRequest::Builder().build(), "video-unit");
  engine->frame(0.1);
  video->show();
  ASSERT_TRUE(ads.service.fullScreen());
  draw();
  // Taken after the first draw, so the countdown is timed from the moment the video is on the
  // screen.
  const double shown = engine->time().realtimeSinceStartup;
  double gone = -1.0;
  // At most 40 steps of a quarter second, 10 seconds in all, so a countdown that never ends fails
  // the test instead of hanging it.
  for (int i = 0; i < 40 && gone < 0.0; ++i) {
    engine->frame(0.25);
    draw();
    if (!ads.service.fullScreen()) gone = engine->time().realtimeSinceStartup;
  }
  ASSERT_GE(gone, 0.0) << "the countdown never ended";
  // Time moves in steps of 0.25, so a countdown of 5 seconds is seen to end between 5.0 and 5.25;
  // the tiny margin takes up rounding.
  EXPECT_GE(gone - shown, 5.0 - 1e-9);
  EXPECT_LE(gone - shown, 5.25 + 1e-9);
  // Runs on for another second, so that a second report of the same viewing would show in the
  // counts.
  for (int i = 0; i < 4; ++i) {
    engine->frame(0.25);
    draw();
  }
  int watches = 0;
  // The comparison adds 1 for each recorded call of that name and 0 for the others.
  for (const ads::AdCall& c : ads.service.calls()) watches += c.op == "player.watch";
  EXPECT_EQ(watches, 1);
  EXPECT_EQ(rewards, 1);
}

// A GL test run where no context opens (the dummy video driver has no GL): it skips on a
// developer's machine and fails under CI, so that a runner without a renderer passes none.
TEST(GlTestsWithoutAContext, FailUnderCiAndSkipElsewhere) {
  // The path of the running test program, read from Linux's /proc, so the child is the same build.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  auto run = [&](const std::string& env, std::string& output) {
    // CI is cleared first, so the outcome does not depend on where the parent runs, and is then
    // set again when env asks for it. SetUp does not overwrite a driver already set, so the dummy
    // one stays in force. The filter names a single other test, which keeps the child from
    // starting this one again, and its error output is joined to the text read here.
    std::string command = "env -u CI " + env + " SDL_VIDEODRIVER=dummy " + self +
                          " --gtest_filter=RenderTest.FillAmountCutsTheImage 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    char buf[4096];
    size_t n;
    while (pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
    // pclose gives a wait status, not an exit code, so the callers unpack it. The -1 for a pipe
    // that did not open does not count as a normal exit, and the assertion on WIFEXITED catches
    // it.
    return pipe ? pclose(pipe) : -1;
  };
  std::string underCi, elsewhere;
  int ci = run("CI=true", underCi);
  ASSERT_TRUE(WIFEXITED(ci)) << underCi;
  EXPECT_NE(WEXITSTATUS(ci), 0) << underCi;
  // A non-zero exit could have other causes, so the message and the failed test's name are looked
  // for as well.
  EXPECT_NE(underCi.find("no GL context under CI=true"), std::string::npos) << underCi;
  EXPECT_NE(underCi.find("[  FAILED  ] RenderTest.FillAmountCutsTheImage"), std::string::npos) << underCi;

  int dev = run("", elsewhere);
  ASSERT_TRUE(WIFEXITED(dev)) << elsewhere;
  // A skipped test leaves the exit code at 0, just like a passed one, so the SKIPPED line below
  // tells the two apart.
  EXPECT_EQ(WEXITSTATUS(dev), 0) << elsewhere;
  EXPECT_NE(elsewhere.find("[  SKIPPED ] RenderTest.FillAmountCutsTheImage"), std::string::npos) << elsewhere;
}

}  // namespace
}  // namespace bf
