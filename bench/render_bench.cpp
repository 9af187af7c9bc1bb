// Rendering a sniper-like view at 1280x720 on the offscreen driver: a level look (ground, water,
// props), a few deer, the hunt's texts and buttons and the crosshair. Reports per frame the draw
// calls, triangles, frame time median and 99th percentile (the GPU finished each frame) and the
// ratio to an empty frame (clear and swap) measured in the same run. The frame is split into the
// submission (drawFrame and swap: on llvmpipe that is vertex shading and binning, on this thread)
// and the wait for the rasteriser's threads to finish it. The herd case adds 30 animated deer (each
// in a clip of its own, advanced every frame) to the same view and reports its median against the
// still view's, measured alternately in the same run.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "content/register_content.h"
#include "platform/animation/animation.h"
#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/drawables/drawables.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_loader.h"
#include "platform/player/shooter.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"
#include "tests/support/services.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Percentiles {
  double median = 0, p99 = 0;
};

Percentiles percentiles(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  auto at = [&](double q) {
    return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
  };
  return {at(0.5), at(0.99)};
}

class SniperView {
 public:
  bool build(std::string& error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    bf::registerPlatformTypes(registry_);
    bf::registerContent(registry_);
    bf::registerAnimationTypes(registry_);
    log_.setEcho(false);
    engine_ = std::make_unique<bf::Engine>(registry_, log_);
    bf::test::addWorldServices(*engine_);
    empty_ = std::make_unique<bf::Engine>(registry_, log_);
    bf::WindowOptions opts;
    opts.vsync = false;
    window_ = bf::Window::open(*engine_, opts, error);
    if (!window_) return false;
    empty_->setScreenSize(window_->width(), window_->height());
    renderer_ = std::make_unique<bf::Renderer>(*engine_);
    emptyRenderer_ = std::make_unique<bf::Renderer>(*empty_);
    if (!renderer_->ok()) {
      error = renderer_->error();
      return false;
    }

    bf::SceneLibrary library(std::filesystem::path(BF_SOURCE_DIR) / "scenes", registry_);
    auto look = library.buildTemplate(*engine_, "Look1", error);
    if (!look) return false;
    auto* ground = look->getComponentInChildren<bf::Terrain>();
    ground_ = ground;
    engine_->attachRoot(std::move(look), true);

    bf::GameObject* player = engine_->createObject("Player");
    player->setPosition({0, ground->heightAt(0, 0) + 1.7f, 0});
    player->setEulerAngles({3, 0, 0});
    bf::addComponent<bf::Camera>(*player)->fieldOfView = 50.0f;
    bf::addComponent<bf::Crosshair>(*player);
    for (int d = 0; d < 6; ++d) {
      float x = -10.0f + 4.0f * d, z = 36.0f + 2.5f * (d % 3);
      bf::GameObject* deer = engine_->createObject("Deer");
      deer->setPosition({x, ground->heightAt(x, z), z});
      deer->setEulerAngles({0, 30.0f * d, 0});
      bf::addComponent<bf::MeshRenderer>(*deer)->mesh = "deer";
    }
    bf::GameObject* canvas = engine_->createObject("Canvas");
    bf::addComponent<bf::Canvas>(*canvas);
    auto ui = [&](const char* name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
      bf::GameObject* o = engine_->createObject(name, canvas);
      auto* r = bf::addComponent<bf::UiRect>(*o);
      r->anchorMin = r->anchorMax = r->pivot = anchor;
      r->anchoredPosition = pos;
      r->sizeDelta = size;
      return o;
    };
    const char* labels[] = {"Cash: 12500", "Deer left: 4", "Time 01:23", "Level 3"};
    for (int i = 0; i < 4; ++i) {
      auto* t =
          bf::addComponent<bf::Text>(*ui(labels[i], {0, 1}, {20, -20.0f - 44.0f * i}, {360, 40}));
      t->text = labels[i];
      t->alignment = "left";
      t->fontSize = 30;
    }
    const char* buttons[] = {"Zoom", "Fire", "Pause"};
    for (int i = 0; i < 3; ++i) {
      bf::GameObject* b = ui(buttons[i], {1, 0}, {-20.0f, 20.0f + 110.0f * i}, {180, 90});
      auto* img = bf::addComponent<bf::Image>(*b);
      img->picture = "button";
      img->color = {0.2f, 0.3f, 0.2f, 0.8f};
      bf::addComponent<bf::Button>(*b);
      bf::GameObject* label = engine_->createObject("Label", b);
      auto* r = bf::addComponent<bf::UiRect>(*label);
      r->anchorMin = {0, 0};
      r->anchorMax = {1, 1};
      r->sizeDelta = {0, 0};
      bf::addComponent<bf::Text>(*label)->text = buttons[i];
    }
    auto* bar = bf::addComponent<bf::Image>(*ui("Breath", {0.5f, 0}, {0, 30}, {400, 16}));
    bar->fillMethod = "horizontal";
    bar->fillAmount = 0.6f;
    return true;
  }

  // Microseconds spent submitting the frame, and waiting for it.
  std::pair<double, double> sceneFrame() {
    engine_->time().realtimeSinceStartup += 1.0 / 60.0;
    auto t0 = Clock::now();
    renderer_->drawFrame();
    window_->swap();
    auto t1 = Clock::now();
    renderer_->finish();
    auto t2 = Clock::now();
    using Us = std::chrono::duration<double, std::micro>;
    return {Us(t1 - t0).count(), Us(t2 - t1).count()};
  }
  void emptyFrame() {
    emptyRenderer_->drawFrame();
    window_->swap();
    emptyRenderer_->finish();
  }
  bf::Renderer::Stats stats() const { return renderer_->lastFrameStats(); }

  // Thirty animated deer in the meadow, shown or hidden as a whole.
  void addHerd() {
    herd_ = engine_->createObject("Herd");
    const char* clips[] = {"Walk", "Run", "Idle", "Eat", "Walk", "Run"};
    for (int d = 0; d < 30; ++d) {
      float x = -14.0f + 1.0f * d, z = 34.0f + 2.0f * (d % 5);
      bf::GameObject* deer = engine_->createObject("Deer", herd_);
      deer->setActive(false);
      deer->setPosition({x, ground_->heightAt(x, z), z});
      deer->setEulerAngles({0, 25.0f * d, 0});
      bf::GameObject* body = engine_->createObject("Body", deer);
      bf::addComponent<bf::MeshRenderer>(*body)->mesh = "deer";
      auto* anim = static_cast<bf::Animation*>(
          deer->addComponent(std::make_unique<bf::Animation>(), bf::TypeOf<bf::Animation>::info));
      anim->clip = clips[d % 6];
      deer->setActive(true);
    }
  }
  void showHerd(bool on) { herd_->setActive(on); }
  // One engine frame (the animation step among it), then the render.
  std::pair<double, double> herdFrame() {
    engine_->frame(1.0 / 60.0);
    return sceneFrame();
  }

 private:
  bf::Terrain* ground_ = nullptr;
  bf::GameObject* herd_ = nullptr;
  bf::Registry registry_;
  bf::Log log_;
  std::unique_ptr<bf::Engine> engine_, empty_;
  std::unique_ptr<bf::Window> window_;
  std::unique_ptr<bf::Renderer> renderer_, emptyRenderer_;
};

template <class F>
double timed(F&& f) {
  auto t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

void BM_RenderSniperView(benchmark::State& state) {
  SniperView view;
  std::string error;
  if (!view.build(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < 10; ++i) view.sceneFrame();  // uploads and caches
  double startToFirstFrame = bf::Renderer::firstFrameSeconds();
  std::vector<double> scene, empty, submit, wait;
  for (auto _ : state) {
    scene.push_back(timed([&] {
      auto [s, w] = view.sceneFrame();
      submit.push_back(s);
      wait.push_back(w);
    }));
    state.PauseTiming();
    empty.push_back(timed([&] { view.emptyFrame(); }));
    state.ResumeTiming();
  }
  Percentiles s = percentiles(scene), e = percentiles(empty);
  bf::Renderer::Stats st = view.stats();
  state.counters["drawCalls"] = st.drawCalls;
  state.counters["triangles"] = st.triangles;
  state.counters["median_us"] = s.median;
  state.counters["p99_us"] = s.p99;
  state.counters["submit_median_us"] = percentiles(submit).median;
  state.counters["finish_median_us"] = percentiles(wait).median;
  state.counters["empty_median_us"] = e.median;
  state.counters["empty_p99_us"] = e.p99;
  state.counters["ratio_to_empty"] = e.median > 0 ? s.median / e.median : 0.0;
  state.counters["start_to_first_frame_s"] = startToFirstFrame;
}
BENCHMARK(BM_RenderSniperView)->Iterations(300)->Unit(benchmark::kMillisecond);

// The same view with 30 animated deer against it without them, frame about frame.
void BM_RenderSniperViewAnimatedHerd(benchmark::State& state) {
  SniperView view;
  std::string error;
  if (!view.build(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  view.addHerd();
  for (int i = 0; i < 10; ++i) view.herdFrame();
  std::vector<double> herd, still;
  bf::Renderer::Stats herdStats, stillStats;
  for (auto _ : state) {
    view.showHerd(true);
    herd.push_back(timed([&] { view.herdFrame(); }));
    herdStats = view.stats();
    state.PauseTiming();
    view.showHerd(false);
    still.push_back(timed([&] { view.herdFrame(); }));
    stillStats = view.stats();
    state.ResumeTiming();
  }
  Percentiles h = percentiles(herd), s = percentiles(still);
  state.counters["drawCalls"] = herdStats.drawCalls;
  state.counters["triangles"] = herdStats.triangles;
  state.counters["still_drawCalls"] = stillStats.drawCalls;
  state.counters["still_triangles"] = stillStats.triangles;
  state.counters["median_us"] = h.median;
  state.counters["p99_us"] = h.p99;
  state.counters["still_median_us"] = s.median;
  state.counters["added_share"] = s.median > 0 ? h.median / s.median - 1.0 : 0.0;
}
BENCHMARK(BM_RenderSniperViewAnimatedHerd)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
