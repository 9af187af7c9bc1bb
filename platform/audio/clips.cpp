// The library of sounds made in code: each made once, on first use, from its recipe.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/audio/audio.h"

namespace bf {

namespace {

size_t frames(double seconds) {
  return static_cast<size_t>(std::lround(seconds * kAudioSampleRate));
}

// Scales to a peak, then makes sure a one-off clip starts and ends at silence.
void finish(std::vector<double>& x, double peak, bool loopable) {
  double m = 0.0;
  for (double v : x) m = std::max(m, std::fabs(v));
  // An all-silent clip leaves m at zero, so scaling is skipped rather than dividing by it.
  if (m > 0.0) {
    for (double& v : x) v *= peak / m;
  }
  // Loopable clips keep their ends as they are, since fading them would put a dip at every join.
  if (loopable) return;
  size_t in = std::min(x.size(), frames(0.001));
  size_t out = std::min(x.size(), frames(0.006));
  // With in = 48 the factors run 0, 1/48 and so on up to 47/48; the next loop mirrors this from
  // the end, so the last sample also becomes zero.
  for (size_t i = 0; i < in; ++i) x[i] *= static_cast<double>(i) / in;
  for (size_t i = 0; i < out; ++i) x[x.size() - 1 - i] *= static_cast<double>(i) / out;
}

}  // namespace

void SoundLibrary::add(std::string name, Recipe recipe) {
  std::lock_guard lock(mutex_);
  if (recipes_.count(name)) throw std::logic_error("a second sound named \"" + name + "\"");
  // Copies the name before the next line moves it away.
  names_.push_back(name);
  recipes_.emplace(std::move(name), std::move(recipe));
}

bool SoundLibrary::has(std::string_view name) const {
  return recipes_.count(name) != 0;
}

ClipPtr SoundLibrary::synthesize(std::string_view name) const {
  auto it = recipes_.find(name);
  if (it == recipes_.end() || !it->second.make) return nullptr;
  const Recipe& r = it->second;
  std::vector<double> x = r.make();
  finish(x, r.peak, r.loopable);
  auto clip = std::make_shared<AudioClip>();
  clip->name = it->first;
  clip->sampleRate = kAudioSampleRate;
  clip->loopable = r.loopable;
  clip->samples.assign(x.begin(), x.end());
  return clip;
}

// Holds the lock through synthesis, so two threads asking for the same new sound share one clip. A
// null result isn't stored, so a name added later can still be found.
ClipPtr SoundLibrary::clip(std::string_view name) {
  std::lock_guard lock(mutex_);
  if (auto it = made_.find(name); it != made_.end()) return it->second;
  ClipPtr clip = synthesize(name);
  if (clip) made_.emplace(std::string(name), clip);
  return clip;
}

}  // namespace bf
