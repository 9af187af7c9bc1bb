// What the ads and the remote switches cost a frame: the hunt frame with a remote fetch waiting
// on a server that never answers and banners always loading, against the same frame with nothing
// in flight (measured alternately in one run); and the cost of building an ad request and of
// showing a loaded banner.
//   build/bf_bench --benchmark_filter='Ads'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "app/program.h"
#include "platform/ads/ads.h"
#include "platform/scene/engine.h"
#include "platform/services/remote_config.h"
#include "state/GameConstants.h"
#include "tests/support/silent_server.h"

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<bf::Program> huntWithLevelRunning() {
  bf::ProgramOptions options;
  options.drive = true;
  options.memoryStore = true;
  options.scene = std::to_string(2);
  std::string error;
  auto program = bf::Program::create(options, error);
  if (!program) return nullptr;
  program->log.setEcho(false);
  GameConstants::modeSelected = 0;
  GameConstants::setSniperLevelSelected(0);
  if (!program->loadStartScene(error)) return nullptr;
  for (int i = 0; i < 60 * 20; ++i) program->engine->frame(1.0 / 60.0);
  return program;
}

struct Figures {
  std::vector<double> us;
  void add(Clock::time_point t0, Clock::time_point t1) {
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  double at(double q) {
    std::sort(us.begin(), us.end());
    return us.empty() ? 0.0 : us[std::min(us.size() - 1, static_cast<size_t>(us.size() * q))];
  }
};

bf::ads::AdRequest request() {
  return bf::ads::AdRequest::Builder()
      .addTestDevice("house-test-device")
      .addKeyword("hunting")
      .addKeyword("outdoors")
      .addExtra("npa", "1")
      .build();
}

void BM_AdsHuntFrameWithFetchAndBannersInFlight(benchmark::State& state) {
  auto program = huntWithLevelRunning();
  if (!program) return state.SkipWithError("the hunt scene did not load");
  bf::Engine& engine = *program->engine;
  auto& ads = dynamic_cast<bf::ads::HouseAds&>(program->engine->services().get<bf::ads::AdsService>());
  ads.initialize("house-test-app~brackenfell");
  ads.setLatency(1.0);

  bf::test::SilentServer silent;
  bf::remote::TransportOptions transport;
  transport.readTimeoutSeconds = transport.totalTimeoutSeconds = 3600;
  std::string error;
  auto source = bf::remote::UrlSource::create(silent.url(), transport, error);
  if (!source) return state.SkipWithError(error.c_str());
  bf::remote::RemoteConfig client(engine, source);

  const char* units[] = {"bench/banner-a", "bench/banner-b", "bench/banner-c"};
  std::vector<std::shared_ptr<bf::ads::BannerView>> banners;
  // Every 20 frames the banners are dropped and asked for anew, so loads are always pending.
  auto reload = [&] {
    for (auto& b : banners) b->destroy();
    banners.clear();
    for (const char* unit : units) {
      auto b = ads.createBanner(unit, {400, 45}, bf::ads::AdPosition::BottomLeft);
      b->loadAd(request());
      b->show();
      banners.push_back(std::move(b));
    }
  };

  Figures busy, quiet;
  int frame = 0;
  bool fetching = false;
  int maxPending = 0;
  for (auto _ : state) {
    const bool inFlight = (frame / 60) % 2 == 0;  // alternate a second of each
    if (inFlight) {
      if (!fetching) {
        client.fetch(std::chrono::seconds(0));
        fetching = true;
      }
      if (frame % 20 == 0) reload();
    } else if (!banners.empty()) {
      for (auto& b : banners) b->destroy();
      banners.clear();
    }
    auto t0 = Clock::now();
    engine.frame(1.0 / 60.0);
    auto t1 = Clock::now();
    (inFlight ? busy : quiet).add(t0, t1);
    if (inFlight) maxPending = std::max(maxPending, ads.pendingLoads());
    ++frame;
  }
  state.counters["inflight_median_us"] = busy.at(0.5);
  state.counters["inflight_p99_us"] = busy.at(0.99);
  state.counters["quiet_median_us"] = quiet.at(0.5);
  state.counters["quiet_p99_us"] = quiet.at(0.99);
  state.counters["fetch_pending"] =
      client.info().lastFetchStatus == bf::remote::LastFetchStatus::Pending ? 1 : 0;
  state.counters["loads_pending_max"] = maxPending;
  for (auto& b : banners) b->destroy();
}
BENCHMARK(BM_AdsHuntFrameWithFetchAndBannersInFlight)->Iterations(3600)->Unit(benchmark::kMicrosecond);

void BM_AdsBuildRequest(benchmark::State& state) {
  for (auto _ : state) {
    bf::ads::AdRequest r = request();
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_AdsBuildRequest);

// A show and a hide of a loaded banner, as a panel opening and closing asks for.
void BM_AdsBannerShowHide(benchmark::State& state) {
  bf::Log log;
  log.setEcho(false);
  bf::Registry& registry = bf::gameRegistry();
  bf::Engine engine(registry, log);
  bf::ads::HouseAds ads(engine);
  ads.initialize("house-test-app~brackenfell");
  ads.setLatency(0.0);
  auto banner = ads.createBanner("bench/banner", {400, 45}, bf::ads::AdPosition::TopLeft);
  banner->loadAd(request());
  for (int i = 0; i < 3; ++i) engine.frame(1.0 / 60.0);
  for (auto _ : state) {
    banner->show();
    banner->hide();
  }
  ads.clearCalls();
  state.counters["shown_after"] = static_cast<double>(ads.bannersOnScreen().size());
}
BENCHMARK(BM_AdsBannerShowHide);

}  // namespace
