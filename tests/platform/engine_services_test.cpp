// The engine's services outside the scheduler: which scene an object made at run time belongs to
// (and so whether it survives a load), the camera the view is drawn through, the main-thread queue,
// and the seeded random generator.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/core/main_thread_queue.h"
#include "platform/core/random.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_loader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/platform_registry.h"

namespace {

using bf::Engine;
using bf::GameObject;

// Each case builds its own engine and a two-scene library in a fresh directory, acts before the
// first load or while the first scene is up, then loads the second scene. Whether the object
// survived is judged only by whether its path still resolves afterwards, so a case that moves an
// object must give the path it has after the move.
TEST(SceneMembershipTest, ObjectsMadeAtRunTimeGoWithTheirSceneUnlessUnderASurvivor) {
  struct Case {
    const char* name;
    std::function<void(Engine&)> beforeFirstLoad;
    std::function<void(Engine&)> inFirstScene;
    const char* path;  // looked up after the second scene has loaded
    bool survives;
    int errors;  // error lines while in the first scene
  };
  // Looked up when a case runs, because the table is built before the engine that will hold the
  // object exists.
  auto keeper = [](Engine& e) { return e.findByPath("/Keeper"); };
  std::vector<Case> cases = {
      {"a root made before any scene is loaded goes with the first load",
       [](Engine& e) { e.createObject("Early"); }, {}, "/Early", false, 0},
      {"a root made in a scene goes with it", {}, [](Engine& e) { e.createObject("Made"); }, "/Made", false, 0},
      {"a copy made as a root goes with the scene", {},
       [](Engine& e) { e.instantiate(bf::TemplateRef{"Thing"}, nullptr); }, "/Thing", false, 0},
      {"a child made under a survivor survives", {},
       [keeper](Engine& e) { e.createObject("Kid", keeper(e)); }, "/Keeper/Kid", true, 0},
      {"a copy made under a survivor survives", {},
       [keeper](Engine& e) { e.instantiate(bf::TemplateRef{"Thing"}, keeper(e)); }, "/Keeper/Thing", true, 0},
      {"an object moved under a survivor survives", {},
       [keeper](Engine& e) { e.findByPath("/Old")->setParent(keeper(e)); }, "/Keeper/Old", true, 0},
      {"an object moved out of a survivor to the root still survives", {},
       [keeper](Engine& e) { keeper(e)->findChild("Held")->setParent(nullptr); }, "/Held", true, 0},
      {"a root marked in code survives", {},
       [](Engine& e) { e.dontDestroyOnLoad(e.findByPath("/Old")); }, "/Old", true, 0},
      {"marking a child is refused, and it goes with its scene", {},
       [](Engine& e) { e.dontDestroyOnLoad(e.findByPath("/Old/Leaf")); }, "/Old/Leaf", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bf::test::TempDir dir;
    dir.write("build.json", R"({"scenes": [{"name": "First", "file": "a.json"}, {"name": "Second", "file": "b.json"}]})");
    dir.write("a.json", R"({"objects": [
        {"name": "Keeper", "dontDestroyOnLoad": true, "children": [{"name": "Held"}]},
        {"name": "Old", "children": [{"name": "Leaf"}]}]})");
    dir.write("b.json", R"({"objects": [{"name": "New"}]})");
    bf::Registry registry;
    bf::Log log;
    log.setEcho(false);
    bf::SceneLibrary library(dir.path(), registry);
    std::string error;
    ASSERT_TRUE(library.loadBuildList(error)) << error;
    library.addTemplate("Thing", bf::Json::parse(R"({"name": "Thing"})"));
    // Declared after the registry, log and library it is given, so it is destroyed before them.
    Engine engine(registry, log);
    engine.setSceneLibrary(&library);

    // Most cases leave one of the two steps empty, and calling an empty std::function throws.
    if (c.beforeFirstLoad) c.beforeFirstLoad(engine);
    ASSERT_TRUE(engine.loadSceneNow(0));
    engine.frame(1.0 / 60.0);
    // Drops what the load and its first frame logged, so the count below covers the case's own
    // step alone.
    log.take();
    if (c.inFirstScene) c.inFirstScene(engine);
    int errors = 0;
    // The comparison adds 1 for an error line and 0 for the other levels.
    for (const auto& line : log.take()) errors += line.level == bf::LogLevel::Error;
    EXPECT_EQ(errors, c.errors);
    engine.frame(1.0 / 60.0);

    ASSERT_TRUE(engine.loadScene("Second"));
    engine.frame(1.0 / 60.0);
    // Shows that the second scene really came in; without this, the surviving cases would also
    // pass if no load had happened.
    ASSERT_NE(engine.findByPath("/New"), nullptr);
    EXPECT_EQ(engine.findByPath(c.path) != nullptr, c.survives);
  }
}

// The deepest live camera; of equal depths the last in scene order, however the cameras came on.
TEST(ActiveCameraTest, DeepestLiveCameraAndOfEqualDepthsTheLastInSceneOrder) {
  bf::Log log;
  log.setEcho(false);
  Engine engine(bf::test::platformRegistry(), log);
  // Scene order here is Rig, Nested, its Eye, After, its Eye. The cameras are added from the last
  // place to the first, so a choice that went by the latest one added would give the rig's camera
  // and fail the first check.
  GameObject* rig = engine.createObject("Rig");
  GameObject* nested = engine.createObject("Nested", rig);
  GameObject* after = engine.createObject("After");
  // Switched on in the reverse of scene order.
  auto* last = bf::addComponent<bf::Camera>(*engine.createObject("Eye", after));
  auto* inner = bf::addComponent<bf::Camera>(*engine.createObject("Eye", nested));
  auto* first = bf::addComponent<bf::Camera>(*rig);
  EXPECT_EQ(bf::Camera::active(engine), last) << "the last of three at depth 0";

  last->setEnabled(false);
  EXPECT_EQ(bf::Camera::active(engine), inner) << "a child comes after its parent";
  first->depth = 1.0f;
  EXPECT_EQ(bf::Camera::active(engine), first) << "a deeper camera wins whatever its place";
  // Takes down the rig's own camera and the one nested below it; the third has been disabled since
  // the first step, so none is left.
  rig->setActive(false);
  EXPECT_EQ(bf::Camera::active(engine), nullptr) << "an inactive object's cameras, and no other live";
  last->setEnabled(true);
  rig->setActive(true);
  EXPECT_EQ(bf::Camera::active(engine), first);
  // A plain field write with no frame run after it: the choice has to follow the depth as it
  // stands at the call.
  first->depth = 0.0f;
  EXPECT_EQ(bf::Camera::active(engine), last);
  engine.destroy(after);
  // The destroy is carried out inside a frame, so the camera leaves the choice only once one has
  // run.
  engine.frame(1.0 / 60.0);
  EXPECT_EQ(bf::Camera::active(engine), inner) << "a destroyed camera is gone from the choice";
}

TEST(MainThreadQueueTest, RunsWhatOtherThreadsPostedOnTheFrameThreadInTheirOrder) {
  bf::MainThreadQueue queue;
  const std::thread::id frameThread = std::this_thread::get_id();
  std::vector<std::string> ran;
  bool allOnFrameThread = true;
  auto poster = [&](char who) {
    for (int i = 0; i < 50; ++i) {
      // The letter and the number are captured by value, since both are gone from the poster's
      // stack when the task runs.
      queue.post([&, who, i] {
        allOnFrameThread &= std::this_thread::get_id() == frameThread;
        ran.push_back(std::string(1, who) + std::to_string(i));
      });
    }
  };
  std::thread a(poster, 'a');
  std::thread b(poster, 'b');
  // Both posters must finish before the queue runs, or the count of 100 would depend on timing.
  a.join();
  b.join();
  EXPECT_TRUE(ran.empty()) << "nothing runs until the frame asks";
  queue.runPosted();
  ASSERT_EQ(ran.size(), 100u);
  EXPECT_TRUE(allOnFrameThread);
  // How the two threads interleave is left open; only each poster's own order is checked. A run of
  // a0, b0, a1 passes: the letter a sees 0 then 1, and b sees 0.
  for (char who : {'a', 'b'}) {
    int next = 0;
    for (const auto& r : ran) {
      if (r[0] != who) continue;
      EXPECT_EQ(r, std::string(1, who) + std::to_string(next++));
    }
  }
}

TEST(MainThreadQueueTest, ATaskPostedByATaskWaitsForTheNextFrame) {
  bf::MainThreadQueue queue;
  int runs = 0;
  // A std::function rather than auto, because a lambda cannot capture the auto variable it is
  // initialising.
  std::function<void()> again = [&] {
    ++runs;
    queue.post(again);
  };
  queue.post(again);
  queue.runPosted();
  // A queue that ran until it was empty would not return from the call above.
  EXPECT_EQ(runs, 1) << "a task that re-posts itself cannot hold the frame";
  queue.runPosted();
  EXPECT_EQ(runs, 2);
}

TEST(RandomTest, OneSeedReplaysTheSameNumbers) {
  // Mixes the three kinds of draw, 60 numbers in all, so a replay must match across kinds and not
  // just within one.
  auto draw = [](bf::Random& r) {
    std::vector<float> out;
    for (int i = 0; i < 20; ++i) {
      out.push_back(static_cast<float>(r.range(0, 1000)));
      out.push_back(r.range(-5.0f, 5.0f));
      out.push_back(r.value());
    }
    return out;
  };
  bf::Random one(7), other(7), third(8);
  std::vector<float> first = draw(one);
  EXPECT_EQ(first, draw(other));
  // Guards against a generator that ignores its seed, which would pass the other checks.
  EXPECT_NE(first, draw(third));
  // By now 60 numbers have been drawn, so the seed has to replace the advanced state.
  one.seed(7);
  EXPECT_EQ(draw(one), first) << "re-seeding starts the same run again";
}

TEST(RandomTest, RangesKeepTheirBounds) {
  bf::Random r(1);
  EXPECT_EQ(r.range(3, 3), 3) << "an empty range gives its minimum";
  EXPECT_EQ(r.range(5, 2), 5);
  EXPECT_EQ(r.range(2.5f, 2.5f), 2.5f);
  EXPECT_EQ(r.range(4.0f, 1.0f), 4.0f);
  // Staying in bounds is not enough: a generator stuck at 0 would do that, so both values must
  // turn up.
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 1000; ++i) {
    int n = r.range(0, 2);
    ASSERT_TRUE(n == 0 || n == 1) << "the maximum is exclusive: " << n;
    sawLow |= n == 0;
    sawHigh |= n == 1;
    float f = r.range(-1.0f, 1.0f);
    // The float overload is allowed to reach its maximum here, unlike the integer one above.
    ASSERT_TRUE(f >= -1.0f && f <= 1.0f) << f;
  }
  EXPECT_TRUE(sawLow && sawHigh);
}

}  // namespace
