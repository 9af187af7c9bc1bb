// What the renderer makes of animation and immediate labels, on the offscreen video driver: an
// animated deer is drawn in its pose, thirty of them stay in the sniper view's budget, and the
// frame's labels are drawn over the interface for that frame only. With BF_ANIM_SHOTS=DIR the
// deer's poses are written there as PNG files.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "content/register_content.h"
#include "platform/animation/animation.h"
#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/ui/labels.h"
#include "platform/scene/registry.h"
#include "platform/drawables/drawables.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"
#include "tests/support/gl_context.h"
#include "tests/support/services.h"

namespace bf {
namespace {

constexpr int kW = 320, kH = 240;

class AnimationRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    registerPlatformTypes(registry);
    registerContent(registry);
    registerAnimationTypes(registry);
    log.setEcho(false);
    engine = std::make_unique<Engine>(registry, log);
    bf::test::addWorldServices(*engine);
    std::string why = test::openRenderer(*engine, kW, kH, window, renderer);
    if (!window && !test::glRequired()) GTEST_SKIP() << why;
    ASSERT_TRUE(why.empty()) << why;
  }
  void TearDown() override {
    renderer.reset();
    window.reset();
  }

  void draw(const char* shot = nullptr) {
    renderer->drawFrame();
    ASSERT_TRUE(renderer->readPixels(pixels, width, height));
    const char* dir = std::getenv("BF_ANIM_SHOTS");
    std::string error;
    if (dir && shot) {
      EXPECT_TRUE(renderer->writeScreenshot((std::filesystem::path(dir) / shot).string(), error)) << error;
    }
  }
  const uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
  bool lit(int x, int y) const {
    const uint8_t* p = at(x, y);
    return p[0] + p[1] + p[2] > 40;
  }
  // The highest row (from the bottom) with anything drawn in it; -1 when none.
  int topRow() const {
    for (int y = height - 1; y >= 0; --y) {
      for (int x = 0; x < width; ++x) {
        if (lit(x, y)) return y;
      }
    }
    return -1;
  }
  // An animated deer: the clip list on the root, the mesh on a child, as the deer template has it.
  Animation* animatedDeer(glm::vec3 position, float yaw) {
    GameObject* root = engine->createObject("Deer");
    root->setActive(false);
    root->setPosition(position);
    root->setEulerAngles({0, yaw, 0});
    GameObject* body = engine->createObject("Body", root);
    addComponent<MeshRenderer>(*body)->mesh = "deer";
    auto* a = static_cast<Animation*>(root->addComponent(std::make_unique<Animation>(), TypeOf<Animation>::info));
    root->setActive(true);
    return a;
  }

  Registry registry;
  Log log;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
};

TEST_F(AnimationRenderTest, DeerIsDrawnInItsPose) {
  GameObject* cam = engine->createObject("Camera");
  addComponent<Camera>(*cam)->backgroundColor = {0, 0, 0, 1};
  cam->setPosition({0, 1.0f, 0});
  Animation* deer = animatedDeer({0, 0, 5}, 90.0f);  // side-on, legs in view
  ASSERT_EQ(deer->activeRig(), registry.library<RigLibrary>().find("deer"));
  deer->Play("Walk");
  draw("deer_walk_0.png");
  int standing = topRow();
  std::vector<uint8_t> first = pixels;
  deer->advance(0.25);
  draw("deer_walk_1.png");
  size_t moved = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) moved += (pixels[i] > 20) != (first[i] > 20);
  EXPECT_GT(moved, 200u) << "the legs move between two moments of a stride";
  EXPECT_EQ(renderer->lastFrameStats().drawCalls, static_cast<int>(registry.library<RigLibrary>().find("deer")->parts.size()))
      << "one draw for each part of the rig";

  deer->CrossFade("Death");
  deer->advance(2.0);
  draw("deer_dead.png");
  int lying = topRow();
  ASSERT_GT(standing, 0);
  ASSERT_GT(lying, 0) << "the dead deer is still drawn";
  EXPECT_LT(lying, standing - height / 6) << "its head no longer stands up above the body";

  // Without an animation component the deer is the one still mesh it always was.
  GameObject* still = engine->createObject("Still");
  still->setPosition({0, 0, 8});
  addComponent<MeshRenderer>(*still)->mesh = "deer";
  deer->object().setActive(false);
  draw();
  EXPECT_EQ(renderer->lastFrameStats().drawCalls, 1);
}

TEST_F(AnimationRenderTest, WalkerDrivenByItsAnimatorFallsOnItsBack) {
  GameObject* cam = engine->createObject("Camera");
  addComponent<Camera>(*cam)->backgroundColor = {0, 0, 0, 1};
  cam->setPosition({0, 1.0f, 0});
  GameObject* walker = engine->createObject("Walker");
  walker->setActive(false);
  walker->setPosition({0, 0, 4});
  walker->setEulerAngles({0, 90.0f, 0});
  addComponent<MeshRenderer>(*walker)->mesh = "civilian";
  auto a = std::make_unique<Animator>();
  a->setParameters({"int anim = 2", "bool DeathCheck"});
  a->setStates({"Idle", "Walk", "Dead = Death Back"});
  a->setTransitions({"Any -> Dead when DeathCheck", "Idle -> Walk when anim == 1"});
  auto* animator = static_cast<Animator*>(walker->addComponent(std::move(a), TypeOf<Animator>::info));
  walker->setActive(true);
  animator->SetInteger("anim", 1);
  for (int i = 0; i < 20; ++i) engine->frame(0.05);
  ASSERT_EQ(animator->currentState(), "Walk");
  draw("walker_walk.png");
  int upright = topRow();
  animator->SetBool("DeathCheck", true);
  for (int i = 0; i < 40; ++i) engine->frame(0.05);
  draw("walker_dead.png");
  int fallen = topRow();
  ASSERT_GT(fallen, 0);
  EXPECT_LT(fallen, upright - height / 5);
}

TEST_F(AnimationRenderTest, PulsingButtonGrowsAboutItsCentreWithItsChildren) {
  GameObject* canvas = engine->createObject("Canvas");
  addComponent<Canvas>(*canvas)->referenceResolution = {static_cast<float>(kW), static_cast<float>(kH)};
  GameObject* button = engine->createObject("Level1Button", canvas);
  button->setActive(false);
  auto* r = addComponent<UiRect>(*button);
  r->sizeDelta = {100, 60};
  addComponent<Image>(*button)->color = {1, 1, 1, 1};
  auto a = std::make_unique<Animator>();
  a->setStates({"Pulse"});
  auto* pulse = static_cast<Animator*>(button->addComponent(std::move(a), TypeOf<Animator>::info));
  GameObject* mark = engine->createObject("Mark", button);
  auto* mr = addComponent<UiRect>(*mark);
  mr->anchorMin = {0, 0};
  mr->anchorMax = {0, 0};
  mr->pivot = {0, 0};
  mr->sizeDelta = {10, 10};
  addComponent<Image>(*mark)->color = {1, 0, 0, 1};
  button->setActive(true);
  ASSERT_EQ(pulse->activeRig(), &uiRig());
  // The lit columns across the middle row, and whether the mark's corner moved out with them.
  auto litWidth = [&] {
    int n = 0;
    for (int x = 0; x < width; ++x) n += lit(x, height / 2);
    return n;
  };
  draw();
  int still = litWidth();
  bool redAtCorner = at(kW / 2 - 50 + 2, kH / 2 - 30 + 2)[1] < 100;
  for (int i = 0; i < 12; ++i) engine->frame(0.05);  // half a pulse: at its largest
  draw();
  EXPECT_NEAR(still, 100, 2);
  EXPECT_GT(litWidth(), still + 4);
  EXPECT_TRUE(redAtCorner);
  EXPECT_LT(at(kW / 2 - 54 + 1, kH / 2 - 33 + 1)[1], 100) << "the mark moves out with the corner";
  // The level select switches it off on the buttons it no longer preselects: back at rest.
  pulse->setEnabled(false);
  for (int i = 0; i < 6; ++i) engine->frame(0.05);
  draw();
  EXPECT_NEAR(litWidth(), still, 1);
}

TEST_F(AnimationRenderTest, ThirtyAnimatedDeerStayInTheSniperViewsBudget) {
  SceneLibrary library(std::filesystem::path(BF_SOURCE_DIR) / "scenes", registry);
  std::string error;
  auto look = library.buildTemplate(*engine, "Look1", error);
  ASSERT_TRUE(look) << error;
  auto* ground = look->getComponentInChildren<Terrain>();
  engine->attachRoot(std::move(look), true);
  GameObject* player = engine->createObject("Player");
  player->setPosition({0, ground->heightAt(0, 0) + 1.7f, 0});
  player->setEulerAngles({3, 0, 0});
  addComponent<Camera>(*player)->fieldOfView = 50.0f;
  draw();
  Renderer::Stats bare = renderer->lastFrameStats();
  const char* clips[] = {"Walk", "Run", "Idle", "Eat", "Look", "Death"};
  for (int d = 0; d < 30; ++d) {
    float x = -14.0f + 1.0f * d, z = 34.0f + 2.0f * (d % 5);
    animatedDeer({x, ground->heightAt(x, z), z}, 25.0f * d)->Play(clips[d % 6]);
  }
  engine->frame(0.1);
  draw();
  Renderer::Stats herd = renderer->lastFrameStats();
  EXPECT_LE(herd.drawCalls, 100);
  const int parts = static_cast<int>(registry.library<RigLibrary>().find("deer")->parts.size());
  EXPECT_LE(herd.drawCalls, bare.drawCalls + 2 * parts)
      << "each part of all the deer is one draw, near and far";
  EXPECT_LE(herd.triangles, 60000);
  EXPECT_GT(herd.triangles, bare.triangles) << "the herd is in view";
}

TEST_F(AnimationRenderTest, LabelsAreDrawnOverTheInterfaceForTheirFrameOnly) {
  GameObject* canvas = engine->createObject("Canvas");
  addComponent<Canvas>(*canvas)->referenceResolution = {static_cast<float>(kW), static_cast<float>(kH)};
  GameObject* panel = engine->createObject("Panel", canvas);
  auto* r = addComponent<UiRect>(*panel);
  r->anchorMin = {0, 0};
  r->anchorMax = {1, 1};
  r->sizeDelta = {0, 0};
  addComponent<Image>(*panel)->color = {1, 1, 1, 1};  // a white interface over everything

  // Dark pixels inside a rectangle given from the top-left of the screen.
  auto inkIn = [&](int x0, int yTop, int w, int h) {
    int n = 0;
    for (int y = height - yTop - h; y < height - yTop; ++y) {
      for (int x = x0; x < x0 + w; ++x) n += at(x, y)[0] < 100;
    }
    return n;
  };
  Labels& labels = *Labels::of(*engine);
  labels.gui({10, 10, 200, 40}, "SCORE 260", 30, {0, 0, 0, 1}, "middle-left");
  draw();
  EXPECT_GT(inkIn(10, 10, 200, 40), 150) << "the label's letters on top of the white panel";
  EXPECT_EQ(inkIn(10, 120, 200, 40), 0) << "and only in its rectangle";
  EXPECT_TRUE(labels.current().empty()) << "drawing empties the list";

  engine->frame(1.0 / 60.0);
  draw();
  EXPECT_EQ(inkIn(10, 10, 200, 40), 0) << "a label not added again is gone the next frame";

  // A label of an earlier frame that was never drawn (no window then) is not drawn later.
  labels.gui({10, 120, 200, 40}, "BEST 250 M.", 20, {0, 0, 0, 1});
  EXPECT_EQ(labels.current().size(), 1u);
  engine->frame(1.0 / 60.0);
  EXPECT_TRUE(labels.current().empty());
  draw();
  EXPECT_EQ(inkIn(10, 120, 200, 40), 0);

  // Two in one frame, one centred in the middle of the screen.
  labels.gui({10, 10, 200, 40}, "SCORE 10", 30, {0, 0, 0, 1}, "middle-left");
  labels.gui({kW / 2.0f - 100, kH / 2.0f - 50, 200, 100}, "250 M.\n+260", 30, {0, 0, 0, 1}, "center");
  draw();
  EXPECT_GT(inkIn(10, 10, 200, 40), 100);
  EXPECT_GT(inkIn(kW / 2 - 100, kH / 2 - 50, 200, 100), 150);

  // A cut-out at the top-left: the corner's score moves in by the insets, clear of it (on a screen
  // this small a point is a pixel).
  engine->frame(1.0 / 60.0);
  engine->setSafeArea({60, 30, 0, 0});
  labels.gui({10, 10, 200, 40}, "SCORE 10", 30, {0, 0, 0, 1}, "middle-left");
  draw();
  engine->setSafeArea({});
  EXPECT_GT(inkIn(70, 40, 200, 40), 100);
  EXPECT_EQ(inkIn(0, 0, 60, kH), 0) << "nothing under the cut-out";
  EXPECT_EQ(inkIn(0, 0, kW, 30), 0);
}

}  // namespace
}  // namespace bf
