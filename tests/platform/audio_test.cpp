// Sound: the mixer at sample level, the clips made in code, and audio sources in small scenes on
// the frame's clock.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/scene/engine.h"
#include "platform/reflection/expr.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_loader.h"

namespace {

using bf::AudioGroup;
using bf::ClipPtr;
using bf::Mixer;
using bf::VoiceParams;

// Checks sound in layers: a bare mixer pulled by hand, the library that makes clips, sources in
// small scenes, and last an output device run by SDL. The scene tests have two clocks that run
// apart: frame() moves the sources' own time, device->pull() moves the mixer's samples, so a
// source can be over while its samples still wait to be pulled. Most clips are constant levels or
// ramps, which lets an output value be read back as a gain or a read position. A new voice starts
// at its full gain but later changes slide over kSlide frames, so settled values are read after
// pulling at least that many.
constexpr int kSlide = Mixer::kSlideFrames;

// loopable belongs to the clip and is separate from the loop flag in VoiceParams; a looping test
// sets both.
ClipPtr makeClip(std::vector<float> samples, int rate = bf::kAudioSampleRate, bool loopable = false) {
  auto c = std::make_shared<bf::AudioClip>();
  c->name = "test";
  c->sampleRate = rate;
  c->samples = std::move(samples);
  c->loopable = loopable;
  return c;
}

// The value tells the read position: with a step of 0.01, an output of 0.37 at gain 1 means the
// mixer read position 37.
std::vector<float> ramp(int n, float step) {
  std::vector<float> s(n);
  for (int i = 0; i < n; ++i) s[i] = step * i;
  return s;
}

// A constant clip makes the output equal the gain times v wherever the voice is read, so pitch and
// position drop out of the check.
std::vector<float> level(int n, float v) { return std::vector<float>(n, v); }

// Interleaved stereo frames.
std::vector<float> pull(Mixer& m, int frames) {
  // Two floats a frame: frame k sits at 2 * k and 2 * k + 1, which is why the checks index with 2
  // * k.
  std::vector<float> out(2 * static_cast<size_t>(frames));
  m.mix(out.data(), frames);
  return out;
}

// The defaults describe a plain sound effect: normal speed, no loop, Sound group. Tests name the
// later arguments only when they need music or a loop.
VoiceParams params(float gain, float pitch = 1.0f, bool loop = false, AudioGroup group = AudioGroup::Sound) {
  VoiceParams p;
  p.gain = gain;
  p.pitch = pitch;
  p.loop = loop;
  p.group = group;
  return p;
}

// --- the mixer --------------------------------------------------------------------------------------

struct PlaybackCase {
  const char* name;
  float gain;
  float pitch;
  // Multiplies with pitch: at an output rate of 48000, a 24000 clip at pitch 1.5 advances 0.75
  // samples a frame.
  int clipRate;
};

class MixerPlayback : public ::testing::TestWithParam<PlaybackCase> {};

// Each output frame is the clip read at frame * pitch * clipRate / outputRate, interpolated
// between neighbours, times the gain, in both channels.
TEST_P(MixerPlayback, FramesAreTheResampledClipAtTheGain) {
  const PlaybackCase& c = GetParam();
  const int n = 64;
  const float step = 0.01f;
  Mixer mixer;
  Mixer::VoiceId id = mixer.start(makeClip(ramp(n, step), c.clipRate), params(c.gain, c.pitch));
  ASSERT_NE(id, 0u);
  const double advance = static_cast<double>(c.pitch) * c.clipRate / bf::kAudioSampleRate;
  // The frames that fit before the last sample, position 63. At pitch 2 that is ceil(31.5) = 32
  // frames, the last of them reading position 62.
  const int frames = static_cast<int>(std::ceil((n - 1) / advance));
  std::vector<float> out = pull(mixer, frames);
  for (int k = 0; k < frames; ++k) {
    double pos = k * advance;
    // The frame count already stops short of the last sample, so this only catches rounding. From
    // there on a one-shot has no right-hand neighbour and the formula below no longer holds.
    if (pos >= n - 1) break;
    float expected = c.gain * static_cast<float>(pos) * step;
    ASSERT_NEAR(out[2 * k], expected, 1e-5) << "frame " << k;
    ASSERT_EQ(out[2 * k], out[2 * k + 1]) << "frame " << k;
  }
  // Past its last sample the voice is over and frees itself.
  pull(mixer, 8);
  // At the slowest advance, 0.5, the first pull ends at position 63 and two more frames pass the
  // end, so 8 extra are enough for each case.
  EXPECT_FALSE(mixer.playing(id));
  EXPECT_EQ(mixer.activeVoices(), 0);
}

// The lambda makes the case name part of the test name, and gtest takes only letters, digits and
// underscores there, with no two alike.
INSTANTIATE_TEST_SUITE_P(Cases, MixerPlayback,
                         ::testing::Values(PlaybackCase{"unity", 1.0f, 1.0f, 48000},
                                           PlaybackCase{"half_volume", 0.5f, 1.0f, 48000},
                                           PlaybackCase{"half_speed", 1.0f, 0.5f, 48000},
                                           PlaybackCase{"double_speed_quiet", 0.25f, 2.0f, 48000},
                                           PlaybackCase{"fractional_pitch", 0.8f, 1.37f, 48000},
                                           PlaybackCase{"clip_at_24k", 0.6f, 1.0f, 24000},
                                           PlaybackCase{"clip_at_24k_faster", 1.0f, 1.5f, 24000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Mixer, OneShotEndsAndFreesItsVoiceWithSilenceAfter) {
  Mixer mixer;
  Mixer::VoiceId id = mixer.start(makeClip(level(100, 0.5f)), params(1.0f));
  std::vector<float> first = pull(mixer, 60);
  EXPECT_FLOAT_EQ(first[0], 0.5f);
  EXPECT_TRUE(mixer.playing(id));
  std::vector<float> second = pull(mixer, 60);
  EXPECT_FALSE(mixer.playing(id));
  EXPECT_EQ(mixer.activeVoices(), 0);
  // The clip has 100 samples and the first pull took 60, so frames 0 to 39 of this block still
  // sound and the remaining 20 must be exact zeros.
  for (int k = 40; k < 60; ++k) ASSERT_EQ(second[2 * k], 0.0f) << "frame " << k;
  // A voice at no volume plays on unheard and ends at the same time.
  Mixer::VoiceId silent = mixer.start(makeClip(level(100, 0.5f)), params(0.0f));
  EXPECT_EQ(pull(mixer, 60)[0], 0.0f);
  EXPECT_TRUE(mixer.playing(silent));
  pull(mixer, 60);
  EXPECT_FALSE(mixer.playing(silent));
  // Stopping or changing a finished voice is harmless.
  mixer.stop(id);
  // The id outlives its voice. An update through it must not bring the voice back, which the count
  // of 0 confirms.
  mixer.update(id, params(1.0f));
  EXPECT_EQ(mixer.activeVoices(), 0);
}

TEST(Mixer, FreedVoicesAreReusedAndAFullMixerGivesUpTheOldestSoundEffect) {
  Mixer mixer;
  ClipPtr shortClip = makeClip(level(10, 0.01f));
  // Filling the mixer again and again shows that ended voices give their places back: one left
  // behind would keep the count above 0 at the end of a round.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < Mixer::kMaxVoices; ++i) mixer.start(shortClip, params(1.0f));
    EXPECT_EQ(mixer.activeVoices(), Mixer::kMaxVoices);
    pull(mixer, 20);
    EXPECT_EQ(mixer.activeVoices(), 0) << "round " << round;
  }
  // Long enough that nothing ends by itself; no frames are pulled from here on, so the order of
  // the starts alone decides which voice is oldest.
  ClipPtr longClip = makeClip(level(48000, 0.001f));
  Mixer::VoiceId music = mixer.start(longClip, params(1.0f, 1.0f, true, AudioGroup::Music));
  Mixer::VoiceId oldestSound = mixer.start(longClip, params(1.0f));
  // Counts from 2 because the music and the oldest sound already hold two places; the loop ends
  // with the mixer exactly full, and the next start must push one out.
  for (int i = 2; i < Mixer::kMaxVoices; ++i) mixer.start(longClip, params(1.0f));
  Mixer::VoiceId extra = mixer.start(longClip, params(1.0f));
  EXPECT_TRUE(mixer.playing(extra));
  EXPECT_TRUE(mixer.playing(music)) << "music is older but not a sound effect";
  EXPECT_FALSE(mixer.playing(oldestSound));
  EXPECT_EQ(mixer.activeVoices(), Mixer::kMaxVoices);
}

// A loop read at a fractional rate must carry its fraction over the end and interpolate into its
// first sample: a sine of whole periods then comes out as one unbroken sine.
TEST(Mixer, LoopWrapsWithoutAStepAtAFractionalPitch) {
  const int period = 48;
  // Ten whole periods, 480 samples, so sample 0 is the natural successor of sample 479 and the
  // wrapped clip has no step of its own.
  const int n = 10 * period;
  std::vector<float> sine(n);
  // Starts off zero, so that reading silence instead of the first sample would show.
  const double phase = 1.0;
  for (int i = 0; i < n; ++i) sine[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * i / period + phase));
  // At 0.73, frame 657 reads position 479.61, between the last sample and the first, and frame 658
  // must land on 0.34. Dropping that fraction would shift the sine, and taking silence as the
  // neighbour would be off by about 0.26.
  for (float pitch : {1.0f, 1.5f, 0.73f}) {
    Mixer mixer;
    mixer.start(makeClip(sine, bf::kAudioSampleRate, true), params(1.0f, pitch, true));
    const int frames = 3 * n;
    std::vector<float> out = pull(mixer, frames);
    for (int k = 0; k < frames; ++k) {
      double expected = 0.5 * std::sin(2.0 * M_PI * k * pitch / period + phase);
      // Linear interpolation of this sine is off by at most about 0.0011, while neighbouring
      // samples differ by up to 0.065. The tolerance lets the first pass and still catches a
      // misplaced read.
      ASSERT_NEAR(out[2 * k], expected, 2e-3) << "pitch " << pitch << ", frame " << k;
    }
    EXPECT_EQ(mixer.activeVoices(), 1);
  }
}

TEST(Mixer, MasterVolumesApplyToTheirOwnGroupAndSlideWhenChanged) {
  Mixer mixer;
  mixer.setMasterVolume(AudioGroup::Sound, 0.5f);
  mixer.setMasterVolume(AudioGroup::Music, 0.25f);
  mixer.start(makeClip(level(48000, 0.2f)), params(1.0f));
  mixer.start(makeClip(level(48000, 0.4f)), params(1.0f, 1.0f, false, AudioGroup::Music));
  std::vector<float> out = pull(mixer, 16);
  // Volumes set before any voice starts hold from the first frame, 0.1 + 0.1 = 0.2, with no slide
  // to wait for.
  EXPECT_NEAR(out[0], 0.5f * 0.2f + 0.25f * 0.4f, 1e-6);

  mixer.setMasterVolume(AudioGroup::Sound, 0.0f);
  out = pull(mixer, kSlide + 16);
  // No step larger than the slide allows on the way down, then only the music is left.
  float last = 0.5f * 0.2f + 0.25f * 0.4f;
  for (int k = 0; k < kSlide + 16; ++k) {
    // The effect's share is 0.1, so an even slide over kSlide frames moves 0.1 / kSlide a frame.
    // The bound is twice that, the rate of a slide across the full range of the volume; a jump
    // straight to 0 would break it at once.
    ASSERT_LE(std::fabs(out[2 * k] - last), 0.2f / kSlide + 1e-6f) << "frame " << k;
    last = out[2 * k];
  }
  EXPECT_NEAR(out[2 * (kSlide + 15)], 0.25f * 0.4f, 1e-6);

  mixer.setMasterVolume(AudioGroup::Music, 1.0f);
  mixer.setMasterVolume(AudioGroup::Sound, 2.0f);  // out of range: clamped
  // The getter gives the target, clamped, as soon as it is set, while the output still has to
  // slide there.
  EXPECT_EQ(mixer.masterVolume(AudioGroup::Sound), 1.0f);
  out = pull(mixer, kSlide + 16);
  EXPECT_NEAR(out[2 * (kSlide + 15)], 0.2f + 0.4f, 1e-6);
}

TEST(Mixer, MutedSlidesEveryGroupToSilenceAndBackWithoutTouchingTheMasterVolumes) {
  Mixer mixer;
  mixer.setMasterVolume(AudioGroup::Music, 0.5f);
  mixer.start(makeClip(level(48000, 0.2f)), params(1.0f));
  mixer.start(makeClip(level(48000, 0.4f)), params(1.0f, 1.0f, false, AudioGroup::Music));
  pull(mixer, 16);
  mixer.setMuted(true);
  std::vector<float> out = pull(mixer, kSlide + 16);
  // The level was 0.2 + 0.5 * 0.4 = 0.4 before the mute, and the first frame after it must still
  // carry some of that.
  EXPECT_GT(out[0], 0.01f) << "it slides down, it does not click off";
  EXPECT_NEAR(out[2 * (kSlide + 15)], 0.0f, 1e-6);
  EXPECT_EQ(mixer.masterVolume(AudioGroup::Music), 0.5f) << "the settings' volumes stay as they are";
  mixer.setMuted(false);
  out = pull(mixer, kSlide + 16);
  // Back at the same 0.4 as before, so the mute is a factor of its own and not a change to the
  // master volumes.
  EXPECT_NEAR(out[2 * (kSlide + 15)], 0.2f + 0.5f * 0.4f, 1e-6);
}

// The device asks for blocks of whatever size it likes: the sound must not depend on it.
TEST(Mixer, OutputDoesNotDependOnTheBlockSize) {
  auto run = [](int block) {
    Mixer mixer;
    ClipPtr hum = makeClip(ramp(300, 0.002f), bf::kAudioSampleRate, true);
    Mixer::VoiceId a = mixer.start(hum, params(0.9f, 1.3f, true));
    // At pitch 0.7 the 700 samples last about 1000 frames, so this voice ends in the middle of the
    // 600-frame block that runs from 600 to 1199. Endings inside a block are thus compared too.
    mixer.start(makeClip(level(700, 0.3f)), params(0.5f, 0.7f, false, AudioGroup::Music));
    std::vector<float> all;
    for (int done = 0; done < 2000; done += block) {  // 2000 frames, or a block more
      // True once per run, at done == 600, because 600 is a multiple of each block size used. A
      // new size must divide 600 too, or the changes land on another frame and the runs differ for
      // no fault of the mixer.
      if (done >= 600 && done < 600 + block) {
        // Changes land between blocks, so they fall on the same frame for every block size used.
        mixer.update(a, params(0.1f, 2.0f, true));
        mixer.setMasterVolume(AudioGroup::Music, 0.2f);
      }
      std::vector<float> out = pull(mixer, block);
      all.insert(all.end(), out.begin(), out.end());
    }
    // Runs overshoot by different amounts, 2400 frames with blocks of 600 and 2040 with blocks of
    // 120, so all are cut to the same 2000 frames.
    all.resize(2 * 2000);
    return all;
  };
  std::vector<float> whole = run(600);
  // Compared bit for bit, with no tolerance: the mixer has to do the same arithmetic for a frame
  // wherever the block borders fall. Any rounding that restarts with each block would show here.
  for (int block : {1, 8, 40, 120}) EXPECT_EQ(run(block), whole) << "blocks of " << block;
}

TEST(Mixer, ALoudSumIsSqueezedInsideFullScaleAndAQuietOneIsUntouched) {
  Mixer mixer;
  mixer.start(makeClip(level(1000, 0.5f)), params(1.0f));
  EXPECT_EQ(pull(mixer, 4)[0], 0.5f);
  float previous = 0.5f;
  // The plain sums are 1, 2, 4 and 8. Each must come out below 1 yet above the one before, so a
  // hard clip, which would give the same value for all of them, fails.
  for (int voices = 2; voices <= 16; voices *= 2) {
    Mixer loud;
    for (int i = 0; i < voices; ++i) loud.start(makeClip(level(1000, 0.5f)), params(1.0f));
    float y = pull(loud, 4)[0];
    EXPECT_LT(y, 1.0f) << voices << " voices";
    EXPECT_GT(y, previous) << voices << " voices: louder must still read louder";
    previous = y;
  }
}

// --- the sound library
// -----------------------------------------------------------------------------

TEST(SoundLibrary, MakesEachClipOnceAtItsPeakWithAOneOffFadedAtBothEnds) {
  bf::SoundLibrary sounds;
  int made = 0;
  // The fields are the peak, whether it loops, and the function that makes the raw samples. Raw
  // -2.0 at a peak of 0.5 comes out as -0.5: scaled by the largest magnitude, with the sign kept.
  sounds.add("Buzz", {0.5, false, [&] {
                        ++made;
                        return std::vector<double>(4800, -2.0);
                      }});
  sounds.add("Hum", {0.25, true, [] { return std::vector<double>(4800, 4.0); }});
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"Buzz", "Hum"})) << "in the order added";
  ClipPtr buzz = sounds.clip("Buzz");
  ASSERT_TRUE(buzz);
  EXPECT_EQ(sounds.clip("Buzz"), buzz) << "made once, then kept";
  EXPECT_EQ(made, 1);
  EXPECT_EQ(buzz->name, "Buzz");
  EXPECT_FALSE(buzz->loopable);
  // The middle of 4800 samples, clear of the fades at both ends, so the scaling shows alone.
  EXPECT_FLOAT_EQ(buzz->samples[2400], -0.5f) << "scaled to its peak";
  EXPECT_FLOAT_EQ(buzz->samples.front(), 0.0f) << "a one-off starts at silence";
  EXPECT_LT(std::fabs(buzz->samples.back()), 1e-3f) << "and ends at it";
  ClipPtr hum = sounds.clip("Hum");
  ASSERT_TRUE(hum && hum->loopable);
  EXPECT_FLOAT_EQ(hum->samples.front(), 0.25f) << "a loop is not faded: its end meets its start";
  // clip() hands out one shared object, synthesize() builds a new one on each call and leaves the
  // kept one alone. The samples match because this maker gives the same output every time.
  EXPECT_NE(sounds.synthesize("Buzz"), buzz) << "made afresh";
  EXPECT_EQ(sounds.synthesize("Buzz")->samples, buzz->samples);
  // Names match exactly, case included, and an unknown one gives a null clip rather than an
  // exception.
  for (const char* unknown : {"buzz", "", "Nothing"}) {
    EXPECT_FALSE(sounds.clip(unknown)) << unknown;
    EXPECT_FALSE(sounds.has(unknown)) << unknown;
  }
  // A name can be taken once; adding it again throws instead of replacing the clip that others may
  // already hold.
  EXPECT_THROW(sounds.add("Buzz", {1.0, false, [] { return std::vector<double>(1, 1.0); }}),
               std::logic_error);
}

// --- sources in a scene ---------------------------------------------------------------------------

class AudioScene : public ::testing::Test {
 public:
  void SetUp() override {
    bf::registerAudioTypes(registry);
    // One clip of the registry's sound library, as a game registers its own.
    registry.library<bf::SoundLibrary>().add(
        "Tone", {0.5, false, [] { return std::vector<double>(4800, 1.0); }});
    log.setEcho(false);
    engine = std::make_unique<bf::Engine>(registry, log);
    // The tests build their scenes from JSON in memory, so the library needs no real folder.
    library = std::make_unique<bf::SceneLibrary>("/nonexistent", registry);
    engine->setSceneLibrary(library.get());
    auto pulled = std::make_unique<bf::PulledAudioDevice>();
    // Taken before the move below empties the unique_ptr. The audio system owns the device from
    // then on, so this pointer is good only as long as the engine.
    device = pulled.get();
    audio = &engine->services().add(std::make_unique<bf::AudioSystem>(*engine, std::move(pulled)));
    // Empties the log of whatever the set-up wrote, so errors() reports only what a test causes.
    log.take();
    // 1000 samples: over within the second frame of 800.
    audio->addClip("Blip", level(1000, 0.3f));
    audio->addClip("Hum", level(48000, 0.4f), bf::kAudioSampleRate, true);
    // 47000 samples are 58.75 frames of 800, so at pitch 1 the clip ends in the 59th frame.
    audio->addClip("Long", level(47000, 0.2f));
  }
  // The library is declared after the engine and would be destroyed before it, while the engine
  // still holds a plain pointer to it. Ending the engine first avoids that.
  void TearDown() override { engine.reset(); }

  // Builds the whole document before the engine sees any of it. On failure the roots die with the
  // local vector and the engine stays as it was; errorOut is filled in either way.
  bool load(const std::string& json, std::string* errorOut = nullptr) {
    std::vector<std::unique_ptr<bf::GameObject>> roots;
    std::string error;
    bool ok = library->buildDocument(*engine, bf::Json::parse(json), "test.json", roots, error);
    if (errorOut) *errorOut = error;
    if (!ok) return false;
    // Plain pointers are kept because attachRoot takes over each unique_ptr, and the objects are
    // needed again for the second pass.
    std::vector<bf::GameObject*> added;
    for (auto& r : roots) {
      added.push_back(r.get());
      engine->attachRoot(std::move(r), false);
    }
    // Runs after all roots are attached, so a component that wakes here can already find every
    // object of the scene.
    for (bf::GameObject* r : added) engine->activateTree(*r);
    return true;
  }
  // One object per source: {name, component JSON fields}.
  void loadSources(const std::vector<std::pair<std::string, std::string>>& sources) {
    // The fields are spliced in as raw JSON members without braces. {"Gun", ""} becomes an object
    // "Gun" with the component {"type": "AudioSource"}; the comma is added only when there are
    // fields.
    std::string objects;
    for (const auto& [name, fields] : sources) {
      if (!objects.empty()) objects += ",";
      objects += R"({"name": ")" + name + R"(", "components": [{"type": "AudioSource")" +
                 (fields.empty() ? "" : ", " + fields) + "}]}";
    }
    // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
    // without its sources.
    ASSERT_TRUE(load(R"({"name": "T", "objects": [)" + objects + "]}"));
  }
  // Null both when no object has the path and when the object has no source. The tests of
  // destroyed sources rely on this.
  bf::AudioSource* source(const std::string& path) {
    bf::GameObject* o = engine->findByPath(path);
    return o ? o->getComponent<bf::AudioSource>() : nullptr;
  }
  // One frame is 1/60 s, or 800 samples at 48000, on the sources' clock. It pulls nothing from the
  // device.
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine->frame(1.0 / 60.0);
  }
  // The first output sample after the mixer's slides have settled.
  float settledLevel() {
    // Each call uses up kSlide + 1 frames of the mixer's time, so short clips move towards their
    // end there while the sources' clock stands still.
    std::vector<float> out = device->pull(kSlide + 1);
    return out[2 * kSlide];
  }
  // Takes the lines out of the log: a second call sees only what was written since.
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const bf::LogLine& l : log.take()) {
      if (l.level == bf::LogLevel::Error) out.push_back(l.text);
    }
    return out;
  }

  // The registry and the log stand ahead of the engine and the library built on them, so they are
  // destroyed after both.
  bf::Registry registry;
  bf::Log log;
  std::unique_ptr<bf::Engine> engine;
  std::unique_ptr<bf::SceneLibrary> library;
  // Owned by the engine's services, so it is no longer valid once the engine is reset.
  bf::AudioSystem* audio = nullptr;
  bf::PulledAudioDevice* device = nullptr;  // the system's
};

TEST_F(AudioScene, AOneShotEndsOnTheFramesClockAndFreesItsVoices) {
  loadSources({{"Gun", ""}});
  bf::AudioSource* s = source("/Gun");
  EXPECT_FALSE(s->isPlaying());
  s->PlayOneShot("Blip", 0.5f);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(audio->voices(), 1);
  // The clip's 0.3 times the one-shot's own scale of 0.5. This takes a single frame from the mixer
  // and does not move the source's time.
  EXPECT_NEAR(device->pull(1)[0], 0.15f, 1e-6);
  frame();  // 800 of 1000 samples
  EXPECT_TRUE(s->isPlaying());
  frame();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(audio->voices(), 0);
  // The mixer's own copy plays out its samples and goes too.
  device->pull(1200);
  // The device has now given 1201 frames, past the clip's 1000, so the mixer's voice is gone as
  // well.
  EXPECT_EQ(audio->mixer().activeVoices(), 0);
  EXPECT_TRUE(errors().empty());
}

// Plays a one-shot from its first update, as a game component does.
class ShootsOnUpdate : public bf::Component {
 protected:
  void onUpdate() override {
    // Without this latch a new one-shot would start on every frame and the source would never fall
    // silent.
    if (fired_) return;
    fired_ = true;
    getComponent<bf::AudioSource>()->PlayOneShot("Blip");
  }

 private:
  bool fired_ = false;
};

// Like a timed wait, a sound's time starts with the frame after the one it was started in, so it
// lasts as many whole frames wherever in the frame it starts.
TEST_F(AudioScene, ASoundStartedInAFrameCountsFromTheNextFrame) {
  loadSources({{"Gun", ""}});
  bf::GameObject* gun = engine->findByPath("/Gun");
  gun->addComponent(std::make_unique<ShootsOnUpdate>());
  bf::AudioSource* s = source("/Gun");
  // Three frames here against two when the sound is started between frames: this one adds nothing,
  // the next brings 800 samples and the third 1600, past the 1000 of the clip.
  frame();  // starts it: its own frame does not count
  EXPECT_TRUE(s->isPlaying());
  frame();  // 800 of 1000 samples
  EXPECT_TRUE(s->isPlaying());
  frame();
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioScene, OneShotsOverlapAndPlayLeavesThemAloneWhileReplacingItsOwnClip) {
  // A source starts its clip when enabled unless told otherwise; that is turned off here so that
  // the voices counted are those the test starts itself.
  loadSources({{"Radio", R"("clip": "Hum", "loop": true, "playOnEnable": false)"}});
  bf::AudioSource* s = source("/Radio");
  s->PlayOneShot("Long");
  s->PlayOneShot("Long");
  s->Play();
  s->Play();
  // Two one-shots and one clip: the second Play takes the place of the first in this count at
  // once, though the mixer still fades the old voice out.
  EXPECT_EQ(audio->voices(), 3);
  // The first Play's voice fades out under the second.
  EXPECT_NEAR(settledLevel(), 0.2f + 0.2f + 0.4f, 1e-5);
  frame(60);  // the one-shots are over after 59 frames; the loop goes on
  EXPECT_EQ(audio->voices(), 1);
  EXPECT_TRUE(s->isPlaying());
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(audio->voices(), 0);
}

TEST_F(AudioScene, TooManyOneShotsDropTheOldestOneShotNeverTheLoop) {
  loadSources({{"Radio", R"("clip": "Hum", "loop": true)"}, {"Gun", R"("volume": 0)"}});
  bf::AudioSource* gun = source("/Gun");
  for (int round = 0; round < 3; ++round) {
    // The loop holds one place, so each round asks for at least one voice too many. The loop is
    // also the oldest voice of all, so dropping purely by age would end it in the first round.
    for (int i = 0; i < bf::AudioSystem::kMaxVoices; ++i) gun->PlayOneShot("Long");
    EXPECT_EQ(audio->voices(), bf::AudioSystem::kMaxVoices);
    EXPECT_TRUE(source("/Radio")->isPlaying());
    // The one-shots are silent: what sounds is the loop alone, still in the mixer.
    EXPECT_NEAR(settledLevel(), 0.4f, 1e-6) << "round " << round;
  }
}

// Volume and pitch are what the drive protocol reads and writes; a change reaches the voice that
// plays.
TEST_F(AudioScene, VolumeAndPitchAreFieldsThatReachThePlayingVoice) {
  loadSources({{"Radio", R"("clip": "Long", "volume": 0.5, "pitch": 2.0)"}});
  bf::AudioSource* s = source("/Radio");
  const bf::TypeInfo* type = registry.find("AudioSource");
  ASSERT_TRUE(type);
  EXPECT_EQ(*type->field("volume")->get(s).as<float>(), 0.5f);
  EXPECT_EQ(*type->field("pitch")->get(s).as<float>(), 2.0f);
  EXPECT_TRUE(*type->field("isPlaying")->get(s).as<bool>());
  EXPECT_NEAR(device->pull(1)[0], 0.5f * 0.2f, 1e-6);

  bf::Expressions expr(*engine);
  std::string error;
  ASSERT_TRUE(expr.set("/Radio.volume", bf::Value(0.25f), error)) << error;
  bf::Value got;
  ASSERT_TRUE(expr.get("/Radio.volume", got, error)) << error;
  EXPECT_EQ(*got.as<float>(), 0.25f);
  // Carries the new volume to the voice that plays, and is also the first of the thirty frames
  // counted below.
  frame();
  EXPECT_NEAR(settledLevel(), 0.25f * 0.2f, 1e-6);

  // 47000 samples at twice the rate: 1600 a frame, over in the 30th frame.
  frame(28);
  // 29 frames so far make 46400 samples, still short of 47000; the next one brings 48000.
  EXPECT_TRUE(s->isPlaying());
  frame();
  EXPECT_FALSE(s->isPlaying());

  // Through the protocol's call as well, with the volume scale.
  bf::Value result;
  bool hasResult = false;
  // The path names the component after a colon, where the field paths above leave it out. The clip
  // ended just before, so a source that plays afterwards can only come from this call.
  ASSERT_TRUE(expr.call("/Radio:AudioSource.PlayOneShot", {bf::Value(std::string("Blip")), bf::Value(0.5f)},
                        result, hasResult, error))
      << error;
  EXPECT_TRUE(s->isPlaying());
  EXPECT_TRUE(errors().empty());
}

struct BadSource {
  const char* name;
  const char* fields;
  // Text that the error must contain, so that a load refused for some other reason does not pass.
  const char* mentions;
};

// AudioScene is already a gtest Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class AudioSceneRefuses : public AudioScene, public ::testing::WithParamInterface<BadSource> {};

TEST_P(AudioSceneRefuses, SceneDataOutOfRangeNamingTheObjectAndField) {
  const BadSource& c = GetParam();
  std::string error;
  std::string json = std::string(R"({"name": "T", "objects": [{"name": "Speaker", "components": [)") +
                     R"({"type": "AudioSource", )" + c.fields + "}]}]}";
  EXPECT_FALSE(load(json, &error));
  EXPECT_NE(error.find("Speaker"), std::string::npos) << error;
  EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  EXPECT_TRUE(engine->roots().empty()) << "nothing of a refused scene is kept";
}

// The range cases expect the offending value in the message, and the misspelled clip its quoted
// name. The wrong type asks for the field name alone, which leaves the rest of the wording free.
INSTANTIATE_TEST_SUITE_P(Cases, AudioSceneRefuses,
                         ::testing::Values(BadSource{"loud", R"("volume": 1.5)", "volume is 1.5"},
                                           BadSource{"negative", R"("volume": -0.1)", "volume is -0.1"},
                                           BadSource{"fast", R"("pitch": 4)", "pitch is 4"},
                                           BadSource{"unknown_clip", R"("clip": "Gunshoot")", "\"Gunshoot\""},
                                           BadSource{"wrong_type", R"("volume": "loud")", "volume"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Clip names may come from two places, the system's own addClip ("Blip") and the registry's
// library ("Tone"), and the check at load has to accept both.
TEST_F(AudioScene, AClipAddedToTheSystemPassesTheSceneCheck) {
  std::string error;
  EXPECT_TRUE(load(R"({"name": "T", "objects": [{"name": "A", "components": [
      {"type": "AudioSource", "clip": "Blip", "playOnEnable": false},
      {"type": "AudioSource", "clip": "Tone", "playOnEnable": false}]}]})",
                   &error))
      << error;
}

struct StopCase {
  const char* name;
  // A plain function pointer, so the lambdas below cannot capture and get everything they might
  // act on as arguments.
  void (*act)(bf::Engine&, bf::GameObject& parent, bf::GameObject& child, bf::AudioSource& source);
  // False for the destroyed cases, where no source is left to start again.
  bool playsAgainWhenShown;
};

class AudioSceneStops : public AudioScene, public ::testing::WithParamInterface<StopCase> {};

TEST_P(AudioSceneStops, ASourceThatGoesOutOfPlayStopsItsClipAndOneShots) {
  const StopCase& c = GetParam();
  ASSERT_TRUE(load(R"({"name": "T", "objects": [{"name": "Deer", "children": [
      {"name": "Voice", "components": [{"type": "AudioSource", "clip": "Hum", "loop": true}]}]}]})"));
  bf::GameObject* parent = engine->findByPath("/Deer");
  bf::GameObject* child = engine->findByPath("/Deer/Voice");
  bf::AudioSource* s = child->getComponent<bf::AudioSource>();
  s->PlayOneShot("Long");
  frame();
  ASSERT_TRUE(s->isPlaying());
  ASSERT_EQ(audio->voices(), 2);
  EXPECT_NEAR(settledLevel(), 0.4f + 0.2f, 1e-6);

  c.act(*engine, *parent, *child, *s);
  frame();
  EXPECT_EQ(audio->voices(), 0);
  // The mixer fades them out rather than cutting them off, then lets them go.
  std::vector<float> out = device->pull(kSlide + 8);
  // The level was 0.6, so a first frame above 0.5 shows a fade that begins near full rather than a
  // cut.
  EXPECT_GT(out[0], 0.5f);
  EXPECT_EQ(out[2 * (kSlide + 7)], 0.0f);
  EXPECT_EQ(audio->mixer().activeVoices(), 0);
  // Null when the object or the source was destroyed, and s must not be touched then. It is used
  // below only because the lookup found the source alive.
  if (bf::AudioSource* still = source("/Deer/Voice")) {
    EXPECT_FALSE(still->isPlaying());
    if (c.playsAgainWhenShown) {
      // All three switches are set whichever one the case turned off; the clip starts again once
      // the object, its parent and the source are all on.
      parent->setActive(true);
      child->setActive(true);
      s->setEnabled(true);
      EXPECT_TRUE(s->isPlaying()) << "play-on-enable starts it again";
    }
  }
  EXPECT_TRUE(errors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioSceneStops,
    ::testing::Values(
        StopCase{"object_hidden", [](bf::Engine&, bf::GameObject&, bf::GameObject& o, bf::AudioSource&) { o.setActive(false); }, true},
        StopCase{"parent_hidden", [](bf::Engine&, bf::GameObject& p, bf::GameObject&, bf::AudioSource&) { p.setActive(false); }, true},
        StopCase{"source_disabled", [](bf::Engine&, bf::GameObject&, bf::GameObject&, bf::AudioSource& s) { s.setEnabled(false); }, true},
        StopCase{"object_destroyed", [](bf::Engine& e, bf::GameObject&, bf::GameObject& o, bf::AudioSource&) { e.destroy(&o); }, false},
        StopCase{"source_destroyed", [](bf::Engine& e, bf::GameObject&, bf::GameObject&, bf::AudioSource& s) { e.destroy(&s); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A time scale of 0 (pause, the ammunition popup) holds the scene's sound effects where they are;
// the menus' music and the sources marked to ignore the pause play on.
TEST_F(AudioScene, TimeScaleZeroPausesSoundEffectsButNotMusic) {
  // Exactly two frames of 800 samples, so each frame that counts moves a source half way.
  audio->addClip("TwoFrames", level(1600, 0.1f));
  loadSources({{"Shot", R"("clip": "TwoFrames", "volume": 1)"},
               {"Song", R"("clip": "TwoFrames", "music": true, "volume": 0.5)"},
               {"PauseClick", R"("clip": "TwoFrames", "ignorePause": true, "volume": 0.25)"}});
  bf::AudioSource* shot = source("/Shot");
  bf::AudioSource* song = source("/Song");
  bf::AudioSource* click = source("/PauseClick");
  EXPECT_NEAR(device->pull(1)[0], 0.1f + 0.05f + 0.025f, 1e-6);
  engine->setTimeScale(0.0);
  frame();  // the effect holds; the music and the pause click move on, half way
  EXPECT_NEAR(settledLevel(), 0.05f + 0.025f, 1e-6) << "the effect fades out, held";
  // The held frame already took the music and the click to 800 of 1600 samples. The first of these
  // two ends them, while the effect has not moved at all.
  frame(2);
  EXPECT_TRUE(shot->isPlaying());
  EXPECT_FALSE(song->isPlaying());
  EXPECT_FALSE(click->isPlaying());
  frame(10);
  EXPECT_TRUE(shot->isPlaying());
  engine->setTimeScale(1.0);
  // The effect resumes from its start, since no frame has counted for it yet: this one brings 800
  // samples, the next 1600.
  frame();
  EXPECT_TRUE(shot->isPlaying());
  frame();
  EXPECT_FALSE(shot->isPlaying());

  // Slow motion does not hold or stretch them.
  engine->setTimeScale(0.1);
  shot->Play();
  // Two frames are enough at full rate. If the time scale stretched the sound, a frame would bring
  // 80 samples and the clip would need twenty. Zero is thus a case of its own, not the low end of
  // a range.
  frame(3);
  EXPECT_FALSE(shot->isPlaying());
}

TEST_F(AudioScene, MasterSoundAndMusicVolumesFollowTheSourcesMusicFlag) {
  loadSources({{"Steps", R"("clip": "Hum", "loop": true, "volume": 0.5)"},
               {"Song", R"("clip": "Hum", "loop": true, "music": true)"}});
  EXPECT_NEAR(device->pull(1)[0], 0.5f * 0.4f + 0.4f, 1e-6);
  audio->setSoundVolume(0.0f);
  EXPECT_NEAR(settledLevel(), 0.4f, 1e-6);
  audio->setMusicVolume(0.5f);
  audio->setSoundVolume(1.0f);
  // Each source now gives half of 0.4: the steps through their own volume, the song through the
  // music master.
  EXPECT_NEAR(settledLevel(), 0.2f + 0.2f, 1e-6);
  EXPECT_EQ(audio->musicVolume(), 0.5f);
  audio->setMusicVolume(-3.0f);
  EXPECT_EQ(audio->musicVolume(), 0.0f);
  // A source turned into music at run time moves to the music master.
  source("/Steps")->music = true;
  frame();
  // The music master is still 0 from the clamp above and the sound master is 1, so silence shows
  // that the steps changed master; otherwise 0.2 would remain.
  EXPECT_NEAR(settledLevel(), 0.0f, 1e-6);
  // Mute plays on silently.
  source("/Steps")->music = false;
  // The steps are back under the sound master at 1, so the silence that follows can come only from
  // the mute.
  source("/Steps")->mute = true;
  frame();
  EXPECT_NEAR(settledLevel(), 0.0f, 1e-6);
  EXPECT_TRUE(source("/Steps")->isPlaying());
}

struct BadPlay {
  const char* name;
  void (*act)(bf::AudioSource&);
  const char* mentions;
};

class AudioSceneBadPlay : public AudioScene, public ::testing::WithParamInterface<BadPlay> {};

TEST_P(AudioSceneBadPlay, IsAnErrorLineNamingTheSourceAndPlaysNothing) {
  // Nothing starts on load, so the single error line expected below has to come from the case's
  // own action.
  loadSources({{"Speaker", R"("playOnEnable": false)"}});
  bf::AudioSource* s = source("/Speaker");
  GetParam().act(*s);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(audio->voices(), 0);
  std::vector<std::string> e = errors();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_NE(e[0].find("/Speaker"), std::string::npos) << e[0];
  EXPECT_NE(e[0].find(GetParam().mentions), std::string::npos) << e[0];
}

// Setting the clip at run time gets past the check made when a scene loads, so Play has to report
// it. The disabled case uses a clip that exists, which leaves the disabled source as the one
// reason to refuse.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioSceneBadPlay,
    ::testing::Values(BadPlay{"unknown_clip", [](bf::AudioSource& s) { s.clip = "Nope"; s.Play(); }, "\"Nope\""},
                      BadPlay{"unknown_one_shot", [](bf::AudioSource& s) { s.PlayOneShot("Nope"); }, "\"Nope\""},
                      BadPlay{"no_clip", [](bf::AudioSource& s) { s.Play(); }, "no clip"},
                      BadPlay{"disabled", [](bf::AudioSource& s) { s.setEnabled(false); s.PlayOneShot("Blip"); }, "disabled"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioScene, TheSystemGoesWithItsEngine) {
  EXPECT_EQ(bf::findAudio(*engine), audio);
  EXPECT_THROW(engine->services().add(std::make_unique<bf::AudioSystem>(*engine, nullptr)),
               std::logic_error)
      << "one sound service an engine";
  // The audio and device pointers of the fixture are dead from here on and are not used again.
  engine.reset();
  // A new engine (likely at the same address) starts without sound until it gets its own.
  engine = std::make_unique<bf::Engine>(registry, log);
  // A lookup that still held the old engine's entry by its address would return the destroyed
  // system here.
  EXPECT_EQ(bf::findAudio(*engine), nullptr);
}

// --- no sound card ----------------------------------------------------------------------------------

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  // The name is kept as a pointer and must outlive the object, as the literals passed here do. The
  // old value is copied into a string because setenv may invalidate what getenv returned.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    // A variable that was not set before is removed again, not left empty, since the two can mean
    // different things to whoever reads it.
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class NoSoundCard : public ::testing::TestWithParam<const char*> {};

TEST_P(NoSoundCard, TheGameRunsSilentWithOneInformationLine) {
  // Set before makeSoundCard runs, and declared ahead of the engine so that the variable is
  // restored only after the engine is gone.
  ScopedEnv driver("SDL_AUDIODRIVER", GetParam());
  bf::Registry registry;
  bf::registerAudioTypes(registry);
  registry.library<bf::SoundLibrary>().add(
      "Click", {0.5, false, [] { return std::vector<double>(2400, 1.0); }});
  bf::Log log;
  log.setEcho(false);
  bf::Engine engine(registry, log);
  bf::AudioSystem& audio = engine.services().add(std::make_unique<bf::AudioSystem>(engine, bf::makeSoundCard()));
  EXPECT_FALSE(audio.hasDevice());
  EXPECT_FALSE(audio.mixing());
  std::vector<bf::LogLine> lines = log.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, bf::LogLevel::Info);
  // rfind with a start of 0 can match only at the very beginning, so this tests the prefix and
  // leaves the rest of the line free.
  EXPECT_EQ(lines[0].text.rfind("Audio: no sound", 0), 0u) << lines[0].text;

  // Sources behave the same on the frame's clock; nothing reaches the mixer.
  bf::GameObject* o = engine.createObject("Gun");
  auto* s = bf::addComponent<bf::AudioSource>(*o);
  s->PlayOneShot("Click");
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(audio.mixer().activeVoices(), 0);
  // At 800 samples a frame the clip's 2400 last three frames, so five are more than enough.
  for (int i = 0; i < 5; ++i) engine.frame(1.0 / 60.0);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(log.take().empty());
}

// SDL does have a driver called dummy, which discards what it is given. It must count as no device
// just like a name that SDL does not know.
INSTANTIATE_TEST_SUITE_P(Drivers, NoSoundCard, ::testing::Values("dummy", "none", "nosuchdriver"));

// SDL's disk driver stands in for a sound card: what the device thread mixes lands in a file.
TEST(SoundCard, TheDeviceThreadPullsWhatTheSourcesPlay) {
  // The process id keeps test runs at the same time from writing to one file.
  std::string file = "/tmp/bf-audio-test-" + std::to_string(getpid()) + ".raw";
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv out("SDL_DISKAUDIOFILE", file.c_str());
  {
    bf::Registry registry;
    bf::registerAudioTypes(registry);
    bf::Log log;
    log.setEcho(false);
    bf::Engine engine(registry, log);
    bf::AudioSystem& audio =
        engine.services().add(std::make_unique<bf::AudioSystem>(engine, bf::makeSoundCard()));
    ASSERT_TRUE(audio.hasDevice()) << (log.pending().empty() ? "" : log.pending().back().text);
    audio.addClip("Hum", level(4800, 0.25f), bf::kAudioSampleRate, true);
    bf::GameObject* o = engine.createObject("Radio");
    auto* s = bf::addComponent<bf::AudioSource>(*o);
    // The tone has to go on for as long as the polling below takes, so it loops.
    s->loop = true;
    s->clip = "Hum";
    s->Play();
    // Until the file holds the tone; the deadline only stops a hang.
    bool heard = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!heard && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      // Opened afresh and read from the start on each round, because the device thread keeps
      // adding to the file. A sample only partly written fails the read and is picked up on a
      // later round.
      std::ifstream in(file, std::ios::binary);
      float sample = 0.0f;
      while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) {
        // Silence written before the tone is passed over; one sample at the clip's exact level is
        // enough.
        if (std::fabs(sample - 0.25f) < 1e-6f) {
          heard = true;
          break;
        }
      }
    }
    EXPECT_TRUE(heard);
  }
  // Comes after the inner scope, so the engine and with it the device are gone before the file is
  // deleted.
  std::filesystem::remove(file);
}

}  // namespace
