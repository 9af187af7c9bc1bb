// The body-hit receiver's damage, the run-away call on every strike of a bullet, SlowMo's
// timeline, and guns taking their stats from the weapon tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "app/game_types.h"
#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/player/shooter.h"
#include "shot/Hit_Body.h"
#include "shot/SlowMo.h"
#include "state/GameConstants.h"
#include "tests/support/game_state.h"
#include "tests/support/services.h"

namespace {

using bf::GameObject;

// Fires bullets in a small engine built for each test and checks what a body-hit receiver passes
// on to the damage receiver on its parent. The gun hangs under a camera at height 1 and shoots
// along +z, and deer() puts each body collider at that same height, so most shots need no aiming.
// A test arranges the scene, steps a frame, fires, then steps enough frames for the flight before
// it reads the receivers and the log. The later tests use the same engine without a shot, for
// SlowMo's timeline and for what guns and their holder take from stored state.
constexpr double kFrame = 1.0 / 60;

// Notes the run-away flag as it stands when the bullet's hit reaches the receiver.
struct FlagWatchingBody : Hit_Body {
  // -1 is neither value of the flag, so a bullet that never reached the body can't pass for one
  // that arrived with the flag still at 0.
  int flagAtHit = -1;
  void OnHit(const bf::RaycastHit& hit, bf::Bullet& bullet) override {
    // Read before the base runs: read afterwards, a call made inside the base's own handling would
    // look as if it had come first.
    flagAtHit = GameConstants::getRunawayCall();
    Hit_Body::OnHit(hit, bullet);
  }
};

class BodyHitTest : public ::testing::Test {
 protected:
  BodyHitTest() : engine(bf::gameRegistry(), state.log) {
    bf::test::addWorldServices(engine);
    rig = engine.createObject("Rig");
    camera = engine.createObject("Camera", rig);
    camera->setLocalPosition({0, 1.0f, 0});
    bf::addComponent<bf::Camera>(*camera);
    gun = bf::addComponent<bf::Gun>(*engine.createObject("Gun", camera));
    gun->fireSound.clear();
    // With no wait between shots and no drop in flight, a test can fire again and again along one
    // straight line; 20 rounds cover the longest run of shots here.
    gun->fireInterval = 0.0f;
    gun->gravityScale = 0.0f;
    gun->damage = 25;
    gun->hitForce = 80;
    gun->magazine = 20;
    gun->ammo = 20;
  }

  // A target at z: a root with a damage receiver and one body collider with a Hit_Body.
  template <class Body = Hit_Body>
  Body* deer(const std::string& name, float z, bool withDamage = true) {
    GameObject* root = engine.createObject(name);
    root->setPosition({0, 0, z});
    // 1000 hit points outlast the damage table, whose largest hit is 60; the kill test lowers
    // them.
    if (withDamage) bf::addComponent<bf::DamageManager>(*root)->hitPoints = 1000;
    GameObject* part = engine.createObject("HitBody", root);
    // The box is centred at the gun's height, and its near face lies half a unit before z.
    part->setLocalPosition({0, 1, 0});
    bf::addComponent<bf::BoxCollider>(*part)->size = {1, 1, 1};
    // Added under Hit_Body's type info even when Body is a subclass, so a test's subclass needs no
    // entry of its own. The cast holds because the object was made as a Body just here.
    auto* body = static_cast<Body*>(
        part->addComponent(std::make_unique<Body>(), bf::TypeOf<Hit_Body>::info));
    return body;
  }
  // Relies on deer() having put the damage receiver on the body's direct parent.
  bf::DamageManager* damageOf(Hit_Body* b) {
    return b->object().parent()->getComponent<bf::DamageManager>();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
  // Empties the log as it reads, lines of other levels included, so a second call sees only what
  // was logged since.
  std::vector<std::string> infos() {
    std::vector<std::string> out;
    for (auto& l : state.log.take()) {
      if (l.level == bf::LogLevel::Info) out.push_back(l.text);
    }
    return out;
  }

  // Declared before engine, whose constructor takes state.log: members are destroyed in reverse
  // order, so the log outlives the engine.
  bf::test::GameState state;
  bf::Engine engine;
  GameObject* rig = nullptr;
  GameObject* camera = nullptr;
  bf::Gun* gun = nullptr;
};

TEST_F(BodyHitTest, DamageIsTheMultiplierTimesTheBulletsDamageTruncatedAndLogged) {
  struct Case {
    float mult;
    int damage;
    int applied;
  };
  // The fraction is cut toward zero on both sides: 1.5 x 25 = 37.5 gives 37, and -0.5 x 25 = -12.5
  // gives -12, not -13, which raises the hit points to 1012.
  const Case cases[] = {{1.5f, 25, 37}, {0.5f, 3, 1},   {0.0f, 40, 0},
                        {3.0f, 20, 60}, {0.6f, 20, 12}, {-0.5f, 25, -12}};
  int z = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mult) + " x " + std::to_string(c.damage));
    Hit_Body* body = deer("Deer" + std::to_string(z), static_cast<float>(z));
    body->DamageMult = c.mult;
    body->Suffix = 7;
    gun->damage = c.damage;
    // The frame lets the new target start before the shot; taking the log after it leaves infos()
    // with the shot's own lines.
    frames(1);
    state.log.take();
    ASSERT_TRUE(gun->Fire());
    frames(20);
    bf::DamageManager* d = damageOf(body);
    EXPECT_EQ(d->hitPoints, 1000 - c.applied);
    EXPECT_EQ(d->lastDamage, c.applied);
    EXPECT_TRUE(d->bodyHit);
    EXPECT_EQ(d->lastSuffix, 7);
    EXPECT_EQ(d->lastForce, glm::vec3(0, 0, 80)) << "the bullet's forward times its hit force";
    EXPECT_EQ(infos(), std::vector<std::string>{"damage body " + std::to_string(c.applied)});
    EXPECT_EQ(body->hitCount(), 1) << "the base's own handling runs after";
    // The targets share one line of fire, so a leftover at 10 would stop the bullet meant for 20.
    engine.destroy(body->object().parent());
    z += 10;
  }
}

TEST_F(BodyHitTest, TheDistanceIsFromWhereTheBulletWasCreated) {
  Hit_Body* body = deer("Deer", 40.0f);
  frames(1);
  ASSERT_TRUE(gun->Fire());
  rig->setPosition({0, 0, 30});  // the hunter walks on while the bullet flies
  frames(10);
  // The bullet starts at z = 0 and meets the near face at 40 - 0.5 = 39.5. Measured from the rig's
  // new place it would be 9.5.
  EXPECT_NEAR(damageOf(body)->lastDistance, 39.5f, 1e-3f);
}

TEST_F(BodyHitTest, WithoutADamageReceiverTheHitStillCountsButHarmsNothing) {
  Hit_Body* body = deer("Stone", 10.0f, false);
  frames(2);
  EXPECT_EQ(body->damageManage.get(), nullptr);
  state.log.take();
  ASSERT_TRUE(gun->Fire());
  frames(6);
  EXPECT_EQ(body->hitCount(), 1);
  EXPECT_TRUE(infos().empty()) << "no damage line";
}

TEST_F(BodyHitTest, AKillGoesThroughTheDamageReceiversDeadFlag) {
  Hit_Body* body = deer("Deer", 10.0f);
  damageOf(body)->hitPoints = 30;
  body->DamageMult = 1.5f;
  frames(1);
  ASSERT_TRUE(gun->Fire());
  frames(6);
  // 25 x 1.5 is cut to 37, and 30 - 37 = -7: a kill doesn't hold the hit points at zero.
  EXPECT_EQ(damageOf(body)->hitPoints, -7);
  EXPECT_TRUE(damageOf(body)->dead);
}

// Every strike puts the deer to flight: the ground, a tree, a deer; and the flag is up before the
// deer's own hit handling runs.
TEST_F(BodyHitTest, EveryStrikeMakesTheRunAwayCall) {
  for (const char* what : {"ground", "tree", "deer", "nothing"}) {
    SCOPED_TRACE(what);
    // Reset on each pass, or the call made by the strike before would satisfy this one.
    GameConstants::setRunawayCall(0);
    std::string w = what;
    GameObject* thing = nullptr;
    FlagWatchingBody* body = nullptr;
    if (w == "ground") {
      thing = engine.createObject("Ground");
      thing->setPosition({0, -1, 20});
      bf::addComponent<bf::BoxCollider>(*thing)->size = {100, 1, 100};
      // The aim drops 0.2 for each unit forward from height 1, and the slab's top is at -0.5, so
      // the bullet lands near z = 7.5.
      camera->lookAt(camera->position() + glm::vec3(0, -0.2f, 1));
    } else if (w == "tree") {
      thing = engine.createObject("Tree");
      thing->setPosition({0, 1, 15});
      bf::addComponent<bf::CapsuleCollider>(*thing)->radius = 0.4f;
      camera->lookAt(camera->position() + glm::vec3(0, 0, 1));
    } else if (w == "deer") {
      body = deer<FlagWatchingBody>("Deer", 15.0f);
      thing = body->object().parent();
      camera->lookAt(camera->position() + glm::vec3(0, 0, 1));
    } else {
      // Straight up, where nothing stands: the control case, in which firing alone must leave the
      // flag at 0.
      camera->lookAt(camera->position() + glm::vec3(0, 1, 0));
    }
    frames(1);
    ASSERT_TRUE(gun->Fire());
    frames(120);
    EXPECT_EQ(GameConstants::getRunawayCall(), w == "nothing" ? 0 : 1);
    if (body) {
      EXPECT_EQ(body->flagAtHit, 1);
    }
    if (thing) engine.destroy(thing);
    frames(1);
  }
}

TEST_F(BodyHitTest, SlowMoRunsTheGameAtATenthForFourSecondsOfGameTime) {
  frames(1);
  state.log.take();
  bf::addComponent<SlowMo>(*engine.createObject("SlowMo"));
  frames(1);  // starts: the time scale takes effect from the next frame
  EXPECT_EQ(infos(), std::vector<std::string>{"SlowMo Called"});
  EXPECT_FLOAT_EQ(engine.time().timeScale, 0.1f);
  double start = engine.time().time;
  frames(60);
  EXPECT_NEAR(engine.time().time - start, 0.1, 1e-6)
      << "one real second is a tenth of a second of game";
  // 39 real seconds in all, and still slowed. The 61 frames that follow pass the 40 second mark (4
  // game seconds at a tenth) by one frame.
  frames(60 * 38);
  EXPECT_FLOAT_EQ(engine.time().timeScale, 0.1f);
  frames(61);
  EXPECT_EQ(engine.time().timeScale, 1.0) << "40 real seconds after it started";
}

TEST_F(BodyHitTest, SlowMoOverwritesWhateverSetTheTimeScaleMeanwhile) {
  bf::addComponent<SlowMo>(*engine.createObject("SlowMo"));
  frames(2);
  engine.setTimeScale(0.5);
  // The wait runs in game time, so at half speed its 4 seconds last about 8 real ones. It ends by
  // setting 1, not by keeping the 0.5 set in between.
  frames(8 * 60 + 2);
  EXPECT_EQ(engine.time().timeScale, 1.0);
}

// --- Stats from the weapon tables ----------------------------------------------------------------

TEST_F(BodyHitTest, GunsTakeTheirStatsFromTheWeaponTableAtTheStoredUpgradeLevel) {
  struct Case {
    int kind, index, storedLevel;
    int damage;
    float interval, maxZoom, reload;
    int magazine;
  };
  // Sniper 3 at level 4: 70, recoil 3.0, max zoom 15, reload 1.5, capacity 5; assault 2 at level 1:
  // 20, recoil 2.9, no zoom, reload 1.4, capacity 17; a stored level past 4 reads as level 4.
  const Case cases[] = {{0, 2, 3, 70, 3.0f * 0.2f, 15.0f, 1.5f, 5},
                        {1, 1, 0, 20, 2.9f * 0.2f, 0.0f, 1.4f, 17},
                        {0, 0, 9, 50, 3.5f * 0.2f, 30.0f, 2.0f, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.index));
    // Guns and levels are stored counting from 0: index 2 with level 3 means sniper 3 at level 4.
    if (c.kind == 0) GameConstants::SetSniperLevelUpdate(c.index, c.storedLevel);
    if (c.kind == 1) GameConstants::SetAssaultLevelUpdate(c.index, c.storedLevel);
    auto* g = bf::addComponent<bf::Gun>(*engine.createObject("TableGun"));
    g->statsKind = c.kind;
    g->gunIndex = c.index;
    // Emptied, so that the full magazine checked below has to come from the gun's start.
    g->ammo = 0;
    frames(1);
    EXPECT_EQ(g->damage, c.damage);
    // The interval is the table's recoil times 0.2, so a recoil of 3.0 gives 0.6.
    EXPECT_FLOAT_EQ(g->fireInterval, c.interval);
    EXPECT_FLOAT_EQ(g->maxZoom, c.maxZoom);
    EXPECT_FLOAT_EQ(g->reloadTime, c.reload);
    EXPECT_EQ(g->magazine, c.magazine);
    EXPECT_EQ(g->ammo, c.magazine) << "loaded at the start";
  }
  auto* bad = bf::addComponent<bf::Gun>(*engine.createObject("NoSuchGun"));
  bad->statsKind = 0;
  bad->gunIndex = 7;
  // 33 is a marker: an index outside the table must leave the gun's own stats alone and log an
  // error naming that index.
  bad->damage = 33;
  state.log.take();
  frames(1);
  EXPECT_EQ(bad->damage, 33);
  ASSERT_FALSE(state.errors().empty());
  EXPECT_NE(state.errors().back().find("no gun 7"), std::string::npos) << state.errors().back();
}

TEST_F(BodyHitTest, TheWeaponHolderHoldsTheEquippedGunOfItsKind) {
  GameConstants::setGunSniper(3);
  GameObject* holderObject = engine.createObject("Holder");
  auto* holder = bf::addComponent<bf::WeaponHolder>(*holderObject);
  // Five guns give index 3 a neighbour on both sides, so a holder that took the first or the last
  // would be caught.
  for (int i = 0; i < 5; ++i)
    holder->guns.push_back(engine.createObject("Gun" + std::to_string(i), holderObject)->ref());
  holder->equippedKind = 0;
  frames(1);
  EXPECT_EQ(holder->selectedGun, 3);
  EXPECT_TRUE(holder->guns[3]->activeSelf());
  EXPECT_FALSE(holder->guns[0]->activeSelf());
}

}  // namespace
