// The hunt from the level manager's start to the end panels, in the real hunt scene with each
// level's data set by the test before the level starts. What the two modes' controllers share
// runs in both (HuntLevelTest); the pause, the way home and the level selection are the level
// manager's and run in sniper mode (LevelFlowTest).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actors/DearAiScript.h"
#include "actors/enemyNaviagtorScript.h"
#include "actors/walkingNodes.h"
#include "platform/physics/physics.h"
#include "platform/player/shooter.h"
#include "tests/level/mode_hunt.h"
#include "tests/support/hunt.h"

namespace {

using bf::GameObject;
using bf::test::kFps;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;

class LevelFlowTest : public bf::test::HuntTest {
 protected:
  // Both the path lookup and the component are dereferenced unchecked, so call this only while the
  // sniper player exists. Completing a level destroys that player in the award frame, and at()
  // then finds nothing.
  bf::WeaponHolder& weaponHolder() const {
    return *at("/SniperPlayer/Camera/WeaponHolder")->getComponent<bf::WeaponHolder>();
  }
};

// The test parameter is the mode, 0 for sniper and 1 for assault. It also serves as an index into
// per-mode tables such as byMode, so the order of such tables must follow these numbers.
class HuntLevelTest : public bf::test::ModeHuntTest {
 protected:
  // Runs frame by frame until the level has spawned `count` deer, noting the frame of each spawn
  // (counted from the level's start frame) and where the new deer stood.
  struct Spawn {
    // Counts from 1, and counts the frames runSpawns itself has run. It equals the level's own
    // frame number only when runSpawns is called straight after loadHunt.
    int frame;
    glm::vec3 position;
  };
  // Finds new deer by comparing the live list after each frame with the ones already noted. When
  // maxFrames run out first the result is shorter than count, and two deer arriving in one frame
  // could make it longer, so callers check the size before they index into it.
  std::vector<Spawn> runSpawns(int count, int maxFrames) {
    std::vector<Spawn> out;
    std::vector<GameObject*> seen;
    for (int f = 1; f <= maxFrames && static_cast<int>(out.size()) < count; ++f) {
      frames(1);
      for (GameObject* d : deer()) {
        if (std::find(seen.begin(), seen.end(), d) != seen.end()) continue;
        seen.push_back(d);
        out.push_back({f, d->position()});
      }
    }
    return out;
  }

  // Error lines besides the ad manager's absence: the hunt is loaded here without the consent
  // scene, where the ad manager lives.
  std::vector<std::string> errorsBesideAds() const {
    std::vector<std::string> out;
    for (const std::string& e : state.errors()) {
      // A search from position 0 can match only at the very start, so this is a prefix test. An
      // error that merely mentions the ad manager further along is still returned.
      if (e.rfind("AdsPlugin:", 0) != 0) out.push_back(e);
    }
    return out;
  }

  // A node of the level by its kind, and a deer passing through it as the physics layer reports.
  bf::TriggerListener* nodeOfKind(int kind) const {
    // The two modes use different node scripts, each with its own State, so both are looked up on
    // each child. The first match in child order wins, and null comes back when the level has no
    // node of that kind, which callers must check.
    for (const auto& n : at(levelPath() + "/Nodes")->children()) {
      auto* sn = n->getComponent<CivilianWalkingNodeScript>();
      auto* an = n->getComponent<civilianwalkingNodeAssaultScript>();
      if (sn && sn->State == kind) return sn;
      if (an && an->State == kind) return an;
    }
    return nullptr;
  }
};

TEST_F(LevelFlowTest, PauseStopsTheHuntAndResumeRestartsIt) {
  ASSERT_NO_FATAL_FAILURE(loadHunt(0, [](sniperLevelScript& l) { l.LevelTimer = 50; }));
  // Three whole seconds tick the clock from 50 to 47, and half a second of the fourth is left
  // over. That remainder keeps the pause away from a tick, so a frame more or less cannot change
  // the numbers below.
  seconds(3.5);
  ASSERT_EQ(level().LevelTimer, 47);
  const int spawned = level().spawned();
  const double gameTime = engine.time().time;

  ASSERT_NO_FATAL_FAILURE(press("/Canvas/SniperController/PauseButton"));
  EXPECT_EQ(engine.time().timeScale, 0.0);
  EXPECT_EQ(pref("IndecatorsBC"), 1);
  EXPECT_TRUE(shown("/Canvas/LevelPause"));
  EXPECT_FALSE(shown("/Canvas/SniperController"));
  EXPECT_FALSE(shown("/ActionCamera"));
  EXPECT_FALSE(weaponHolder().gunShown);
  EXPECT_FALSE(shown("/SniperPlayer/Camera/WeaponHolder/Gun0"));

  // Frames keep running here while the time scale is 0. Clock and spawns must therefore follow
  // game time, since counting frames or real time would move them during these 30 seconds.
  seconds(30);
  EXPECT_EQ(engine.time().time, gameTime);
  EXPECT_EQ(level().LevelTimer, 47);
  EXPECT_EQ(level().spawned(), spawned);

  ASSERT_NO_FATAL_FAILURE(press("/Canvas/LevelPause/ResumeButton"));
  EXPECT_EQ(engine.time().timeScale, 1.0);
  EXPECT_EQ(pref("IndecatorsBC"), 0);
  EXPECT_FALSE(shown("/Canvas/LevelPause"));
  EXPECT_TRUE(shown("/Canvas/SniperController"));
  EXPECT_TRUE(shown("/ActionCamera"));
  EXPECT_TRUE(weaponHolder().gunShown);
  EXPECT_TRUE(shown("/SniperPlayer/Camera/WeaponHolder/Gun0"));
  // Game time now stands at 4.5 seconds, which gives one more tick, from 47 to 46. The pause
  // itself has cost the player nothing.
  seconds(1);
  EXPECT_EQ(level().LevelTimer, 46);
}

TEST_F(LevelFlowTest, PauseDuringTheCompletionWaitDelaysThePanel) {
  ASSERT_NO_FATAL_FAILURE(loadHunt(0));
  seconds(1);
  killAll();
  frames(1);  // the award
  // The panel waits 1.5 seconds of game time after the award, so a third of the wait is used up
  // before the pause and one second is left after it.
  seconds(0.5);
  manager().ActivatePause();
  seconds(20);
  EXPECT_FALSE(shown("/Canvas/LevelComplete"));
  manager().DeActivatePause();
  // One frame short of the remaining second. A wait that ran on through the pause would already
  // have shown the panel, and one that began again on resuming would still hide it a frame later.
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
  // Home leads to scene 1 and restart to scene 2, the hunt's own scene.
  const Case cases[] = {{"HomeButton", 1}, {"RestartButton", 2}};
  state.store.setInt("FirstTime",
                     1);  // a player who has been here before: the menu starts nothing anew
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_NO_FATAL_FAILURE(loadHunt(3));
    seconds(2);
    ASSERT_NO_FATAL_FAILURE(press("/Canvas/SniperController/PauseButton"));
    ASSERT_EQ(engine.time().timeScale, 0.0);
    ASSERT_NO_FATAL_FAILURE(press(std::string("/Canvas/LevelPause/") + c.button));
    // Checked before another frame runs, so it is the button press that restores the time scale
    // and not the scene load that follows.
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
  // A restart goes from scene 2 to scene 2, so the scene index in the loop above cannot show that
  // anything was reloaded. Playing for two seconds first and then finding the counters at zero
  // does show it.
  seconds(2);
  ASSERT_NO_FATAL_FAILURE(press("/Canvas/SniperController/PauseButton"));
  ASSERT_NO_FATAL_FAILURE(press("/Canvas/LevelPause/RestartButton"));
  frames(1);
  ASSERT_NO_FATAL_FAILURE(land());
  EXPECT_TRUE(shown(levelPath()));
  EXPECT_EQ(level().spawned(), 0);
  EXPECT_EQ(level().killed(), 0);
  EXPECT_FALSE(shown("/Canvas/LoadingScreen"));
  const int clock = level().LevelTimer;
  seconds(1);
  EXPECT_EQ(level().LevelTimer, clock - 1);
}

TEST_F(LevelFlowTest, SelectionOutsideTheLevelsIsLoggedNeverACrash) {
  struct Case {
    const char* name;
    int mode;
    int selected;
    const char* logged;
  };
  // Selections count from 0 and there are eight levels, so 7 is the last valid one and 8 the first
  // outside.
  const Case cases[] = {
      {"one past the last sniper level", 0, 8, "8"},
      {"a negative sniper level", 0, -1, "-1"},
      {"one past the last assault level", 1, 8, "assault"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the log, so that an error found below was written by this case and not by the one
    // before.
    state.log.take();
    ASSERT_NO_FATAL_FAILURE(loadHunt(c.selected, {}, c.mode));
    EXPECT_THAT(state.errors(), Contains(AllOf(HasSubstr("level"), HasSubstr(c.logged))));
    // The level objects are numbered from 1 while selections count from 0. Both modes are
    // searched, because a bad selection must not fall back to a level of the other mode either.
    for (int i = 1; i <= bf::test::kSniperLevels; ++i) {
      EXPECT_FALSE(shown("/Levels/SniperLevels/Sniper" + std::to_string(i))) << i;
      EXPECT_FALSE(shown("/Levels/AssaultLevels/Assault" + std::to_string(i))) << i;
    }
    // Every operation of the manager still holds up.
    manager().ActivatePause();
    manager().DeActivatePause();
    manager().LevelCompleteActivator({}, 10.0f, 1);
    manager().LevelFailActivator();
    // Longer than the 1.5 second wait of the completion requested above, so that its delayed part
    // also runs with no level selected.
    seconds(3);
    EXPECT_TRUE(shown("/Canvas/LevelFail"));
  }
}

TEST_F(LevelFlowTest, CaptionNamesTheModeAndLevel) {
  ASSERT_NO_FATAL_FAILURE(loadHunt(5));
  // The caption adds one to the selection, so selection 5 reads as level 6.
  EXPECT_EQ(text("/Canvas/LevelCaption"), "Sniper Level: 6");
  EXPECT_TRUE(shown("/Levels/SniperLevels"));
  EXPECT_FALSE(shown("/Levels/AssaultLevels"));

  ASSERT_NO_FATAL_FAILURE(loadHunt(0, {}, 1));
  EXPECT_EQ(text("/Canvas/LevelCaption"), "Assault Level: 1");
  EXPECT_TRUE(shown("/Levels/AssaultLevels"));
  EXPECT_FALSE(shown("/Levels/SniperLevels"));
  EXPECT_FALSE(shown("/ActionCamera"));
}

TEST_P(HuntLevelTest, StartShowsTheSelectedLevelAndPlacesThePlayer) {
  // Both flags start out set, as if left over from an earlier hunt. The zeros expected further
  // down can then only come from starting the level.
  state.store.setInt("IndecatorsBC", 1);
  state.store.setInt("RunAwwayCall", 1);
  const glm::quat facing = bf::quatFromEuler({0.0f, 90.0f, 0.0f});
  ASSERT_NO_FATAL_FAILURE(loadHunt(2, [&](HuntLevelScript& l) {
    l.enemycount = 4;
    l.gameSpawners->setLocalPosition({5.0f, 0.0f, 7.0f});
    l.gameSpawners->setLocalRotation(facing);
  }));

  EXPECT_TRUE(shown(levelPath()));
  for (int i = 0; i < kLevels; ++i) {
    // The levels' objects must exclude one another, otherwise two levels would be in play at once.
    if (i != 2) {
      EXPECT_FALSE(shown(levelPath(i))) << i;
    }
  }
  EXPECT_FALSE(shown(sniper() ? "/AssaultPlayer" : "/SniperPlayer")) << "the other mode's player";
  ASSERT_TRUE(shown(playerPath()));
  GameObject* player = at(playerPath());
  // The walking hunter settles onto the ground in that first frame.
  EXPECT_NEAR(glm::length(player->position() - glm::vec3(5.0f, 0.0f, 7.0f)), 0.0f,
              sniper() ? 0.0f : 0.05f);
  // A quaternion and its negative describe the same rotation, so the absolute value of the dot
  // product is compared with 1.
  EXPECT_NEAR(std::abs(glm::dot(player->rotation(), facing)), 1.0f, 1e-5f);
  EXPECT_TRUE(shown(levelPath() + "/ControlCanvas"));
  EXPECT_EQ(shown("/ActionCamera"), sniper()) << "the action camera follows sniper shots only";
  EXPECT_EQ(counterText(), "4");
  EXPECT_EQ(text("/Canvas/LevelCaption"), sniper() ? "Sniper Level: 3" : "Assault Level: 3");
  EXPECT_EQ(pref("IndecatorsBC"), 0);
  EXPECT_EQ(pref("RunAwwayCall"), 0);
  EXPECT_FALSE(shown("/Canvas/LevelComplete"));
  EXPECT_FALSE(shown("/Canvas/LevelFail"));
  EXPECT_THAT(errorsBesideAds(), ::testing::IsEmpty());
}

TEST_P(HuntLevelTest, ClockCountsDownOncePerSecondAndFailsOneSecondAfterZero) {
  // The second level runs as long as laid out in the scene, its clock showing that at first.
  ASSERT_NO_FATAL_FAILURE(loadHunt(1));
  // Read back from the scene instead of being written here, so the layout can be retuned without
  // touching this test.
  const int laidOut = level().LevelTimer;
  ASSERT_GT(laidOut, 1);
  EXPECT_EQ(clockText(), std::to_string(laidOut));
  frames(kFps);
  EXPECT_EQ(clockText(), std::to_string(laidOut - 1));

  ASSERT_NO_FATAL_FAILURE(loadHunt(1, [](HuntLevelScript& l) { l.LevelTimer = 3; }));
  // Nothing is written before the first second has passed.
  frames(kFps - 1);
  // The text still shows the scene's own length although the timer was set to 3, because the clock
  // writes its text only on a tick.
  EXPECT_EQ(clockText(), std::to_string(laidOut));
  frames(1);
  EXPECT_EQ(clockText(), "2");
  frames(2 * kFps);
  EXPECT_EQ(clockText(), "0");
  // With a timer of 3 the ticks show 2, 1 and 0 after one, two and three seconds, and the failure
  // comes at the fourth. This stops one frame before it.
  frames(kFps - 1);
  EXPECT_FALSE(shown("/Canvas/LevelFail"));
  EXPECT_EQ(pref("IndecatorsBC"), 0);
  frames(1);
  EXPECT_TRUE(shown("/Canvas/LevelFail"));
  EXPECT_EQ(text("/Canvas/LevelFail/Objective"),
            " HUNT TARGET " + std::to_string(level().enemycount));
  EXPECT_FALSE(shown(levelPath() + "/ControlCanvas"));
  EXPECT_EQ(shown(playerPath()), !sniper())
      << "a failure hides the sniper player; the assault player stays";
  EXPECT_EQ(pref("IndecatorsBC"), 1);
  EXPECT_EQ(clockText(), "0");
}

// Once every deer is out the last pause is shortened, by 4 and 3 seconds at its ends in sniper
// levels and by 1 at each end in assault levels, unless the wave flag is set; it ends by showing
// the player object once more.
TEST_P(HuntLevelTest, LastPauseIsShortenedOnceByTheModesAmounts) {
  struct Case {
    bool wave;
    // The minimum loses 3 and the maximum 4 in sniper levels, so 5 and 6 both become 2. In assault
    // levels each loses 1, giving 4 and 5. The expected pause is the lower end in each row.
    int spawnmin, spawnMax;  // after the speed-up
    int lastPause;           // seconds
  };
  const Case byMode[2][2] = {
      {{false, 2, 2, 2}, {true, 5, 6, 5}},  // sniper
      {{false, 4, 5, 4}, {true, 5, 6, 5}},  // assault
  };
  for (const Case& c : byMode[mode]) {
    SCOPED_TRACE(c.wave ? "wave flag set" : "wave flag clear");
    ASSERT_NO_FATAL_FAILURE(loadHunt(0, [&](HuntLevelScript& l) {
      l.enemycount = 1;
      l.spawnmin = 5;
      l.spawnMax = 6;
      l.WaveEnemySpawnerCheck = c.wave;
    }));
    auto spawns = runSpawns(1, 6 * kFps);
    ASSERT_EQ(spawns.size(), 1u);
    // The first pause uses the values as set, before the speed-up, and lasts the minimum of 5
    // seconds.
    EXPECT_EQ(spawns[0].frame, 5 * kFps);
    EXPECT_EQ(level().spawnmin, c.spawnmin);
    EXPECT_EQ(level().spawnMax, c.spawnMax);
    EXPECT_EQ(level().speedUpPending(), c.wave) << "the guard is spent by the speed-up";
    // Hidden by hand, because the end of a spawn run shows the player again. That makes the end of
    // the last run visible although no deer comes with it. runSpawns stopped on the spawn frame,
    // so the frames below count from there.
    at(playerPath())->setActive(false);
    frames(c.lastPause * kFps - 1);
    EXPECT_FALSE(shown(playerPath()));
    frames(1);
    EXPECT_TRUE(shown(playerPath())) << "the last run ends after " << c.lastPause << " s";
    at(playerPath())->setActive(false);
    seconds(20);
    EXPECT_FALSE(shown(playerPath())) << "and no run follows it";
    EXPECT_EQ(level().spawnmin, c.spawnmin) << "the speed-up comes once";
  }
}

TEST_P(HuntLevelTest, SpawnPointsAreUsedInTurnAndEachDeerIsHandedItsTargets) {
  ASSERT_NO_FATAL_FAILURE(loadHunt(0, [](HuntLevelScript& l) {
    // A failed assertion in here leaves only the lambda. The macro around loadHunt notices it and
    // stops the test, which the indexing further down depends on.
    ASSERT_EQ(l.EnemySpawnpoint.size(), 3u);
    l.enemycount = 5;
  }));
  HuntLevelScript& l = level();
  auto spawns = runSpawns(5, 60 * kFps);
  ASSERT_EQ(spawns.size(), 5u);
  // The spawn point is the deer's number modulo the three points, so deer 3 and 4 start over at
  // points 0 and 1.
  const int expectedPoint[] = {0, 1, 2, 0, 1};
  for (int i = 0; i < 5; ++i) {
    // An exact comparison is possible because runSpawns notes the position in the spawn frame
    // itself. Read later, it would include the way the deer has walked.
    EXPECT_EQ(spawns[i].position, l.EnemySpawnpoint[expectedPoint[i]]->position()) << "deer " << i;
  }

  GameObject* indicators = l.parentOfIndicators.get();
  EXPECT_EQ(indicators->children().size(), 10u)
      << "one on-screen and one off-screen marker per deer";
  // First in the level's canvas, so drawn under the clock and the counter: a marker pinned to the
  // top edge never hides the time.
  EXPECT_EQ(indicators->parent()->children().front().get(), indicators);
  for (GameObject* d : deer()) {
    SCOPED_TRACE(d->path());
    EXPECT_TRUE(d->activeInHierarchy());
    // Handed the player as its target; the walking nodes it has passed since have replaced it.
    const Handed h = handed(*d);
    ASSERT_NE(h.target, nullptr);
    EXPECT_TRUE(h.target == at(playerPath()) || h.target->parent() == at(levelPath() + "/Nodes"))
        << h.target->path();
    EXPECT_EQ(h.runaway, l.RunAwayNode.get());
    EXPECT_EQ(h.controller, &l);
    auto* marker = d->getComponent<enemyNaviagtorScript>();
    ASSERT_TRUE(marker->onScreenMarker());
    ASSERT_TRUE(marker->offScreenMarker());
    EXPECT_EQ(marker->onScreenMarker()->object().parent(), indicators);
    EXPECT_EQ(marker->offScreenMarker()->object().parent(), indicators);
    EXPECT_EQ(marker->markerCamera(), l.cameraPPP.get());
  }
}

// A sniper deer stands at its spawn point's position, unturned, whatever the template's own
// transform; an assault deer is a child of the spawn point with the template's own position and
// rotation taken relative to it.
TEST_P(HuntLevelTest, NewDeerIsPlacedAsTheModeSays) {
  struct Case {
    const char* name;
    glm::vec3 offset;
    float yaw;
  };
  const Case cases[] = {{"template off the origin", {2.0f, 0.5f, 1.0f}, 30.0f},
                        {"template at the origin", {}, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Its agent switched off, so that only the placing shows.
    bf::Json placed = bf::Json::parse(
        R"({"name": "PlacedDeer", "components": [{"type": "NavAgent", "enabled": false}]})");
    // Builds on the mode's own deer, so the scripts the level looks for when it hands over the
    // targets are present.
    placed["template"] = sniper() ? "Deer" : "AssaultDeer";
    placed["position"] = {c.offset.x, c.offset.y, c.offset.z};
    placed["rotation"] = {0.0f, c.yaw, 0.0f};
    library.addTemplate("PlacedDeer", placed);
    const glm::quat spawnTurn = bf::quatFromEuler({0.0f, 90.0f, 0.0f});
    ASSERT_NO_FATAL_FAILURE(loadHunt(0, [&](HuntLevelScript& l) {
      l.enemycount = 1;
      // Equal ends fix the pause at one second, and a single template below leaves no choice of
      // deer, so the spawn is fully determined.
      l.spawnmin = l.spawnMax = 1;
      l.gorillaEnemy = {bf::TemplateRef{"PlacedDeer"}};
      // The spawn point is turned so that the modes differ visibly: a sniper deer must ignore this
      // turn and an assault deer must inherit it.
      l.EnemySpawnpoint[0]->setLocalRotation(spawnTurn);
    }));
    auto spawns = runSpawns(1, 2 * kFps);
    ASSERT_EQ(spawns.size(), 1u);
    GameObject* d = deer()[0];
    GameObject* point = level().EnemySpawnpoint[0].get();
    if (sniper()) {
      EXPECT_EQ(d->parent(), nullptr);
      EXPECT_EQ(d->position(), point->position());
      // The quaternion takes w first, so this is the identity, meaning no turn from either the
      // spawn point or the template.
      EXPECT_NEAR(std::abs(glm::dot(d->rotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-5f);
    } else {
      EXPECT_EQ(d->parent(), point);
      // The template's offset is turned with the spawn point before it is added, as for a child
      // object. The turns combine likewise, so a template yaw of 30 degrees under a point turned
      // by 90 ends at 120.
      const glm::vec3 expected = point->position() + spawnTurn * c.offset;
      EXPECT_NEAR(glm::length(d->position() - expected), 0.0f, 1e-4f);
      const glm::quat turned = spawnTurn * bf::quatFromEuler({0.0f, c.yaw, 0.0f});
      EXPECT_NEAR(std::abs(glm::dot(d->rotation(), turned)), 1.0f, 1e-5f);
    }
  }
}

TEST_P(HuntLevelTest, EachSpawnRunShowsThePlayerAgain) {
  ASSERT_NO_FATAL_FAILURE(loadHunt(0, [](HuntLevelScript& l) {
    l.spawnmin = l.spawnMax = 2;
    l.enemycount = 3;
  }));
  seconds(1);
  manager().LevelFailActivator();
  EXPECT_EQ(shown(playerPath()), !sniper()) << "a failure hides the sniper player only";
  // The failure has already hidden the sniper player but not the assault player. Hiding it here
  // gives both modes the same starting state.
  at(playerPath())->setActive(false);
  // Completes the two-second pause. The spawn run goes on after a failure, so it still brings its
  // deer and shows the player.
  seconds(1);
  EXPECT_TRUE(shown(playerPath()));
  EXPECT_EQ(level().spawned(), 1);
}

TEST_P(HuntLevelTest, KillsCompleteTheLevelOnlyAtEquality) {
  ASSERT_NO_FATAL_FAILURE(loadHunt(0, [](HuntLevelScript& l) {
    l.enemycount = 3;
    l.LevelCompleteCoins = 100;
  }));
  state.store.setInt("Cash", 1000);
  level().levelEnemyHit();
  level().levelEnemyHit();
  EXPECT_EQ(counterText(), "1");
  // The award comes one frame after the deciding kill, so two frames are enough to show that two
  // kills out of three pay nothing.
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
  // Four kills against a count of three. Completion is tested for equality, and a test for at
  // least three would pay another 100 coins here.
  EXPECT_EQ(counterText(), "-1");
  level().levelEnemyHit();
  EXPECT_EQ(counterText(), "-2");
  seconds(3);
  EXPECT_EQ(pref("Cash"), 1100);
  EXPECT_EQ(pref(progressKey()), 1);
  EXPECT_TRUE(shown("/Canvas/LevelComplete"));
  EXPECT_FALSE(shown("/Canvas/LevelFail"));
}

// A deer of the mode reports its death to the level's controller once; one that reaches a fail
// node fails the level through the level manager.
TEST_P(HuntLevelTest, DeerReportTheirKillsAndFailNodesFailTheLevel) {
  ASSERT_NO_FATAL_FAILURE(loadHunt(0, [](HuntLevelScript& l) {
    l.enemycount = 2;
    l.spawnmin = l.spawnMax = 1;
  }));
  ASSERT_EQ(runSpawns(2, 3 * kFps).size(), 2u);
  GameObject* first = deer()[0];
  // Only the hit points are changed, with no call to the level, so the deer must notice its own
  // death and report it.
  first->getComponent<bf::DamageManager>()->hitPoints = 0;
  frames(2);
  EXPECT_EQ(level().killed(), 1);
  EXPECT_EQ(counterText(), "1");
  seconds(3);
  EXPECT_EQ(level().killed(), 1) << "reported once";
  ASSERT_EQ(deer().size(), 1u) << "the dead deer is removed";

  bf::TriggerListener* failNode = nodeOfKind(8);
  ASSERT_NE(failNode, nullptr);
  // Calls the listener directly with the deer's collider in place of letting the deer walk there,
  // which keeps the test independent of route and speed.
  failNode->onTriggerEnter(*deer()[0]->getComponent<bf::Collider>());
  EXPECT_TRUE(shown("/Canvas/LevelFail"));
  EXPECT_FALSE(shown(levelPath() + "/ControlCanvas"));
  // The panel names the level's full count of 2, not the one deer still to be hunted.
  EXPECT_EQ(text("/Canvas/LevelFail/Objective"), " HUNT TARGET 2");
  EXPECT_EQ(pref("IndecatorsBC"), 1);
}

TEST_P(HuntLevelTest, LevelWithoutDeerCannotBeWonAndTheClockFailsIt) {
  ASSERT_NO_FATAL_FAILURE(loadHunt(0, [](HuntLevelScript& l) {
    l.enemycount = 0;
    l.LevelTimer = 20;
  }));
  EXPECT_EQ(counterText(), "0");
  // The clock reaches 0 at this point, and the failure follows one second later.
  seconds(20);
  EXPECT_TRUE(deer().empty());
  EXPECT_FALSE(shown("/Canvas/LevelFail"));
  // A kill takes the count of kills to 1 while the target is 0. The two are never equal after a
  // kill, so such a level cannot be completed.
  level().levelEnemyHit();
  EXPECT_EQ(counterText(), "-1");
  seconds(1);
  EXPECT_TRUE(shown("/Canvas/LevelFail"));
  EXPECT_FALSE(shown("/Canvas/LevelComplete"));
  EXPECT_EQ(pref("Cash"), 0);
  EXPECT_EQ(pref(progressKey()), 0);
}

TEST_P(HuntLevelTest, CompletionPaysOneFrameLaterAndOpensOnlyTheNewestLevel) {
  struct Case {
    const char* name;
    int selected;
    // Progress moves up by one only when the selected level equals it: 7 and 7 give 8, while 2
    // against 5 and 4 against 1 leave it as it was.
    int progress;
    // The fractions used here, .75 and .5, and the value 3e9 are exact as floats, so the texts can
    // be compared to the last digit.
    float coins;
    // What the balance gains, which is the reward without its fraction. For the last case it is
    // the room left above 1000, so the sum ends exactly at the largest 32-bit integer.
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
    // Written anew for each case, because the stored values outlast the scene and would carry over
    // from the case before.
    state.store.setInt("Cash", 1000);
    state.store.setInt(progressKey(), c.progress);
    ASSERT_NO_FATAL_FAILURE(loadHunt(c.selected, [&](HuntLevelScript& l) {
      l.enemycount = 2;
      l.LevelCompleteCoins = c.coins;
    }));
    seconds(0.5);
    killAll();
    EXPECT_EQ(pref("Cash"), 1000) << "paid in the frame of the kill";
    EXPECT_TRUE(shown(playerPath()));
    frames(1);
    EXPECT_EQ(pref("Cash"), 1000 + c.paid);
    EXPECT_EQ(pref(progressKey()), c.progressAfter);
    EXPECT_EQ(pref(otherProgressKey()), 0);
    EXPECT_EQ(text("/Canvas/LevelComplete/Result"), std::string("Coins Earned ") + c.coinsText);
    EXPECT_EQ(text("/Canvas/LevelComplete/Coins"), c.coinsText);
    EXPECT_EQ(text("/Canvas/LevelComplete/Objective"), "Deer Hunted 2");
    if (sniper()) {
      EXPECT_EQ(at(playerPath()), nullptr) << "the sniper player is destroyed";
    } else {
      EXPECT_TRUE(shown(playerPath())) << "the assault player stays";
    }
    // The wait is one and a half seconds from the award frame, which has already run, and this
    // stops one frame before its end.
    frames(kFps * 3 / 2 - 1);
    EXPECT_FALSE(shown("/Canvas/LevelComplete"));
    frames(1);
    EXPECT_TRUE(shown("/Canvas/LevelComplete"));
    EXPECT_FALSE(shown("/Canvas/LevelFail"));
  }
}

TEST_P(HuntLevelTest, ClockRunningOutAfterCompletionOnlyHidesTheIndicators) {
  ASSERT_NO_FATAL_FAILURE(loadHunt(0, [](HuntLevelScript& l) {
    l.LevelTimer = 2;
    l.LevelCompleteCoins = 200;
  }));
  state.store.setInt("Cash", 50);
  seconds(1);
  killAll();
  frames(1);
  ASSERT_EQ(pref("Cash"), 250);
  EXPECT_EQ(pref("IndecatorsBC"), 0);
  // The level was won at one second. The clock reaches 0 at two, and at three it would fail an
  // unfinished level. Four seconds in all pass both moments and the completion wait.
  seconds(3);
  EXPECT_EQ(clockText(), "0");
  EXPECT_FALSE(shown("/Canvas/LevelFail"));
  EXPECT_TRUE(shown("/Canvas/LevelComplete"));
  EXPECT_EQ(pref("Cash"), 250);
  EXPECT_EQ(pref(progressKey()), 1);
  EXPECT_EQ(pref("IndecatorsBC"), 1);
}

TEST_P(HuntLevelTest, FailureBeforeTheAwardFrameTakesTheLevel) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture and get the fixture handed to them.
    void (*fail)(HuntLevelTest&);
  };
  // Two ways into a failure: through the level's own controller and straight through the manager.
  // Both must cancel a pending award.
  const Case cases[] = {
      {"a deer escapes", [](HuntLevelTest& t) { t.level().LevelFail(); }},
      {"the hunter dies", [](HuntLevelTest& t) { t.manager().LevelFailActivator(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.store.setInt("Cash", 1000);
    state.store.setInt(progressKey(), 0);
    ASSERT_NO_FATAL_FAILURE(loadHunt(0, [](HuntLevelScript& l) { l.LevelCompleteCoins = 300; }));
    seconds(0.5);
    killAll();
    // No frame runs between the last kill and this call, so the level is won but not yet paid.
    // With a single frame in between, the award would come first.
    c.fail(*this);
    EXPECT_TRUE(shown("/Canvas/LevelFail"));
    seconds(3);
    EXPECT_EQ(pref("Cash"), 1000);
    EXPECT_EQ(pref(progressKey()), 0);
    EXPECT_FALSE(shown("/Canvas/LevelComplete"));
    EXPECT_EQ(text("/Canvas/LevelComplete/Result"), "Coins Earned 0") << "the completion never ran";
    EXPECT_NE(at(playerPath()), nullptr) << "a failure does not destroy the player";
    EXPECT_EQ(shown(playerPath()), !sniper()) << "it hides the sniper player only";
  }
}

TEST_P(HuntLevelTest, SecondStartLevelLeavesTheRunningLevelAlone) {
  ASSERT_NO_FATAL_FAILURE(loadHunt(0, [](HuntLevelScript& l) { l.spawnmin = l.spawnMax = 2; }));
  // Half a second past the first spawn, with the next due at four seconds, so the checks below
  // stay clear of a spawn or tick boundary.
  seconds(2.5);
  ASSERT_EQ(level().spawned(), 1);
  at(playerPath())->setPosition({1.0f, 2.0f, 3.0f});  // the hunter has moved since the start
  // A second start would add its own clock and spawn sequences, which this count reveals before
  // their effects do.
  const size_t sequences = engine.runningSequences();
  const int timer = level().LevelTimer;

  manager().StartLevel();
  EXPECT_EQ(engine.runningSequences(), sequences);
  // Compared before a frame runs, since the assault player settles onto the ground as soon as one
  // does.
  EXPECT_EQ(at(playerPath())->position(), glm::vec3(1.0f, 2.0f, 3.0f));
  seconds(1);
  EXPECT_EQ(level().LevelTimer, timer - 1);
  EXPECT_EQ(level().spawned(), 1);
  seconds(1);
  EXPECT_EQ(level().spawned(), 2);
}

INSTANTIATE_TEST_SUITE_P(BothModes, HuntLevelTest, ::testing::Values(0, 1), bf::test::modeName);

}  // namespace
