// The hunt from the level manager's start to the end panels, in the real hunt scene with each
// level's data set by the test before the level starts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actors/DearAiScript.h"
#include "actors/enemyNaviagtorScript.h"
#include "platform/shooter.h"
#include "tests/support/hunt.h"

namespace {

using bf::GameObject;
using bf::test::kFps;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;

class LevelFlowTest : public bf::test::HuntTest {
 protected:
  bf::WeaponHolder& weaponHolder() const {
    return *at("/SniperPlayer/Camera/WeaponHolder")->getComponent<bf::WeaponHolder>();
  }

  // Runs frame by frame until the level has spawned `count` deer, noting the frame of each spawn
  // (counted from the level's start frame) and where the new deer stood.
  struct Spawn {
    int frame;
    glm::vec3 position;
  };
  std::vector<Spawn> runSpawns(int count, int maxFrames) {
    std::vector<Spawn> out;
    for (int f = 1; f <= maxFrames && static_cast<int>(out.size()) < count; ++f) {
      frames(1);
      auto all = deer();
      while (out.size() < all.size()) out.push_back({f, all[out.size()]->position()});
    }
    return out;
  }
};

TEST_F(LevelFlowTest, StartShowsTheSelectedLevelAndPlacesThePlayer) {
  state.store.setInt("IndecatorsBC", 1);
  state.store.setInt("RunAwwayCall", 1);
  const glm::quat facing = bf::quatFromEuler({0.0f, 90.0f, 0.0f});
  ASSERT_NO_FATAL_FAILURE(loadHunt(2, [&](sniperLevelScript& l) {
    l.enemycount = 4;
    l.gameSpawners->setLocalPosition({5.0f, 0.0f, 7.0f});
    l.gameSpawners->setLocalRotation(facing);
  }));

  EXPECT_TRUE(shown(levelPath()));
  for (int i = 1; i <= bf::test::kSniperLevels; ++i) {
    if (i != 3) {
      EXPECT_FALSE(shown("/Levels/SniperLevels/Sniper" + std::to_string(i))) << i;
    }
  }
  ASSERT_TRUE(shown("/SniperPlayer"));
  GameObject* player = at("/SniperPlayer");
  EXPECT_EQ(player->position(), glm::vec3(5.0f, 0.0f, 7.0f));
  EXPECT_NEAR(std::abs(glm::dot(player->rotation(), facing)), 1.0f, 1e-5f);
  EXPECT_TRUE(shown(levelPath() + "/ControlCanvas"));
  EXPECT_TRUE(shown("/ActionCamera"));
  EXPECT_EQ(counterText(), "4");
  EXPECT_EQ(text("/Canvas/LevelCaption"), "Sniper Level: 3");
  EXPECT_EQ(pref("IndecatorsBC"), 0);
  EXPECT_EQ(pref("RunAwwayCall"), 0);
  EXPECT_FALSE(shown("/Canvas/LevelComplete"));
  EXPECT_FALSE(shown("/Canvas/LevelFail"));
  EXPECT_THAT(state.errors(), ::testing::IsEmpty());
}

TEST_F(LevelFlowTest, ClockCountsDownOncePerSecondAndFailsOneSecondAfterZero) {
  // Sniper2 runs 100 seconds as laid out in the scene.
  ASSERT_NO_FATAL_FAILURE(loadHunt(1));
  ASSERT_EQ(level().LevelTimer, 100);
  frames(kFps);
  EXPECT_EQ(clockText(), "99");

  ASSERT_NO_FATAL_FAILURE(loadHunt(1, [](sniperLevelScript& l) { l.LevelTimer = 3; }));
  // Nothing is written before the first second has passed.
  frames(kFps - 1);
  EXPECT_EQ(clockText(), "100");
  frames(1);
  EXPECT_EQ(clockText(), "2");
  frames(2 * kFps);
  EXPECT_EQ(clockText(), "0");
  frames(kFps - 1);
  EXPECT_FALSE(shown("/Canvas/LevelFail"));
  EXPECT_EQ(pref("IndecatorsBC"), 0);
  frames(1);
  EXPECT_TRUE(shown("/Canvas/LevelFail"));
  EXPECT_EQ(text("/Canvas/LevelFail/Objective"),
            " HUNT TARGET " + std::to_string(level().enemycount));
  EXPECT_FALSE(shown(levelPath() + "/ControlCanvas"));
  EXPECT_FALSE(shown("/SniperPlayer"));
  EXPECT_EQ(pref("IndecatorsBC"), 1);
  EXPECT_EQ(clockText(), "0");
}

TEST_F(LevelFlowTest, SpawnPausesAreWholeSecondsInTheirRange) {
  struct Case {
    const char* name;
    int spawnmin;
    int spawnMax;
    int deer;
    int lowest;   // expected shortest pause seen
    int longest;  // expected longest pause seen
  };
  const Case cases[] = {
      {"defaults, both ends reached", 5, 10, 40, 5, 9},
      {"equal bounds give exactly that pause", 3, 3, 4, 3, 3},
      {"a one-second range", 2, 3, 4, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(loadHunt(0, [&](sniperLevelScript& l) {
      l.spawnmin = c.spawnmin;
      l.spawnMax = c.spawnMax;
      l.enemycount = c.deer;
      l.LevelTimer = 100000;
    }));
    auto spawns = runSpawns(c.deer, c.deer * 12 * kFps);
    ASSERT_EQ(static_cast<int>(spawns.size()), c.deer);
    std::vector<int> pauses;
    int last = 0;
    for (const Spawn& s : spawns) {
      int frames = s.frame - last;
      last = s.frame;
      EXPECT_EQ(frames % kFps, 0) << "pause of " << frames << " frames";
      pauses.push_back(frames / kFps);
    }
    EXPECT_EQ(*std::min_element(pauses.begin(), pauses.end()), c.lowest);
    EXPECT_EQ(*std::max_element(pauses.begin(), pauses.end()), c.longest);
    EXPECT_EQ(level().counter, c.deer);

    // No more deer come, however long the level runs.
    seconds(60);
    EXPECT_EQ(static_cast<int>(deer().size()), c.deer);
  }
}

TEST_F(LevelFlowTest, SpawnPointsAreUsedInTurnAndEachDeerIsHandedItsTargets) {
  ASSERT_NO_FATAL_FAILURE(loadHunt(0, [](sniperLevelScript& l) {
    ASSERT_EQ(l.EnemySpawnpoint.size(), 3u);
    l.enemycount = 5;
  }));
  sniperLevelScript& l = level();
  auto spawns = runSpawns(5, 60 * kFps);
  ASSERT_EQ(spawns.size(), 5u);
  const int expectedPoint[] = {0, 1, 2, 0, 1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(spawns[i].position, l.EnemySpawnpoint[expectedPoint[i]]->position()) << "deer " << i;
  }

  GameObject* indicators = l.parentOfIndicators.get();
  EXPECT_EQ(indicators->children().size(), 10u)
      << "one on-screen and one off-screen marker per deer";
  for (GameObject* d : deer()) {
    SCOPED_TRACE(d->path());
    EXPECT_TRUE(d->activeInHierarchy());
    auto* ai = d->getComponent<DearAiScript>();
    // Handed the player as its target; the walking nodes it has passed since have replaced it.
    GameObject* t = ai->target.get();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t == at("/SniperPlayer") || t->parent() == at(levelPath() + "/Nodes")) << t->path();
    EXPECT_EQ(ai->runawayTarget.get(), l.RunAwayNode.get());
    EXPECT_EQ(ai->sLS.get(), &l);
    auto* marker = d->getComponent<enemyNaviagtorScript>();
    ASSERT_TRUE(marker->OnScreenSprite);
    ASSERT_TRUE(marker->OffScreenSprite);
    EXPECT_EQ(marker->OnScreenSprite->object().parent(), indicators);
    EXPECT_EQ(marker->OffScreenSprite->object().parent(), indicators);
    EXPECT_EQ(marker->CC.get(), l.cameraPPP.get());
  }
}

TEST_F(LevelFlowTest, EachSpawnRunShowsThePlayerAgainAfterAFailureHidIt) {
  ASSERT_NO_FATAL_FAILURE(loadHunt(0, [](sniperLevelScript& l) {
    l.spawnmin = l.spawnMax = 2;
    l.enemycount = 3;
  }));
  seconds(1);
  manager().LevelFailActivator();
  EXPECT_FALSE(shown("/SniperPlayer"));
  seconds(1);
  EXPECT_TRUE(shown("/SniperPlayer"));
  EXPECT_EQ(level().counter, 1);
}

TEST_F(LevelFlowTest, KillsCompleteTheLevelOnlyAtEquality) {
  ASSERT_NO_FATAL_FAILURE(loadHunt(0, [](sniperLevelScript& l) {
    l.enemycount = 3;
    l.LevelCompleteCoins = 100;
  }));
  state.store.setInt("Cash", 1000);
  level().levelEnemyHit();
  level().levelEnemyHit();
  EXPECT_EQ(counterText(), "1");
  frames(2);
  EXPECT_EQ(pref("Cash"), 1000);
  EXPECT_TRUE(shown(levelPath() + "/ControlCanvas"));

  level().levelEnemyHit();
  EXPECT_EQ(counterText(), "0");
  EXPECT_FALSE(shown(levelPath() + "/ControlCanvas"));
  frames(1);
  EXPECT_EQ(pref("Cash"), 1100);

  // Attackers may report kills past the count: the text goes negative and nothing else happens.
  level().levelEnemyHit();
  EXPECT_EQ(counterText(), "-1");
  level().levelEnemyHit();
  EXPECT_EQ(counterText(), "-2");
  seconds(3);
  EXPECT_EQ(pref("Cash"), 1100);
  EXPECT_EQ(pref("SniperLevel"), 1);
  EXPECT_TRUE(shown("/Canvas/LevelComplete"));
  EXPECT_FALSE(shown("/Canvas/LevelFail"));
}

TEST_F(LevelFlowTest, LevelWithoutDeerCannotBeWonAndTheClockFailsIt) {
  ASSERT_NO_FATAL_FAILURE(loadHunt(0, [](sniperLevelScript& l) {
    l.enemycount = 0;
    l.LevelTimer = 20;
  }));
  EXPECT_EQ(counterText(), "0");
  seconds(20);
  EXPECT_TRUE(deer().empty());
  EXPECT_FALSE(shown("/Canvas/LevelFail"));
  level().levelEnemyHit();
  EXPECT_EQ(counterText(), "-1");
  seconds(1);
  EXPECT_TRUE(shown("/Canvas/LevelFail"));
  EXPECT_FALSE(shown("/Canvas/LevelComplete"));
  EXPECT_EQ(pref("Cash"), 0);
  EXPECT_EQ(pref("SniperLevel"), 0);
}

TEST_F(LevelFlowTest, CompletionPaysOneFrameLaterAndOpensOnlyTheNewestLevel) {
  struct Case {
    const char* name;
    int selected;
    int progress;
    float coins;
    int paid;
    int progressAfter;
    const char* coinsText;
  };
  const Case cases[] = {
      {"newest level, fractional reward truncated", 0, 0, 150.75f, 150, 1, "150.75"},
      {"replayed lower level pays but does not advance", 2, 5, 250.0f, 250, 5, "250"},
      {"highest open level 7 of 8", 7, 7, 600.0f, 600, 8, "600"},
      {"a level above the progress does not move it", 4, 1, 12.5f, 12, 1, "12.5"},
      {"a large reward shows in plain decimal", 0, 0, 100000.0f, 100000, 1, "100000"},
      {"a reward past the balance's range saturates it", 0, 0, 3e9f, 2147483647 - 1000, 1, "3000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.store.setInt("Cash", 1000);
    state.store.setInt("SniperLevel", c.progress);
    ASSERT_NO_FATAL_FAILURE(loadHunt(c.selected, [&](sniperLevelScript& l) {
      l.enemycount = 2;
      l.LevelCompleteCoins = c.coins;
    }));
    seconds(0.5);
    killAll();
    EXPECT_EQ(pref("Cash"), 1000) << "paid in the frame of the kill";
    EXPECT_TRUE(shown("/SniperPlayer"));
    frames(1);
    EXPECT_EQ(pref("Cash"), 1000 + c.paid);
    EXPECT_EQ(pref("SniperLevel"), c.progressAfter);
    EXPECT_EQ(pref("AssaultLevel"), 0);
    EXPECT_EQ(text("/Canvas/LevelComplete/Result"), std::string("Coins Earned ") + c.coinsText);
    EXPECT_EQ(text("/Canvas/LevelComplete/Coins"), c.coinsText);
    EXPECT_EQ(text("/Canvas/LevelComplete/Objective"), "Deer Hunted 2");
    EXPECT_EQ(at("/SniperPlayer"), nullptr) << "the sniper player is destroyed";
    frames(kFps * 3 / 2 - 1);
    EXPECT_FALSE(shown("/Canvas/LevelComplete"));
    frames(1);
    EXPECT_TRUE(shown("/Canvas/LevelComplete"));
    EXPECT_FALSE(shown("/Canvas/LevelFail"));
  }
}

TEST_F(LevelFlowTest, ClockRunningOutAfterCompletionOnlyHidesTheIndicators) {
  ASSERT_NO_FATAL_FAILURE(loadHunt(0, [](sniperLevelScript& l) {
    l.LevelTimer = 2;
    l.LevelCompleteCoins = 200;
  }));
  state.store.setInt("Cash", 50);
  seconds(1);
  killAll();
  frames(1);
  ASSERT_EQ(pref("Cash"), 250);
  EXPECT_EQ(pref("IndecatorsBC"), 0);
  seconds(3);
  EXPECT_EQ(clockText(), "0");
  EXPECT_FALSE(shown("/Canvas/LevelFail"));
  EXPECT_TRUE(shown("/Canvas/LevelComplete"));
  EXPECT_EQ(pref("Cash"), 250);
  EXPECT_EQ(pref("SniperLevel"), 1);
  EXPECT_EQ(pref("IndecatorsBC"), 1);
}

TEST_F(LevelFlowTest, FailureBeforeTheAwardFrameTakesTheLevel) {
  struct Case {
    const char* name;
    void (*fail)(LevelFlowTest&);
  };
  const Case cases[] = {
      {"a deer escapes", [](LevelFlowTest& t) { t.level().LevelFail(); }},
      {"the hunter dies", [](LevelFlowTest& t) { t.manager().LevelFailActivator(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.store.setInt("Cash", 1000);
    state.store.setInt("SniperLevel", 0);
    ASSERT_NO_FATAL_FAILURE(loadHunt(0, [](sniperLevelScript& l) { l.LevelCompleteCoins = 300; }));
    seconds(0.5);
    killAll();
    c.fail(*this);
    EXPECT_TRUE(shown("/Canvas/LevelFail"));
    seconds(3);
    EXPECT_EQ(pref("Cash"), 1000);
    EXPECT_EQ(pref("SniperLevel"), 0);
    EXPECT_FALSE(shown("/Canvas/LevelComplete"));
    EXPECT_EQ(text("/Canvas/LevelComplete/Result"), "Coins Earned 0") << "the completion never ran";
    EXPECT_NE(at("/SniperPlayer"), nullptr) << "a failure hides the player, it does not destroy it";
  }
}

TEST_F(LevelFlowTest, PauseStopsTheHuntAndResumeRestartsIt) {
  ASSERT_NO_FATAL_FAILURE(loadHunt(0, [](sniperLevelScript& l) { l.LevelTimer = 50; }));
  seconds(3.5);
  ASSERT_EQ(level().LevelTimer, 47);
  const int spawned = level().counter;
  const double gameTime = engine.time().time;

  ASSERT_NO_FATAL_FAILURE(press("/Canvas/SniperController/PauseButton"));
  EXPECT_EQ(engine.time().timeScale, 0.0);
  EXPECT_EQ(pref("IndecatorsBC"), 1);
  EXPECT_TRUE(shown("/Canvas/LevelPause"));
  EXPECT_FALSE(shown("/Canvas/SniperController"));
  EXPECT_FALSE(shown("/ActionCamera"));
  EXPECT_FALSE(weaponHolder().gunShown);
  EXPECT_FALSE(shown("/SniperPlayer/Camera/WeaponHolder/Gun0"));

  seconds(30);
  EXPECT_EQ(engine.time().time, gameTime);
  EXPECT_EQ(level().LevelTimer, 47);
  EXPECT_EQ(level().counter, spawned);

  ASSERT_NO_FATAL_FAILURE(press("/Canvas/LevelPause/ResumeButton"));
  EXPECT_EQ(engine.time().timeScale, 1.0);
  EXPECT_EQ(pref("IndecatorsBC"), 0);
  EXPECT_FALSE(shown("/Canvas/LevelPause"));
  EXPECT_TRUE(shown("/Canvas/SniperController"));
  EXPECT_TRUE(shown("/ActionCamera"));
  EXPECT_TRUE(weaponHolder().gunShown);
  EXPECT_TRUE(shown("/SniperPlayer/Camera/WeaponHolder/Gun0"));
  seconds(1);
  EXPECT_EQ(level().LevelTimer, 46);
}

TEST_F(LevelFlowTest, PauseDuringTheCompletionWaitDelaysThePanel) {
  ASSERT_NO_FATAL_FAILURE(loadHunt(0));
  seconds(1);
  killAll();
  frames(1);  // the award
  seconds(0.5);
  manager().ActivatePause();
  seconds(20);
  EXPECT_FALSE(shown("/Canvas/LevelComplete"));
  manager().DeActivatePause();
  frames(kFps - 1);
  EXPECT_FALSE(shown("/Canvas/LevelComplete"));
  frames(1);
  EXPECT_TRUE(shown("/Canvas/LevelComplete"));
}

TEST_F(LevelFlowTest, HomeAndRestartRestoreTimeAndLoadTheirSceneNextFrame) {
  struct Case {
    const char* button;
    int scene;
  };
  const Case cases[] = {{"HomeButton", 1}, {"RestartButton", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_NO_FATAL_FAILURE(loadHunt(3));
    seconds(2);
    ASSERT_NO_FATAL_FAILURE(press("/Canvas/SniperController/PauseButton"));
    ASSERT_EQ(engine.time().timeScale, 0.0);
    ASSERT_NO_FATAL_FAILURE(press(std::string("/Canvas/LevelPause/") + c.button));
    EXPECT_EQ(engine.time().timeScale, 1.0);
    EXPECT_TRUE(shown("/Canvas/LoadingScreen"));
    EXPECT_FALSE(shown("/Canvas/SniperController"));
    EXPECT_EQ(engine.activeSceneIndex(), 2) << "the load waits for the next frame";
    frames(1);
    EXPECT_EQ(engine.activeSceneIndex(), c.scene);
    EXPECT_EQ(pref("SniperLevelSelected"), 3);
    EXPECT_EQ(GameConstants::modeSelected, 0);
  }
  // The restarted hunt runs the same level from its beginning.
  ASSERT_NO_FATAL_FAILURE(loadHunt(3));
  seconds(2);
  ASSERT_NO_FATAL_FAILURE(press("/Canvas/SniperController/PauseButton"));
  ASSERT_NO_FATAL_FAILURE(press("/Canvas/LevelPause/RestartButton"));
  frames(1);
  EXPECT_TRUE(shown(levelPath()));
  EXPECT_EQ(level().counter, 0);
  EXPECT_EQ(level().counter1, 0);
  EXPECT_FALSE(shown("/Canvas/LoadingScreen"));
  seconds(1);
  EXPECT_EQ(level().LevelTimer, 109);
}

TEST_F(LevelFlowTest, SecondStartLevelLeavesTheRunningLevelAlone) {
  ASSERT_NO_FATAL_FAILURE(loadHunt(0, [](sniperLevelScript& l) { l.spawnmin = l.spawnMax = 2; }));
  seconds(2.5);
  ASSERT_EQ(level().counter, 1);
  at("/SniperPlayer")->setPosition({1.0f, 2.0f, 3.0f});  // the hunter has moved since the start
  const size_t sequences = engine.runningSequences();
  const int timer = level().LevelTimer;

  manager().StartLevel();
  EXPECT_EQ(engine.runningSequences(), sequences);
  EXPECT_EQ(at("/SniperPlayer")->position(), glm::vec3(1.0f, 2.0f, 3.0f));
  seconds(1);
  EXPECT_EQ(level().LevelTimer, timer - 1);
  EXPECT_EQ(level().counter, 1);
  seconds(1);
  EXPECT_EQ(level().counter, 2);
}

TEST_F(LevelFlowTest, SelectionOutsideTheLevelsIsLoggedNeverACrash) {
  struct Case {
    const char* name;
    int mode;
    int selected;
    const char* logged;
  };
  const Case cases[] = {
      {"one past the last sniper level", 0, 8, "8"},
      {"a negative sniper level", 0, -1, "-1"},
      {"the hunt has no assault levels", 1, 0, "assault"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.log.take();
    ASSERT_NO_FATAL_FAILURE(loadHunt(c.selected, {}, c.mode));
    EXPECT_THAT(state.errors(), Contains(AllOf(HasSubstr("level"), HasSubstr(c.logged))));
    for (int i = 1; i <= bf::test::kSniperLevels; ++i) {
      EXPECT_FALSE(shown("/Levels/SniperLevels/Sniper" + std::to_string(i))) << i;
    }
    // Every operation of the manager still holds up.
    manager().ActivatePause();
    manager().DeActivatePause();
    manager().LevelCompleteActivator({}, 10.0f, 1);
    manager().LevelFailActivator();
    seconds(3);
    EXPECT_TRUE(shown("/Canvas/LevelFail"));
  }
}

TEST_F(LevelFlowTest, CaptionNamesTheModeAndLevel) {
  ASSERT_NO_FATAL_FAILURE(loadHunt(5));
  EXPECT_EQ(text("/Canvas/LevelCaption"), "Sniper Level: 6");
  EXPECT_TRUE(shown("/Levels/SniperLevels"));
  EXPECT_FALSE(shown("/Levels/AssaultLevels"));

  ASSERT_NO_FATAL_FAILURE(loadHunt(0, {}, 1));
  EXPECT_EQ(text("/Canvas/LevelCaption"), "Assault Level: 1");
  EXPECT_TRUE(shown("/Levels/AssaultLevels"));
  EXPECT_FALSE(shown("/Levels/SniperLevels"));
  EXPECT_FALSE(shown("/ActionCamera"));
}

}  // namespace
