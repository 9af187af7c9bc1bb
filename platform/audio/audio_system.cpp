/*
 * Keeps the list of voices that sound on the frame's clock and mirrors each in the mixer while a
 * device is running. A source checks that it may play and looks up its clip, then hands both to
 * the system, which adds a voice. From then on the advance hook moves the voice, passes on the
 * source's current settings and drops it when its clip is over. Whether a source is playing is
 * answered from this list, not from the mixer, so the answer is the same without a device.
 */
#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"

namespace bf {

namespace {

// NaN becomes the lower bound; std::clamp alone would hand it on, since every comparison with it
// is false.
float clampTo(float v, float lo, float hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); }

SoundLibrary& soundsOf(Engine& engine) {
  return engine.registry().library<SoundLibrary>();
}

std::string knownClips(const SoundLibrary& sounds) {
  std::string out;
  for (const std::string& n : sounds.names()) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

// --- the system -----------------------------------------------------------------------------------

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioDevice> device) : engine_(&engine) {
  if (device) {
    std::string why;
    if (device->start(mixer_, why)) {
      engine.log().info("Audio: " + device->describe());
      // Kept only once it has started, so a device_ that is set means there is something to mix
      // for.
      device_ = std::move(device);
    } else {
      engine.log().info("Audio: no sound: " + why);
    }
  }
  mixing_ = device_ != nullptr;
  engine.frameLoop().onAdvance(this, [this](double) { advance(); });
}

AudioSystem::~AudioSystem() {
  // The hook holds a bare `this`, so it must be gone before the system is.
  engine_->frameLoop().remove(this);
  // The device goes first: its thread must stop pulling before the mixer goes.
  device_.reset();
}

ClipPtr AudioSystem::clip(std::string_view name) const {
  for (const ClipPtr& c : ownClips_) {
    if (c->name == name) return c;
  }
  return soundsOf(*engine_).clip(name);
}

void AudioSystem::addClip(std::string name, std::vector<float> samples, int sampleRate, bool loopable) {
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  c->sampleRate = sampleRate > 0 ? sampleRate : kAudioSampleRate;
  c->samples = std::move(samples);
  c->loopable = loopable;
  // A clip added again under the same name replaces the old one. Voices already playing the old
  // one hold their own pointer and finish it. The erase comes before the push, or it would take
  // the new clip too.
  std::erase_if(ownClips_, [&](const ClipPtr& o) { return o->name == c->name; });
  ownClips_.push_back(std::move(c));
}

bool AudioSystem::pausedNow(const AudioSource& source) const {
  return engine_->time().timeScale == 0.0 && !source.music && !source.ignorePause;
}

VoiceParams AudioSystem::paramsFor(const AudioSource& source, const Voice& voice) const {
  VoiceParams p;
  // Muting sets the gain and not the pause, so the voice's position moves on. Each factor is
  // clamped by itself: volume 2 with scale 0.5 gives 0.5, not 1.
  p.gain = source.mute ? 0.0f : clampTo(source.volume, 0.0f, 1.0f) * clampTo(voice.volumeScale, 0.0f, 1.0f);
  p.pitch = clampTo(source.pitch, 0.0f, 3.0f);
  // Worked out afresh each frame, so clearing `loop` on the source lets the current round play to
  // its end and then stops.
  p.loop = !voice.oneShot && source.loop;
  p.paused = pausedNow(source);
  p.group = source.music ? AudioGroup::Music : AudioGroup::Sound;
  return p;
}

void AudioSystem::play(AudioSource& source, const ClipPtr& clip, bool oneShot, float volumeScale) {
  if (!oneShot) stop(source, false);
  // Room first, so the mixer sees the voice that gives way as stopping, not as one to keep.
  if (voices_.size() >= static_cast<size_t>(kMaxVoices)) {
    // New voices go to the back and removals keep the order, so the first match is the oldest.
    auto oldest = std::find_if(voices_.begin(), voices_.end(), [](const Voice& o) { return o.oneShot; });
    if (oldest == voices_.end()) oldest = voices_.begin();
    mixer_.stop(oldest->mixerVoice);
    voices_.erase(oldest);
  }
  Voice v;
  v.source = source.refAs<AudioSource>();
  v.clip = clip;
  v.oneShot = oneShot;
  v.volumeScale = volumeScale;
  v.startFrame = engine_->time().frameCount;
  if (mixing_) v.mixerVoice = mixer_.start(clip, paramsFor(source, v));
  voices_.push_back(std::move(v));
}

// The voice leaves the list at once, so playing() no longer counts it, while the mixer is still
// fading its own voice out.
void AudioSystem::stop(const AudioSource& source, bool oneShotsToo) {
  std::erase_if(voices_, [&](const Voice& v) {
    if (v.source.raw() != &source || (v.oneShot && !oneShotsToo)) return false;
    mixer_.stop(v.mixerVoice);
    return true;
  });
}

bool AudioSystem::playing(const AudioSource& source) const {
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return v.source.get() == &source; });
}

void AudioSystem::advance() {
  const Time& t = engine_->time();
  // Voices that go on are moved down over the dropped ones, in order, in a single pass; `kept` is
  // the next free place.
  size_t kept = 0;
  for (size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = voices_[i];
    const AudioSource* s = v.source.get();
    if (!s) {
      mixer_.stop(v.mixerVoice);
      continue;
    }
    VoiceParams p = paramsFor(*s, v);
    // A voice's time begins with the frame after the one it started in.
    if (v.startFrame != t.frameCount && !p.paused) {
      // Counted in samples of the clip: 1/60 second at pitch 2 and 48000 Hz adds 1600.
      v.position += t.unscaledDeltaTime * p.pitch * v.clip->sampleRate;
    }
    double length = static_cast<double>(v.clip->samples.size());
    if (v.position >= length) {
      // Over on the frame's clock; the mixer voice plays out its last samples by itself.
      if (!p.loop) continue;
      // The overshoot is carried into the next round so that the loop keeps time: 48500 in a clip
      // of 48000 goes on at 500.
      v.position = std::fmod(v.position, length);
    }
    if (v.mixerVoice) mixer_.update(v.mixerVoice, p);
    if (kept != i) voices_[kept] = std::move(v);
    ++kept;
  }
  // What lies past `kept` is dropped or already moved from.
  voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(kept), voices_.end());
}

AudioSystem* findAudio(const Engine& engine) { return engine.services().find<AudioSystem>(); }

bool audioClipExists(Engine& engine, std::string_view name) {
  // Asking the system also finds clips added with addClip(); without one, only the library's names
  // count.
  if (AudioSystem* s = findAudio(engine)) return s->clip(name) != nullptr;
  return soundsOf(engine).has(name);
}

// --- the source -----------------------------------------------------------------------------------

AudioSystem* AudioSource::system() const { return gameObject() ? findAudio(engine()) : nullptr; }

AudioSystem* AudioSource::systemToPlay() {
  return engine().services().need<AudioSystem>(engine().log(), [this] {
    return "AudioSource on " + object().path() + ": the engine has no sound service, so nothing plays";
  });
}

// The checks come before the system's play(), which is what stops the previous clip, so a refused
// Play() leaves the current sound going.
void AudioSource::Play() {
  AudioSystem* sys = systemToPlay();
  if (!sys) return;
  if (!isActiveAndEnabled()) {
    engine().log().error("AudioSource on " + object().path() + ": cannot play \"" + clip +
                         "\" while the source is disabled or its object inactive");
    return;
  }
  if (clip.empty()) {
    engine().log().error("AudioSource on " + object().path() + ": Play() with no clip set");
    return;
  }
  ClipPtr c = sys->clip(clip);
  if (!c) {
    engine().log().error("AudioSource on " + object().path() + ": there is no clip \"" + clip + "\"");
    return;
  }
  sys->play(*this, c, false, 1.0f);
}

void AudioSource::Stop() {
  if (AudioSystem* sys = system()) sys->stop(*this, true);
}

void AudioSource::PlayOneShot(const std::string& clipName) { PlayOneShot(clipName, 1.0f); }

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
  AudioSystem* sys = systemToPlay();
  if (!sys) return;
  if (!isActiveAndEnabled()) {
    engine().log().error("AudioSource on " + object().path() + ": cannot play \"" + clipName +
                         "\" once while the source is disabled or its object inactive");
    return;
  }
  ClipPtr c = sys->clip(clipName);
  if (!c) {
    engine().log().error("AudioSource on " + object().path() + ": PlayOneShot of \"" + clipName +
                         "\": there is no such clip");
    return;
  }
  sys->play(*this, c, true, volumeScale);
}

bool AudioSource::isPlaying() const {
  AudioSystem* sys = system();
  return sys && sys->playing(*this);
}

void AudioSource::onEnable() {
  // The test for an empty name keeps a source without a clip from logging an error each time it is
  // enabled.
  if (playOnEnable && !clip.empty()) Play();
}

void AudioSource::onDisable() { Stop(); }

void AudioSource::onDestroy() { Stop(); }

std::string AudioSource::validate(const AudioSource& s, const SoundLibrary& sounds) {
  // Written as "not inside the range" so that NaN is refused too; "below 0 or above 1" would let
  // it pass.
  if (!(s.volume >= 0.0f && s.volume <= 1.0f)) return "volume is " + formatFloat(s.volume) + ": it must be from 0 to 1";
  if (!(s.pitch >= 0.0f && s.pitch <= 3.0f)) return "pitch is " + formatFloat(s.pitch) + ": it must be from 0 to 3";
  if (!s.clip.empty()) {
    // On an object the engine is asked, which includes clips added to its system; a source not yet
    // on one is checked against the library alone.
    bool known = s.gameObject() ? audioClipExists(s.engine(), s.clip) : sounds.has(s.clip);
    if (!known)
      return "clip \"" + s.clip + "\" is no clip of the game (its clips: " + knownClips(sounds) +
             ")";
  }
  return {};
}

void registerAudioTypes(Registry& registry) {
  using S = AudioSource;
  auto b = registry.component<S>("AudioSource");
  // PlayOneShot is registered twice under one name; the casts pick which overload each entry
  // means.
  b.field("clip", &S::clip)
      .field("volume", &S::volume)
      .field("pitch", &S::pitch)
      .field("loop", &S::loop)
      .field("playOnEnable", &S::playOnEnable)
      .field("mute", &S::mute)
      .field("music", &S::music)
      .field("ignorePause", &S::ignorePause)
      .property<bool>("isPlaying", [](const S& s) { return s.isPlaying(); })
      .op("Play", &S::Play)
      .op("Stop", &S::Stop)
      .op("PlayOneShot", static_cast<void (S::*)(const std::string&)>(&S::PlayOneShot))
      .op("PlayOneShot", static_cast<void (S::*)(const std::string&, float)>(&S::PlayOneShot));
  // The sounds of the registry the type is in: a source may be checked before it is on an engine.
  const SoundLibrary& sounds = registry.library<SoundLibrary>();
  // The check holds a reference to the library, so the library must live as long as the check can
  // be called.
  b.info().validate = [&sounds](const Component& c) {
    return S::validate(static_cast<const S&>(c), sounds);
  };
}

}  // namespace bf
