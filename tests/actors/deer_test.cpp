// The deer's behaviour: movement modes, node messages, the look-at and pause sequences, fleeing
// and the one death report. The walking node's step is tested here too, since it only ever
// talks to a deer. Every case runs in both modes: the sniper deer and nodes reporting to the
// sniper controller, the assault deer and nodes to the assault controller.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "app/game_types.h"
#include "actors/DearAiScript.h"
#include "actors/walkingNodes.h"
#include "level/assaultLevelPlayerScript.h"
#include "level/sniperLevelScript.h"
#include "platform/animation/animation.h"
#include "platform/scene/engine.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/player/shooter.h"
#include "state/GameConstants.h"
#include "tests/support/game_state.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// The classes that make up one mode. The fixtures take theirs through Mode, so each case is
// written once and compiled for both.
struct SniperMode {
  using Level = sniperLevelScript;
  using Deer = DearAiScript;
  using Node = CivilianWalkingNodeScript;
};
struct AssaultMode {
  using Level = assaultLevelPlayerScript;
  using Deer = DearAiAssaultScript;
  using Node = civilianwalkingNodeAssaultScript;
};
using Modes = ::testing::Types<SniperMode, AssaultMode>;
// GoogleTest asks GetName for each type's label, which puts Sniper or Assault in the test names
// instead of an index.
struct ModeNames {
  template <class M>
  static std::string GetName(int) {
    return std::is_same_v<M, SniperMode> ? "Sniper" : "Assault";
  }
};

// A deer at the origin with its companions, a level, a player and a run-away point, all wired and
// one frame old when a test starts. Since the base depends on the mode, tests must reach these
// members through this->.
template <class Mode>
class DeerTest : public ::testing::Test {
 protected:
  DeerTest() : engine(bf::gameRegistry(), log) {
    log.setEcho(false);
    engine.declareTag("Deer");
    // The controller stays inactive: only its reports are looked at.
    bf::GameObject* levelObject = engine.createObject("Level");
    levelObject->setActive(false);
    level = bf::addComponent<Level>(*levelObject);
    level->enemycount = 5;
    // A child of the level that goes inactive when the level fails, which makes a failure visible.
    // The tests read activeSelf, the object's own flag, so the inactive parent does not count.
    controls = engine.createObject("Controls", levelObject);
    level->controlCanvas = controls->ref();

    player = point("Player", {0, 0, -50});
    runaway = point("RunAway", {80, 0, 0});
    deerObject = engine.createObject("Deer");
    // Kept inactive until the companions, clips and targets are set, so the first activation finds
    // them all.
    deerObject->setActive(false);
    deerObject->setTag("Deer");
    agent = bf::addComponent<bf::NavAgent>(*deerObject);
    anim = bf::addComponent<bf::Animation>(*deerObject);
    anim->setRig("deer");
    damage = bf::addComponent<bf::DamageManager>(*deerObject);
    walking = bf::addComponent<walkingStateScript>(*deerObject);
    indicator = bf::addComponent<enemyNaviagtorScript>(*deerObject);
    deer = bf::addComponent<Deer>(*deerObject);
    deer->WalkAnimation = "Walk";
    deer->RunAnimation = "Run";
    deer->IdleAnimation = "Idle";
    deer->DeathAnimation = "Death";
    // The word template is needed because the type of level depends on Mode; without it the <
    // would be parsed as less-than.
    deer->SetTarget1(player->ref(), runaway->ref(), level->template refAs<Level>());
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
  // Returns the texts of all lines, whatever their level, and empties the log, so a second call
  // shows just what came after.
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
  // The direction with height removed first: for an object at {0, 20, 40} and a deer at the origin
  // it is {0, 0, 1}.
  glm::vec3 levelTowards(const bf::GameObject* o) const {
    glm::vec3 d = o->position() - deerObject->position();
    d.y = 0.0f;
    return glm::normalize(d);
  }

  using Level = typename Mode::Level;
  using Deer = typename Mode::Deer;

  bf::test::GameState state;  // a fresh store for the run-away flag
  // log stands before engine because the engine is built on it; destruction runs in reverse, so
  // the engine goes first.
  bf::Log log;
  bf::Engine engine;
  Level* level = nullptr;
  bf::GameObject* controls = nullptr;
  bf::GameObject* player = nullptr;
  bf::GameObject* runaway = nullptr;
  bf::GameObject* deerObject = nullptr;
  bf::NavAgent* agent = nullptr;
  bf::Animation* anim = nullptr;
  bf::DamageManager* damage = nullptr;
  walkingStateScript* walking = nullptr;
  enemyNaviagtorScript* indicator = nullptr;
  Deer* deer = nullptr;
};
TYPED_TEST_SUITE(DeerTest, Modes, ModeNames);

TYPED_TEST(DeerTest, FirstActivationFindsItsCompanions) {
  EXPECT_EQ(this->deer->agent(), this->agent);
  EXPECT_EQ(this->deer->animation(), this->anim);
  EXPECT_EQ(this->deer->damage(), this->damage);
  EXPECT_EQ(this->deer->indicator(), this->indicator);
}

// SetTarget1 as scene data and the drive protocol call it, the level given as an object or as a
// component: a level of either mode is taken, anything else is refused naming what is wanted.
TYPED_TEST(DeerTest, SetTarget1TakesALevelOfEitherModeAndRefusesAnythingElse) {
  const bf::OperationInfo* op = bf::TypeOf<typename TestFixture::Deer>::info->operation("SetTarget1", 3);
  ASSERT_NE(op, nullptr);
  const bf::FieldType& levelParam = op->params[2];
  EXPECT_EQ(levelParam.describe(), "HuntLevel");
  bf::GameObject* otherObject = this->engine.createObject("OtherMode");
  otherObject->setActive(false);
  bf::Component* otherLevel = bf::addComponent<sniperLevelScript>(*otherObject);
  // otherLevel is the sniper level in the assault run; in the sniper run an assault level is added
  // to the same object and taken instead.
  if (std::is_same_v<TypeParam, SniperMode>) otherLevel = bf::addComponent<assaultLevelPlayerScript>(*otherObject);
  bf::GameObject* bare = this->point("Bare", {0, 0, 0});
  struct Case {
    const char* name;
    bf::Value level;
    bf::Component* taken;  // null: refused
    const char* refusal;
  };
  // An empty value is not a refusal: it coerces without an error and SetTarget1 then leaves the
  // deer with no level. The last two fail with a text naming the object or component given.
  const Case cases[] = {
      {"this mode's level object", this->level->object().ref(), this->level, ""},
      {"the other mode's level component", otherLevel->ref(), otherLevel, ""},
      {"no level", bf::Value(), nullptr, ""},
      {"an object without a level", bare->ref(), nullptr, "the object /Bare has no HuntLevel"},
      {"a component that is no level", this->agent->ref(), nullptr,
       "expected a HuntLevel, got NavAgent of /Deer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bf::Value coerced;
    std::string error;
    const bool ok = bf::coerceValue(levelParam, c.level, coerced, error);
    EXPECT_EQ(error, c.refusal);
    if (!ok) continue;
    op->invoke(this->deer, {this->player->ref(), this->runaway->ref(), coerced});
    EXPECT_EQ(static_cast<bf::Component*>(this->deer->level()), c.taken);
  }
}

// setAgentSpeed takes its argument as a choice, not a speed: exactly 1.5 walks, 0 stops, and the
// other values tried here run, so 1.49 gives a run at 7 and logs 3.
TYPED_TEST(DeerTest, MovementModesByExactSpeed) {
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
  this->player->setPosition({0, 20, 40});  // higher: the deer turns towards it, upright
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    // Facing along -z, away from the player, so that a turn shows, and so does its absence in the
    // stopping case.
    this->deerObject->setEulerAngles({0, 180, 0});
    this->deer->setAgentSpeed(c.argument);
    EXPECT_EQ(this->infos(), std::vector<std::string>{c.line});
    EXPECT_FLOAT_EQ(this->agent->speed, c.speed);
    EXPECT_FLOAT_EQ(this->agent->acceleration, c.acceleration);
    EXPECT_EQ(this->anim->clip, c.clip);
    if (c.faces) {
      EXPECT_NEAR(glm::dot(this->facing(), this->levelTowards(this->player)), 1.0f, 1e-4);
      EXPECT_NEAR(this->facing().y, 0.0f, 1e-4) << "a deer facing up a slope must not tip over";
    } else {
      EXPECT_NEAR(this->deerObject->eulerAngles().y, 180.0f, 1e-3) << "stopping turns nothing";
    }
  }
}

TYPED_TEST(DeerTest, NodeMessages) {
  bf::GameObject* to = this->point("NodeB", {10, 0, 30});
  struct Case {
    int state;
    bool targetSet;
    float speed;  // -1: unchanged from the walk it had
    int walkState;  // -1: unchanged
    bool fails;
  };
  // Messages 1 to 3 walk, 6 runs, and 4, 5, 7, 8 and 9 stop. Of the stopping ones only 4 sets the
  // target; 10 sets it but keeps the walk; 0, 11 and -3 change nothing.
  const Case cases[] = {
      {1, true, 5, 1, false},  {2, true, 5, 0, false},  {3, true, 5, -1, false},
      {4, true, 0, -1, false}, {5, false, 0, -1, false}, {6, true, 7, -1, false},
      {7, false, 0, -1, false}, {8, false, 0, -1, true}, {9, false, 0, -1, false},
      {10, true, -1, -1, false}, {0, false, -1, -1, false}, {11, false, -1, -1, false},
      {-3, false, -1, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("message " + std::to_string(c.state));
    this->controls->setActive(true);
    this->deer->target = this->player->ref();
    this->deer->setAgentSpeed(1.5f);
    this->walking->walkState = c.state == 1 ? false : true;  // so that a change shows
    const bool walkBefore = this->walking->walkState;
    this->deer->messageFromNodeToTarget(to->ref(), c.state);
    EXPECT_EQ(this->deer->target.get(), c.targetSet ? to : this->player);
    EXPECT_FLOAT_EQ(this->agent->speed, c.speed < 0 ? 5.0f : c.speed);
    EXPECT_EQ(this->walking->walkState, c.walkState < 0 ? walkBefore : c.walkState == 1);
    EXPECT_EQ(!this->controls->activeSelf(), c.fails) << "a fail node fails the level";
    // Message 5 leaves a look-at loop and 7 a timed pause running; both are ended before the next
    // case.
    this->deer->stopAllSequences();
  }
}

TYPED_TEST(DeerTest, LookAtLoopsEveryHalfSecondAndPauseWalksOnAfterFiveSeconds) {
  bf::GameObject* civilian = this->point("Civilian", {-30, 0, 0});
  this->deer->messageFromNodeToTarget(civilian->ref(), 5);
  this->deer->messageFromNodeToTarget(civilian->ref(), 5);  // a second loop, facing the same point
  this->frames(29);
  EXPECT_LT(glm::dot(this->facing(), this->towards(civilian)), 0.9f) << "turned before 0.5 s";
  this->frames(1);
  EXPECT_NEAR(glm::dot(this->facing(), this->towards(civilian)), 1.0f, 1e-4);
  // Turned to face +x, away from the civilian at -x, so only another round of the loop can bring
  // it back.
  this->deerObject->setEulerAngles({0, 90, 0});
  this->frames(30);
  EXPECT_NEAR(glm::dot(this->facing(), this->towards(civilian)), 1.0f, 1e-4) << "the loop goes on";
  this->deer->stopAllSequences();

  bf::GameObject* back = this->point("Back", {0, 0, 60});
  this->deer->setAgentSpeed(1.5f);
  this->deer->messageFromNodeToTarget(back->ref(), 7);
  EXPECT_FLOAT_EQ(this->agent->speed, 0.0f);
  // At a tenth of the speed a frame is 1/600 s of game time: 2940 frames make 4.9 s, and 61 more
  // reach about 5.002 s. The pause must count game time, or it would end ten times too early.
  this->engine.setTimeScale(0.1);
  this->frames(60 * 49);  // 4.9 s of game time
  EXPECT_FLOAT_EQ(this->agent->speed, 0.0f);
  this->frames(61);
  EXPECT_FLOAT_EQ(this->agent->speed, 5.0f);
  // Message 7 does not set the target when it arrives; that comes with the walk after the pause.
  EXPECT_EQ(this->deer->target.get(), back);
}

TYPED_TEST(DeerTest, RunAwayFlagOverridesNodeMessagesEveryFrame) {
  GameConstants::setRunawayCall(1);
  this->frames(1);
  EXPECT_EQ(this->deer->target.get(), this->runaway);
  EXPECT_FLOAT_EQ(this->agent->speed, 7.0f);
  // Message 9 stops the deer, but the next frame sends it fleeing again, which shows the flag is
  // read every frame.
  this->deer->messageFromNodeToTarget(this->player->ref(), 9);  // a node says stop
  this->frames(1);
  EXPECT_FLOAT_EQ(this->agent->speed, 7.0f);
  EXPECT_EQ(this->deer->target.get(), this->runaway);
  EXPECT_EQ(this->infos().back(), "speed  3");
}

TYPED_TEST(DeerTest, DeathIsHandledAndReportedOnceAndEndsTheFlight) {
  GameConstants::setRunawayCall(1);
  this->damage->hitPoints = 0;  // dead at the receiver's next step, which comes first in the frame
  // The flag is up and the deer dies in the same frame: death must be handled before the flight,
  // so that no run is ever logged.
  this->frames(1);
  this->frames(1);
  EXPECT_TRUE(this->deer->deathHandled());
  EXPECT_EQ(this->level->killed(), 1);
  EXPECT_FALSE(this->agent->isActiveAndEnabled());
  EXPECT_EQ(this->anim->clip, "Death");
  EXPECT_FALSE(this->indicator->enabled());
  for (const std::string& line : this->infos())
    EXPECT_NE(line, "speed  3") << "a dead deer does not flee";
  // Two frames have run, so this makes 117, or 1.95 s; the 10 after it pass the 120 of the 2 s.
  this->frames(115);
  EXPECT_NE(this->engine.findByPath("/Deer"), nullptr);
  this->frames(10);
  EXPECT_EQ(this->engine.findByPath("/Deer"), nullptr) << "removed 2 s after the death";
  EXPECT_EQ(this->level->killed(), 1);
}

TYPED_TEST(DeerTest, DeathPoseWithoutReportBlocksALaterKill) {
  // CallDeath takes the pose without telling the level. The deer counts as dead from then on, so
  // the real kill that follows reports nothing, leaves the indicator on and removes nothing, even
  // after 200 frames, well past 2 s.
  this->deer->CallDeath();
  EXPECT_EQ(this->deer->target.get(), this->deerObject);
  EXPECT_EQ(this->anim->clip, "Death");
  this->damage->ApplyDamage(1000, {}, 10, 0);
  this->frames(200);
  EXPECT_EQ(this->level->killed(), 0);
  EXPECT_TRUE(this->indicator->enabled());
  EXPECT_NE(this->engine.findByPath("/Deer"), nullptr);
}

// The node's step, called as the physics layer calls it when a collider enters the volume.
template <class Mode>
class NodeTest : public DeerTest<Mode> {
 protected:
  using Node = typename Mode::Node;
  using DeerTest<Mode>::point;
  using DeerTest<Mode>::engine;
  using DeerTest<Mode>::deerObject;

  // Runs after DeerTest's constructor, so the deer is already active. The collider is added for
  // the tests to hand to onTriggerEnter themselves; no frame has to bring deer and node together.
  NodeTest() {
    next = point("Next", {0, 0, 20});
    previous = point("Previous", {0, 0, -20});
    civilian = point("Civilian", {5, 0, 0});
    nodeObject = engine.createObject("Node");
    node = bf::addComponent<Node>(*nodeObject);
    node->NextNode = next->ref();
    node->PreviousNode = previous->ref();
    node->Civilian = civilian->ref();
    deerCollider = bf::addComponent<bf::SphereCollider>(*deerObject);
  }
  bf::GameObject* next = nullptr;
  bf::GameObject* previous = nullptr;
  bf::GameObject* civilian = nullptr;
  bf::GameObject* nodeObject = nullptr;
  Node* node = nullptr;
  bf::SphereCollider* deerCollider = nullptr;
};
TYPED_TEST_SUITE(NodeTest, Modes, ModeNames);

TYPED_TEST(NodeTest, EachKindSendsItsTargetAndMessage) {
  struct Case {
    int kind;
    bool forward;
    const char* sent;  // the deer's target afterwards: "" for unchanged
  };
  // Kind 3 follows the direction in walkState, kind 4 sends the node itself, and 8, 9, 0 and 11
  // leave the target alone. Kind 2 sends Previous even when the deer walks forward.
  const Case cases[] = {
      {1, true, "Next"}, {2, true, "Previous"}, {3, true, "Next"}, {3, false, "Previous"},
      {4, true, "Node"}, {6, true, "Next"}, {8, true, ""}, {9, true, ""}, {10, false, "Previous"},
      {0, true, ""}, {11, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.forward ? " forward" : " backward"));
    this->deer->target = this->player->ref();
    this->walking->walkState = c.forward;
    this->node->State = c.kind;
    this->node->onTriggerEnter(*this->deerCollider);
    EXPECT_EQ(this->deer->target ? this->deer->target->name() : "none",
              *c.sent ? c.sent : "Player");
    // chosen follows the direction the deer came in with, not the kind: for kind 2 it is next
    // although previous was sent, and although the message turned walkState off.
    EXPECT_EQ(this->node->chosen(), c.forward ? this->next : this->previous)
        << "for every kind";
  }
}

TYPED_TEST(NodeTest, OtherTagsAndMissingNeighboursSendNothing) {
  // Kind 9 would stop the deer, so a speed still at 5 shows nothing was sent.
  this->node->State = 9;
  this->deer->setAgentSpeed(1.5f);
  this->deerObject->setTag("Untagged");
  this->node->onTriggerEnter(*this->deerCollider);
  EXPECT_FLOAT_EQ(this->agent->speed, 5.0f) << "only objects tagged Deer";

  this->deerObject->setTag("Deer");
  this->node->State = 3;
  // One missing neighbour is enough: NextNode is still set, yet nothing is sent and missing names
  // the pair.
  this->node->PreviousNode = {};
  this->deer->target = this->player->ref();
  this->node->onTriggerEnter(*this->deerCollider);
  EXPECT_EQ(this->deer->target.get(), this->player) << "a kind-3 node without both neighbours";
  EXPECT_EQ(TestFixture::Node::missing(*this->node), "NextNode and PreviousNode");

  this->node->State = 5;
  this->node->Civilian = {};
  this->deer->setAgentSpeed(1.5f);
  this->node->onTriggerEnter(*this->deerCollider);
  EXPECT_FLOAT_EQ(this->agent->speed, 5.0f) << "a kind-5 node without its civilian";
  EXPECT_EQ(TestFixture::Node::missing(*this->node), "Civilian");
}

}  // namespace
