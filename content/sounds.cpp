// The game's sounds, made in code. Every clip has its own seed, so a clip is the same on every run
// and does not depend on what else was made first. Loops are built circularly (what runs past the
// end is added at the start), so their end meets their start.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/register_content.h"
#include "platform/audio/audio.h"
#include "platform/scene/registry.h"

namespace bf {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = kAudioSampleRate;

// xorshift64*: small, fast and the same everywhere.
class Noise {
 public:
  explicit Noise(std::uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  std::uint64_t next() {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return s_ * 0x2545F4914F6CDD1Dull;
  }
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double white() { return uniform() * 2.0 - 1.0; }                                                // [-1, 1)
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

 private:
  std::uint64_t s_;
};

// One-pole low-pass, cutoff in Hz.
class LowPass {
 public:
  explicit LowPass(double cutoff) { set(cutoff); }
  void set(double cutoff) { a_ = 1.0 - std::exp(-2.0 * kPi * cutoff / kRate); }
  double operator()(double x) { return y_ += a_ * (x - y_); }

 private:
  double a_ = 1.0;
  double y_ = 0.0;
};

// Two-pole band-pass (constant peak gain), centre in Hz.
class BandPass {
 public:
  BandPass(double centre, double q) {
    double w = 2.0 * kPi * centre / kRate;
    double alpha = std::sin(w) / (2.0 * q);
    double a0 = 1.0 + alpha;
    b0_ = alpha / a0;
    b2_ = -alpha / a0;
    a1_ = -2.0 * std::cos(w) / a0;
    a2_ = (1.0 - alpha) / a0;
  }
  double operator()(double x) {
    double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double b0_, b2_, a1_, a2_;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

size_t frames(double seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }
double at(size_t i) { return static_cast<double>(i) / kRate; }
double decay(double t, double tau) { return t < 0.0 ? 0.0 : std::exp(-t / tau); }
// Rises from 0 to 1 over `rise` seconds.
double attack(double t, double rise) { return t <= 0.0 ? 0.0 : t >= rise ? 1.0 : t / rise; }
double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Adds a sound into a loop at an offset, wrapping what runs past the end to the start.
void addWrapped(std::vector<double>& loop, size_t offset, const std::vector<double>& sound) {
  for (size_t i = 0; i < sound.size(); ++i) loop[(offset + i) % loop.size()] += sound[i];
}

// A noise bed made loopable: the extra `fade` samples made past the end cross-fade into the start.
std::vector<double> crossfadeLoop(std::vector<double> x, size_t fade) {
  size_t n = x.size() - fade;
  for (size_t i = 0; i < fade; ++i) {
    double w = static_cast<double>(i) / fade;
    x[i] = x[i] * w + x[n + i] * (1.0 - w);
  }
  x.resize(n);
  return x;
}

// --- the clips ------------------------------------------------------------------------------------

// A boot in leaf litter: a dry crunch over a soft thump.
std::vector<double> footstep() {
  Noise rnd(0xF0075);
  std::vector<double> x(frames(0.28));
  BandPass crunch(1600.0, 0.8);
  BandPass grit(4200.0, 1.2);
  for (size_t i = 0; i < x.size(); ++i) {
    double t = at(i);
    double n = rnd.white();
    double env = attack(t, 0.004) * decay(t, 0.035) + 0.5 * attack(t - 0.03, 0.004) * decay(t - 0.03, 0.05);
    double thump = std::sin(2.0 * kPi * 70.0 * t) * decay(t, 0.03) * attack(t, 0.003);
    x[i] = crunch(n) * env * 2.5 + grit(n) * env * 0.8 + thump * 0.6;
  }
  return x;
}

// Gusts over a low roar: brown noise whose colour and level swell and ease with the loop.
std::vector<double> wind(double seconds) {
  Noise rnd(0x3121D);
  size_t n = frames(seconds);
  size_t fade = frames(0.5);
  std::vector<double> x(n + fade);
  double brown = 0.0;
  LowPass body(300.0);
  LowPass whistle(900.0);
  for (size_t i = 0; i < x.size(); ++i) {
    double t = at(i);
    brown = brown * 0.998 + rnd.white() * 0.05;
    // Whole cycles per loop, so the gusts line up at the join as well.
    double phase = 2.0 * kPi * t / seconds;
    double gust = 0.6 + 0.25 * std::sin(phase) + 0.15 * std::sin(3.0 * phase + 1.3);
    whistle.set(500.0 + 700.0 * gust);
    x[i] = (body(brown) * 1.2 + whistle(rnd.white()) * 0.15) * gust;
  }
  return crossfadeLoop(std::move(x), fade);
}

// Songbirds far off: chirps and short trills at random moments.
std::vector<double> birds(double seconds) {
  Noise rnd(0xB12D5);
  std::vector<double> x(frames(seconds), 0.0);
  int calls = 11;
  for (int c = 0; c < calls; ++c) {
    size_t offset = static_cast<size_t>(rnd.uniform() * x.size());
    double f0 = rnd.range(2600.0, 4200.0);
    double f1 = f0 * rnd.range(0.7, 1.4);
    double len = rnd.range(0.05, 0.14);
    int notes = 1 + static_cast<int>(rnd.uniform() * 4.0);
    double gap = len + rnd.range(0.02, 0.06);
    double level = rnd.range(0.3, 1.0);
    std::vector<double> call(frames(gap * notes + 0.01), 0.0);
    for (int k = 0; k < notes; ++k) {
      size_t begin = frames(gap * k);
      double ph = 0.0;
      for (size_t i = 0; i < frames(len); ++i) {
        double t = at(i);
        double u = t / len;
        double f = f0 + (f1 - f0) * u;
        ph += 2.0 * kPi * f / kRate;
        double env = std::sin(kPi * u);
        call[begin + i] += (std::sin(ph) + 0.2 * std::sin(2.0 * ph)) * env * env * level;
      }
    }
    addWrapped(x, offset, call);
  }
  return x;
}

// A deer's alarm bellow: a falling, wavering tone with breath in it.
std::vector<double> deerCall() {
  Noise rnd(0xDEE2C);
  std::vector<double> x(frames(0.9));
  BandPass breath(1100.0, 1.5);
  double ph = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    double t = at(i);
    double f = 300.0 + 220.0 * std::exp(-t / 0.25) + 12.0 * std::sin(2.0 * kPi * 6.0 * t);
    ph += 2.0 * kPi * f / kRate;
    double tone = 0.0;
    for (int h = 1; h <= 6; ++h) {
      // A hump around the third harmonic stands in for the voice's formant.
      double w = 1.0 / h * (h == 3 ? 1.6 : 1.0);
      tone += w * std::sin(h * ph);
    }
    double env = attack(t, 0.04) * (t < 0.6 ? 1.0 : decay(t - 0.6, 0.08));
    x[i] = (tone * 0.8 + breath(rnd.white()) * 0.6) * env;
  }
  return x;
}

// A deer dropping: a heavy thud, a smaller one as it settles, and leaves stirred up.
std::vector<double> deerFall() {
  Noise rnd(0xFA11);
  std::vector<double> x(frames(0.8));
  LowPass dull(350.0);
  BandPass leaves(2500.0, 0.7);
  for (size_t i = 0; i < x.size(); ++i) {
    double t = at(i);
    double n = rnd.white();
    double thud = std::sin(2.0 * kPi * 55.0 * t) * (attack(t, 0.004) * decay(t, 0.12) +
                                                     0.5 * attack(t - 0.18, 0.004) * decay(t - 0.18, 0.08));
    double knock = dull(n) * (attack(t, 0.002) * decay(t, 0.06) + 0.5 * attack(t - 0.18, 0.002) * decay(t - 0.18, 0.05));
    double rustle = leaves(n) * attack(t, 0.01) * decay(t, 0.22);
    x[i] = thud * 1.0 + knock * 3.0 + rustle * 0.5;
  }
  return x;
}

// A shot: the crack, the boom under it and the roll of its echo off the hills.
std::vector<double> gunshot(bool rifle) {
  Noise rnd(rifle ? 0x60A7 : 0x60A8);
  double length = rifle ? 1.6 : 0.9;
  double crackTau = rifle ? 0.008 : 0.005;
  double boomFrom = rifle ? 150.0 : 230.0;
  double boomTo = rifle ? 45.0 : 90.0;
  double boomTau = rifle ? 0.15 : 0.06;
  double tailTau = rifle ? 0.45 : 0.22;
  double echoAt = rifle ? 0.35 : 0.25;
  std::vector<double> x(frames(length));
  LowPass tail(rifle ? 900.0 : 1400.0);
  LowPass echo(600.0);
  double ph = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    double t = at(i);
    double n = rnd.white();
    double crack = n * attack(t, 0.0005) * decay(t, crackTau);
    double f = boomTo + (boomFrom - boomTo) * std::exp(-t / 0.04);
    ph += 2.0 * kPi * f / kRate;
    double boom = std::sin(ph) * attack(t, 0.001) * decay(t, boomTau);
    double roll = tail(n) * attack(t, 0.003) * decay(t, tailTau);
    double back = echo(n) * attack(t - echoAt, 0.02) * decay(t - echoAt, tailTau * 0.7);
    x[i] = crack * 1.0 + boom * (rifle ? 1.2 : 0.8) + roll * 1.6 + back * 1.2;
  }
  return x;
}

// A bullet into a body: a short, dull slap.
std::vector<double> bodyHit() {
  Noise rnd(0xB0D1);
  std::vector<double> x(frames(0.22));
  LowPass dull(800.0);
  double ph = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    double t = at(i);
    double f = 90.0 + 60.0 * std::exp(-t / 0.02);
    ph += 2.0 * kPi * f / kRate;
    double slap = dull(rnd.white()) * attack(t, 0.001) * decay(t, 0.025);
    double thump = std::sin(ph) * attack(t, 0.002) * decay(t, 0.04);
    x[i] = slap * 3.0 + thump;
  }
  return x;
}

// A button press: a short, bright tick.
std::vector<double> click() {
  Noise rnd(0xC11C);
  std::vector<double> x(frames(0.03));
  for (size_t i = 0; i < x.size(); ++i) {
    double t = at(i);
    x[i] = std::sin(2.0 * kPi * 2200.0 * t) * attack(t, 0.0005) * decay(t, 0.004) +
           rnd.white() * 0.3 * attack(t, 0.0002) * decay(t, 0.001);
  }
  return x;
}

// A new message: two bell notes, a fifth apart.
std::vector<double> chime() {
  std::vector<double> x(frames(1.5));
  const double notes[2][2] = {{0.0, noteHz(88)}, {0.12, noteHz(95)}};
  // Bell partials: inharmonic, the higher ones dying first.
  const double partials[3][3] = {{1.0, 1.0, 0.6}, {2.76, 0.4, 0.25}, {5.40, 0.2, 0.1}};
  for (size_t i = 0; i < x.size(); ++i) {
    double t = at(i);
    double v = 0.0;
    for (const auto& note : notes) {
      double u = t - note[0];
      if (u < 0.0) continue;
      for (const auto& p : partials) v += p[1] * std::sin(2.0 * kPi * note[1] * p[0] * u) * attack(u, 0.002) * decay(u, p[2]);
    }
    x[i] = v;
  }
  return x;
}

// A typed letter: a tiny, quiet tap.
std::vector<double> tick() {
  Noise rnd(0x71C4);
  std::vector<double> x(frames(0.02));
  BandPass tap(5000.0, 1.0);
  for (size_t i = 0; i < x.size(); ++i) {
    double t = at(i);
    x[i] = tap(rnd.white()) * attack(t, 0.0003) * decay(t, 0.002) * 3.0 +
           std::sin(2.0 * kPi * 3500.0 * t) * attack(t, 0.0003) * decay(t, 0.003) * 0.3;
  }
  return x;
}

// The menus' music: four bars in A minor at 90 beats a minute (Am, F, C, G), a pad, a plucked bass
// and a simple tune, every note's tail wrapping round so the loop has no seam.
std::vector<double> music() {
  Noise rnd(0x4D05);
  const double beat = 60.0 / 90.0;
  std::vector<double> x(frames(16 * beat), 0.0);
  const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};

  auto note = [](double hz, double seconds, double rise, double tau, int harmonics, double level) {
    std::vector<double> s(frames(seconds));
    for (size_t i = 0; i < s.size(); ++i) {
      double t = at(i);
      double v = 0.0;
      for (int h = 1; h <= harmonics; ++h) v += std::sin(2.0 * kPi * hz * h * t) / (h * h);
      // Ends at silence: the last tenth of a second fades out.
      double tailOff = std::min(1.0, (seconds - t) / 0.1);
      s[i] = v * attack(t, rise) * decay(t, tau) * tailOff * level;
    }
    return s;
  };

  for (int bar = 0; bar < 4; ++bar) {
    size_t barStart = frames(bar * 4 * beat);
    for (int k = 0; k < 3; ++k) {
      addWrapped(x, barStart, note(noteHz(chords[bar][k]), 4 * beat + 0.8, 0.3, 2.5, 3, 0.18));
    }
    for (int b : {0, 2}) {
      addWrapped(x, barStart + frames(b * beat), note(noteHz(chords[bar][0] - 12), 1.2, 0.005, 0.35, 2, 0.5));
    }
    // The tune: chord tones an octave up on eighth notes, with rests.
    for (int e = 0; e < 8; ++e) {
      if (rnd.uniform() < 0.35) continue;
      int pitch = chords[bar][static_cast<int>(rnd.uniform() * 3.0)] + 12;
      addWrapped(x, barStart + frames(e * beat / 2), note(noteHz(pitch), 0.6, 0.01, 0.25, 2, 0.3));
    }
  }
  return x;
}

}  // namespace

void registerSounds(Registry& registry) {
  SoundLibrary& sounds = registry.library<SoundLibrary>();
  sounds.add("Footstep", {0.6, false, footstep});
  sounds.add("Wind", {0.35, true, [] { return wind(6.0); }});
  sounds.add("Birds", {0.3, true, [] { return birds(8.0); }});
  sounds.add("DeerCall", {0.6, false, deerCall});
  sounds.add("DeerFall", {0.7, false, deerFall});
  sounds.add("Gunshot", {0.78, false, [] { return gunshot(true); }});
  sounds.add("GunshotLight", {0.7, false, [] { return gunshot(false); }});
  sounds.add("BodyHit", {0.7, false, bodyHit});
  sounds.add("Click", {0.5, false, click});
  sounds.add("Chime", {0.5, false, chime});
  sounds.add("Tick", {0.35, false, tick});
  sounds.add("Music", {0.5, true, music});
}

}  // namespace bf
