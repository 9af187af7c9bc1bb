// Physics as the game relies on it: trigger entries (once per entry, after the fixed step, to both
// sides, not at time scale 0, the child collider's own tag), ray casts, the character controller
// on the ground and against a wall, dynamic bodies and collider bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/drawables/drawables.h"
#include "platform/scene/scene_loader.h"
#include "tests/support/services.h"

namespace {

using bf::BoxCollider;
using bf::Collider;
using bf::GameObject;

std::vector<std::string>* gEvents = nullptr;

// Records the trigger entries it hears of, and its own updates, in one list.
class TriggerProbe : public bf::Component, public bf::TriggerListener {
 public:
  std::vector<Collider*> entered;
  void onTriggerEnter(Collider& other) override {
    entered.push_back(&other);
    if (gEvents) gEvents->push_back(object().name() + ".trigger(" + other.object().name() + ")");
  }

 protected:
  void onUpdate() override {
    if (gEvents) gEvents->push_back(object().name() + ".update");
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() {
    bf::registerPhysicsTypes(registry);
    log.setEcho(false);
    bf::test::addWorldServices(engine);
    gEvents = &events;
  }
  ~PhysicsTest() override { gEvents = nullptr; }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
  }
  GameObject* object(const std::string& name, glm::vec3 pos, GameObject* parent = nullptr) {
    GameObject* o = engine.createObject(name, parent);
    o->setPosition(pos);
    return o;
  }
  template <class T>
  T* add(GameObject* o) {
    return bf::addComponent<T>(*o);
  }
  // A trigger cube of size 2 at pos, with a probe.
  GameObject* triggerAt(const std::string& name, glm::vec3 pos) {
    GameObject* o = object(name, pos);
    auto* box = add<BoxCollider>(o);
    box->size = glm::vec3(2.0f);
    box->isTrigger = true;
    add<TriggerProbe>(o);
    return o;
  }
  // A kinematic body with a small sphere, with a probe.
  GameObject* moverAt(const std::string& name, glm::vec3 pos) {
    GameObject* o = object(name, pos);
    add<bf::Rigidbody>(o)->isKinematic = true;
    add<bf::SphereCollider>(o)->radius = 0.25f;
    add<TriggerProbe>(o);
    return o;
  }
  int entries(GameObject* o) { return static_cast<int>(o->getComponent<TriggerProbe>()->entered.size()); }
  bf::PhysicsWorld& world() { return *bf::physicsOf(engine); }

  bf::Registry registry;
  bf::Log log;
  bf::Engine engine{registry, log};
  std::vector<std::string> events;
};

TEST_F(PhysicsTest, TriggerEnteredOncePerEntryInThePhysicsStepToBothSides) {
  GameObject* node = triggerAt("Node", {0, 0, 0});
  GameObject* deer = moverAt("Deer", {-5, 0, 0});
  frames(2);
  EXPECT_EQ(entries(node), 0);

  deer->setPosition({0, 0, 0});
  events.clear();
  frames(1);
  ASSERT_EQ(entries(node), 1);
  ASSERT_EQ(entries(deer), 1);
  // The argument is the other collider; the report comes in the fixed step, before update.
  EXPECT_EQ(node->getComponent<TriggerProbe>()->entered[0], deer->getComponent<bf::SphereCollider>());
  EXPECT_EQ(deer->getComponent<TriggerProbe>()->entered[0], node->getComponent<BoxCollider>());
  ASSERT_GE(events.size(), 2u);
  EXPECT_NE(events[0].find(".trigger("), std::string::npos) << events[0];
  EXPECT_NE(events[1].find(".trigger("), std::string::npos) << events[1];

  // Staying inside, moving within the volume: no new entry.
  deer->setPosition({0.5f, 0.2f, 0});
  frames(10);
  EXPECT_EQ(entries(node), 1);

  // Out and back in: a second entry.
  deer->setPosition({5, 0, 0});
  frames(2);
  deer->setPosition({0, 0, 0});
  frames(2);
  EXPECT_EQ(entries(node), 2);

  // Switching the collider off inside and on again is a new entry; off alone reports nothing.
  deer->getComponent<bf::SphereCollider>()->setEnabled(false);
  frames(2);
  EXPECT_EQ(entries(node), 2);
  deer->getComponent<bf::SphereCollider>()->setEnabled(true);
  frames(1);
  EXPECT_EQ(entries(node), 3);
}

TEST_F(PhysicsTest, WhichPairsReportAnEntry) {
  struct Case {
    const char* what;
    bool triggerHasBody;
    bool otherHasBody;
    bool otherIsTrigger;
    int expected;  // reports to the trigger's object
    bool otherIsCharacter = false;
  };
  const Case cases[] = {
      {"static trigger, static collider", false, false, false, 0},
      {"static trigger, kinematic body", false, true, false, 1},
      {"kinematic trigger, static collider", true, false, false, 1},
      {"kinematic trigger, kinematic body", true, true, false, 1},
      {"static trigger, static trigger", false, false, true, 0},
      {"static trigger, kinematic trigger", false, true, true, 1},
      {"static trigger, character controller", false, false, false, 1, true},
  };
  float x = 0.0f;
  std::vector<std::pair<const Case*, GameObject*>> made;
  for (const Case& c : cases) {
    GameObject* t = triggerAt(std::string("T_") + c.what, {x, 0, 0});
    if (c.triggerHasBody) add<bf::Rigidbody>(t)->isKinematic = true;
    GameObject* o = object(std::string("O_") + c.what, {x, 0.5f, 0});
    if (c.otherIsCharacter) {
      add<bf::CharacterController>(o);
    } else {
      add<bf::SphereCollider>(o)->isTrigger = c.otherIsTrigger;
    }
    if (c.otherHasBody) add<bf::Rigidbody>(o)->isKinematic = true;
    made.push_back({&c, t});
    x += 20.0f;
  }
  frames(3);
  for (auto& [c, t] : made) EXPECT_EQ(entries(t), c->expected) << c->what;
}

// A collider's body is found again when the hierarchy changes: a leg moved under a deer becomes
// part of its body, and the static trigger it stands in now hears it.
TEST_F(PhysicsTest, AColliderMovedUnderABodyBecomesPartOfIt) {
  GameObject* node = triggerAt("Node", {0, 0, 0});
  GameObject* leg = object("Leg", {0, 0, 0});
  add<bf::SphereCollider>(leg)->radius = 0.25f;
  GameObject* deer = object("Deer", {30, 0, 0});
  add<bf::Rigidbody>(deer)->isKinematic = true;
  frames(3);
  EXPECT_EQ(entries(node), 0) << "two static colliders never report";
  leg->setParent(deer);
  leg->setPosition({0, 0, 0});
  frames(2);
  EXPECT_EQ(entries(node), 1);
  EXPECT_EQ(leg->getComponent<bf::SphereCollider>()->attachedRigidbody(), deer->getComponent<bf::Rigidbody>());
}

TEST_F(PhysicsTest, ChildColliderReportsItsOwnTagAndTheBodyObjectHearsIncludingDisabledListeners) {
  engine.declareTag("Hunter");
  engine.declareTag("Deer");
  GameObject* node = triggerAt("Node", {0, 0, 0});
  GameObject* deer = object("Deer", {-6, 0, 0});
  deer->setTag("Hunter");
  add<bf::Rigidbody>(deer)->isKinematic = true;
  auto* rootProbe = add<TriggerProbe>(deer);
  rootProbe->setEnabled(false);  // disabled components still hear of triggers
  GameObject* body = object("Body", {-6, 0, 0}, deer);
  body->setTag("Deer");
  add<bf::CapsuleCollider>(body)->radius = 0.3f;
  auto* childProbe = add<TriggerProbe>(body);
  frames(1);

  deer->setPosition({0, 0, 0});
  frames(1);
  auto* nodeProbe = node->getComponent<TriggerProbe>();
  ASSERT_EQ(nodeProbe->entered.size(), 1u);
  Collider& other = *nodeProbe->entered[0];
  EXPECT_EQ(&other.object(), body);
  EXPECT_TRUE(other.compareTag("Deer"));
  EXPECT_FALSE(other.compareTag("Hunter"));
  EXPECT_FALSE(other.compareTag("deer"));  // exact case; and "deer" is not a declared tag
  EXPECT_EQ(rootProbe->entered.size(), 1u);
  EXPECT_TRUE(childProbe->entered.empty());
  EXPECT_EQ(other.attachedRigidbody(), deer->getComponent<bf::Rigidbody>());
}

TEST_F(PhysicsTest, ComparingAnUndeclaredTagIsAnError) {
  GameObject* o = object("Thing", {0, 0, 0});
  auto* box = add<BoxCollider>(o);
  log.take();
  EXPECT_FALSE(box->compareTag("Dear"));
  auto lines = log.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, bf::LogLevel::Error);
  EXPECT_NE(lines[0].text.find("\"Dear\""), std::string::npos) << lines[0].text;
}

TEST_F(PhysicsTest, NoTriggerAndNoMovementAtTimeScaleZero) {
  GameObject* node = triggerAt("Node", {0, 0, 0});
  GameObject* deer = moverAt("Deer", {-5, 0, 0});
  GameObject* rock = object("Rock", {10, 5, 0});
  add<bf::Rigidbody>(rock);
  add<BoxCollider>(rock);
  frames(1);
  engine.setTimeScale(0.0);
  frames(1);
  const glm::vec3 rockAt = rock->position();
  deer->setPosition({0, 0, 0});
  frames(5);
  EXPECT_EQ(entries(node), 0);
  EXPECT_EQ(rock->position(), rockAt);
  engine.setTimeScale(1.0);
  frames(1);
  EXPECT_EQ(entries(node), 1);
  EXPECT_LT(rock->position().y, rockAt.y);
}

TEST_F(PhysicsTest, DestroyedOrDisabledCollidersLeaveTheWorldWithoutReports) {
  GameObject* node = triggerAt("Node", {0, 0, 0});
  GameObject* deer = moverAt("Deer", {0, 0, 0});
  frames(1);
  ASSERT_EQ(entries(node), 1);
  size_t before = world().colliderCount();
  engine.destroy(deer);
  frames(2);
  EXPECT_EQ(world().colliderCount(), before - 1);
  EXPECT_EQ(entries(node), 1);

  // The trigger switched off while something is inside, then on again: a new entry.
  GameObject* stag = moverAt("Stag", {0, 0, 0});
  frames(1);
  EXPECT_EQ(entries(node), 2);
  node->setActive(false);
  frames(1);
  node->setActive(true);
  frames(1);
  EXPECT_EQ(entries(node), 3);
  EXPECT_EQ(entries(stag), 2);
}

// Switches off and destroys what enters it, as a trap would.
class Trap : public bf::Component, public bf::TriggerListener {
 public:
  int caught = 0;
  void onTriggerEnter(Collider& other) override {
    ++caught;
    other.setEnabled(false);
    engine().destroy(other.gameObject());
  }
};

TEST_F(PhysicsTest, ReportsMaySwitchOffAndDestroyWhatTheyAreAbout) {
  GameObject* a = triggerAt("TrapA", {0, 0, 0});
  GameObject* b = triggerAt("TrapB", {0.5f, 0, 0});  // overlapping: the deer enters both at once
  auto* trapA = add<Trap>(a);
  auto* trapB = add<Trap>(b);
  GameObject* deer = moverAt("Deer", {-5, 0, 0});
  frames(1);
  deer->setPosition({0.2f, 0, 0});
  frames(1);
  // Each trap heard of the deer's collider, switched off by then or not; the deer heard of both.
  EXPECT_EQ(trapA->caught + trapB->caught, 2);
  EXPECT_EQ(entries(a) + entries(b), 2);
  frames(2);
  EXPECT_EQ(engine.find("Deer"), nullptr);
  EXPECT_EQ(world().colliderCount(), 2u);
  EXPECT_EQ(trapA->caught + trapB->caught, 2);
}

TEST_F(PhysicsTest, RaysHitTheNearestColliderAndAllHitsComeNearestFirst) {
  for (float x : {15.0f, 5.0f, 10.0f}) add<BoxCollider>(object("Box" + std::to_string(int(x)), {x, 0, 0}));
  GameObject* trig = triggerAt("Volume", {2, 0, 0});
  frames(1);
  auto hit = world().raycast({0, 0, 0}, {1, 0, 0}, 100.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject()->name(), "Box5");
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit->point.x, 4.5f, 1e-3f);
  EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f);

  auto all = world().raycastAll({0, 0, 0}, {2, 0, 0}, 100.0f);  // direction need not be unit
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].gameObject()->name(), "Box5");
  EXPECT_EQ(all[1].gameObject()->name(), "Box10");
  EXPECT_EQ(all[2].gameObject()->name(), "Box15");
  EXPECT_NEAR(all[2].distance, 14.5f, 1e-3f);

  // Too short; triggers only when asked; from inside a box that box is not hit.
  EXPECT_FALSE(world().raycast({0, 0, 0}, {1, 0, 0}, 4.0f));
  bf::RayQuery withTriggers;
  withTriggers.hitTriggers = true;
  EXPECT_EQ(world().raycast({0, 0, 0}, {1, 0, 0}, 100.0f, withTriggers)->gameObject(), trig);
  EXPECT_EQ(world().raycast({5, 0, 0}, {1, 0, 0}, 100.0f)->gameObject()->name(), "Box10");
  bf::RayQuery ignoring;
  ignoring.ignore = engine.find("Box5");
  EXPECT_EQ(world().raycast({0, 0, 0}, {1, 0, 0}, 100.0f, ignoring)->gameObject()->name(), "Box10");
  // A moved object is seen where it is now, without waiting for a step.
  engine.find("Box5")->setPosition({3, 0, 0});
  EXPECT_NEAR(world().raycast({0, 0, 0}, {1, 0, 0}, 100.0f)->distance, 2.5f, 1e-3f);
}

TEST_F(PhysicsTest, CollidersAndBodiesFromASceneFile) {
  registry.component<TriggerProbe>("TriggerProbe");
  engine.declareTag("Deer");
  bf::SceneLibrary library("/nonexistent", registry);
  std::vector<std::unique_ptr<GameObject>> roots;
  std::string error;
  ASSERT_TRUE(library.buildDocument(engine, bf::Json::parse(R"({"name": "Walk", "objects": [
    {"name": "Node", "position": [0, 0, 0], "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}, {"type": "TriggerProbe"}]},
    {"name": "Deer", "tag": "Deer", "position": [-6, 0, 0], "components": [
      {"type": "Rigidbody", "isKinematic": true},
      {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]}]}]})"),
                                    "walk.json", roots, error))
      << error;
  for (auto& r : roots) {
    GameObject* raw = r.get();
    engine.attachRoot(std::move(r), false);
    engine.activateTree(*raw);
  }
  frames(1);
  GameObject* node = engine.find("Node");
  EXPECT_EQ(entries(node), 0);
  engine.find("Deer")->setPosition({0, -0.5f, 0});
  frames(1);
  ASSERT_EQ(entries(node), 1);
  EXPECT_TRUE(node->getComponent<TriggerProbe>()->entered[0]->compareTag("Deer"));
  // A field the scene cannot set is refused with the file, object and field.
  roots.clear();
  EXPECT_FALSE(library.buildDocument(engine, bf::Json::parse(R"({"name": "Bad", "objects": [
    {"name": "Rock", "components": [{"type": "SphereCollider", "radus": 2}]}]})"),
                                     "bad.json", roots, error));
  EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
  EXPECT_NE(error.find("radus"), std::string::npos) << error;
}

class TerrainPhysicsTest : public PhysicsTest {
 protected:
  TerrainPhysicsTest() {
    ground = object("Ground", {0, 0, 0});
    terrain = add<bf::Terrain>(ground);
    terrain->size = 120.0f;
    terrain->resolution = 31;
    terrain->flatCenter = {0.0f, 0.0f};
    add<bf::TerrainCollider>(ground);
  }
  GameObject* ground;
  bf::Terrain* terrain;
};

TEST_F(TerrainPhysicsTest, RayDownHitsTheDrawnGround) {
  frames(1);
  for (glm::vec2 p : {glm::vec2(3.3f, -7.1f), glm::vec2(-40.0f, 22.5f), glm::vec2(51.0f, 50.0f)}) {
    auto hit = world().raycast({p.x, 500, p.y}, {0, -1, 0}, 1000.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject(), ground);
    EXPECT_NEAR(hit->point.y, terrain->heightAt(p.x, p.y), 0.02f) << p.x << "," << p.y;
    EXPECT_GT(hit->normal.y, 0.0f);
    // And from below the ground up (the normal faces the ray).
    auto under = world().raycast({p.x, -500, p.y}, {0, 1, 0}, 1000.0f);
    ASSERT_TRUE(under);
    EXPECT_LT(under->normal.y, 0.0f);
  }
}

TEST_F(TerrainPhysicsTest, CharacterStandsOnTheGroundAndIsStoppedByAWall) {
  GameObject* enemy = object("Enemy", {0, terrain->heightAt(0, 0) + 3.0f, 0});
  auto* cc = add<bf::CharacterController>(enemy);
  cc->height = 2.0f;
  cc->radius = 0.5f;
  GameObject* wall = object("Wall", {6, terrain->heightAt(6, 0) + 1.0f, 0});
  add<BoxCollider>(wall)->size = {1, 4, 10};
  frames(1);
  EXPECT_FALSE(cc->isGrounded());

  // Fall onto the ground.
  float fall = 0.0f;
  for (int i = 0; i < 120 && !cc->isGrounded(); ++i) {
    fall -= 9.81f / 60.0f;
    cc->move({0, fall / 60.0f, 0});
    frames(1);
  }
  ASSERT_TRUE(cc->isGrounded());
  EXPECT_NEAR(enemy->position().y, terrain->heightAt(0, 0) + 1.0f, 0.1f);
  EXPECT_TRUE(cc->collisionFlags() & bf::CharacterController::Below);

  // Walk at the wall: stopped at its face, still on the ground.
  int flags = 0;
  for (int i = 0; i < 120; ++i) {
    flags |= cc->move({0.1f, -0.05f, 0});
    frames(1);
  }
  EXPECT_TRUE(flags & bf::CharacterController::Sides);
  EXPECT_NEAR(enemy->position().x, 6.0f - 0.5f - 0.5f, 0.1f);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(enemy->position().y, terrain->heightAt(enemy->position().x, 0) + 1.0f, 0.15f);

  // Sliding along the wall still works.
  float z0 = enemy->position().z;
  for (int i = 0; i < 10; ++i) cc->move({0.1f, -0.05f, 0.1f});
  EXPECT_NEAR(enemy->position().z, z0 + 1.0f, 0.05f);
  EXPECT_LT(enemy->position().x, 5.1f);
}

TEST_F(PhysicsTest, CharacterClimbsStepsUpToItsStepOffsetOnly) {
  struct Case {
    float step;
    bool climbs;
  };
  for (Case c : {Case{0.2f, true}, Case{0.5f, false}}) {
    SCOPED_TRACE(c.step);
    GameObject* floor = object("Floor", {0, -0.5f, 0});
    add<BoxCollider>(floor)->size = {40, 1, 40};
    GameObject* step = object("Step", {5, c.step * 0.5f, 0});
    add<BoxCollider>(step)->size = {4, c.step, 4};
    GameObject* walker = object("Walker", {0, 1.05f, 0});
    auto* cc = add<bf::CharacterController>(walker);
    cc->stepOffset = 0.3f;
    for (int i = 0; i < 60; ++i) {
      cc->move({0.1f, -0.2f, 0});
      frames(1);
    }
    EXPECT_TRUE(cc->isGrounded());
    if (c.climbs) {
      EXPECT_GT(walker->position().x, 5.0f);
      EXPECT_NEAR(walker->position().y, 1.0f + c.step, 0.05f);
    } else {
      EXPECT_NEAR(walker->position().x, 5.0f - 2.0f - 0.5f, 0.05f);
      EXPECT_NEAR(walker->position().y, 1.0f, 0.05f);
    }
    engine.destroy(floor);
    engine.destroy(step);
    engine.destroy(walker);
    frames(1);
  }
}

TEST_F(PhysicsTest, CharacterWalksUpSlopesWithinItsSlopeLimitOnly) {
  for (float degrees : {30.0f, 60.0f}) {
    SCOPED_TRACE(degrees);
    GameObject* floor = object("Floor", {0, -0.5f, 0});
    add<BoxCollider>(floor)->size = {60, 1, 40};
    GameObject* ramp = object("Ramp", {8, 0, 0});
    ramp->setEulerAngles({0, 0, degrees});  // rises towards +x
    add<BoxCollider>(ramp)->size = {10, 1, 10};
    GameObject* walker = object("Walker", {0, 1.05f, 0});
    auto* cc = add<bf::CharacterController>(walker);
    for (int i = 0; i < 100; ++i) {  // 10 m: onto the ramp, not off its far end
      cc->move({0.1f, -0.2f, 0});
      frames(1);
    }
    if (degrees < 45.0f) {
      EXPECT_GT(walker->position().x, 9.0f);
      EXPECT_GT(walker->position().y, 2.0f);
      EXPECT_TRUE(cc->isGrounded());
      // One long move, as in a slow frame, climbs as far as the short ones.
      walker->setPosition({5.0f, 1.05f, 0});
      frames(1);
      cc->move({4.0f, -1.0f, 0});
      EXPECT_NEAR(walker->position().x, 9.0f, 0.05f);
      EXPECT_GT(walker->position().y, 2.0f);
      EXPECT_TRUE(cc->isGrounded());
    } else {
      EXPECT_LT(walker->position().x, 7.5f);
      EXPECT_LT(walker->position().y, 1.6f);
    }
    engine.destroy(floor);
    engine.destroy(ramp);
    engine.destroy(walker);
    frames(1);
  }
}

TEST_F(TerrainPhysicsTest, DynamicBodyFallsToTheGroundAndRests) {
  GameObject* rock = object("Rock", {10, terrain->heightAt(10, 10) + 5.0f, 10});
  add<bf::Rigidbody>(rock);
  add<bf::SphereCollider>(rock)->radius = 0.5f;
  frames(120);
  EXPECT_NEAR(rock->position().y, terrain->heightAt(10, 10) + 0.5f, 0.1f);
  EXPECT_NEAR(rock->position().x, 10.0f, 1e-3f);
  float rest = rock->position().y;
  frames(30);
  EXPECT_NEAR(rock->position().y, rest, 0.01f);
}

TEST_F(PhysicsTest, BoundsFollowTheTransformScaleAndCenter) {
  GameObject* parent = object("Parent", {10, 0, 0});
  parent->setLocalScale({2, 2, 2});
  GameObject* o = object("Box", {10, 1, 0}, parent);
  auto* box = add<BoxCollider>(o);
  box->size = {1, 2, 3};
  box->center = {0, 1, 0};
  bf::Bounds b = box->bounds();
  EXPECT_NEAR(b.center.x, 10.0f, 1e-4f);
  EXPECT_NEAR(b.center.y, 3.0f, 1e-4f);  // center offset scaled by 2
  EXPECT_NEAR(b.extents.x, 1.0f, 1e-3f);
  EXPECT_NEAR(b.extents.y, 2.0f, 1e-3f);
  EXPECT_NEAR(b.extents.z, 3.0f, 1e-3f);
  // Disabled colliders have bounds too; and they follow a move.
  box->setEnabled(false);
  o->setPosition({0, 0, 0});
  EXPECT_NEAR(box->bounds().center.x, 0.0f, 1e-4f);
  EXPECT_TRUE(box->bounds().contains({0, 2, 0}));
  EXPECT_FALSE(box->bounds().contains({0, 5, 0}));
}

}  // namespace
