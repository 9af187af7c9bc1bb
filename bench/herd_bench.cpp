// The walking herd: N agents walking loops of trigger nodes on a flat 400 m ground among 20
// pillars, each reading a store key and projecting itself to the screen every frame, and one ray
// cast a frame. Its geometry, timing and counts are fixed to the centimetre so that the same run on
// another engine can be set beside ours (bench/first_frame.sh and docs/benchmarks.md).
//   build-bench/bf_bench --benchmark_filter=WalkingHerd
// Each N builds a fresh world, runs 120 warm-up frames and 6000 measured frames of 1/60 s through
// Engine::frame (one physics step each), and prints one RESULT line beside its counters.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/common.hpp>
#include <glm/vec2.hpp>

#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/drawables/drawables.h"
#include "platform/services/store.h"
#include "tests/support/services.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLoops = 8;
constexpr int kNodes = 8;
constexpr float kLoopRadius = 40.0f;
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr int kWarmup = 120;
constexpr int kFrames = 6000;
constexpr float kScreenW = 1280.0f, kScreenH = 720.0f;
constexpr float kPillarRadius = 1.5f, kPillarHeight = 6.0f;

glm::vec3 loopCentre(int l) {
  return {-150.0f + 100.0f * (l % 4), 0.0f, -75.0f + 150.0f * (l / 4)};
}

glm::vec3 nodePosition(int l, int k) {
  float a = kTwoPi * k / kNodes;
  return loopCentre(l) + kLoopRadius * glm::vec3(std::cos(a), 0.0f, std::sin(a)) +
         glm::vec3(0, 1, 0);
}

// The pillars' places: an LCG from seed 1, two draws a candidate, none within 50 m of a loop.
std::vector<glm::vec2> pillarPositions() {
  std::vector<glm::vec2> out;
  uint64_t s = 1;
  auto draw = [&] {
    s = (s * 1103515245ULL + 12345ULL) % 2147483648ULL;
    return static_cast<double>(s) / 2147483648.0;
  };
  while (out.size() < 20) {
    double x = -195.0 + 390.0 * draw();
    double z = -195.0 + 390.0 * draw();
    bool clear = true;
    for (int l = 0; l < kLoops; ++l) {
      glm::vec3 c = loopCentre(l);
      if (std::hypot(x - c.x, z - c.z) < 50.0) clear = false;
    }
    if (clear) out.push_back({static_cast<float>(x), static_cast<float>(z)});
  }
  return out;
}

// The same places as the workload's own list, which other engines' runs were built from.
bool pillarsMatchTheList(std::string& why) {
  static const float listed[20][2] = {
      {5.41f, -126.46f},   {-74.63f, 13.47f},   {174.57f, -128.02f}, {-2.04f, -146.36f},
      {188.54f, 13.81f},   {104.18f, 109.29f},  {125.95f, -135.75f}, {-59.71f, 162.71f},
      {7.71f, -38.55f},    {168.29f, 144.27f},  {100.78f, 31.94f},   {-116.91f, 127.50f},
      {-32.80f, -14.23f},  {186.87f, -145.69f}, {-112.07f, 178.80f}, {92.61f, -35.47f},
      {178.17f, -184.04f}, {-100.23f, 34.92f},  {-178.06f, 177.85f}, {-70.54f, -171.85f}};
  std::vector<glm::vec2> got = pillarPositions();
  for (int i = 0; i < 20; ++i) {
    if (std::abs(got[i].x - listed[i][0]) > 0.006f || std::abs(got[i].y - listed[i][1]) > 0.006f) {
      why = "pillar " + std::to_string(i) + " at (" + std::to_string(got[i].x) + ", " +
            std::to_string(got[i].y) + ") is not the listed (" + std::to_string(listed[i][0]) +
            ", " + std::to_string(listed[i][1]) + ")";
      return false;
    }
  }
  return true;
}

struct Counts {
  long entries = 0, arrivals = 0, offscreen = 0, rayHits = 0, rays = 0;
};

class Walker;

// A walking node: its trigger tells an agent that enters it which node comes next.
class WalkNode : public bf::Component, public bf::TriggerListener {
 public:
  WalkNode* next = nullptr;
  Counts* counts = nullptr;
  void onTriggerEnter(bf::Collider& other) override;
};

// An agent: walks to its target node, and shows where it is on screen every frame.
class Walker : public bf::Component {
 public:
  WalkNode* target = nullptr;
  bf::NavAgent* agent = nullptr;
  const bf::Camera* camera = nullptr;
  const bf::Store* store = nullptr;
  Counts* counts = nullptr;
  glm::vec2 indicator{0.0f};

  void onNode(WalkNode& node, WalkNode* next) {
    if (&node != target) return;
    ++counts->arrivals;
    target = next;
    agent->SetDestination(target->object().position());
  }

 protected:
  void onStart() override { agent->SetDestination(target->object().position()); }
  void onUpdate() override {
    if (!store->getInt("indicators")) return;
    glm::vec3 p = camera->worldToScreenPoint(object().position());
    glm::vec2 s(p.x, p.y);
    if (p.z < 0.0f) s = glm::vec2(kScreenW, kScreenH) - s;  // behind: mirrored back
    indicator = glm::clamp(s, glm::vec2(0.0f), glm::vec2(kScreenW, kScreenH));
    if (indicator != s) ++counts->offscreen;
  }
};

void WalkNode::onTriggerEnter(bf::Collider& other) {
  ++counts->entries;
  bf::Rigidbody* body = other.attachedRigidbody();
  if (Walker* w = body ? body->object().getComponent<Walker>() : nullptr) w->onNode(*this, next);
}

// One ray a physics step, turning 0.02 rad a step, against everything but the triggers.
class RayCaster : public bf::Component {
 public:
  bf::PhysicsWorld* physics = nullptr;
  Counts* counts = nullptr;

 protected:
  void onFixedStep() override {
    float a = 0.02f * static_cast<float>(counts->rays++);
    if (physics->raycast({0, 1, 0}, {std::cos(a), 0, std::sin(a)}, 200.0f)) ++counts->rayHits;
  }
};

bf::NavBakeSettings herdSettings() {
  bf::NavBakeSettings s;  // the defaults are the workload's, but for the cell size
  s.cellSize = 0.25f;
  s.cellHeight = 0.2f;
  s.agentRadius = 0.5f;
  s.agentHeight = 1.8f;
  s.agentMaxClimb = 0.9f;
  s.agentMaxSlope = 45.0f;
  s.regionMinSize = 8.0f;
  s.regionMergeSize = 20.0f;
  s.edgeMaxLen = 12.0f;
  s.edgeMaxError = 1.3f;
  s.vertsPerPoly = 6;
  s.detailSampleDist = 6.0f;
  s.detailSampleMaxError = 1.0f;
  return s;
}

// The ground and the pillars under one inactive root that carries the navigation mesh.
//  - Ground: a 400 x 1 x 400 box collider with its top at y = 0, and a flat Terrain of the same
//    square for the navigation (its gather reads a level's ground from its Terrain).
//  - Pillars: Bullet's cylinder is not one of our colliders, so each is a capsule of radius 1.5
//    whose straight part spans y = 0..6: the same solid wherever a ray or agent can meet it (its
//    caps lie inside the ground and above the top). Their footprint on the mesh comes from a
//    one-copy line of rocks scaled to radius 1.5, the only round footprint the gather places at
//    a given point.
bf::GameObject* buildLevel(bf::Engine& engine, const std::string& bakedFile) {
  bf::GameObject* root = engine.createObject("Level");
  root->setActive(false);
  bf::GameObject* ground = engine.createObject("Ground", root);
  auto* terrain = bf::addComponent<bf::Terrain>(*ground);
  terrain->size = 400.0f;
  terrain->resolution = 4;
  terrain->heightScale = 0.0f;
  terrain->rimHeight = 0.0f;
  auto* box = bf::addComponent<bf::BoxCollider>(*ground);
  box->size = {400.0f, 1.0f, 400.0f};
  box->center = {0.0f, -0.5f, 0.0f};

  const float rockRadius = 1.15f;  // the rock footprint at scale 1 (navigation bake)
  const float scale = kPillarRadius / rockRadius;
  const float step = 4.0f * scale;  // one line segment at that scale
  for (glm::vec2 p : pillarPositions()) {
    bf::GameObject* pillar = engine.createObject("Pillar", root);
    pillar->setPosition({p.x, 0.0f, p.y});
    auto* cap = bf::addComponent<bf::CapsuleCollider>(*pillar);
    cap->radius = kPillarRadius;
    cap->height = kPillarHeight + 2.0f * kPillarRadius;
    cap->center = {0.0f, kPillarHeight * 0.5f, 0.0f};
    auto* footprint = bf::addComponent<bf::PropScatter>(*pillar);
    footprint->kind = "rock";
    footprint->layout = "line";
    footprint->count = 1;
    footprint->minScale = footprint->maxScale = scale;
    footprint->lineStart = {0.0f, -0.5f * step};
    footprint->lineEnd = {0.0f, 0.51f * step};  // one segment, centred on the pillar
  }
  auto* surface = bf::addComponent<bf::NavMeshSurface>(*root);
  surface->bakedFile = bakedFile;
  surface->settings = herdSettings();
  return root;
}

struct Baked {
  std::string file, error;
  double ms = 0.0;
  size_t footprints = 0;
  ~Baked() {
    std::error_code ec;
    if (!file.empty()) std::filesystem::remove(file, ec);
  }
};

// Baked once a process, through the navigation layer's own gather and bake.
const Baked& bakedMesh() {
  static Baked b;
  static bool done = false;
  if (done) return b;
  done = true;
  b.file = (std::filesystem::temp_directory_path() /
            ("bf-herd-bench-" + std::to_string(getpid()) + ".navmesh"))
               .string();
  bf::Registry registry;
  bf::registerPlatformTypes(registry);
  bf::Log log;
  log.setEcho(false);
  bf::Engine engine(registry, log);
  bf::test::addServices(engine, {bf::test::Service::Physics, bf::test::Service::Navigation});
  bf::GameObject* root = buildLevel(engine, b.file);
  bf::NavBakeInput input = bf::gatherNavInputs(*root, herdSettings());
  b.footprints = input.obstacles.size();
  auto t0 = Clock::now();
  if (!bf::bakeNavMesh(input, b.file, b.error)) b.file.clear();
  b.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  return b;
}

// A store in a directory of its own, removed afterwards.
class TempStore {
 public:
  explicit TempStore(bf::Log& log) {
    char tmpl[] = "/tmp/bf-herd-store-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir_ = tmpl;
    bf::Store::OpenResult r = bf::Store::open(dir_, log);
    store_ = std::move(r.store);
    error_ = r.error;
  }
  ~TempStore() {
    store_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  bf::Store* get() { return store_.get(); }
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<bf::Store> store_;
  std::string error_ = "could not make a temp directory for the store";
};

// Adds up the time the frame loop's hooks take, to show where a frame goes.
void timeHooks(std::deque<bf::FrameLoop::Hook>& hooks, double& seconds) {
  for (auto& hook : hooks) {
    hook.run = [inner = std::move(hook.run), &seconds](double dt) {
      auto t0 = Clock::now();
      inner(dt);
      seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    };
  }
}

void BM_WalkingHerd(benchmark::State& state) {
  std::string why;
  if (!pillarsMatchTheList(why)) return state.SkipWithError(why.c_str());
  const Baked& baked = bakedMesh();
  if (baked.file.empty()) return state.SkipWithError(baked.error.c_str());
  if (baked.footprints != 20)
    return state.SkipWithError("the bake did not see 20 pillar footprints");
  const int n = static_cast<int>(state.range(0));

  for (auto _ : state) {
    auto buildStart = Clock::now();
    bf::Registry registry;
    bf::registerPlatformTypes(registry);
    bf::Log log;
    log.setEcho(false);
    TempStore temp(log);
    bf::Store* store = temp.get();
    if (!store) return state.SkipWithError(temp.error().c_str());
    if (!store->setInt("indicators", 1)) return state.SkipWithError("the store refused a write");
    auto engine = std::make_unique<bf::Engine>(registry, log);
    engine->setScreenSize(static_cast<int>(kScreenW), static_cast<int>(kScreenH));
    engine->time().fixedDeltaTime = 1.0 / 60.0;
    bf::test::addServices(*engine, {bf::test::Service::Physics, bf::test::Service::Navigation});

    bf::GameObject* level = buildLevel(*engine, baked.file);
    level->setActive(true);
    auto* surface = level->getComponent<bf::NavMeshSurface>();
    if (!surface->loaded()) return state.SkipWithError(surface->loadError().c_str());
    bf::PhysicsWorld& physics = *bf::physicsOf(*engine);

    bf::GameObject* eye = engine->createObject("Camera");
    eye->setPosition({0.0f, 80.0f, 160.0f});
    eye->lookAt({0.0f, 0.0f, 0.0f});
    auto* camera = bf::addComponent<bf::Camera>(*eye);
    camera->fieldOfView = 70.0f;

    Counts counts;
    std::vector<WalkNode*> nodes;
    for (int l = 0; l < kLoops; ++l) {
      for (int k = 0; k < kNodes; ++k) {
        bf::GameObject* o = engine->createObject("Node");
        o->setPosition(nodePosition(l, k));
        auto* sphere = bf::addComponent<bf::SphereCollider>(*o);
        sphere->radius = 2.0f;
        sphere->isTrigger = true;
        auto* node = bf::addComponent<WalkNode>(*o);
        node->counts = &counts;
        nodes.push_back(node);
      }
      for (int k = 0; k < kNodes; ++k)
        nodes[l * kNodes + k]->next = nodes[l * kNodes + (k + 1) % kNodes];
    }
    for (int i = 0; i < n; ++i) {
      int l = i % kLoops, j = i / kLoops;
      double a = 2.0 * std::numbers::pi * std::fmod(0.6180339887 * j, 1.0);
      int first = (static_cast<int>(a / (std::numbers::pi / 4.0)) + 1) % kNodes;
      bf::GameObject* o = engine->createObject("Agent");
      o->setPosition(loopCentre(l) + kLoopRadius * glm::vec3(std::cos(a), 0.0, std::sin(a)));
      bf::addComponent<bf::Rigidbody>(*o)->isKinematic = true;
      auto* cap = bf::addComponent<bf::CapsuleCollider>(*o);
      cap->radius = 0.5f;
      cap->height = 1.8f;
      cap->center = {0.0f, 0.9f, 0.0f};
      auto* agent = bf::addComponent<bf::NavAgent>(*o);
      agent->speed = 5.0f;
      agent->acceleration = 1000.0f;  // at full speed in the first step, as a set velocity is
      agent->autoBraking = false;     // the next node is set before it would stop
      agent->avoidance = false;       // the herd passes through itself
      agent->updateRotation = false;
      agent->radius = 0.5f;
      agent->height = 1.8f;
      auto* w = bf::addComponent<Walker>(*o);
      w->target = nodes[l * kNodes + first];
      w->agent = agent;
      w->camera = camera;
      w->store = store;
      w->counts = &counts;
      if (!agent->isOnNavMesh())
        return state.SkipWithError("an agent is not on the navigation mesh");
    }
    auto* ray = bf::addComponent<RayCaster>(*engine->createObject("Ray"));
    ray->physics = &physics;
    ray->counts = &counts;
    double physicsSeconds = 0.0, navSeconds = 0.0;
    timeHooks(engine->frameLoop().fixedSteps, physicsSeconds);
    timeHooks(engine->frameLoop().advances, navSeconds);
    double buildMs = std::chrono::duration<double, std::milli>(Clock::now() - buildStart).count();

    std::vector<double> us;
    us.reserve(kFrames);
    Clock::time_point prev = Clock::now(), start = prev;
    for (int f = 1; f <= kWarmup + kFrames; ++f) {
      if (f == kWarmup + 1) physicsSeconds = navSeconds = 0.0;
      engine->frame(1.0 / 60.0);
      Clock::time_point now = Clock::now();
      if (f > kWarmup) us.push_back(std::chrono::duration<double, std::micro>(now - prev).count());
      if (f == kWarmup) start = now;
      prev = now;
    }
    double total = std::chrono::duration<double>(prev - start).count();
    state.SetIterationTime(total);

    std::sort(us.begin(), us.end());
    double median = (us[kFrames / 2 - 1] + us[kFrames / 2]) / 2.0;
    double p99 = us[static_cast<size_t>(std::ceil(0.99 * kFrames)) - 1];
    int onMesh = 0;
    for (const auto& root : engine->roots()) {
      if (auto* w = root->getComponent<Walker>()) onMesh += w->agent->isOnNavMesh() ? 1 : 0;
    }
    long errors =
        std::count_if(log.pending().begin(), log.pending().end(),
                      [](const bf::LogLine& l) { return l.level == bf::LogLevel::Error; });
    for (const bf::LogLine& l : log.pending()) {
      if (l.level == bf::LogLevel::Error) fprintf(stderr, "herd bench: %s\n", l.text.c_str());
    }
    state.counters["total_s"] = total;
    state.counters["median_us"] = median;
    state.counters["p99_us"] = p99;
    state.counters["entries"] = static_cast<double>(counts.entries);
    state.counters["arrivals"] = static_cast<double>(counts.arrivals);
    state.counters["offscreen"] = static_cast<double>(counts.offscreen);
    state.counters["ray_hits"] = static_cast<double>(counts.rayHits);
    state.counters["physics_us"] = physicsSeconds * 1e6 / kFrames;
    state.counters["nav_us"] = navSeconds * 1e6 / kFrames;
    state.counters["on_mesh"] = onMesh;
    state.counters["build_ms"] = buildMs;
    state.counters["bake_ms"] = baked.ms;
    state.counters["errors"] = static_cast<double>(errors);
    printf(
        "RESULT N=%d frames=%d total_s=%.3f median_us=%.1f p99_us=%.0f trigger_entries=%ld "
        "arrivals=%ld "
        "offscreen=%ld ray_hits=%ld physics_step_us=%.1f nav_step_us=%.1f physics_steps=%ld\n",
        n, kFrames, total, median, p99, counts.entries, counts.arrivals, counts.offscreen,
        counts.rayHits, physicsSeconds * 1e6 / kFrames, navSeconds * 1e6 / kFrames, counts.rays);
    fflush(stdout);
    if (counts.arrivals == 0)
      state.SkipWithError("no agent arrived anywhere: the herd did not walk");
    if (counts.rays != kWarmup + kFrames) state.SkipWithError("not one physics step a frame");
  }
}
BENCHMARK(BM_WalkingHerd)
    ->Arg(30)
    ->Arg(100)
    ->Arg(300)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
