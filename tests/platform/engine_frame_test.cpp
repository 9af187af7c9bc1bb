// Which frame the engine's timed work belongs to: waits and delayed calls armed from any step of a
// frame (or between frames) run in a later frame, counted from the end of the frame they were
// armed in; and fixed steps keep pace with game time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/ui.h"
#include "tests/support/temp_dir.h"

namespace {

using bf::Engine;
using bf::GameObject;

// What the test knows of the frames it ran, and where the waits ended.
struct Arming {
  int frame = 0;       // frames run so far; inside a frame, the number of that frame
  int nextFrame = -1;  // the first frame after the one in which the waits were armed
  std::string armIn;   // the Armer callback that arms, for the cases that arm from one
  std::map<std::string, std::vector<int>> ended;
};
Arming* gArming = nullptr;

void ended(const std::string& what) { gArming->ended[what].push_back(gArming->frame); }

// Reports its destroy, for a delayed destroy armed with the waits.
class Doomed : public bf::Component {
 protected:
  void onDestroy() override { ended("delayed destroy 0.05 s"); }
};

// Arms, once, one wait of each kind; arms from the callback named by Arming::armIn.
class Armer : public bf::Component {
 public:
  static Armer* instance;

  void arm() {
    if (gArming->nextFrame >= 0) return;
    gArming->nextFrame = gArming->frame + 1;
    startSequence(after(bf::nextFrame(), "one-frame wait"));
    startSequence(after(bf::waitSeconds(0.0), "0 s wait"));
    startSequence(after(bf::waitSeconds(0.05), "0.05 s wait"));
    startSequence(after(bf::waitRealSeconds(0.05), "0.05 real s wait"));
    invoke("ShortCallEnded", 0.0);
    invoke("LongCallEnded", 0.05);
    GameObject* doomed = engine().createObject("Doomed");
    doomed->addComponent(std::make_unique<Doomed>());
    engine().destroy(doomed, 0.05);
  }
  void Arm() { arm(); }
  void ShortCallEnded() { ended("delayed call 0 s"); }
  void LongCallEnded() { ended("delayed call 0.05 s"); }
  bf::Sequence armAfter(bf::WaitAwaiter wait) {
    co_await wait;
    arm();
  }

 protected:
  void onCreate() override {
    instance = this;
    armFrom("create");
  }
  void onEnable() override { armFrom("enable"); }
  void onStart() override { armFrom("start"); }
  void onFixedStep() override { armFrom("fixed step"); }
  void onUpdate() override { armFrom("update"); }
  void onLateUpdate() override { armFrom("late update"); }
  void onDestroy() override {
    if (instance == this) instance = nullptr;
  }

 private:
  void armFrom(const char* callback) {
    if (gArming->armIn == callback) arm();
  }
  bf::Sequence after(bf::WaitAwaiter wait, std::string what) {
    co_await wait;
    ended(what);
  }
};
Armer* Armer::instance = nullptr;

// Arms the Armer from its destroy callback.
class ArmOnDestroy : public bf::Component {
 protected:
  void onDestroy() override {
    if (Armer::instance) Armer::instance->arm();
  }
};

class WaitArmingTest : public ::testing::Test {
 public:
  WaitArmingTest() : engine(registry, log), library(dir.path(), registry) {
    bf::registerPlatformTypes(registry);
    registry.component<Armer>("Armer")
        .op("Arm", &Armer::Arm)
        .op("ShortCallEnded", &Armer::ShortCallEnded)
        .op("LongCallEnded", &Armer::LongCallEnded);
    log.setEcho(false);
    dir.write("build.json", R"({"scenes": [{"name": "Waits", "file": "waits.json"}]})");
    dir.write("waits.json", R"({"objects": [
        {"name": "W", "components": [{"type": "Armer"}]},
        {"name": "Press", "components": [{"type": "Button", "onClick": [{"call": "/W:Armer.Arm"}]}]}]})");
    std::string error;
    EXPECT_TRUE(library.loadBuildList(error)) << error;
    engine.setSceneLibrary(&library);
    gArming = &arming;
  }
  ~WaitArmingTest() override {
    gArming = nullptr;
    Armer::instance = nullptr;
  }

  void frame() {
    ++arming.frame;
    engine.frame(1.0 / 60.0);
  }

  bf::test::TempDir dir;
  bf::Registry registry;
  bf::Log log;
  Engine engine;
  bf::SceneLibrary library;
  Arming arming;
};

TEST_F(WaitArmingTest, WaitsArmedAnywhereInAFrameEndInALaterFrame) {
  struct Case {
    const char* name;
    const char* armIn;                            // an Armer callback that arms, or ""
    std::function<void(WaitArmingTest&)> setUp;  // after the first frame, which loads the scene
  };
  auto armer = [] { return Armer::instance; };
  std::vector<Case> cases = {
      {"create during the scene load of step 1", "create", {}},
      {"enable during the scene load of step 1", "enable", {}},
      {"input from the platform's event source, step 2", "",
       [](WaitArmingTest& t) { t.engine.frameLoop().pollEvents = [] { Armer::instance->arm(); }; }},
      {"a posted background result, step 2", "",
       [](WaitArmingTest& t) { t.engine.post([] { Armer::instance->arm(); }); }},
      {"start, step 4", "start", {}},
      {"a component's fixed step, step 5", "fixed step", {}},
      {"a fixed-step hook, step 5", "",
       [](WaitArmingTest& t) { t.engine.frameLoop().onFixedStep(&t, [](double) { Armer::instance->arm(); }); }},
      {"update, step 6", "update", {}},
      {"a sequence resuming, step 7", "",
       [armer](WaitArmingTest&) { armer()->startSequence(armer()->armAfter(bf::nextFrame())); }},
      {"a delayed call, step 7", "", [armer](WaitArmingTest&) { armer()->invoke("Arm", 0.0); }},
      {"an advance hook, step 8", "",
       [](WaitArmingTest& t) { t.engine.frameLoop().onAdvance(&t, [](double) { Armer::instance->arm(); }); }},
      {"late update, step 9", "late update", {}},
      {"a destroy callback, step 10", "",
       [](WaitArmingTest& t) {
         GameObject* goner = t.engine.createObject("Goner");
         goner->addComponent(std::make_unique<ArmOnDestroy>());
         t.engine.destroy(goner);
       }},
      {"rendering, step 11", "", [](WaitArmingTest& t) { t.engine.frameLoop().render = [] { Armer::instance->arm(); }; }},
      {"an end-of-frame wait, step 12", "",
       [armer](WaitArmingTest&) { armer()->startSequence(armer()->armAfter(bf::endOfFrame())); }},
      {"presenting the frame, after step 12", "",
       [](WaitArmingTest& t) { t.engine.frameLoop().present = [] { Armer::instance->arm(); }; }},
      {"a button pressed between frames", "",
       [](WaitArmingTest& t) {
         std::string reason;
         auto* button = t.engine.findByPath("/Press")->getComponent<bf::Button>();
         EXPECT_TRUE(button->press(reason)) << reason;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    arming = {};
    arming.armIn = c.armIn;
    ASSERT_TRUE(engine.loadScene("Waits"));
    frame();
    ASSERT_NE(Armer::instance, nullptr);
    if (c.setUp) c.setUp(*this);
    for (int i = 0; i < 8; ++i) frame();
    engine.frameLoop().remove(this);
    engine.frameLoop().render = nullptr;
    engine.frameLoop().present = nullptr;
    engine.frameLoop().pollEvents = nullptr;

    ASSERT_GE(arming.nextFrame, 2) << "never armed";
    int next = arming.nextFrame;
    // At 60 frames a second, 0.05 s is three frames from the end of the arming frame.
    std::map<std::string, std::vector<int>> expected = {
        {"one-frame wait", {next}},
        {"0 s wait", {next}},
        {"delayed call 0 s", {next}},
        {"0.05 s wait", {next + 2}},
        {"0.05 real s wait", {next + 2}},
        {"delayed call 0.05 s", {next + 2}},
        {"delayed destroy 0.05 s", {next + 2}},
    };
    EXPECT_EQ(arming.ended, expected) << "armed in frame " << next - 1;
  }
}

// Counts fixed steps, both the component callback and the physics hook.
class Stepper : public bf::Component {
 public:
  int steps = 0;

 protected:
  void onFixedStep() override { ++steps; }
};

TEST(FixedStepTest, FixedStepTimeKeepsPaceWithGameTime) {
  struct Case {
    const char* name;
    double timeScale;
    double realFrame;  // seconds
    int frames;
  };
  std::vector<Case> cases = {
      {"time scale 2", 2.0, 1.0 / 60.0, 120},
      {"time scale 2 on slow frames", 2.0, 0.1, 30},
      {"long frames, capped at the maximum delta", 1.0, 1.0, 10},
      {"a long frame at time scale 3", 3.0, 1.0, 3},
      {"time scale 0 runs none", 0.0, 1.0 / 60.0, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bf::Registry registry;
    bf::Log log;
    log.setEcho(false);
    Engine engine(registry, log);
    auto* stepper = static_cast<Stepper*>(engine.createObject("S")->addComponent(std::make_unique<Stepper>()));
    int hookSteps = 0;
    double hookSeconds = 0.0;
    engine.frameLoop().onFixedStep(&c, [&](double dt) {
      ++hookSteps;
      hookSeconds += dt;
    });
    engine.setTimeScale(c.timeScale);
    // Physics time never lags game time by a whole step, nor runs ahead of it.
    double leastLag = 0.0, mostLag = 0.0;
    for (int i = 0; i < c.frames; ++i) {
      engine.frame(c.realFrame);
      double lag = engine.time().time - hookSeconds;
      leastLag = std::min(leastLag, lag);
      mostLag = std::max(mostLag, lag);
    }
    EXPECT_GT(leastLag, -1e-6);
    EXPECT_LT(mostLag, engine.time().fixedDeltaTime);
    int expected = static_cast<int>(std::floor(engine.time().time / engine.time().fixedDeltaTime + 1e-6));
    EXPECT_EQ(hookSteps, expected);
    EXPECT_EQ(stepper->steps, expected) << "it starts in step 4 of the first frame, before the steps";
  }
}

}  // namespace
