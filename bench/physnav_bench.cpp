// Physics and navigation in a frame on a level like the game's: a herd of 30, 100 or 300 agents
// walking loops of trigger nodes on a 400 m rolling terrain with rocks (a triangle-mesh ground,
// scattered footprints), each agent a kinematic capsule on the navigation mesh that takes its next
// node from the node's trigger; one ray a frame. Also the load of a baked mesh. The fixed workload
// that compares with other engines is herd_bench.cpp; this one follows the game's levels instead.
//   build/bf_bench --benchmark_filter='PhysNav'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/drawables/drawables.h"
#include "tests/support/services.h"

namespace {

// Bakes a navigation mesh once, then times whole engine frames while agents circle on it, and
// separately times building and loading the level. One level builder serves the bake and every
// run, so the inputs gathered at load match those the mesh was baked from. The frame benchmark
// activates the level first, then lays out trigger nodes and agents, and after that trigger
// callbacks alone keep each agent moving. Nodes and agents share one vector, indexed loop * kNodes
// + index, and one set of counters.
constexpr int kLoops = 8;
constexpr int kNodes = 8;
constexpr float kLoopRadius = 20.0f;

// Two rows of four: x is -90, -30, 30 or 90 and y, which holds world z, is -45 or 45. Loop 5 is at
// (-30, 45). Centres at least 60 m apart leave 20 m between circles of radius 20, so no node's
// trigger reaches another loop.
glm::vec2 loopCenter(int l) { return {-90.0f + 60.0f * (l % 4), -45.0f + 90.0f * (l / 4)}; }

struct Counts {
  long entries = 0, arrivals = 0;
};

class Node : public bf::Component {
 public:
  int loop = 0, index = 0;
};

class Walker : public bf::Component, public bf::TriggerListener {
 public:
  int loop = 0, target = 0;
  std::vector<bf::GameObject*>* nodes = nullptr;
  bf::NavAgent* agent = nullptr;
  Counts* counts = nullptr;
  // Colliders without a Node, and nodes of other loops, are ignored. Entries counts any node of
  // the agent's own loop, arrivals only the one it was heading for, so arrivals can't exceed
  // entries. In loop 2, reaching target 7 wraps to 0 and sends the agent to nodes[16].
  void onTriggerEnter(bf::Collider& other) override {
    auto* n = other.object().getComponent<Node>();
    if (!n || n->loop != loop) return;
    ++counts->entries;
    if (n->index != target) return;
    ++counts->arrivals;
    target = (target + 1) % kNodes;
    agent->SetDestination((*nodes)[loop * kNodes + target]->position());
  }
};

struct Level {
  bf::GameObject* root = nullptr;
  bf::Terrain* terrain = nullptr;
};

bf::NavBakeSettings benchSettings() {
  bf::NavBakeSettings s;
  s.cellSize = 0.4f;
  return s;
}

Level buildLevel(bf::Engine& engine, const std::string& file) {
  Level lv;
  lv.root = engine.createObject("Level");
  // Held inactive while it is put together, because activating the root loads the mesh and the
  // surface needs its file and settings by then. The bake never activates it.
  lv.root->setActive(false);
  auto* ground = engine.createObject("Ground", lv.root);
  lv.terrain = bf::addComponent<bf::Terrain>(*ground);
  lv.terrain->size = 400.0f;
  lv.terrain->rimHeight = 12.0f;
  lv.terrain->flatCenter = {0.0f, 0.0f};
  // The furthest node, near (104.1, 59.1), is about 119.8 m from the centre, just within this
  // radius.
  lv.terrain->flatRadius = 120.0f;
  bf::addComponent<bf::TerrainCollider>(*ground);
  auto* rocks = bf::addComponent<bf::PropScatter>(*engine.createObject("Rocks", lv.root));
  rocks->kind = "rock";
  rocks->count = 40;
  rocks->radius = 180.0f;
  rocks->seed = 5;
  auto* surface = bf::addComponent<bf::NavMeshSurface>(*lv.root);
  surface->bakedFile = file;
  surface->settings = benchSettings();
  return lv;
}

// The path doubles as the done flag: a failed bake clears it, so the next caller tries again. The
// printed time covers gathering the inputs as well as baking.
const std::string& bakedFile() {
  static std::string file;
  if (!file.empty()) return file;
  file = (std::filesystem::temp_directory_path() / "bf-physnav-bench.navmesh").string();
  bf::Registry registry;
  bf::registerPhysicsTypes(registry);
  bf::registerNavigationTypes(registry);
  bf::Log log;
  log.setEcho(false);
  bf::Engine engine(registry, log);
  bf::test::addServices(engine, {bf::test::Service::Physics, bf::test::Service::Navigation});
  Level lv = buildLevel(engine, file);
  std::string error;
  auto t0 = std::chrono::steady_clock::now();
  if (!bf::bakeNavMesh(bf::gatherNavInputs(*lv.root, benchSettings()), file, error)) file.clear();
  auto t1 = std::chrono::steady_clock::now();
  fprintf(stderr, "physnav bench: baked %s in %.0f ms\n", file.c_str(),
          std::chrono::duration<double, std::milli>(t1 - t0).count());
  return file;
}

void BM_PhysNavHerdFrame(benchmark::State& state) {
  const std::string& file = bakedFile();
  if (file.empty()) {
    state.SkipWithError("bake failed");
    return;
  }
  const int n = static_cast<int>(state.range(0));
  bf::Registry registry;
  bf::registerPhysicsTypes(registry);
  bf::registerNavigationTypes(registry);
  bf::Log log;
  log.setEcho(false);
  bf::Engine engine(registry, log);
  bf::test::addServices(engine, {bf::test::Service::Physics, bf::test::Service::Navigation});
  Level lv = buildLevel(engine, file);
  // Loads the mesh before any agent is created on it.
  lv.root->setActive(true);

  std::vector<bf::GameObject*> nodes;
  for (int l = 0; l < kLoops; ++l) {
    for (int k = 0; k < kNodes; ++k) {
      float a = 6.2831853f * k / kNodes;
      glm::vec2 p = loopCenter(l) + kLoopRadius * glm::vec2(std::cos(a), std::sin(a));
      bf::GameObject* o = engine.createObject("Node");
      // The centre is 1 m above the ground, so the 2 m sphere overlaps the body of a passing
      // capsule.
      o->setPosition({p.x, lv.terrain->heightAt(p.x, p.y) + 1.0f, p.y});
      auto* node = bf::addComponent<Node>(*o);
      node->loop = l;
      node->index = k;
      auto* s = bf::addComponent<bf::SphereCollider>(*o);
      s->radius = 2.0f;
      s->isTrigger = true;
      nodes.push_back(o);
    }
  }
  Counts counts;
  for (int i = 0; i < n; ++i) {
    int l = i % kLoops, j = i / kLoops;
    // Golden-ratio steps spread a loop's agents around its circle without bunching, however many
    // there are. Agent j = 1 starts at 0.618 of a turn, 3.88 rad.
    float a = 6.2831853f * std::fmod(0.6180339887f * j, 1.0f);
    glm::vec2 p = loopCenter(l) + kLoopRadius * glm::vec2(std::cos(a), std::sin(a));
    bf::GameObject* o = engine.createObject("Agent");
    o->setPosition({p.x, lv.terrain->heightAt(p.x, p.y), p.y});
    bf::addComponent<bf::Rigidbody>(*o)->isKinematic = true;
    auto* cap = bf::addComponent<bf::CapsuleCollider>(*o);
    cap->radius = 0.5f;
    cap->height = 1.8f;
    cap->center = {0, 0.9f, 0};
    auto* agent = bf::addComponent<bf::NavAgent>(*o);
    agent->speed = 5.0f;
    agent->acceleration = 20.0f;
    agent->avoidance = false;  // the herd passes through itself
    auto* w = bf::addComponent<Walker>(*o);
    w->loop = l;
    // The next node ahead: 3.88 rad falls in sector 4 of 0.785 rad each, so the target is 5. From
    // sector 7 it wraps to 0.
    w->target = (static_cast<int>(a / (6.2831853f / kNodes)) + 1) % kNodes;
    w->nodes = &nodes;
    w->agent = agent;
    w->counts = &counts;
    // The first destination has to be set here; later ones come from onTriggerEnter.
    agent->SetDestination(nodes[l * kNodes + w->target]->position());
  }
  bf::PhysicsWorld& physics = *bf::physicsOf(engine);
  long rayHits = 0;
  long frame = 0;
  // The ray is cast inside the timed span. At 0.02 rad a frame it takes about 314 frames to sweep
  // a full circle.
  auto oneFrame = [&] {
    engine.frame(1.0 / 60.0);
    float a = 0.02f * static_cast<float>(frame++);
    glm::vec3 from{0, lv.terrain->heightAt(0, 0) + 1.0f, 0};
    if (physics.raycast(from, {std::cos(a), 0, std::sin(a)}, 200.0f)) ++rayHits;
  };
  // Two simulated seconds to get the herd moving. The counters aren't reset afterwards, so
  // entries, arrivals and ray hits cover 3120 frames while the timings cover 3000.
  for (int i = 0; i < 120; ++i) oneFrame();

  std::vector<double> us;
  // Room for more than the 3000 samples, so the vector doesn't reallocate during measurement.
  us.reserve(8192);
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    oneFrame();
    auto t1 = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  state.counters["entries"] = static_cast<double>(counts.entries);
  state.counters["arrivals"] = static_cast<double>(counts.arrivals);
  state.counters["ray_hits"] = static_cast<double>(rayHits);
  // Agents are created without a parent and so are found among the roots; nodes and the level have
  // no NavAgent and don't count. A result below N means some agents are off the mesh.
  state.counters["on_mesh"] = static_cast<double>(std::count_if(
      engine.roots().begin(), engine.roots().end(),
      [](const auto& o) { auto* a = o->template getComponent<bf::NavAgent>(); return a && a->isOnNavMesh(); }));
}
// A fixed count, 50 simulated seconds, keeps the counters comparable from run to run.
BENCHMARK(BM_PhysNavHerdFrame)->Arg(30)->Arg(100)->Arg(300)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// A level's mesh loaded on enable: gathering and hashing its inputs, reading the tiles.
void BM_PhysNavLoadMesh(benchmark::State& state) {
  // Called ahead of the loop so that the bake isn't timed.
  const std::string& file = bakedFile();
  bf::Registry registry;
  bf::registerPhysicsTypes(registry);
  bf::registerNavigationTypes(registry);
  bf::Log log;
  log.setEcho(false);
  for (auto _ : state) {
    // A new engine each pass makes the surface load again. Its set-up, the level's construction
    // and the teardown are therefore part of the measured time.
    bf::Engine engine(registry, log);
    bf::test::addServices(engine, {bf::test::Service::Physics, bf::test::Service::Navigation});
    Level lv = buildLevel(engine, file);
    lv.root->setActive(true);
    if (!lv.root->getComponent<bf::NavMeshSurface>()->loaded()) state.SkipWithError("not loaded");
  }
}
BENCHMARK(BM_PhysNavLoadMesh)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
