/*
 * Draws seeded numbers through portable_random.h; an empty range returns its minimum and leaves
 * the generator where it was.
 */
#include "platform/core/random.h"

#include "platform/core/portable_random.h"

namespace bf {

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  return uniformInt(gen_, minInclusive, maxExclusive - 1);
}

float Random::range(float min, float max) {
  if (max <= min) return min;
  return uniformFloat(gen_, min, max);
}

}  // namespace bf
