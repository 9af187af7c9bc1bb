// The game's random numbers and prop layouts come out the same in every build: the desktop's
// standard library deals them, and the browser build's must deal the same from the same seed.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/portable_random.h"

namespace bf {
namespace {

// What the desktop build drew before these functions were written out; a build whose draws
// differ replays other games from the same seed.
TEST(PortableRandom, DrawsWhatTheDesktopDrewFromTheSameSeed) {
  std::mt19937 ints(1);
  std::vector<int> drawn;
  for (int i = 0; i < 6; ++i) drawn.push_back(uniformInt(ints, 0, 99));
  EXPECT_EQ(drawn, (std::vector<int>{41, 99, 72, 93, 0, 12}));

  std::mt19937 floats(7);
  const float expected[] = {-1.61845851f, -0.863304615f, 1.89959383f, -0.40513885f};
  for (float e : expected) EXPECT_EQ(uniformFloat(floats, -2.0f, 3.0f), e);

  std::mt19937 doubles(3);
  for (double e : {0.070724880451056613, 0.83994904246836621, 0.12132857932963054})
    EXPECT_EQ(uniformDouble(doubles, 0.0, 1.0), e);

  EXPECT_EQ(stableStringHash("pine"), 0x44bc2c78a6833abfULL);
  EXPECT_EQ(stableStringHash("a longer string of kinds 123"), 0x6113345654401523ULL);
}

#if defined(__GLIBCXX__) && UINTPTR_MAX == UINT64_MAX
// On the desktop's library the written-out algorithms are the library's own, draw for draw:
// ranges wide and narrow, negative bounds, and strings across the 8-byte blocks of the hash.
TEST(PortableRandom, MatchesTheDesktopsStandardLibrary) {
  std::mt19937 theirs(5), ours(5), pick(99);
  int wrong = 0;
  for (int i = 0; i < 100000 && wrong < 5; ++i) {
    const int lo = static_cast<int>(pick() % 2000) - 1000;
    const int hi = lo + static_cast<int>(pick() % (i % 7 == 0 ? 2000000000u : 50u));
    const int a = std::uniform_int_distribution<int>(lo, hi)(theirs), b = uniformInt(ours, lo, hi);
    if (a != b) ADD_FAILURE() << "int [" << lo << ", " << hi << "]: " << b << " not " << a, ++wrong;
    const float fa = static_cast<float>(pick() % 100) - 50.0f,
                fb = fa + static_cast<float>(pick() % 100) / 7.0f;
    const float x = std::uniform_real_distribution<float>(fa, fb)(theirs),
                y = uniformFloat(ours, fa, fb);
    if (x != y)
      ADD_FAILURE() << "float [" << fa << ", " << fb << "]: " << y << " not " << x, ++wrong;
    const double d = std::uniform_real_distribution<double>(0.0, 1.0)(theirs),
                 e = uniformDouble(ours, 0.0, 1.0);
    if (d != e) ADD_FAILURE() << "double: " << e << " not " << d, ++wrong;
  }
  for (const char* s : {"", "a", "pine", "birch", "rock", "wall", "bracken", "heather", "abcdefgh",
                        "abcdefghi", "a longer string of kinds 123"}) {
    EXPECT_EQ(stableStringHash(s), std::hash<std::string>{}(s)) << '"' << s << '"';
  }
}
#endif

}  // namespace
}  // namespace bf
