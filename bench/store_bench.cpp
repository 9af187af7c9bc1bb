#include <stdlib.h>

#include <array>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/store.h"

namespace {

// A store in a fresh temp directory, removed afterwards.
class TempStore {
 public:
  TempStore() {
    char tmpl[] = "/tmp/bf-store-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir_ = tmpl;
    log_.setEcho(false);
    bf::Store::OpenResult result = bf::Store::open(dir_, log_);
    store_ = std::move(result.store);
    error_ = result.error;
  }
  ~TempStore() {
    store_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  bf::Store* get() { return store_.get(); }
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path dir_;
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
    store->setInt(keys[static_cast<std::size_t>(i) % keys.size()], i);
    ++i;
  }
}
BENCHMARK(BM_StoreWriteInt)->UseRealTime();

void BM_StoreReadInt(benchmark::State& state) {
  TempStore temp;
  bf::Store* store = temp.get();
  if (!store) return state.SkipWithError(temp.error().c_str());
  for (const std::string& key : makeKeys()) store->setInt(key, 1);
  store->setInt("Cash", 777);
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
