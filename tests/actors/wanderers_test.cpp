// The civilian's node handling, the wandering creature and the spawner that keeps it coming.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/game_types.h"
#include "actors/CiviliaAnimationScript.h"
#include "actors/wanderers.h"
#include "app/program.h"
#include "platform/animation/animation.h"
#include "platform/scene/engine.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_loader.h"
#include "platform/player/shooter.h"
#include "tests/support/private_field.h"
#include "tests/support/services.h"

namespace {

// Runs three behaviours on a real engine: a civilian that sets its animator, a creature that
// wanders on a floor, and a spawner that makes copies when a player is near. The tests build each
// object by hand, write its public fields between frames and check what the next frames make of
// them. The random generator is seeded, so decisions and spawn places repeat from run to run. The
// steps within a test build on each other, so their order matters.
constexpr double kFrame = 1.0 / 60;

class WanderersTest : public ::testing::Test {
 protected:
  WanderersTest() : engine(bf::gameRegistry(), log) {
    log.setEcho(false);
    bf::test::addWorldServices(engine);
    engine.random().seed(7);
    engine.declareTag("Player");
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
  // A flat floor of 400 by 400 at height 0, for rays and the character controller.
  void floor() {
    bf::GameObject* ground = engine.createObject("Ground");
    // The box is 1 high, so its centre at -0.5 puts the top face at height 0.
    ground->setPosition({0, -0.5f, 0});
    auto* box = bf::addComponent<bf::BoxCollider>(*ground);
    box->size = {400, 1, 400};
  }

  bf::Log log;
  bf::Engine engine;
};

TEST_F(WanderersTest, CivilianSetsItsAnimatorAndSpeedAndFollowsItsTargetWithALag) {
  bf::GameObject* person = engine.createObject("Civilian");
  // The person stays inactive until the animator has its rig, parameters and states, so the
  // civilian script never wakes beside an unfinished animator.
  person->setActive(false);
  auto* animator = bf::addComponent<bf::Animator>(*person);
  animator->setRig("human");
  animator->setParameters({"int anim", "bool DeathCheck"});
  animator->setStates({"Idle", "Walk"});
  auto* civilian = bf::addComponent<CiviliaAnimationScript>(*person);
  person->setActive(true);
  frames(1);

  struct Case {
    float speed;
    int anim;
  };
  // Speed 1.5 gives anim 1, 0 gives 2 and the others give 3. The value does not rise with speed:
  // 0.5 gives 3, just as 3.0 does.
  for (const Case& c : {Case{1.5f, 1}, Case{0.0f, 2}, Case{3.0f, 3}, Case{0.5f, 3}}) {
    SCOPED_TRACE(c.speed);
    civilian->setAgentSpeed(c.speed);
    EXPECT_EQ(animator->GetInteger("anim"), c.anim);
  }
  // Message 8 only stops it; nothing else happens.
  civilian->messageFromNodeToTarget(person->ref(), 8);
  // The last case left anim at 3, so a 2 here proves that message 8 stopped the civilian.
  EXPECT_EQ(animator->GetInteger("anim"), 2);

  civilian->CallDeath();
  EXPECT_TRUE(animator->GetBool("DeathCheck"));
  bf::GameObject* away = engine.createObject("Away");
  civilian->RunAwayCall(away->ref());
  // Death does not block the call: the new target is taken, and only the animation stays as it
  // was.
  EXPECT_EQ(civilian->following(), away);
  EXPECT_EQ(animator->GetInteger("anim"), 2) << "a dead civilian keeps its pace";
}

// Takes one creature through running, hit and dead in that order. Each stage gets a new target in
// another direction, so a creature that still turns shows it in its yaw.
TEST_F(WanderersTest, CreatureDecidesStopsWhenHitAndStandsIdleForItsPeriod) {
  floor();
  bf::GameObject* creature = engine.createObject("Creature");
  creature->setActive(false);
  creature->setPosition({0, 1.2f, 0});
  auto* cc = bf::addComponent<bf::CharacterController>(*creature);
  cc->height = 2.0f;
  auto* damage = bf::addComponent<bf::DamageManager>(*creature);
  auto* enemy = bf::addComponent<Enemy>(*creature);
  creature->setActive(true);
  frames(1);
  EXPECT_EQ(enemy->Myself.get(), creature);
  EXPECT_EQ(enemy->controller(), cc);
  EXPECT_GE(enemy->timethink, 99);
  EXPECT_LE(enemy->timethink, 499);
  EXPECT_EQ(enemy->targetPosition.y, creature->position().y) << "heads for its own height";

  // Running, the creature moves; hit, it stops moving but keeps turning; dead, it does neither.
  bf::test::setPrivateField(*enemy, "state", 0);  // runs
  // Set far above the 60 frames that follow, so the creature does not decide anew and replace the
  // state and target chosen here.
  enemy->timethink = 1000;
  enemy->targetPosition = {100, 0, 0};
  // These frames let the creature get under way before its movement is measured.
  frames(30);
  glm::vec3 before = creature->position();
  frames(10);
  EXPECT_GT(glm::distance(before, creature->position()), 0.2f);

  damage->hit = true;
  // 100 s outlasts the test, so the hit flag cannot fall while the ten frames are measured.
  damage->hitDuration = 100;
  damage->ApplyDamage(1, {}, 1, 0);
  enemy->targetPosition = {0, 0, 100};
  glm::vec3 eulerBefore = creature->eulerAngles();
  before = creature->position();
  frames(10);
  glm::vec3 moved = creature->position() - before;
  // Only x and z are compared, so settling on the floor does not count as movement.
  EXPECT_LT(glm::length(glm::vec2(moved.x, moved.z)), 1e-3f);
  EXPECT_NE(creature->eulerAngles().y, eulerBefore.y) << "turns while hit";

  damage->ApplyDamage(1000, {}, 1, 0);
  eulerBefore = creature->eulerAngles();
  enemy->targetPosition = {-100, 0, 0};
  frames(10);
  EXPECT_NEAR(creature->eulerAngles().y, eulerBefore.y, 1e-4) << "a dead creature does not turn";
}

TEST_F(WanderersTest, SpawnerKeepsItsCountAndPlacesCopiesOnTheGroundWithinItsArea) {
  floor();
  bf::SceneLibrary library(bf::defaultScenesDir(), bf::gameRegistry());
  engine.setSceneLibrary(&library);
  std::string error;
  ASSERT_TRUE(library.loadBuildList(error)) << error;
  // Any template will do as the creature; the marker is small and has no behaviour of its own.
  bf::GameObject* area = engine.createObject("Area");
  // Inactive until its fields are set, so the spawner never runs with its defaults.
  area->setActive(false);
  area->setPosition({0, 50, 0});
  // The x scale sets the width of the spawn area. The range checked below, -2 to 1, fits whole
  // offsets with half of 5 cut to 2 and the upper end left out; half of 1 is cut to 0, so z stays
  // 0.
  area->setLocalScale({5, 1, 1});
  auto* spawner = bf::addComponent<EnemySpawner>(*area);
  spawner->Objectman = {bf::TemplateRef{"OffScreenMarker"}};
  spawner->TimeSpawn = 1.0f;
  spawner->MaxObject = 3;
  spawner->PlayerEnter = true;
  area->setActive(true);

  // 180 frames are three spawn intervals, enough for copies to appear if the missing player did
  // not hold them back.
  frames(180);
  EXPECT_FALSE(spawner->OnActive);
  EXPECT_TRUE(spawner->copies().empty()) << "nobody near: no copies";

  bf::GameObject* player = engine.createObject("Player");
  player->setTag("Player");
  player->setPosition({0, 48, 0});
  // Ten seconds hold ten intervals, so it is MaxObject and not lack of time that stops the count
  // at three.
  frames(60 * 10);
  EXPECT_TRUE(spawner->OnActive);
  ASSERT_EQ(spawner->copies().size(), 3u) << "at most MaxObject alive";
  std::set<int> xs;
  for (const auto& copy : spawner->copies()) {
    ASSERT_TRUE(copy);
    glm::vec3 p = copy->position();
    xs.insert(static_cast<int>(p.x));
    EXPECT_NEAR(p.y, 0.0f, 1e-3) << "dropped to the ground";
    EXPECT_FLOAT_EQ(p.z, 0.0f) << "scale z 1: offset 0";
    EXPECT_GE(p.x, -2.0f);
    EXPECT_LE(p.x, 1.0f);
  }
  engine.destroy(spawner->copies()[0].get());
  frames(1);
  EXPECT_EQ(spawner->ObjectExistCheck(), 2);
  frames(70);
  // The list keeps the entry of the destroyed copy, so it grows to four while three are alive. The
  // limit applies to living copies, not to the length of the list.
  EXPECT_EQ(spawner->copies().size(), 4u) << "the next interval replaces the lost copy";
  EXPECT_EQ(spawner->aliveAtLastCount(), 3);
}

}  // namespace
