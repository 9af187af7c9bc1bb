// The shot's costs in the hunt scene.
//   build/bf_bench --benchmark_filter=Shot
// BM_ShotFrame: one frame of sniper level 8 with 30 deer out, attackers closing in (when the scene
// has the attacker template) and a bullet always in flight with the action camera following it,
// physics and navigation included; median and 99th percentile. The bullet is fired over the deer
// at no receiver, so no preset slows the game and every frame runs at full game speed.
// BM_ShotRender*: the same level drawn at 1280x720 on the offscreen driver through the scope (its
// second zoom level) and through the action camera following a bullet: draw calls, triangles and
// the frame's median time (the GPU finished each frame).
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/game_types.h"
#include "actors/DearAiScript.h"
#include "app/program.h"
#include "level/sniperLevelScript.h"
#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/render/renderer.h"
#include "platform/player/shooter.h"
#include "platform/window/window.h"
#include "state/GameConstants.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kDeer = 30;
constexpr int kAttackers = 5;

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
}

struct Hunt {
  std::unique_ptr<bf::Program> program;
  bf::Engine* engine = nullptr;
  bf::GameObject* view = nullptr;  // the sniper's camera object
  bf::Gun* gun = nullptr;
  const bf::FieldInfo* reloading = nullptr;  // the gun's private field, cut short between shots
  bf::ActionCamera* action = nullptr;
  int deer = 0;
  int attackers = 0;
  std::string error;

  bool build(bool withAttackers = true) {
    bf::ProgramOptions options;
    options.drive = true;
    options.memoryStore = true;
    options.scene = std::to_string(2);
    program = bf::Program::create(options, error);
    if (!program) return false;
    program->log.setEcho(false);
    GameConstants::modeSelected = 0;
    GameConstants::levelSelected = 7;  // a level with no story before it: straight down
    GameConstants::setSniperLevelSelected(7);
    if (!program->loadStartScene(error)) return false;
    engine = program->engine.get();
    bf::GameObject* parachute = engine->findByPath("/Parashoot");
    for (int i = 0; i < 60 * 30 && parachute && parachute->activeSelf(); ++i) engine->frame(kFrame);
    bf::GameObject* levelObject = engine->findByPath("/Levels/SniperLevels/Sniper8");
    if (!levelObject) return fail("no sniper level 8");
    auto* level = levelObject->getComponent<sniperLevelScript>();
    level->enemycount = kDeer;
    level->LevelTimer = 100000;  // the clock must not end the level while measuring
    level->spawnmin = level->spawnMax = 1;
    for (int i = 0; i < 60 * 45 && level->spawned() < kDeer; ++i) engine->frame(kFrame);
    for (int i = 0; i < 60 * 2; ++i) engine->frame(kFrame);
    engine->visit([&](bf::GameObject& o) { deer += o.getComponent<DearAiScript>() ? 1 : 0; });
    if (deer < kDeer) return fail("fewer than 30 deer came out");
    view = engine->findByPath("/SniperPlayer/Camera");
    bf::GameObject* player = engine->findByPath("/SniperPlayer");
    if (!view || !player) return fail("no sniper rig");
    gun = bf::activeGunOf(*player);
    action = engine->findObjectOfType<bf::ActionCamera>(false);
    if (!gun || !action) return fail("no gun or no action camera");
    reloading = gun->type() ? gun->type()->field("reloading") : nullptr;
    if (!reloading) return fail("the gun registers no reloading field");
    gun->fireInterval = 0.0f;
    gun->range = 900.0f;
    if (withAttackers) addAttackers(*player);
    // Every deer flees, as after any shot that hits something: the same in every case measured.
    GameConstants::setRunawayCall(1);
    for (int i = 0; i < 60; ++i) engine->frame(kFrame);
    return true;
  }

  bool fail(const char* why) {
    error = why;
    return false;
  }

  // Attackers from the scene's templates, by name, so that this file does not depend on their
  // code: running at the hunter from 60 m out, harmless, sent back out when they come near.
  void addAttackers(bf::GameObject& player) {
    const bf::TypeInfo* type = bf::gameRegistry().find("EnemyAIScript");
    if (!type) return;
    for (int i = 0; i < kAttackers; ++i) {
      glm::vec3 at = player.position() + glm::vec3(-30.0f + 15.0f * i, 0.0f, 60.0f);
      bf::GameObject* a = engine->instantiate(bf::TemplateRef{"Bear"}, at, glm::quat(1, 0, 0, 0));
      if (!a) {
        program->log.take();
        return;
      }
      a->setActive(true);
      for (const auto& c : a->components()) {
        if (c->type() != type) continue;
        if (const bf::FieldInfo* f = type->field("target"))
          f->set(c.get(), bf::Value(player.ref()));
        if (const bf::FieldInfo* f = type->field("damageAmount")) f->set(c.get(), bf::Value(0.0f));
      }
      attackerObjects.push_back(a->ref());
      ++attackers;
    }
  }
  std::vector<bf::Ref<bf::GameObject>> attackerObjects;

  void keepAttackersComing() {
    for (size_t i = 0; i < attackerObjects.size(); ++i) {
      bf::GameObject* a = attackerObjects[i].get();
      if (!a) continue;
      glm::vec3 d = a->position() - view->position();
      if (glm::length(glm::vec2(d.x, d.z)) < 14.0f)
        a->setPosition(view->position() +
                       glm::vec3(-30.0f + 15.0f * static_cast<float>(i), -1.6f, 60.0f));
    }
  }

  // A bullet in flight over the deer, followed by the action camera.
  void keepABulletFlying() {
    engine->setTimeScale(1.0);
    bf::GameObject* b = gun->lastBulletFired().get();
    if (b && !b->destroyPending()) return;
    gun->ammo = gun->magazine;
    reloading->set(gun, false);
    view->setEulerAngles({-4.0f, 0.0f, 0.0f});
    if (!gun->Fire()) return;
    if (bf::GameObject* fired = gun->lastBulletFired().get()) {
      action->trackedObject = fired->ref();
      action->followMode = true;
      action->followDistanceMultiplier = 0.3f;
      action->OpenActionView(10.0f);
    }
  }
};

void BM_ShotFrame(benchmark::State& state) {
  Hunt hunt;
  if (!hunt.build(state.range(0) != 0)) return state.SkipWithError(hunt.error.c_str());
  const bool bullet = state.range(1) != 0;
  std::vector<double> us;
  us.reserve(1 << 14);
  int withBullet = 0;
  for (auto _ : state) {
    hunt.keepAttackersComing();
    // The trigger is pulled within the frame in the game (input): its launch is timed with it.
    auto t0 = Clock::now();
    if (bullet) hunt.keepABulletFlying();
    hunt.engine->frame(kFrame);
    auto t1 = Clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    withBullet += hunt.gun->lastBulletFired() && hunt.action->inAction ? 1 : 0;
  }
  state.counters["median_us"] = percentile(us, 0.5);
  state.counters["p99_us"] = percentile(us, 0.99);
  state.counters["deer"] = hunt.deer;
  state.counters["attackers"] = hunt.attackers;
  state.counters["frames_with_bullet"] = withBullet;
  state.counters["shots"] = hunt.gun->shots();
  state.counters["deer_fleeing"] = GameConstants::getRunawayCall();
}
// Arguments: attackers (0 or 1), a bullet in flight (0 or 1). The first case is the one measured
// against the target; the others show what each part adds.
BENCHMARK(BM_ShotFrame)
    ->ArgNames({"attackers", "bullet"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Iterations(1800)
    ->Unit(benchmark::kMicrosecond);

struct RenderedHunt : Hunt {
  std::unique_ptr<bf::Window> window;
  std::unique_ptr<bf::Renderer> renderer;

  bool open() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!build()) return false;
    bf::WindowOptions opts;
    opts.vsync = false;
    window = bf::Window::open(*engine, opts, error);
    if (!window) return false;
    renderer = std::make_unique<bf::Renderer>(*engine);
    if (!renderer->ok()) return fail("no renderer");
    engine->frameLoop().render = [this] { renderer->drawFrame(); };
    return true;
  }

  // One game frame drawn, and the GPU's work on it waited for: milliseconds.
  double frame() {
    auto t0 = Clock::now();
    engine->frame(kFrame);
    window->swap();
    renderer->finish();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }
};

void report(benchmark::State& state, RenderedHunt& hunt, const std::vector<double>& ms) {
  bf::Renderer::Stats s = hunt.renderer->lastFrameStats();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["triangles"] = s.triangles;
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p99_ms"] = percentile(ms, 0.99);
}

void BM_ShotRenderScope(benchmark::State& state) {
  RenderedHunt hunt;
  if (!hunt.open()) return state.SkipWithError(hunt.error.c_str());
  bf::SniperScope* scope = hunt.view->getComponent<bf::SniperScope>();
  if (!scope) return state.SkipWithError("no scope");
  // Through the scope at the meadow's nearest deer.
  glm::vec3 target(0.0f);
  float best = 1e9f;
  hunt.engine->visit([&](bf::GameObject& o) {
    if (!o.getComponent<DearAiScript>()) return;
    float d = glm::length(o.position() - hunt.view->position());
    if (d < best) best = d, target = o.position() + glm::vec3(0, 1, 0);
  });
  scope->SetZoomLevel(2);
  std::vector<double> ms;
  for (int i = 0; i < 30; ++i) hunt.frame();
  for (auto _ : state) {
    hunt.view->lookAt(target);
    ms.push_back(hunt.frame());
  }
  report(state, hunt, ms);
  state.counters["scope_fov"] = scope->targetFieldOfView();
  const bf::Camera* cam = bf::Camera::active(*hunt.engine);
  state.counters["drawn_fov"] = cam ? cam->fieldOfView : 0.0f;
  state.counters["scope_camera"] = cam && &cam->object() == hunt.view ? 1 : 0;
}
BENCHMARK(BM_ShotRenderScope)->Iterations(120)->Unit(benchmark::kMillisecond);

void BM_ShotRenderBulletCamera(benchmark::State& state) {
  RenderedHunt hunt;
  if (!hunt.open()) return state.SkipWithError(hunt.error.c_str());
  std::vector<double> ms;
  int drawnByActionCamera = 0;
  for (auto _ : state) {
    hunt.keepABulletFlying();
    ms.push_back(hunt.frame());
    drawnByActionCamera += bf::Camera::active(*hunt.engine) == hunt.action->camera() ? 1 : 0;
  }
  report(state, hunt, ms);
  state.counters["frames_by_action_camera"] = drawnByActionCamera;
}
BENCHMARK(BM_ShotRenderBulletCamera)->Iterations(120)->Unit(benchmark::kMillisecond);

// A running assault level through the walking hunter's eyes: its gun, crosshair and read-outs,
// the hunter walking forward and turning, deer about. Level 2, which has no story before it.
void BM_ShotRenderAssaultView(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  bf::ProgramOptions options;
  options.drive = true;
  options.memoryStore = true;
  options.scene = std::to_string(2);
  std::string error;
  auto program = bf::Program::create(options, error);
  if (!program) return state.SkipWithError(error.c_str());
  program->log.setEcho(false);
  GameConstants::modeSelected = 1;
  GameConstants::levelSelected = 1;
  GameConstants::setAssaultLevelSelected(1);
  if (!program->loadStartScene(error)) return state.SkipWithError(error.c_str());
  bf::Engine& engine = *program->engine;
  bf::WindowOptions opts;
  opts.vsync = false;
  auto window = bf::Window::open(engine, opts, error);
  if (!window) return state.SkipWithError(error.c_str());
  bf::Renderer renderer(engine);
  if (!renderer.ok()) return state.SkipWithError("no renderer");
  engine.frameLoop().render = [&] { renderer.drawFrame(); };
  bf::GameObject* parachute = engine.findByPath("/Parashoot");
  for (int i = 0; i < 60 * 30 && parachute && parachute->activeSelf(); ++i) engine.frame(kFrame);
  for (int i = 0; i < 60 * 12; ++i) engine.frame(kFrame);  // deer out
  bf::InputActions* input = bf::inputOf(engine);
  if (!input) return state.SkipWithError("no input layer");
  input->setMove({1.0f, 0.0f});
  std::vector<double> ms;
  int frame = 0;
  for (auto _ : state) {
    input->addLook({(frame++ % 120) < 60 ? 6.0f : -6.0f, 0.0f});
    auto t0 = Clock::now();
    engine.frame(kFrame);
    window->swap();
    renderer.finish();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  bf::Renderer::Stats s = renderer.lastFrameStats();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["triangles"] = s.triangles;
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p99_ms"] = percentile(ms, 0.99);
  const bf::Camera* cam = bf::Camera::active(engine);
  state.counters["assault_camera"] = cam && cam->object().path().rfind("/AssaultPlayer", 0) == 0 ? 1 : 0;
}
BENCHMARK(BM_ShotRenderAssaultView)->Iterations(120)->Unit(benchmark::kMillisecond);

}  // namespace
