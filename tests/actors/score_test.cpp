// The kill score with its distance bonus, and the damage receiver that reports kills to it.
#include <gtest/gtest.h>

#include "app/game_types.h"
#include "actors/ScoreManager.h"
#include "platform/scene/engine.h"
#include "platform/ui/labels.h"
#include "platform/scene/registry.h"
#include "platform/player/shooter.h"
#include "tests/support/services.h"

namespace {

// Scores kills on a running engine, either by calling AddScore directly or by damaging targets
// until they report their own death. The world services go in before the ScoreManager is made, and
// one frame then starts it. Results are read from the manager's totals, from the labels it offers
// and from those the frame has drawn. Each frame is 1/60 s, so the tests measure seconds by
// counting frames.
class ScoreTest : public ::testing::Test {
 protected:
  ScoreTest() : engine(bf::gameRegistry(), log) {
    log.setEcho(false);
    bf::test::addWorldServices(engine);
    engine.setScreenSize(1280, 720);
    score = bf::addComponent<ScoreManager>(*engine.createObject("Score"));
    frames(1);  // start
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
  }
  bf::DamageManager* target(int hitPoints) {
    auto* d = bf::addComponent<bf::DamageManager>(*engine.createObject("Target"));
    d->hitPoints = hitPoints;
    return d;
  }

  bf::Log log;
  bf::Engine engine;
  ScoreManager* score = nullptr;
};

TEST_F(ScoreTest, DistanceBonusAndTiers) {
  struct Case {
    float distance;
    int added;
  };
  // With t as the distance divided by 10 and cut to a whole number, the sum added is points x (t +
  // 1) x factor. For 600 that is t = 60 and 10 x 61 x 2 = 1220. The rows show factor 2 at 600, 5
  // at 1200 and 10 at 1600.
  const Case cases[] = {
      {250, 260},     // 10 x 26, factor 1
      {500, 510},     // 500 is not past 500
      {600, 1220},    // 10 x 61 x 2
      {1200, 6050},   // 10 x 121 x 5
      {1600, 16100},  // 10 x 161 x 10
      {0, 10},
      {9.99f, 10},    // t truncates towards zero
  };
  int total = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    score->AddScore(10, c.distance);
    total += c.added;
    EXPECT_EQ(score->lastAdded(), c.added);
    EXPECT_EQ(score->Score, total);
  }
  // Two shorter kills follow the one at 1600, so the best distance must be a maximum and not the
  // latest value.
  EXPECT_FLOAT_EQ(score->BestDistance, 1600);
}

// The first call overflows in the product, the second in the sum: 1000 x 301 x 10 = 3010000 on top
// of a full score. Both must stop at INT32_MAX.
TEST_F(ScoreTest, ScoreSaturatesInsteadOfWrapping) {
  score->AddScore(2000000000, 1e9f);
  EXPECT_EQ(score->lastAdded(), INT32_MAX);
  score->AddScore(1000, 3000);
  EXPECT_EQ(score->Score, INT32_MAX);
}

TEST_F(ScoreTest, LastKillShowsForThreeSecondsOfGameTimeAndRestartsOnTheNextKill) {
  score->AddScore(10, 800);
  score->AddScore(10, 250);  // shorter than the best: best kept, the label shows the new one
  EXPECT_FLOAT_EQ(score->BestDistance, 800);
  std::vector<ScoreManager::Label> labels = score->labels();
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].text, "SCORE " + std::to_string(score->Score));
  EXPECT_EQ(labels[1].text, "BEST 800 M.");
  EXPECT_EQ(labels[2].text, "250 M.\n+260");
  // The box is centred on the 1280x720 screen: 490 + 150 = 640 and 310 + 50 = 360.
  EXPECT_EQ(labels[2].rect, glm::vec4(490, 310, 300, 100));

  frames(120);
  score->AddScore(10, 123.9f);  // restarts the 3 s
  // This is 270 frames, or 4.5 s, after the first kills but only 2.5 s after the latest, so the
  // label shows only if the timer was restarted. The 31 frames further on make 181, just past 3 s.
  frames(150);
  EXPECT_TRUE(score->showingLastKill());
  // The shown distance is cut, not rounded: 123.9 reads 123. The bonus uses t = 12, so 10 x 13 =
  // 130.
  EXPECT_EQ(score->labels().back().text, "123 M.\n+130");
  frames(31);
  EXPECT_FALSE(score->showingLastKill());
  EXPECT_EQ(score->labels().size(), 2u);
  // What the frame put on the screen: the corner labels, black, the score middle-left.
  const auto& drawn = bf::Labels::of(engine)->current();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].text, "SCORE " + std::to_string(score->Score));
  EXPECT_EQ(drawn[0].fontSize, 35);
  EXPECT_EQ(drawn[0].color, glm::vec4(0, 0, 0, 1));
  EXPECT_EQ(drawn[1].text, "BEST 800 M.");
}

TEST_F(ScoreTest, OnAPhoneTheLabelsAreSizedByTheHeightAndKeepClearOfTheCutOut) {
  // 2520x1080 less 80 pixels on the left: 1.5 pixels a point, the corner from x 80.
  engine.setScreenSize(2520, 1080);
  engine.setSafeArea({80, 0, 0, 0});
  score->AddScore(10, 250);
  frames(1);
  const auto& drawn = bf::Labels::of(engine)->current();
  ASSERT_EQ(drawn.size(), 3u);
  // The scale is 1080 / 720 = 1.5, and 35 x 1.5 = 52.5 is rounded up to 53.
  EXPECT_EQ(drawn[0].fontSize, 53);  // 35 points
  EXPECT_FLOAT_EQ(drawn[0].rect.min.x, 80 + 20 * 1.5f);
  EXPECT_FLOAT_EQ(drawn[0].rect.max.y, 1080 - 20 * 1.5f);
  const glm::vec2 middle = (drawn[2].rect.min + drawn[2].rect.max) * 0.5f;
  EXPECT_FLOAT_EQ(middle.x, 80 + (2520 - 80) * 0.5f) << "the kill's distance in the middle of the safe area";
  EXPECT_FLOAT_EQ(middle.y, 540);
  engine.setSafeArea({});
}

// A target of 30 hit points takes 20 three times: the first hit leaves 10, the second kills, the
// third strikes a dead target and must add nothing. At 45 units the bonus is x5, so the cases
// score 7 x 5 = 35 and 35 x 5 = 175.
TEST_F(ScoreTest, DamageReceiverReportsEachKillOnce) {
  struct Case {
    const char* name;
    int deathKind;
    int reported;  // points before the distance bonus
  };
  const Case cases[] = {{"ordinary death", 1, 7}, {"death kind 2 scores five times", 2, 35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share one ScoreManager, so the total is cleared to compare each kill alone.
    score->Score = 0;
    bf::DamageManager* d = target(30);
    d->scoreValue = 7;
    d->deathKind = c.deathKind;
    d->ApplyDamage(20, {0, 0, 1}, 45, 0);
    EXPECT_FALSE(d->dead);
    EXPECT_TRUE(d->hit);
    EXPECT_EQ(score->Score, 0);
    d->ApplyDamage(20, {0, 0, 1}, 45, 0);
    EXPECT_TRUE(d->dead);
    EXPECT_EQ(score->Score, c.reported * 5);  // t = 4 at 45 units
    d->ApplyDamage(20, {0, 0, 1}, 45, 0);
    frames(2);
    EXPECT_EQ(score->Score, c.reported * 5) << "reported once";
  }
}

// Writing the field does nothing by itself; the target notices in its next frame and reports the
// kill then, with no ApplyDamage call.
TEST_F(ScoreTest, HitPointsSetFromOutsideKillAtTheNextFrame) {
  bf::DamageManager* d = target(50);
  d->hitPoints = 0;
  EXPECT_FALSE(d->dead);
  frames(1);
  EXPECT_TRUE(d->dead);
  EXPECT_EQ(score->Score, 10);
}

TEST_F(ScoreTest, HitFlagFallsAfterItsDurationAndAKillWithoutScoreKeeperIsQuiet) {
  // From here on score points to a destroyed component, so the rest of the test may read only the
  // target.
  engine.destroy(&score->object());
  frames(1);
  bf::DamageManager* d = target(100);
  d->hitDuration = 0.5f;
  d->ApplyDamage(10, {}, 5, 3);
  EXPECT_EQ(d->lastSuffix, 3);
  // The flag lasts 0.5 s, or 30 frames. Checking at 29 and 31 leaves a frame on either side for
  // rounding in the summed time.
  frames(29);
  EXPECT_TRUE(d->hit);
  frames(2);
  EXPECT_FALSE(d->hit);
  d->ApplyDamage(INT32_MAX, {}, 5, 0);  // saturates, no wrap to a huge hit-point count
  EXPECT_TRUE(d->dead);
  EXPECT_LT(d->hitPoints, 0);
}

}  // namespace
