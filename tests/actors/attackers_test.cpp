// Attackers: the chase, hold and strike distances, the strike timing, following a hunter who
// steps back, the single death report, and how each mode's strike hurts the hunter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_types.h"
#include "actors/attackers.h"
#include "level/assaultLevelPlayerScript.h"
#include "level/sniperLevelScript.h"
#include "platform/animation/animation.h"
#include "platform/scene/engine.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/player/shooter.h"
#include "player/playerDamageHandlerScript.h"
#include "tests/player/rig.h"
#include "tests/support/game_state.h"
#include "tests/support/services.h"

namespace {

// One engine step at 60 frames a second, so 30 frames are the half second between strikes and 120
// the 2 s before removal.
constexpr double kFrame = 1.0 / 60;

// A hunter at the origin and a level that counts kills. attackerAt adds the attacker and points
// the members below at its parts, so after a second call they describe the newer one.
class AttackerTest : public ::testing::Test {
 protected:
  AttackerTest() : engine(bf::gameRegistry(), state.log) {
    bf::test::addWorldServices(engine);
    hunter = engine.createObject("SniperPlayer");
    health = bf::addComponent<playerDamageHandlerScript>(*hunter);
    // The kill report goes to a level that stays inactive: only its count is looked at.
    bf::GameObject* levelObject = engine.createObject("Level");
    levelObject->setActive(false);
    level = bf::addComponent<sniperLevelScript>(*levelObject);
    level->enemycount = 5;
  }

  // An attacker at `distance` from the hunter along x, shown at once (its first step runs in the
  // next frame's start phase).
  template <class A = EnemyAIScript>
  A* attackerAt(float distance, bf::GameObject* target = nullptr) {
    // Inactive until every component and the target are in place, so the attacker's first step
    // sees them all.
    animal = engine.createObject("Attacker");
    animal->setActive(false);
    animal->setPosition({distance, 0, 0});
    agent = bf::addComponent<bf::NavAgent>(*animal);
    // Zero speed and acceleration, with the clip Idle below, are marks: they stay as they are
    // unless the attacker's step changes them.
    agent->speed = 0;
    agent->acceleration = 0;
    anim = bf::addComponent<bf::Animation>(*animal);
    anim->setRig("human");
    anim->setClips({"Idle", "Run", "Attack Boxing", "Death Back"});
    anim->clip = "Idle";
    damage = bf::addComponent<bf::DamageManager>(*animal);
    indicator = bf::addComponent<enemyNaviagtorScript>(*animal);
    A* a = bf::addComponent<A>(*animal);
    a->target = (target ? target : hunter)->ref();
    animal->setActive(true);
    return a;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
  // Frames (from 1, the attacker's first) in which the hunter's health fell, over n frames.
  std::vector<int> strikeFrames(int n, const std::function<float()>& read) {
    // Frames are counted from this call, not from the attacker's start. last follows the reading
    // every frame, so each entry is a separate fall.
    std::vector<int> out;
    float last = read();
    for (int f = 1; f <= n; ++f) {
      frames(1);
      if (read() < last) out.push_back(f);
      last = read();
    }
    return out;
  }
  std::vector<int> strikeFrames(int n) {
    return strikeFrames(n, [this] { return health->health; });
  }

  // Declared before the engine, which takes state.log in the constructor: members are built in
  // this order and destroyed in reverse, so the log outlives the engine.
  bf::test::GameState state;
  bf::Engine engine;
  bf::GameObject* hunter = nullptr;
  playerDamageHandlerScript* health = nullptr;
  sniperLevelScript* level = nullptr;
  bf::GameObject* animal = nullptr;
  bf::NavAgent* agent = nullptr;
  bf::Animation* anim = nullptr;
  bf::DamageManager* damage = nullptr;
  enemyNaviagtorScript* indicator = nullptr;
};

// Distance, then what the first step does: chase (agent on, speed 7, acceleration 1, "Run"),
// strike ("Attack Boxing", agent off, a strike sequence running) or neither.
struct DistanceCase {
  float distance;
  const char* state;
};

class AttackerDistance : public AttackerTest, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(AttackerDistance, ChasesBeyondTenStrikesWithinSixAndHoldsBetween) {
  const DistanceCase& c = GetParam();
  EnemyAIScript* a = attackerAt(c.distance);
  frames(1);
  std::string s = c.state;
  if (s == "chase") {
    EXPECT_TRUE(agent->enabled());
    EXPECT_FLOAT_EQ(agent->speed, 7.0f);
    EXPECT_FLOAT_EQ(agent->acceleration, 1.0f);
    EXPECT_EQ(agent->destination(), hunter->position());
    EXPECT_EQ(anim->clip, "Run");
    EXPECT_NEAR(glm::dot(animal->forward(), glm::vec3(-1, 0, 0)), 1.0f, 1e-5f);
    EXPECT_FALSE(a->striking());
  } else if (s == "strike") {
    EXPECT_FALSE(agent->enabled());
    EXPECT_EQ(anim->clip, "Attack Boxing");
    EXPECT_TRUE(a->striking());
  } else {
    // Hold leaves the attacker's setup untouched: agent on, speed 0, clip Idle.
    EXPECT_TRUE(agent->enabled());
    EXPECT_FLOAT_EQ(agent->speed, 0.0f);
    EXPECT_EQ(anim->clip, "Idle");
    EXPECT_FALSE(a->striking());
  }
  // With the first frame that makes 71, enough for the strikes in frames 31 and 61 at 10 each: 100
  // falls to 80. The chase from 10.01 cannot close to 6 in that time.
  frames(70);
  EXPECT_EQ(health->health, s == "strike" ? 80.0f : 100.0f);
}

// Both limits are exclusive: 10.0 does not chase yet and 6.0 does not strike, so each has a case
// exactly on it and one a hundredth beyond.
INSTANTIATE_TEST_SUITE_P(Attackers, AttackerDistance,
                         ::testing::Values(DistanceCase{10.01f, "chase"},
                                           DistanceCase{10.0f, "hold"}, DistanceCase{8.0f, "hold"},
                                           DistanceCase{6.0f, "hold"},
                                           DistanceCase{5.99f, "strike"},
                                           DistanceCase{3.0f, "strike"}));

TEST_F(AttackerTest, StrikesLandHalfASecondApartAndTheNextSequenceStartsAFrameLater) {
  attackerAt(3.0f);
  // The first sequence starts in frame 1 and strikes 30 and 60 frames later; the next starts in
  // the frame after it ends.
  EXPECT_EQ(strikeFrames(125), (std::vector<int>{31, 61, 92, 122}));
  EXPECT_FLOAT_EQ(health->health, 60.0f);
}

TEST_F(AttackerTest, ASequenceStartedBeforeDeathStillStrikesAndDeathIsReportedOnce) {
  auto* a = attackerAt(3.0f);
  a->SetTarget1(hunter->ref(), level->refAs<sniperLevelScript>());
  frames(10);
  // Ten frames have run, so the sequence from frame 1 has its strikes at 31 and 61 still ahead,
  // which is 21 and 51 in the new count.
  damage->ApplyDamage(500, {0, 0, 0}, 3.0f, 0);
  std::vector<int> strikes = strikeFrames(100);
  EXPECT_EQ(strikes, (std::vector<int>{21, 51})) << "the two strikes of the running sequence";
  EXPECT_EQ(level->killed(), 1);
  EXPECT_EQ(anim->clip, "Death Back");
  EXPECT_FALSE(agent->enabled());
  EXPECT_FALSE(indicator->enabled());
  EXPECT_TRUE(a->deathHandled());
  // Taken while the attacker still exists: the 100 frames since the damage are short of the 2 s,
  // the 30 more pass it, and the reference then reads as empty.
  bf::Ref<bf::GameObject> gone = animal->ref();
  frames(30);
  EXPECT_FALSE(gone) << "removed 2 s after its death";
  EXPECT_EQ(level->killed(), 1);
}

TEST_F(AttackerTest, AnAttackerThatCameNearFollowsAHunterWhoStepsBack) {
  attackerAt(3.0f);
  frames(2);
  ASSERT_FALSE(agent->enabled());
  // From 3 to -15 is 18 units, past the chase limit. The strike sequence begun in frame 1 is still
  // running, yet the chase takes over at once.
  hunter->setPosition({-15, 0, 0});
  frames(1);
  EXPECT_TRUE(agent->enabled()) << "the chase switches the agent back on";
  EXPECT_EQ(agent->destination(), hunter->position());
  EXPECT_FLOAT_EQ(agent->speed, 7.0f);
  EXPECT_EQ(anim->clip, "Run");
  // Between 6 and 10 it holds; within 6 it strikes again with the agent off.
  hunter->setPosition({-5, 0, 0});
  frames(1);
  EXPECT_TRUE(agent->enabled());
  hunter->setPosition({1, 0, 0});
  frames(1);
  EXPECT_FALSE(agent->enabled());
  EXPECT_EQ(anim->clip, "Attack Boxing");
}

TEST_F(AttackerTest, WithoutATargetOrAHealthHolderNothingIsHurt) {
  auto* a = attackerAt(3.0f);
  // Cleared before the first frame, so the attacker never has a target to measure a distance to.
  a->target = {};
  frames(70);
  EXPECT_EQ(anim->clip, "Idle");
  EXPECT_TRUE(agent->enabled());

  bf::GameObject* scarecrow = engine.createObject("Scarecrow");
  scarecrow->setPosition({40, 0, 0});
  // One unit from the scarecrow but 41 from the hunter, whose health must stay full. agent and
  // anim now belong to this second attacker.
  attackerAt(41.0f, scarecrow);
  frames(70);  // strikes a target that has no health: nothing happens
  EXPECT_EQ(anim->clip, "Attack Boxing");
  EXPECT_EQ(health->health, 100.0f);
}

TEST_F(AttackerTest, AnAssaultAttackerLowersTheWalkingHuntersHealthAndFailsHisLevel) {
  bf::GameObject* manager = engine.createObject("GameManager");
  auto* glms = bf::addComponent<gameLevelManagerScript>(*manager);
  bf::GameObject* failPanel = engine.createObject("LevelFail");
  failPanel->setActive(false);
  glms->LevelFail = failPanel->ref();
  GameConstants::modeSelected = -1;
  bf::GameObject* ground = engine.createObject("Ground");
  ground->setPosition({0, -0.5f, 50});
  bf::addComponent<bf::BoxCollider>(*ground)->size = {100, 1, 100};
  auto rig = bf::test::AssaultRig::build<playerDamageHandlerAssaultScript>(engine, 1, {0, 0, 50});
  auto* assaultHealth = static_cast<playerDamageHandlerAssaultScript*>(rig.damage);
  // Set before the rig is activated, so the hunter's health script has its manager from its first
  // step.
  assaultHealth->GLMS = glms->refAs<gameLevelManagerScript>();
  rig.root->setActive(true);
  auto* a = attackerAt<EnemyAiAssaultScript>(0.0f, rig.root);
  // attackerAt only places along x; this moves the attacker to 2 units from the rig at z 50 before
  // a frame runs.
  animal->setPosition({2, 0, 50});
  // Four strikes of 25 use up exactly 100.
  a->damageAmount = 25.0f;
  auto read = [&] { return assaultHealth->currentHealth(); };
  EXPECT_EQ(strikeFrames(125, read), (std::vector<int>{31, 61, 92, 122}));
  EXPECT_FLOAT_EQ(assaultHealth->currentHealth(), 0.0f);
  EXPECT_TRUE(failPanel->activeSelf());
}

}  // namespace
