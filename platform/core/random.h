#pragma once
// One seeded generator for all of the game's random numbers, so that a drive script replays.
#include <random>

namespace bf {

class Random {
 public:
  explicit Random(unsigned seed = 1) : gen_(seed) {}
  void seed(unsigned s) { gen_.seed(s); }
  // [minInclusive, maxExclusive); min when the range is empty.
  int range(int minInclusive, int maxExclusive);
  // [min, max], both inclusive.
  float range(float min, float max);
  float value() { return range(0.0f, 1.0f); }

 private:
  std::mt19937 gen_;
};

}  // namespace bf
