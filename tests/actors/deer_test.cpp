// The deer's behaviour: movement modes, node messages, the look-at and pause sequences, fleeing
// and the one death report. The walking node's step is tested here too, since it only ever
// talks to a deer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/DearAiScript.h"
#include "actors/walkingNodes.h"
#include "level/sniperLevelScript.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/shooter.h"
#include "state/GameConstants.h"
#include "tests/support/game_state.h"

namespace {

constexpr double kFrame = 1.0 / 60;

class DeerTest : public ::testing::Test {
 protected:
  DeerTest() : engine(bf::Registry::global(), log) {
    log.setEcho(false);
    engine.declareTag("Deer");
    // The controller stays inactive: only its reports are looked at.
    bf::GameObject* levelObject = engine.createObject("Level");
    levelObject->setActive(false);
    level = bf::addComponent<sniperLevelScript>(*levelObject);
    level->enemycount = 5;
    controls = engine.createObject("Controls", levelObject);
    level->controlCanvas = controls->ref();

    player = point("Player", {0, 0, -50});
    runaway = point("RunAway", {80, 0, 0});
    deerObject = engine.createObject("Deer");
    deerObject->setActive(false);
    deerObject->setTag("Deer");
    agent = bf::addComponent<bf::NavAgent>(*deerObject);
    anim = bf::addComponent<bf::Animation>(*deerObject);
    anim->rig = "deer";
    damage = bf::addComponent<bf::DamageManager>(*deerObject);
    walking = bf::addComponent<walkingStateScript>(*deerObject);
    indicator = bf::addComponent<enemyNaviagtorScript>(*deerObject);
    deer = bf::addComponent<DearAiScript>(*deerObject);
    deer->WalkAnimation = "Walk";
    deer->RunAnimation = "Run";
    deer->IdleAnimation = "Idle";
    deer->DeathAnimation = "Death";
    deer->SetTarget1(player->ref(), runaway->ref(), level->refAs<sniperLevelScript>());
    deerObject->setActive(true);
    frames(1);
    log.take();
  }

  bf::GameObject* point(const char* name, glm::vec3 at) {
    bf::GameObject* p = engine.createObject(name);
    p->setPosition(at);
    return p;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
  std::vector<std::string> infos() {
    std::vector<std::string> out;
    for (bf::LogLine& l : log.take()) out.push_back(l.text);
    return out;
  }
  // Where the deer's forward axis points, as a unit vector.
  glm::vec3 facing() const { return deerObject->forward(); }
  glm::vec3 towards(const bf::GameObject* o) const {
    return glm::normalize(o->position() - deerObject->position());
  }

  bf::test::GameState state;  // a fresh store for the run-away flag
  bf::Log log;
  bf::Engine engine;
  sniperLevelScript* level = nullptr;
  bf::GameObject* controls = nullptr;
  bf::GameObject* player = nullptr;
  bf::GameObject* runaway = nullptr;
  bf::GameObject* deerObject = nullptr;
  bf::NavAgent* agent = nullptr;
  bf::Animation* anim = nullptr;
  bf::DamageManager* damage = nullptr;
  walkingStateScript* walking = nullptr;
  enemyNaviagtorScript* indicator = nullptr;
  DearAiScript* deer = nullptr;
};

TEST_F(DeerTest, FirstActivationFindsItsCompanions) {
  EXPECT_EQ(deer->NMA.get(), agent);
  EXPECT_EQ(deer->Anim.get(), anim);
  EXPECT_EQ(deer->GDM.get(), damage);
  EXPECT_EQ(deer->ENS.get(), indicator);
}

TEST_F(DeerTest, MovementModesByExactSpeed) {
  struct Case {
    float argument;
    const char* line;
    float speed, acceleration;
    const char* clip;
    bool faces;
  };
  const Case cases[] = {
      {1.5f, "speed  1.5", 5, 1, "Walk", true},
      {2.0f, "speed  3", 7, 2, "Run", true},
      {3.0f, "speed  3", 7, 2, "Run", true},
      {1.49f, "speed  3", 7, 2, "Run", true},
      {0.0f, "speed  0", 0, 0, "Idle", false},
  };
  player->setPosition({0, 20, 40});  // higher: the deer tilts to face it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    deerObject->setEulerAngles({0, 180, 0});
    deer->setAgentSpeed(c.argument);
    EXPECT_EQ(infos(), std::vector<std::string>{c.line});
    EXPECT_FLOAT_EQ(agent->speed, c.speed);
    EXPECT_FLOAT_EQ(agent->acceleration, c.acceleration);
    EXPECT_EQ(anim->clip, c.clip);
    if (c.faces) {
      EXPECT_NEAR(glm::dot(facing(), towards(player)), 1.0f, 1e-4);
    } else {
      EXPECT_NEAR(deerObject->eulerAngles().y, 180.0f, 1e-3) << "stopping turns nothing";
    }
  }
}

TEST_F(DeerTest, NodeMessages) {
  bf::GameObject* to = point("NodeB", {10, 0, 30});
  struct Case {
    int state;
    bool targetSet;
    float speed;  // -1: unchanged from the walk it had
    int walkState;  // -1: unchanged
    bool fails;
  };
  const Case cases[] = {
      {1, true, 5, 1, false},  {2, true, 5, 0, false},  {3, true, 5, -1, false},
      {4, true, 0, -1, false}, {5, false, 0, -1, false}, {6, true, 7, -1, false},
      {7, false, 0, -1, false}, {8, false, 0, -1, true}, {9, false, 0, -1, false},
      {10, true, -1, -1, false}, {0, false, -1, -1, false}, {11, false, -1, -1, false},
      {-3, false, -1, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("message " + std::to_string(c.state));
    controls->setActive(true);
    deer->target = player->ref();
    deer->setAgentSpeed(1.5f);
    walking->walkState = c.state == 1 ? false : true;  // so that a change shows
    const bool walkBefore = walking->walkState;
    deer->messageFromNodeToTarget(to->ref(), c.state);
    EXPECT_EQ(deer->target.get(), c.targetSet ? to : player);
    EXPECT_FLOAT_EQ(agent->speed, c.speed < 0 ? 5.0f : c.speed);
    EXPECT_EQ(walking->walkState, c.walkState < 0 ? walkBefore : c.walkState == 1);
    EXPECT_EQ(!controls->activeSelf(), c.fails) << "a fail node fails the level";
    deer->stopAllSequences();
  }
}

TEST_F(DeerTest, LookAtLoopsEveryHalfSecondAndPauseWalksOnAfterFiveSeconds) {
  bf::GameObject* civilian = point("Civilian", {-30, 0, 0});
  deer->messageFromNodeToTarget(civilian->ref(), 5);
  deer->messageFromNodeToTarget(civilian->ref(), 5);  // a second loop, facing the same point
  frames(29);
  EXPECT_LT(glm::dot(facing(), towards(civilian)), 0.9f) << "turned before 0.5 s";
  frames(1);
  EXPECT_NEAR(glm::dot(facing(), towards(civilian)), 1.0f, 1e-4);
  deerObject->setEulerAngles({0, 90, 0});
  frames(30);
  EXPECT_NEAR(glm::dot(facing(), towards(civilian)), 1.0f, 1e-4) << "the loop goes on";
  deer->stopAllSequences();

  bf::GameObject* back = point("Back", {0, 0, 60});
  deer->setAgentSpeed(1.5f);
  deer->messageFromNodeToTarget(back->ref(), 7);
  EXPECT_FLOAT_EQ(agent->speed, 0.0f);
  engine.setTimeScale(0.1);
  frames(60 * 49);  // 4.9 s of game time
  EXPECT_FLOAT_EQ(agent->speed, 0.0f);
  frames(61);
  EXPECT_FLOAT_EQ(agent->speed, 5.0f);
  EXPECT_EQ(deer->target.get(), back);
}

TEST_F(DeerTest, RunAwayFlagOverridesNodeMessagesEveryFrame) {
  GameConstants::setRunawayCall(1);
  frames(1);
  EXPECT_EQ(deer->target.get(), runaway);
  EXPECT_FLOAT_EQ(agent->speed, 7.0f);
  deer->messageFromNodeToTarget(player->ref(), 9);  // a node says stop
  frames(1);
  EXPECT_FLOAT_EQ(agent->speed, 7.0f);
  EXPECT_EQ(deer->target.get(), runaway);
  EXPECT_EQ(infos().back(), "speed  3");
}

TEST_F(DeerTest, DeathIsHandledAndReportedOnceAndEndsTheFlight) {
  GameConstants::setRunawayCall(1);
  damage->hitPoints = 0;  // dead at the receiver's next step, which comes first in the frame
  frames(1);
  frames(1);
  EXPECT_TRUE(deer->check);
  EXPECT_EQ(level->counter1, 1);
  EXPECT_FALSE(agent->isActiveAndEnabled());
  EXPECT_EQ(anim->clip, "Death");
  EXPECT_FALSE(indicator->enabled());
  for (const std::string& line : infos()) EXPECT_NE(line, "speed  3") << "a dead deer does not flee";
  frames(115);
  EXPECT_NE(engine.findByPath("/Deer"), nullptr);
  frames(10);
  EXPECT_EQ(engine.findByPath("/Deer"), nullptr) << "removed 2 s after the death";
  EXPECT_EQ(level->counter1, 1);
}

TEST_F(DeerTest, DeathPoseWithoutReportBlocksALaterKill) {
  deer->CallDeath();
  EXPECT_EQ(deer->target.get(), deerObject);
  EXPECT_EQ(anim->clip, "Death");
  damage->ApplyDamage(1000, {}, 10, 0);
  frames(200);
  EXPECT_EQ(level->counter1, 0);
  EXPECT_TRUE(indicator->enabled());
  EXPECT_NE(engine.findByPath("/Deer"), nullptr);
}

// The node's step, called as the physics layer calls it when a collider enters the volume.
class NodeTest : public DeerTest {
 protected:
  NodeTest() {
    next = point("Next", {0, 0, 20});
    previous = point("Previous", {0, 0, -20});
    civilian = point("Civilian", {5, 0, 0});
    nodeObject = engine.createObject("Node");
    node = bf::addComponent<CivilianWalkingNodeScript>(*nodeObject);
    node->NextNode = next->ref();
    node->PreviousNode = previous->ref();
    node->Civilian = civilian->ref();
    deerCollider = bf::addComponent<bf::SphereCollider>(*deerObject);
  }
  bf::GameObject* next = nullptr;
  bf::GameObject* previous = nullptr;
  bf::GameObject* civilian = nullptr;
  bf::GameObject* nodeObject = nullptr;
  CivilianWalkingNodeScript* node = nullptr;
  bf::SphereCollider* deerCollider = nullptr;
};

TEST_F(NodeTest, EachKindSendsItsTargetAndMessage) {
  struct Case {
    int kind;
    bool forward;
    const char* sent;  // the deer's target afterwards: "" for unchanged
  };
  const Case cases[] = {
      {1, true, "Next"}, {2, true, "Previous"}, {3, true, "Next"}, {3, false, "Previous"},
      {4, true, "Node"}, {6, true, "Next"}, {8, true, ""}, {9, true, ""}, {10, false, "Previous"},
      {0, true, ""}, {11, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.forward ? " forward" : " backward"));
    deer->target = player->ref();
    walking->walkState = c.forward;
    node->State = c.kind;
    node->onTriggerEnter(*deerCollider);
    EXPECT_EQ(deer->target ? deer->target->name() : "none", *c.sent ? c.sent : "Player");
    EXPECT_EQ(node->tempTrans.get(), c.forward ? next : previous) << "for every kind";
  }
}

TEST_F(NodeTest, OtherTagsAndMissingNeighboursSendNothing) {
  node->State = 9;
  deer->setAgentSpeed(1.5f);
  deerObject->setTag("Untagged");
  node->onTriggerEnter(*deerCollider);
  EXPECT_FLOAT_EQ(agent->speed, 5.0f) << "only objects tagged Deer";

  deerObject->setTag("Deer");
  node->State = 3;
  node->PreviousNode = {};
  deer->target = player->ref();
  node->onTriggerEnter(*deerCollider);
  EXPECT_EQ(deer->target.get(), player) << "a kind-3 node without both neighbours";
  EXPECT_EQ(CivilianWalkingNodeScript::missing(*node), "NextNode and PreviousNode");

  node->State = 5;
  node->Civilian = {};
  deer->setAgentSpeed(1.5f);
  node->onTriggerEnter(*deerCollider);
  EXPECT_FLOAT_EQ(agent->speed, 5.0f) << "a kind-5 node without its civilian";
  EXPECT_EQ(CivilianWalkingNodeScript::missing(*node), "Civilian");
}

}  // namespace
