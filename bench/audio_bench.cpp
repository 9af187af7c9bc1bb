// Mixing cost: 32 voices of the game's clips, at assorted pitches, for one 10 ms block (480 frames
// at 48 kHz), as the device thread does it. The time per iteration against the block's 10 ms is
// the share of one core that sound takes.
#include <vector>

#include <benchmark/benchmark.h>

#include "app/game_types.h"
#include "platform/audio/audio.h"
#include "platform/scene/registry.h"

namespace {

void BM_Mix32VoicesOneBlock(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  const int frames = bf::kAudioSampleRate / 100;
  bf::Mixer mixer;
  bf::SoundLibrary& sounds = bf::gameRegistry().library<bf::SoundLibrary>();
  const std::vector<std::string>& names = sounds.names();
  for (int i = 0; i < voices; ++i) {
    bf::VoiceParams p;
    p.gain = 0.3f;
    p.pitch = 0.8f + 0.05f * (i % 9);  // mostly fractional: the interpolating path
    p.loop = true;                     // every voice stays busy for the whole run
    p.group = i % 4 == 0 ? bf::AudioGroup::Music : bf::AudioGroup::Sound;
    mixer.start(sounds.clip(names[i % names.size()]), p);
  }
  std::vector<float> out(2 * frames);
  for (auto _ : state) {
    mixer.mix(out.data(), frames);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["voices"] = mixer.activeVoices();
  state.SetItemsProcessed(state.iterations() * frames * voices);
}
BENCHMARK(BM_Mix32VoicesOneBlock)->Arg(32)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
