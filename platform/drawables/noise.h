#pragma once
// Seeded hashing and value noise shared by the ground, the prop placement and the meshes, so
// that the same seed gives the same level everywhere (drive mode, window, tests).
#include <cmath>
#include <cstdint>

#include <glm/vec2.hpp>

namespace bf::gfx {

inline uint32_t hash32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

inline uint32_t hash2(int seed, int x, int z) {
  return hash32(static_cast<uint32_t>(seed) * 0x9e3779b9U ^
                hash32(static_cast<uint32_t>(x) * 0x85ebca6bU ^ hash32(static_cast<uint32_t>(z))));
}

// In [-1, 1].
inline float latticeValue(int seed, int x, int z) {
  return static_cast<float>(hash2(seed, x, z) & 0xffffffU) / 8388607.5f - 1.0f;
}

inline float valueNoise(int seed, glm::vec2 p) {
  float fx = std::floor(p.x), fz = std::floor(p.y);
  int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
  float tx = p.x - fx, tz = p.y - fz;
  tx = tx * tx * (3.0f - 2.0f * tx);
  tz = tz * tz * (3.0f - 2.0f * tz);
  float a = latticeValue(seed, ix, iz), b = latticeValue(seed, ix + 1, iz);
  float c = latticeValue(seed, ix, iz + 1), d = latticeValue(seed, ix + 1, iz + 1);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * tz;
}

// Roughly in [-1, 1].
inline float fbm(int seed, glm::vec2 p, int octaves = 4) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * valueNoise(seed + i * 101, p);
    norm += amp;
    p = glm::vec2(p.x * 1.97f + 0.31f * p.y, p.y * 1.97f - 0.31f * p.x) + glm::vec2(17.3f, -9.1f);
    amp *= 0.5f;
  }
  return sum / norm * 1.6f;
}

// A small deterministic generator for placements and mesh jitter.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed * 0x9e3779b97f4a7c15ULL + 0x632be59bd9b4e019ULL) {}
  uint64_t next() {
    uint64_t z = (s_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  float uniform() { return static_cast<float>(next() >> 40) / 16777216.0f; }  // [0, 1)
  float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }

 private:
  uint64_t s_;
};

inline float smoothstep(float e0, float e1, float x) {
  float t = (x - e0) / (e1 - e0);
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace bf::gfx
