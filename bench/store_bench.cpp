/*
 * Measures a key-value store's integer and float writes and its integer reads, on a store opened
 * in a new temp directory. Each benchmark makes its own TempStore and, if that yields no store,
 * skips with the stored error before its loop starts. The plain benchmarks leave timing to the
 * library, while the latency one clocks every write itself and reports percentiles.
 */
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/services/store.h"

namespace {

// A store in a fresh temp directory, removed afterwards.
class TempStore {
 public:
  TempStore() {
    char tmpl[] = "/tmp/bf-store-bench-XXXXXX";
    // mkdtemp fills in the X's in place, hence the writable array. On failure dir_ stays empty, so
    // the destructor removes nothing, and error_ keeps its default text.
    if (!mkdtemp(tmpl)) return;
    dir_ = tmpl;
    log_.setEcho(false);
    bf::Store::OpenResult result = bf::Store::open(dir_, log_);
    store_ = std::move(result.store);
    error_ = result.error;
  }
  ~TempStore() {
    // The store goes first, so that it is closed before its directory is deleted.
    store_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  bf::Store* get() { return store_.get(); }
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path dir_;
  // Declared before store_ and so destroyed after it: the store was opened with this log.
  bf::Log log_;
  std::unique_ptr<bf::Store> store_;
  std::string error_ = "could not make a temp directory";
};

std::array<std::string, 20> makeKeys() {
  std::array<std::string, 20> keys;
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = "Setting" + std::to_string(i);
  return keys;
}

void BM_StoreWriteInt(benchmark::State& state) {
  TempStore temp;
  bf::Store* store = temp.get();
  if (!store) return state.SkipWithError(temp.error().c_str());
  const auto keys = makeKeys();
  int i = 0;
  for (auto _ : state) {
    // The value differs on each return to a key: Setting0 gets 0, 20, 40.
    store->setInt(keys[static_cast<std::size_t>(i) % keys.size()], i);
    ++i;
  }
}
// Wall time also counts any time the thread spends blocked, which CPU time would leave out.
BENCHMARK(BM_StoreWriteInt)->UseRealTime();

// The tail of a frame-thread write, which the mean hides: the game writes a few keys (cash, level
// reached, best score) now and then, and no single write may stall a frame. 40,000 writes span
// many background checkpoints and log restarts. Reported in microseconds.
void BM_StoreWriteLatency(benchmark::State& state) {
  TempStore temp;
  bf::Store* store = temp.get();
  if (!store) return state.SkipWithError(temp.error().c_str());
  const std::array<std::string, 4> keys = {"Cash", "LevelReached", "Level3Best", "Sensitivity"};
  std::vector<double> micros;
  // Room for every sample up front, so the vector never regrows between writes.
  micros.reserve(static_cast<std::size_t>(state.max_iterations));
  std::size_t i = 0;
  int failed = 0;
  for (auto _ : state) {
    const std::string& key = keys[i % keys.size()];
    auto start = std::chrono::steady_clock::now();
    bool ok = key == "Sensitivity" ? store->setFloat(key, static_cast<float>(i) * 0.5f)
                                   : store->setInt(key, static_cast<int>(i));
    auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    failed += ok ? 0 : 1;
    ++i;
  }
  if (failed > 0) return state.SkipWithError("a write failed");
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) {
    // Needs sorted, non-empty samples: of 40,000, q = 0.5 picks index 20,000. The min keeps q = 1
    // inside the vector.
    return micros[std::min(micros.size() - 1, static_cast<std::size_t>(q * micros.size()))];
  };
  state.counters["p50_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["p999_us"] = at(0.999);
  state.counters["max_us"] = micros.back();
}
BENCHMARK(BM_StoreWriteLatency)->Iterations(40000)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_StoreReadInt(benchmark::State& state) {
  TempStore temp;
  bf::Store* store = temp.get();
  if (!store) return state.SkipWithError(temp.error().c_str());
  for (const std::string& key : makeKeys()) store->setInt(key, 1);
  store->setInt("Cash", 777);
  // DoNotOptimize keeps the compiler from dropping a read whose result goes unused.
  for (auto _ : state) benchmark::DoNotOptimize(store->getInt("Cash"));
}
BENCHMARK(BM_StoreReadInt);

void BM_StoreWriteFloat(benchmark::State& state) {
  TempStore temp;
  bf::Store* store = temp.get();
  if (!store) return state.SkipWithError(temp.error().c_str());
  const auto keys = makeKeys();
  float value = 0.0f;
  std::size_t i = 0;
  for (auto _ : state) {
    store->setFloat(keys[i % keys.size()], value);
    value += 0.25f;
    ++i;
  }
}
BENCHMARK(BM_StoreWriteFloat)->UseRealTime();

}  // namespace
