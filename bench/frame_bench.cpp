// The cost of one frame of the hunt scene with a sniper level running, and of a registry look-up.
//   build/bf_bench --benchmark_filter='Frame|Registry'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/game_types.h"
#include "app/program.h"
#include "actors/DearAiScript.h"
#include "level/sniperLevelScript.h"
#include "platform/scene/engine.h"
#include "state/GameConstants.h"

namespace {

std::unique_ptr<bf::Program> huntWithLevelRunning(int level) {
  bf::ProgramOptions options;
  options.drive = true;
  options.memoryStore = true;
  options.scene = std::to_string(2);
  std::string error;
  auto program = bf::Program::create(options, error);
  if (!program) return nullptr;
  program->log.setEcho(false);
  GameConstants::modeSelected = 0;
  GameConstants::setSniperLevelSelected(level);
  if (!program->loadStartScene(error)) return nullptr;
  // Let the level start and its deer come out.
  for (int i = 0; i < 60 * 20; ++i) program->engine->frame(1.0 / 60.0);
  return program;
}

void BM_HuntFrame(benchmark::State& state) {
  auto program = huntWithLevelRunning(static_cast<int>(state.range(0)));
  if (!program) {
    state.SkipWithError("the hunt scene did not load");
    return;
  }
  std::vector<double> us;
  us.reserve(1 << 16);
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    program->engine->frame(1.0 / 60.0);
    auto t1 = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  state.counters["objects"] = [&] {
    int n = 0;
    program->engine->visit([&](bf::GameObject&) { ++n; });
    return n;
  }();
}
BENCHMARK(BM_HuntFrame)->Arg(0)->Arg(7)->Iterations(3600);  // a minute of play, inside both clocks

// A sniper level with 30 deer walking their node chains, each with its indicator step: physics,
// navigation, animation and sound mixing are all in the frame.
void BM_HuntFrame30Deer(benchmark::State& state) {
  bf::ProgramOptions options;
  options.drive = true;
  options.memoryStore = true;
  options.scene = std::to_string(2);  // (a literal here trips a false -Wrestrict in GCC 12)
  std::string error;
  auto program = bf::Program::create(options, error);
  if (!program) return state.SkipWithError(error.c_str());
  program->log.setEcho(false);
  GameConstants::modeSelected = 0;
  GameConstants::levelSelected = 7;  // a level with no story before it: straight down
  GameConstants::setSniperLevelSelected(7);
  if (!program->loadStartScene(error)) return state.SkipWithError(error.c_str());
  bf::Engine& engine = *program->engine;
  // The level starts once the hunter has landed.
  bf::GameObject* parachute = engine.findByPath("/Parashoot");
  for (int i = 0; i < 60 * 30 && parachute && parachute->activeSelf(); ++i) engine.frame(1.0 / 60.0);
  auto* level = engine.findByPath("/Levels/SniperLevels/Sniper8")->getComponent<sniperLevelScript>();
  level->enemycount = 30;
  level->LevelTimer = 100000;  // the clock must not end the level while measuring
  level->spawnmin = level->spawnMax = 1;
  for (int i = 0; i < 60 * 40 && level->spawned() < 30; ++i) engine.frame(1.0 / 60.0);
  for (int i = 0; i < 60 * 3; ++i) engine.frame(1.0 / 60.0);
  int deer = 0;
  engine.visit([&](bf::GameObject& o) { deer += o.getComponent<DearAiScript>() ? 1 : 0; });
  if (deer < 30) return state.SkipWithError("fewer than 30 deer came out");
  std::vector<double> us;
  us.reserve(1 << 16);
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    engine.frame(1.0 / 60.0);
    auto t1 = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  state.counters["deer"] = deer;
}
BENCHMARK(BM_HuntFrame30Deer)->Iterations(1800)->Unit(benchmark::kMicrosecond);

void BM_RegistryFind(benchmark::State& state) {
  bf::Registry& registry = bf::gameRegistry();
  const char* names[] = {"gameLevelManagerScript", "sniperLevelScript", "GameConstants", "Text", "DearAiScript"};
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(registry.find(names[i++ % 5]));
  }
}
BENCHMARK(BM_RegistryFind);

void BM_RegistryFieldByName(benchmark::State& state) {
  const bf::TypeInfo* t = bf::gameRegistry().find("sniperLevelScript");
  for (auto _ : state) benchmark::DoNotOptimize(t->field("LevelCompleteCoins"));
}
BENCHMARK(BM_RegistryFieldByName);

}  // namespace
