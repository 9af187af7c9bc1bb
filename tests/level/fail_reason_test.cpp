// The failure panel says why the level failed, in both modes: each of the hunt's three failures
// (a deer at a fail node, the clock, the hunter's health) raised where the game raises it, the
// reason kept by the level manager before the panel shows, and only the first end counting.
#include <gtest/gtest.h>

#include <string>

#include "actors/walkingNodes.h"
#include "platform/physics/physics.h"
#include "player/playerDamageHandlerScript.h"
#include "tests/level/mode_hunt.h"

namespace {

using bf::GameObject;

class FailReasonTest : public bf::test::ModeHuntTest {
 public:
  const std::string& reason() { return manager().failureReason(); }
  std::string reasonLine() { return text("/Canvas/LevelFail/Reason"); }

  // The deer of the level walking into one of its fail nodes, as the physics layer reports it.
  void escape() {
    for (int f = 0; f < 3 * kFps && deer().empty(); ++f) frames(1);
    ASSERT_FALSE(deer().empty()) << "no deer came out";
    for (const auto& n : at(levelPath() + "/Nodes")->children()) {
      auto* sniperNode = n->getComponent<CivilianWalkingNodeScript>();
      auto* assaultNode = n->getComponent<civilianwalkingNodeAssaultScript>();
      bf::TriggerListener* node = nullptr;
      if (sniperNode && sniperNode->State == 8) node = sniperNode;
      if (assaultNode && assaultNode->State == 8) node = assaultNode;
      if (!node) continue;
      node->onTriggerEnter(*deer()[0]->getComponent<bf::Collider>());
      return;
    }
    FAIL() << levelPath() << " has no fail node";
  }
  // A blow past the hunter's health, through the mode's own health check.
  void wound() {
    GameObject* player = at(playerPath());
    if (sniper()) {
      player->getComponent<playerDamageHandlerScript>()->DecreaseHealth(150);
    } else {
      player->getComponent<playerDamageHandlerAssaultScript>()->Damage(bf::DamageInfo{150, {}});
    }
  }
};

TEST_P(FailReasonTest, ThePanelSaysWhichOfTheThreeFailuresEndedTheLevel) {
  struct Case {
    const char* reason;
    const char* sentence;
    void (FailReasonTest::*fail)();
  };
  const Case cases[] = {
      {"escape", "A deer escaped.", &FailReasonTest::escape},
      {"time", "The time ran out.", nullptr},  // the clock, set short below
      {"wounded", "You were wounded too badly.", &FailReasonTest::wound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    ASSERT_NO_FATAL_FAILURE(loadHunt(0, [](HuntLevelScript& l) {
      l.LevelTimer = 3;
      l.spawnmin = l.spawnMax = 1;
    }));
    EXPECT_EQ(reason(), "") << "no reason while the level runs";
    EXPECT_EQ(reasonLine(), "");
    if (c.fail) {
      ASSERT_NO_FATAL_FAILURE((this->*c.fail)());
    } else {
      seconds(4);
    }
    ASSERT_TRUE(shown("/Canvas/LevelFail"));
    EXPECT_EQ(reason(), c.reason);
    EXPECT_EQ(reasonLine(), c.sentence);
    EXPECT_TRUE(shown("/Canvas/LevelFail/Reason"));
    EXPECT_EQ(text("/Canvas/LevelFail/Objective"),
              " HUNT TARGET " + std::to_string(level().enemycount))
        << "the objective line stays as it was";

    // Whatever comes after the first end changes nothing: the clock, a later escape or blow.
    if (c.fail != &FailReasonTest::wound) wound();
    seconds(4);
    EXPECT_EQ(reason(), c.reason);
    EXPECT_EQ(reasonLine(), c.sentence);
  }
}

TEST_P(FailReasonTest, AFailureWithoutAKnownReasonStillFailsAndSaysNothingOfWhy) {
  struct Case {
    const char* name;
    void (*fail)(gameLevelManagerScript&);
    bool logged;
  };
  const Case cases[] = {
      {"no reason given", [](gameLevelManagerScript& m) { m.LevelFailActivator(); }, false},
      {"a word that is no reason", [](gameLevelManagerScript& m) { m.LevelFailActivator("bored"); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(loadHunt(0));
    state.log.take();
    c.fail(manager());
    EXPECT_TRUE(shown("/Canvas/LevelFail"));
    EXPECT_FALSE(shown(levelPath() + "/ControlCanvas"));
    EXPECT_EQ(reason(), "");
    EXPECT_EQ(reasonLine(), "");
    auto errors = state.errors();
    EXPECT_EQ(errors.size(), c.logged ? 1u : 0u);
    if (c.logged && !errors.empty()) {
      EXPECT_NE(errors[0].find("\"bored\""), std::string::npos) << errors[0];
      EXPECT_NE(errors[0].find("escape, time or wounded"), std::string::npos) << errors[0];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothModes, FailReasonTest, ::testing::Values(0, 1), bf::test::modeName);

}  // namespace
