/*
 * Sums playing voices into interleaved stereo float frames. The control calls only change a
 * voice's slot or the shared levels, under one mutex; the next mix picks the changes up and slides
 * each voice's gain towards its target, so they don't click. An id of 0 marks a free slot, and a
 * voice gives its slot back when a clip that isn't looping runs out or the fade after a stop ends.
 */
#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"

namespace bf {

namespace {

// Largest gain change per output frame: a full move from 0 to 1 takes kSlideFrames frames, a half
// move half as many.
constexpr float kSlideStep = 1.0f / Mixer::kSlideFrames;

// Unity below the knee, then a smooth bend towards full scale (slope 1 at the knee, rising ever
// more slowly): loud sums get squeezed, not cut, and louder still reads louder.
float limit(float x) {
  constexpr float knee = Mixer::kLimiterKnee;
  constexpr float room = 1.0f - knee;
  float a = std::fabs(x);
  if (a <= knee) return x;
  // An input of 1.0 gives over = 1, which lands halfway between the knee and full scale; over = 3
  // lands three quarters of the way.
  float over = (a - knee) / room;
  return std::copysign(knee + room * over / (1.0f + over), x);
}

// NaN is caught first because clamp would pass it through into the mix.
float clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

}  // namespace

Mixer::Mixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : kAudioSampleRate) {}

Mixer::Voice* Mixer::find(VoiceId id) {
  if (id == 0) return nullptr;
  for (Voice& v : voices_) {
    if (v.id == id) return &v;
  }
  return nullptr;
}

const Mixer::Voice* Mixer::find(VoiceId id) const { return const_cast<Mixer*>(this)->find(id); }

float Mixer::target(const Voice& v) const {
  if (v.stopping || v.params.paused || muted_) return 0.0f;
  return clamp01(v.params.gain) * master_[static_cast<int>(v.params.group)];
}

Mixer::VoiceId Mixer::start(ClipPtr clip, const VoiceParams& params) {
  // render reads a sample before it checks the length, so an empty clip must not get a slot.
  if (!clip || clip->samples.empty()) return 0;
  std::lock_guard lock(mutex_);
  Voice* slot = nullptr;
  for (Voice& v : voices_) {
    if (v.id == 0) {
      slot = &v;
      break;
    }
  }
  if (!slot) {
    // Ranks who gives way first; ids grow with age, so among equals the smallest goes.
    auto rank = [](const Voice& v) { return v.stopping ? 0 : v.params.group == AudioGroup::Sound ? 1 : 2; };
    for (Voice& v : voices_) {
      if (!slot || rank(v) < rank(*slot) || (rank(v) == rank(*slot) && v.id < slot->id)) slot = &v;
    }
  }
  *slot = Voice{};
  slot->id = nextId_++;
  slot->clip = std::move(clip);
  slot->params = params;
  // Begins at the target instead of sliding up from zero, so the attack of the sound is kept.
  slot->gain = target(*slot);
  return slot->id;
}

void Mixer::update(VoiceId id, const VoiceParams& params) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(id)) v->params = params;
}

void Mixer::stop(VoiceId id) {
  std::lock_guard lock(mutex_);
  // Only marks the voice: render fades it out and then frees the slot, so it still counts as
  // playing until then.
  if (Voice* v = find(id)) v->stopping = true;
}

void Mixer::stopAll() {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (v.id) v.stopping = true;
  }
}

bool Mixer::playing(VoiceId id) const {
  std::lock_guard lock(mutex_);
  return find(id) != nullptr;
}

int Mixer::activeVoices() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.id != 0; }));
}

void Mixer::setMasterVolume(AudioGroup group, float volume) {
  std::lock_guard lock(mutex_);
  master_[static_cast<int>(group)] = clamp01(volume);
}

float Mixer::masterVolume(AudioGroup group) const {
  std::lock_guard lock(mutex_);
  return master_[static_cast<int>(group)];
}

void Mixer::setMuted(bool muted) {
  std::lock_guard lock(mutex_);
  muted_ = muted;
}

bool Mixer::muted() const {
  std::lock_guard lock(mutex_);
  return muted_;
}

void Mixer::render(Voice& v, float* out, int frames) {
  const std::vector<float>& s = v.clip->samples;
  const double length = static_cast<double>(s.size());
  const float pitch = std::isnan(v.params.pitch) ? 0.0f : std::clamp(v.params.pitch, 0.0f, 3.0f);
  // Clip samples per output frame: pitch 1 with a 22050 Hz clip on a 44100 Hz output gives 0.5.
  const double step = static_cast<double>(pitch) * v.clip->sampleRate / outputRate_;
  const float goal = target(v);
  const bool loop = v.params.loop;
  double pos = v.position;
  float gain = v.gain;
  for (int i = 0; i < frames; ++i) {
    gain += std::clamp(goal - gain, -kSlideStep, kSlideStep);
    if (gain <= 0.0f && goal <= 0.0f) {
      gain = 0.0f;
      // Faded out: a stopped voice is done, a paused one holds its place; one at no volume plays on.
      if (v.stopping) {
        v = Voice{};
        return;
      }
      // Leaves the loop without returning, so position and gain are still written back below.
      if (v.params.paused) break;
    }
    size_t i0 = static_cast<size_t>(pos);
    float frac = static_cast<float>(pos - static_cast<double>(i0));
    float a = s[i0];
    // Across a loop's end the next sample is its first, so a loop joins without a step.
    float b = i0 + 1 < s.size() ? s[i0 + 1] : (loop ? s[0] : 0.0f);
    float x = (a + (b - a) * frac) * gain;
    out[2 * i] += x;
    out[2 * i + 1] += x;
    pos += step;
    if (pos >= length) {
      if (!loop) {
        v = Voice{};
        return;
      }
      // One step can pass the end of a short clip more than once, so fmod is used: length 3 and
      // pos 7.5 give 1.5.
      pos = std::fmod(pos, length);
    }
  }
  v.position = pos;
  v.gain = gain;
}

void Mixer::mix(float* out, int frames) {
  if (frames <= 0) return;
  std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (v.id) render(v, out, frames);
  }
  // Limits the finished sum, since voices limited one by one could still add up past full scale.
  for (size_t i = 0; i < 2 * static_cast<size_t>(frames); ++i) out[i] = limit(out[i]);
}

}  // namespace bf
