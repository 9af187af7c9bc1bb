#pragma once
// Sound: clips made in code, a mixer, the audio source component and the system that ties them to
// an engine (a service of the engine, services.h). SDL2 audio sits behind this header
// (platform/audio/sdl_device.cpp).
//
// Two clocks, on purpose. What the game sees (isPlaying, when a one-shot is over, where a loop
// is) runs on the frame's clock, advanced once a frame by the system's advance hook, so a drive
// script replays the same with or without a sound card. The device thread only renders: it pulls
// frames from the mixer, whose voices follow the commands the frame gives them.
//
// Time: slow motion does not bend sounds (they play at their own pitch); a time scale of 0 pauses
// the sound effects of the scene. Music sources, and sources marked ignorePause (the pause
// panel's clicks), play on through a pause.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/object.h"

namespace bf {

class Engine;
class Log;
class Registry;

inline constexpr int kAudioSampleRate = 48000;

// A sound: mono float samples. Immutable once made and shared by the voices that play it.
struct AudioClip {
  std::string name;
  int sampleRate = kAudioSampleRate;
  std::vector<float> samples;
  bool loopable = false;  // its end runs into its start without a step
  double seconds() const { return static_cast<double>(samples.size()) / sampleRate; }
};
using ClipPtr = std::shared_ptr<const AudioClip>;

// The sounds a game makes in code, registered at start-up (Registry::library<SoundLibrary>()) by
// name with how to make each. A clip is scaled to its peak (a one-off one also starts and ends at
// silence), made on first use and kept for the life of the library.
class SoundLibrary {
 public:
  struct Recipe {
    double peak = 1.0;
    bool loopable = false;
    // Mono samples at kAudioSampleRate, of any loudness.
    std::function<std::vector<double>()> make;
  };
  // A second sound of a name is a mistake of the game's set-up: std::logic_error.
  void add(std::string name, Recipe recipe);
  // In the order they were added.
  const std::vector<std::string>& names() const { return names_; }
  bool has(std::string_view name) const;
  ClipPtr clip(std::string_view name);  // null when there is no such clip
  // Makes a clip afresh, bypassing what is kept; null for an unknown name.
  ClipPtr synthesize(std::string_view name) const;

 private:
  std::vector<std::string> names_;
  std::map<std::string, Recipe, std::less<>> recipes_;
  std::mutex mutex_;  // the mixer's callers may ask from another thread
  std::map<std::string, ClipPtr, std::less<>> made_;
};

enum class AudioGroup { Sound = 0, Music = 1 };

struct VoiceParams {
  float gain = 1.0f;   // 0..1, before the group's master volume
  float pitch = 1.0f;  // playback rate, 0..3
  bool loop = false;
  bool paused = false;
  AudioGroup group = AudioGroup::Sound;
};

// Mixes voices into interleaved stereo float frames at the output rate, resampling each clip by
// its pitch (linear interpolation). Gain changes, pauses and stops slide over a few milliseconds
// so they never click, and a soft limiter keeps the sum inside [-1, 1].
// Thread-safe: the frame starts, changes and stops voices while the device thread calls mix().
class Mixer {
 public:
  using VoiceId = std::uint64_t;  // 0: no voice
  // Room beyond the system's voices for those still fading out or playing out their last samples.
  static constexpr int kMaxVoices = 96;
  static constexpr int kSlideFrames = 240;  // full-scale gain change, 5 ms at 48 kHz
  static constexpr float kLimiterKnee = 0.8f;

  explicit Mixer(int outputRate = kAudioSampleRate);

  int outputRate() const { return outputRate_; }
  // Starts a voice at its gain at once (clips begin at silence). When all voices are busy one
  // gives way: the oldest of those stopping, else the oldest sound effect, else the oldest.
  VoiceId start(ClipPtr clip, const VoiceParams& params);
  void update(VoiceId id, const VoiceParams& params);
  // Fades the voice out and frees it; an unknown or finished voice is ignored.
  void stop(VoiceId id);
  void stopAll();
  bool playing(VoiceId id) const;
  int activeVoices() const;

  void setMasterVolume(AudioGroup group, float volume);  // clamped to 0..1
  float masterVolume(AudioGroup group) const;
  // Silences every group while the app is out of the focus, over the master volumes the settings
  // set, which stay as they are.
  void setMuted(bool muted);
  bool muted() const;

  // Writes `frames` stereo frames (left, right) to out, replacing what it held.
  void mix(float* out, int frames);

 private:
  struct Voice {
    VoiceId id = 0;
    ClipPtr clip;
    VoiceParams params;
    double position = 0.0;  // in clip samples
    float gain = 0.0f;      // the gain reached so far, sliding towards the target
    bool stopping = false;
  };
  Voice* find(VoiceId id);
  const Voice* find(VoiceId id) const;
  float target(const Voice& v) const;
  void render(Voice& v, float* out, int frames);

  const int outputRate_;
  mutable std::mutex mutex_;
  std::array<Voice, kMaxVoices> voices_;
  std::array<float, 2> master_{1.0f, 1.0f};
  bool muted_ = false;
  VoiceId nextId_ = 1;
};

// What the mixed sound plays on. Once started it pulls frames from the mixer (on a thread of its
// own, or when its owner asks) until it is destroyed; destroying it stops the pulling.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // False, with the reason, when there is nothing to play on; the sound is then silent.
  virtual bool start(Mixer& mixer, std::string& why) = 0;
  // What plays the sound, for the log (driver "pulseaudio", 48000 Hz, 512-frame blocks).
  virtual std::string describe() const = 0;
};
// The sound card: SDL2's default output at the mixer's rate, pulled on SDL's audio thread. Its
// start fails when there is none to open (no hardware, SDL_AUDIODRIVER=dummy, a driver that does
// not exist).
std::unique_ptr<AudioDevice> makeSoundCard();

// A device that mixes only when its owner pulls, for tests and tools.
class PulledAudioDevice : public AudioDevice {
 public:
  bool start(Mixer& mixer, std::string& why) override {
    mixer_ = &mixer;
    return true;
  }
  std::string describe() const override { return "pulled by its owner"; }
  // The next `frames` stereo frames (left, right), as a sound card would take them.
  std::vector<float> pull(int frames) {
    std::vector<float> out(2 * static_cast<size_t>(frames > 0 ? frames : 0));
    if (mixer_ && frames > 0) mixer_->mix(out.data(), frames);
    return out;
  }

 private:
  Mixer* mixer_ = nullptr;
};

class AudioSystem;

// An object's sound. Scene data (all optional):
//   clip          text   ""     the clip Play() plays, by name (the sound library's or added to the
//   system) volume        float  1      0..1 pitch         float  1      0..3, playback rate loop
//   bool   false  the clip repeats until Stop() playOnEnable  bool   true   Play() each time the
//   component becomes enabled and active mute          bool   false  plays on, silently music bool
//   false  follows the music master volume, not the sound one, and plays
//                               through a time-scale pause
//   ignorePause   bool   false  a sound effect that plays through a time-scale pause
// Volume and pitch may change while it plays; they apply to its one-shots too. Values outside
// their ranges are refused in scene files and clamped when set at run time.
// Disabling the component or its object, or destroying it, stops all it plays.
class AudioSource : public Component {
 public:
  std::string clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool playOnEnable = true;
  bool mute = false;
  bool music = false;
  bool ignorePause = false;

  // Plays `clip` from its start, replacing what Play() played before; one-shots go on.
  void Play();
  // Stops the clip and the one-shots.
  void Stop();
  // Plays a clip once, over whatever else this source plays, at volume times volumeScale (0..1).
  void PlayOneShot(const std::string& clipName);
  void PlayOneShot(const std::string& clipName, float volumeScale);
  // True while the clip or any one-shot of this source sounds (on the frame's clock).
  bool isPlaying() const;

  static std::string validate(const AudioSource& source, const SoundLibrary& sounds);

 protected:
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  AudioSystem* system() const;
  // The same, with one error line (the first time) when the engine has no sound service.
  AudioSystem* systemToPlay();
};

// The engine's sound service. Voices of the game's clock live here, one per sounding clip; each
// mirrors a mixer voice while there is something to mix into.
class AudioSystem {
 public:
  // Voices at once; past this the oldest one-shot gives way (else the oldest voice).
  static constexpr int kMaxVoices = 64;

  // Plays through the device (the sound card, a test's pulled device), silently with one
  // information line when it does not start; with none, nothing is mixed and the frame's clock
  // still runs every voice.
  AudioSystem(Engine& engine, std::unique_ptr<AudioDevice> device);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  Engine& engine() const { return *engine_; }
  Mixer& mixer() { return mixer_; }
  bool hasDevice() const { return device_ != nullptr; }
  bool mixing() const { return mixing_; }

  // Master volumes, 0..1 each, that the settings drive.
  void setSoundVolume(float volume) { mixer_.setMasterVolume(AudioGroup::Sound, volume); }
  void setMusicVolume(float volume) { mixer_.setMasterVolume(AudioGroup::Music, volume); }
  float soundVolume() const { return mixer_.masterVolume(AudioGroup::Sound); }
  float musicVolume() const { return mixer_.masterVolume(AudioGroup::Music); }

  // Clips by name: the ones added here first, then the sound library's.
  ClipPtr clip(std::string_view name) const;
  void addClip(std::string name, std::vector<float> samples, int sampleRate = kAudioSampleRate,
               bool loopable = false);

  // Voices sounding on the frame's clock.
  int voices() const { return static_cast<int>(voices_.size()); }
  // Once a frame, in the frame's advance step (its hook in the frame loop): moves every voice on by the frame's real time
  // (none while the time scale is 0, for those that pause) and hands volume, pitch and pause to
  // the mixer.
  void advance();

  // The sources' side.
  void play(AudioSource& source, const ClipPtr& clip, bool oneShot, float volumeScale);
  void stop(const AudioSource& source, bool oneShotsToo);
  bool playing(const AudioSource& source) const;

 private:
  struct Voice {
    Ref<AudioSource> source;
    ClipPtr clip;
    Mixer::VoiceId mixerVoice = 0;
    double position = 0.0;  // in clip samples
    float volumeScale = 1.0f;
    bool oneShot = false;
    long long startFrame = 0;
  };
  VoiceParams paramsFor(const AudioSource& source, const Voice& voice) const;
  bool pausedNow(const AudioSource& source) const;

  Engine* engine_;
  Mixer mixer_;
  std::unique_ptr<AudioDevice> device_;
  bool mixing_ = false;
  std::vector<Voice> voices_;
  std::vector<ClipPtr> ownClips_;
};

// The engine's sound service, or null: sources on an engine without one stay silent and never
// play (the first that is asked to says so in one error line).
AudioSystem* findAudio(const Engine& engine);
// Whether a clip of that name can be played on the engine (for components that name clips).
bool audioClipExists(Engine& engine, std::string_view name);

void registerAudioTypes(Registry& registry);

}  // namespace bf
