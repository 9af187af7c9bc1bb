#pragma once
// Random numbers and string hashes that come out the same from every standard library. The
// standard leaves the algorithms of its distributions and of std::hash to each library, so the
// browser build's libc++ would deal other deer, ads and props than the desktop's libstdc++ from
// the same seed. These are the algorithms the desktop has always used (libstdc++ on 64 bits),
// written out, so that both builds replay the same game; the tests hold them against the
// desktop's own std::uniform_*_distribution and std::hash.
#include <cstdint>
#include <random>
#include <string_view>

namespace bf {

// An integer in [a, b], b >= a, as std::uniform_int_distribution<int>(a, b) draws it from a
// 32-bit generator: the range scaled by a 64-bit product, with the few draws that would favour
// some values drawn again.
inline int uniformInt(std::mt19937& g, int a, int b) {
  const uint32_t range = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u;
  if (range == 0) return static_cast<int>(static_cast<uint32_t>(g()));  // the whole 32 bits
  uint64_t product = static_cast<uint64_t>(static_cast<uint32_t>(g())) * range;
  uint32_t low = static_cast<uint32_t>(product);
  if (low < range) {
    const uint32_t threshold = (0u - range) % range;
    while (low < threshold) {
      product = static_cast<uint64_t>(static_cast<uint32_t>(g())) * range;
      low = static_cast<uint32_t>(product);
    }
  }
  return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(product >> 32));
}

// In [0, 1): one 32-bit draw for a float, two for a double, as std::generate_canonical.
inline float canonicalFloat(std::mt19937& g) {
  float r = static_cast<float>(static_cast<uint32_t>(g())) / 4294967296.0f;
  return r >= 1.0f ? 0.99999994f : r;
}
inline double canonicalDouble(std::mt19937& g) {
  double sum = static_cast<double>(static_cast<uint32_t>(g()));
  sum += static_cast<double>(static_cast<uint32_t>(g())) * 4294967296.0;
  double r = sum / 18446744073709551616.0;
  return r >= 1.0 ? 0.99999999999999989 : r;
}
// As std::uniform_real_distribution(a, b).
inline float uniformFloat(std::mt19937& g, float a, float b) {
  return canonicalFloat(g) * (b - a) + a;
}
inline double uniformDouble(std::mt19937& g, double a, double b) {
  return canonicalDouble(g) * (b - a) + a;
}

// A string's 64-bit hash as the desktop's std::hash<std::string> gives it (MurmurHash2, 64-bit).
inline uint64_t stableStringHash(std::string_view s) {
  constexpr uint64_t mul = 0xc6a4a7935bd1e995ULL;
  auto shiftMix = [](uint64_t v) { return v ^ (v >> 47); };
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t len = s.size();
  uint64_t hash = 0xc70f6907ULL ^ (static_cast<uint64_t>(len) * mul);
  const size_t aligned = len & ~static_cast<size_t>(7);
  for (size_t i = 0; i < aligned; i += 8) {
    uint64_t word = 0;
    for (int k = 7; k >= 0; --k) word = (word << 8) | p[i + k];
    hash ^= shiftMix(word * mul) * mul;
    hash *= mul;
  }
  if (len & 7) {
    uint64_t tail = 0;
    for (size_t k = len; k > aligned; --k) tail = (tail << 8) | p[k - 1];
    hash ^= tail;
    hash *= mul;
  }
  hash = shiftMix(hash) * mul;
  return shiftMix(hash);
}

}  // namespace bf
