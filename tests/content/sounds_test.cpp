// The game's sounds: each the same every time, audible and inside the mixer's limiter knee; loops
// that join without a seam; every name the game plays is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "platform/audio/audio.h"
#include "platform/scene/registry.h"

namespace {

using bf::ClipPtr;
using bf::Mixer;

bf::SoundLibrary& sounds() { return bf::gameRegistry().library<bf::SoundLibrary>(); }

class BuiltinClip : public ::testing::TestWithParam<std::string> {};

TEST_P(BuiltinClip, IsTheSameEveryTimeAudibleAndInsideTheLimiterKnee) {
  const std::string& name = GetParam();
  ClipPtr a = sounds().synthesize(name);
  ClipPtr b = sounds().synthesize(name);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->samples, b->samples) << "synthesis must not depend on anything but the clip";
  EXPECT_EQ(sounds().clip(name), sounds().clip(name)) << "made once, then kept";
  EXPECT_EQ(sounds().clip(name)->samples, a->samples);
  EXPECT_EQ(a->sampleRate, bf::kAudioSampleRate);
  ASSERT_FALSE(a->samples.empty());
  float peak = 0.0f;
  for (size_t i = 0; i < a->samples.size(); ++i) {
    ASSERT_TRUE(std::isfinite(a->samples[i])) << "sample " << i;
    peak = std::max(peak, std::fabs(a->samples[i]));
  }
  EXPECT_GT(peak, 0.2f);
  EXPECT_LE(peak, Mixer::kLimiterKnee);
  EXPECT_LT(a->seconds(), a->loopable ? 20.0 : 2.0);
  if (!a->loopable) {
    // A one-off starts and ends at silence, so starting or ending it never clicks.
    EXPECT_LT(std::fabs(a->samples.front()), 1e-4f);
    EXPECT_LT(std::fabs(a->samples.back()), 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(All, BuiltinClip, ::testing::ValuesIn(sounds().names()),
                         [](const auto& info) { return info.param; });

class BuiltinLoop : public ::testing::TestWithParam<std::string> {};

// The join of a loop (last sample to first) is no bigger a step than the steps just before and
// after it: a seam would stand out against its neighbours.
TEST_P(BuiltinLoop, JoinsLikeItsNeighbours) {
  ClipPtr c = sounds().clip(GetParam());
  ASSERT_TRUE(c->loopable);
  const std::vector<float>& s = c->samples;
  const size_t n = s.size();
  float nearby = 0.0f;
  for (size_t i = 1; i < 256; ++i) {
    nearby = std::max(nearby, std::fabs(s[i] - s[i - 1]));
    nearby = std::max(nearby, std::fabs(s[n - i] - s[n - i - 1]));
  }
  EXPECT_LE(std::fabs(s[0] - s[n - 1]), 1.5f * nearby);
}

INSTANTIATE_TEST_SUITE_P(Loops, BuiltinLoop, ::testing::Values("Wind", "Birds", "Music"),
                         [](const auto& info) { return info.param; });

TEST(BuiltinClips, TheGameFindsEveryClipItNamesAndNoOther) {
  for (const char* name : {"Footstep", "Wind", "Birds", "DeerCall", "DeerFall", "Gunshot", "GunshotLight",
                           "BodyHit", "Click", "Chime", "Tick", "Music"}) {
    EXPECT_TRUE(sounds().clip(name)) << name;
  }
  int loops = 0;
  for (const std::string& name : sounds().names()) loops += sounds().clip(name)->loopable;
  EXPECT_EQ(loops, 3) << "Wind, Birds and Music loop; the rest play once";
  EXPECT_FALSE(sounds().clip("gunshot")) << "names are exact";
  EXPECT_FALSE(sounds().clip(""));
}

}  // namespace
