// The shooter kit: guns and their ammunition, the bullet's flight, look-ahead and strike, aiming
// at a moving target, the action camera's operations and timing, its choice of preset, and the
// sniper scope.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/render/shot_pass.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/drawables/drawables.h"
#include "platform/player/shooter.h"
#include "tests/support/services.h"

namespace {

using bf::GameObject;
using bf::Ref;

// Real seconds per engine frame. At a time scale of 1 a bullet at 320 m/s covers 5.33 m in each.
constexpr double kFrame = 1.0 / 60;

// A receiver that writes down what happened to it, and what the other sides had done by then.
struct RecordingReceiver : bf::BulletHitReceiver {
  std::vector<std::string>* journal = nullptr;
  void OnHit(const bf::RaycastHit& hit, bf::Bullet& bullet) override {
    // Written before the base runs, so the entry takes its place ahead of whatever the strike goes
    // on to do.
    if (journal) journal->push_back("OnHit " + object().name());
    BaseOnHit(hit, bullet);
  }
};

// Notes each hook as it is called. The three detection and strike hooks then go on to the base,
// which keeps the action camera's own record; Shoot and BulletRemoved are only noted, so they
// leave the camera closed.
struct RecordingPreset : bf::ActionPreset {
  std::vector<std::string> calls;
  std::vector<std::string>* journal = nullptr;
  // Two lists: calls holds this preset's hooks alone, while journal is shared with the receivers
  // and shows the order between the two. The journal is optional.
  void note(const std::string& s) {
    calls.push_back(s);
    if (journal) journal->push_back(s);
  }
  static std::string name(const Ref<bf::BulletHitReceiver>& r) {
    return r ? r->object().name() : "null";
  }
  void Shoot(Ref<GameObject> b) override { note("Shoot"); }
  void FirstDetected(Ref<GameObject> b, Ref<bf::BulletHitReceiver> t, glm::vec3 p) override {
    note("FirstDetected " + name(t));
    ActionPreset::FirstDetected(b, t, p);
  }
  void TargetDetected(Ref<GameObject> b, Ref<bf::BulletHitReceiver> t, glm::vec3 p) override {
    note("TargetDetected " + name(t));
    ActionPreset::TargetDetected(b, t, p);
  }
  void TargetHited(Ref<GameObject> b, Ref<bf::BulletHitReceiver> t, glm::vec3 p) override {
    note("TargetHited " + name(t));
    ActionPreset::TargetHited(b, t, p);
  }
  void BulletRemoved(Ref<GameObject>) override { note("BulletRemoved"); }
};

// Moves its object at a steady velocity in game time.
struct Mover : bf::Component {
  glm::vec3 velocity{0.0f};
  void onUpdate() override {
    object().setPosition(object().position() +
                         velocity * static_cast<float>(engine().time().deltaTime));
  }
};

// A registry of the engine's own types, with no game hooks in its shooter kit.
bf::Registry& platformRegistry(bf::Registry& registry) {
  bf::registerPlatformTypes(registry);
  return registry;
}

class ShooterTest : public ::testing::Test {
 protected:
  ShooterTest() : engine(platformRegistry(registry), log) {
    log.setEcho(false);
    bf::test::addWorldServices(engine);
    // The rig: a camera 1.6 m up looking along +z, holding a gun.
    rig = engine.createObject("Rig");
    camera = engine.createObject("Camera", rig);
    camera->setLocalPosition({0, 1.6f, 0});
    bf::addComponent<bf::Camera>(*camera);
    GameObject* gunObject = engine.createObject("Gun", camera);
    gunObject->setLocalPosition({0.3f, -0.3f, 0.7f});
    gun = bf::addComponent<bf::Gun>(*gunObject);
    gun->fireSound.clear();
    gun->useActionCamera = false;
    gun->magazine = 5;
    gun->ammo = 5;
    gun->fireInterval = 0.0f;
  }

  // The position is the box's centre, so the face a shot meets is half the depth nearer: centre
  // 96.1 and depth 0.2 put it at 96.0.
  GameObject* box(const std::string& name, glm::vec3 at, glm::vec3 size) {
    GameObject* o = engine.createObject(name);
    o->setPosition(at);
    bf::addComponent<bf::BoxCollider>(*o)->size = size;
    return o;
  }
  RecordingReceiver* target(const std::string& name, glm::vec3 at, glm::vec3 size = {2, 2, 0.2f}) {
    GameObject* o = box(name, at, size);
    // addComponent hands back the base type, hence the cast. The object owns the receiver.
    auto* r =
        static_cast<RecordingReceiver*>(o->addComponent(std::make_unique<RecordingReceiver>()));
    r->journal = &journal;
    return r;
  }
  // An action camera with one recording preset, used by the gun.
  RecordingPreset* withPreset() {
    GameObject* o = engine.createObject("ActionCamera");
    auto* cam = bf::addComponent<bf::Camera>(*o);
    // Kept off so that the rig's camera stays the active one until an action view opens.
    cam->setEnabled(false);
    action = bf::addComponent<bf::ActionCamera>(*o);
    auto* p = static_cast<RecordingPreset*>(
        engine.createObject("Preset", o)->addComponent(std::make_unique<RecordingPreset>()));
    // The preset works on the camera through this reference, so it has to be set before the first
    // shot.
    p->ActionCam = action->refAs<bf::ActionCamera>();
    p->journal = &journal;
    action->presets = {p->refAs<bf::ActionPreset>()};
    gun->useActionCamera = true;
    return p;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
  // A bullet exists as a component only while it flies, so counting components counts shots in the
  // air.
  int bulletsInFlight() const {
    return static_cast<int>(engine.componentsOfType(*bf::TypeOf<bf::Bullet>::info, false).size());
  }

  bf::Registry registry;
  bf::Log log;
  bf::Engine engine;
  GameObject* rig = nullptr;
  GameObject* camera = nullptr;
  bf::Gun* gun = nullptr;
  bf::ActionCamera* action = nullptr;
  std::vector<std::string> journal;
};

// --- Ammunition -----------------------------------------------------------------------------

TEST_F(ShooterTest, ShotsTakeRoundsKeepTheRateAndAnEmptyMagazineReloadsFromTheReserveInGameTime) {
  gun->magazine = 2;
  gun->ammo = 2;
  gun->reserve = 3;
  gun->fireInterval = 0.5f;
  gun->reloadTime = 1.0f;
  frames(1);
  EXPECT_TRUE(gun->Fire());
  EXPECT_FALSE(gun->Fire()) << "within the time between shots";
  EXPECT_EQ(gun->AmmoCount(), 1);
  frames(30);
  EXPECT_TRUE(gun->Fire());
  EXPECT_EQ(gun->AmmoCount(), 0);
  frames(1);
  EXPECT_TRUE(gun->isReloading()) << "an empty magazine reloads by itself";
  EXPECT_FALSE(gun->Fire());
  engine.setTimeScale(0.5);
  frames(100);  // 0.83 s of game time
  EXPECT_TRUE(gun->isReloading()) << "reloading counts game time";
  frames(30);
  EXPECT_FALSE(gun->isReloading());
  EXPECT_EQ(gun->AmmoCount(), 2);
  EXPECT_EQ(gun->ClipCount(), 1);
  EXPECT_EQ(gun->shots(), 2);
}

TEST_F(ShooterTest, RefillAndAddedRounds) {
  gun->magazine = 4;
  gun->ammo = 1;
  gun->reserve = 2;
  // There is room for 3 rounds but the reserve holds 2, so the magazine gets 1 + 2 = 3. A partial
  // fill still counts as success.
  EXPECT_TRUE(gun->Refill());
  EXPECT_EQ(gun->ammo, 3);
  EXPECT_EQ(gun->reserve, 0);
  EXPECT_FALSE(gun->Refill()) << "no reserve left";
  // A negative amount is ignored and doesn't take the reserve below zero.
  gun->AddRounds(-5);
  EXPECT_EQ(gun->reserve, 0);
  gun->AddRounds(15);
  gun->AddRounds(15);
  EXPECT_EQ(gun->reserve, 30);
  // 30 + INT_MAX doesn't fit an int, so the sum has to be limited before it overflows.
  gun->AddRounds(INT_MAX);
  EXPECT_EQ(gun->reserve, INT_MAX) << "saturates";
  EXPECT_TRUE(gun->Refill());
  EXPECT_EQ(gun->ammo, 4);
  EXPECT_FALSE(gun->Reload()) << "a full magazine does not reload";
}

TEST_F(ShooterTest, AGunThatIsPutAwayDoesNotFire) {
  frames(1);
  gun->object().setActive(false);
  EXPECT_FALSE(gun->Fire());
  // A refused shot must not cost a round.
  EXPECT_EQ(gun->ammo, 5);
  EXPECT_EQ(bulletsInFlight(), 0);
}

// --- Flight -----------------------------------------------------------------------------------

// 96 m at 320 m/s: 0.3 s of game time, falling 0.44 m on the way. At a time scale of 1 a frame's
// flight ends exactly on the wall's face, and the next one starts there.
TEST_F(ShooterTest, BulletsTakeTheirTravelTimeInGameTimeAndDrop) {
  struct Case {
    double timeScale;
    int framesToStrike;
  };
  for (Case c : {Case{1.0, 18}, Case{0.5, 36}, Case{0.1, 180}}) {
    SCOPED_TRACE(c.timeScale);
    auto* wall = target("Wall" + std::to_string(c.framesToStrike), {0, 0, 96.1f}, {40, 40, 0.2f});
    gun->muzzleSpeed = 320.0f;
    engine.setTimeScale(c.timeScale);
    frames(1);
    ASSERT_TRUE(gun->Fire());
    frames(c.framesToStrike - 2);
    EXPECT_EQ(wall->hitCount(), 0);
    EXPECT_EQ(bulletsInFlight(), 1);
    frames(3);
    EXPECT_EQ(wall->hitCount(), 1);
    EXPECT_EQ(bulletsInFlight(), 0);
    EXPECT_NEAR(wall->lastHit().y, 1.6f - 0.5f * 9.81f * 0.3f * 0.3f, 0.02f);
    EXPECT_NEAR(wall->lastHit().x, 0.0f, 1e-3f);
    engine.destroy(&wall->object());
    frames(1);
  }
}

TEST_F(ShooterTest, ABulletThatHitsNothingIsRemovedPastItsRangeWithoutAHitHook) {
  RecordingPreset* preset = withPreset();
  gun->range = 100.0f;
  frames(1);
  ASSERT_TRUE(gun->Fire());
  // 15 frames carry it 80 m, inside the range; 21 frames carry it 112 m, beyond it.
  frames(15);
  EXPECT_EQ(bulletsInFlight(), 1);
  frames(6);  // past 100 m at 320 m/s
  EXPECT_EQ(bulletsInFlight(), 0);
  EXPECT_EQ(preset->calls, (std::vector<std::string>{"Shoot", "BulletRemoved"}));
  EXPECT_FALSE(action->inAction);
  EXPECT_EQ(engine.time().timeScale, 1.0);
}

TEST_F(ShooterTest, TheShootersOwnCollidersAndTriggerVolumesAreNotStruck) {
  bf::addComponent<bf::BoxCollider>(*camera)->size = {1, 1, 1};
  GameObject* trigger = box("Trigger", {0, 1.6f, 20}, {10, 10, 1});
  trigger->getComponent<bf::BoxCollider>()->isTrigger = true;
  auto* wall = target("Wall", {0, 1.6f, 40}, {10, 10, 0.2f});
  frames(1);
  ASSERT_TRUE(gun->Fire());
  frames(12);
  EXPECT_EQ(wall->hitCount(), 1);
}

// --- Look-ahead and strike --------------------------------------------------------------------

TEST_F(ShooterTest, LaunchFindsEveryReceiverOnThePathOnceAndFlightDetectsOnce) {
  RecordingPreset* preset = withPreset();
  // Without gravity the path stays at 1.6 m, which makes the distances here exact.
  gun->gravityScale = 0.0f;
  gun->lookAheadDistance = 12.0f;
  target("Near", {0, 1.6f, 30});
  target("Far", {0, 1.6f, 40});
  box("Wall", {0, 1.6f, 50}, {10, 10, 1});
  target("Hidden", {0, 1.6f, 60});  // behind the wall: off the path
  // Spans x from 4 to 6, clear of the path at x = 0.
  target("Aside", {5, 1.6f, 35});
  frames(1);
  ASSERT_TRUE(gun->Fire());
  // No frame has passed since the shot: the whole path was searched at launch, nearest first, and
  // well beyond the 12 m look-ahead of the flight.
  EXPECT_EQ(preset->calls,
            (std::vector<std::string>{"Shoot", "FirstDetected Near", "FirstDetected Far"}));
  EXPECT_TRUE(action->detected);
  EXPECT_EQ(action->detectedObject.get()->name(), "Far")
      << "the base remembers the root of each in turn";
  frames(20);
  // The frames starting at 21.3 m and 26.7 m both see Near within 12 m, yet it is reported once.
  // Far's face at 39.9 m stays out of reach, because the second of them looks only as far as 38.7
  // m.
  EXPECT_EQ(journal, (std::vector<std::string>{"Shoot", "FirstDetected Near", "FirstDetected Far",
                                               "TargetDetected Near", "OnHit Near",
                                               "TargetHited Near", "BulletRemoved"}));
  EXPECT_TRUE(action->hit);
  EXPECT_NEAR(action->hitPoint.z, 29.9f, 1e-3f);
}

TEST_F(ShooterTest, TheFlyingBulletDetectsOnlyWithinItsLookAheadDistance) {
  RecordingPreset* preset = withPreset();
  gun->gravityScale = 0.0f;
  gun->lookAheadDistance = 12.0f;
  gun->range = 200.0f;
  auto* far = target("Far", {0, 1.6f, 100});
  ASSERT_TRUE((frames(1), gun->Fire()));
  preset->calls.clear();
  journal.clear();
  // 100 m at 320 m/s: 5.33 m a frame. Each frame looks ahead from where the bullet starts it: the
  // 18th starts 90.7 m out, the first within 12 m of the target's face at 99.9 m.
  frames(17);
  EXPECT_TRUE(preset->calls.empty());
  frames(1);
  EXPECT_EQ(preset->calls, std::vector<std::string>{"TargetDetected Far"});
  frames(2);
  EXPECT_EQ(far->hitCount(), 1);
  EXPECT_EQ(journal, (std::vector<std::string>{"TargetDetected Far", "OnHit Far", "TargetHited Far",
                                               "BulletRemoved"}));
}

TEST_F(ShooterTest, AStrikePlacesItsEffectThenRunsTheStrikeHooksThenTheReceivers) {
  RecordingPreset* preset = withPreset();
  registry.library<bf::ShooterHooks>().strike.push_back([&](const bf::RaycastHit& hit, bf::Bullet& b) {
    auto effects = engine.componentsOfType(*bf::TypeOf<bf::HitEffect>::info, false);
    journal.push_back("hook, effects " + std::to_string(effects.size()) + " at " +
                      std::to_string(static_cast<int>(std::lround(hit.point.z))));
  });
  auto* deer = target("Deer", {0, 1.2f, 20}, {2, 2, 2});
  bf::addComponent<bf::DamageManager>(deer->object());
  frames(1);
  ASSERT_TRUE(gun->Fire());
  journal.clear();
  frames(10);
  EXPECT_EQ(journal, (std::vector<std::string>{"TargetDetected Deer", "hook, effects 1 at 19",
                                               "OnHit Deer", "TargetHited Deer", "BulletRemoved"}));
  auto effects = engine.componentsOfType(*bf::TypeOf<bf::HitEffect>::info, false);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(static_cast<bf::HitEffect*>(effects[0])->kind, 1) << "blood on a target";
  (void)preset;
}

TEST_F(ShooterTest, GroundAndThingsGetDustAndNoHitHook) {
  RecordingPreset* preset = withPreset();
  int hooks = 0;
  registry.library<bf::ShooterHooks>().strike.push_back([&](const bf::RaycastHit&, bf::Bullet&) { ++hooks; });
  box("Rock", {0, 1.6f, 20}, {4, 4, 1});
  frames(1);
  ASSERT_TRUE(gun->Fire());
  frames(10);
  EXPECT_EQ(hooks, 1) << "every strike, not only on targets";
  EXPECT_EQ(preset->calls, (std::vector<std::string>{"Shoot", "BulletRemoved"}));
  auto effects = engine.componentsOfType(*bf::TypeOf<bf::HitEffect>::info, false);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(static_cast<bf::HitEffect*>(effects[0])->kind, 0);
  frames(60);
  EXPECT_TRUE(engine.componentsOfType(*bf::TypeOf<bf::HitEffect>::info, false).empty())
      << "gone after its lifetime";
}

// A target's own collider, there for its movement and the walking nodes, lets the bullet through
// to its body colliders inside it; a target without body colliders is struck on its own collider.
TEST_F(ShooterTest, BulletsPassATargetsOwnColliderToStrikeItsBodyColliders) {
  GameObject* deer = box("Deer", {0, 1.6f, 20}, {3, 3, 3});
  bf::addComponent<bf::DamageManager>(*deer);
  GameObject* body = engine.createObject("Body", deer);
  bf::addComponent<bf::BoxCollider>(*body)->size = {1, 1, 1};
  auto* receiver =
      static_cast<RecordingReceiver*>(body->addComponent(std::make_unique<RecordingReceiver>()));
  receiver->journal = &journal;
  GameObject* plain = box("Plain", {6, 1.6f, 20}, {3, 3, 3});
  bf::addComponent<bf::DamageManager>(*plain);
  auto* onRoot =
      static_cast<RecordingReceiver*>(plain->addComponent(std::make_unique<RecordingReceiver>()));
  onRoot->journal = &journal;
  gun->gravityScale = 0.0f;
  frames(1);
  ASSERT_TRUE(gun->Fire());
  camera->lookAt(camera->position() + glm::vec3(6, 0, 20));
  ASSERT_TRUE(gun->Fire());
  frames(10);
  EXPECT_EQ(journal, (std::vector<std::string>{"OnHit Body", "OnHit Plain"}));
  EXPECT_NEAR(receiver->lastHit().z, 19.5f, 1e-3f) << "on the body collider's face";
  EXPECT_NEAR(onRoot->lastHit().z, 18.5f, 0.05f);
}

// --- Aiming ----------------------------------------------------------------------------------

// A target crossing at 8 m/s, 80 m out: the aim point leads it and allows for the drop, so the
// shot meets it; a shot straight at it passes behind.
TEST_F(ShooterTest, TheAimPointLeadsAMovingTargetAndAllowsForTheDrop) {
  for (bool lead : {true, false}) {
    SCOPED_TRACE(lead ? "led" : "straight at it");
    journal.clear();
    auto* deer = target(lead ? "Led" : "Straight", {-10, 1.0f, 80}, {1.0f, 1.0f, 1.0f});
    auto* mover = static_cast<Mover*>(deer->object().addComponent(std::make_unique<Mover>()));
    mover->velocity = {8, 0, 0};
    frames(1);
    glm::vec3 at = deer->object().position();
    glm::vec3 aim = lead ? gun->aimPoint(at, mover->velocity) : at;
    camera->lookAt(aim);
    ASSERT_TRUE(gun->Fire());
    frames(30);
    EXPECT_EQ(deer->hitCount(), lead ? 1 : 0);
    EXPECT_NEAR(gun->flightTime(at), glm::length(at - gun->aimOrigin()) / 320.0f, 0.01f);
    engine.destroy(&deer->object());
    frames(1);
  }
}

// --- The action camera ---------------------------------------------------------------------------

TEST_F(ShooterTest, TheActionViewLastsRealSecondsAndEndsWithAFullReset) {
  withPreset();
  bf::Camera* cam = action->camera();
  cam->fieldOfView = 40.0f;
  frames(1);
  // The value the reset goes back to, in place of whatever was saved earlier.
  action->savedFieldOfView = 40.0f;
  GameObject* thing = engine.createObject("Thing");
  // At a tenth of normal speed 2 s of game time would take 1200 frames; the view below closes
  // after about 120, so it counts real time.
  engine.setTimeScale(0.1);
  action->OpenActionView(2.0f);
  EXPECT_TRUE(action->inAction);
  EXPECT_TRUE(cam->enabled()) << "it takes the screen";
  // From here on each setting is moved away from its resting value, so the checks after the end
  // show that the reset covers all of them.
  action->followMode = true;
  action->trackedObject = thing->ref();
  action->followedObject = thing->ref();
  action->followDistanceMultiplier = 0.3f;
  action->cameraOffset = {0, 1, 0};
  action->detected = true;
  action->hit = true;
  action->SetFieldOfView(10.0f, false);
  frames(60);
  action->OpenActionView(2.0f);  // a later call restarts the count
  // 174 frames, or 2.9 s, since the first call: without the restart the view would have closed
  // already.
  frames(114);                   // 1.9 s of real time after the restart
  EXPECT_TRUE(action->inAction);
  EXPECT_EQ(bf::Camera::active(engine), cam);
  // 121 frames after the restart, just past the 2 s.
  frames(7);
  EXPECT_FALSE(action->inAction);
  EXPECT_FALSE(cam->enabled());
  EXPECT_FALSE(action->followMode);
  EXPECT_EQ(action->trackedObject.get(), nullptr);
  EXPECT_EQ(action->followedObject.get(), nullptr);
  EXPECT_EQ(action->followDistanceMultiplier, 1.0f);
  EXPECT_EQ(action->cameraOffset, glm::vec3(0.0f));
  EXPECT_FALSE(action->detected);
  EXPECT_FALSE(action->hit);
  EXPECT_EQ(action->targetFieldOfView, 40.0f);
  EXPECT_EQ(cam->fieldOfView, 40.0f);
  EXPECT_EQ(bf::Camera::active(engine), camera->getComponent<bf::Camera>());
}

TEST_F(ShooterTest, SlowMotionEasesByHalvesHoldsForRealSecondsThenEasesBack) {
  withPreset();
  frames(1);
  action->SlowMotion(0.2f, 1.0f);
  EXPECT_EQ(engine.time().timeScale, 1.0) << "eased: nothing before the next frame";
  std::vector<double> seen;
  for (int i = 0; i < 3; ++i) {
    frames(1);
    seen.push_back(engine.time().timeScale);
  }
  EXPECT_NEAR(seen[0], 0.6, 1e-6);
  EXPECT_NEAR(seen[1], 0.4, 1e-6);
  EXPECT_NEAR(seen[2], 0.3, 1e-6);
  frames(50);
  EXPECT_NEAR(engine.time().timeScale, 0.2, 1e-6);
  frames(8);  // past 1 real second: back towards 1 by halves
  EXPECT_GT(engine.time().timeScale, 0.5);
  EXPECT_LT(engine.time().timeScale, 1.0);
  frames(20);
  EXPECT_EQ(engine.time().timeScale, 1.0);
  EXPECT_FALSE(action->slowMotionOn());

  // At once: the scale is there before the next frame, and game time runs at it.
  action->SlowMotionAtOnce(0.25f, 2.0f);
  EXPECT_EQ(engine.time().timeScale, 0.25);
  double start = engine.time().time;
  frames(60);
  EXPECT_NEAR(engine.time().time - start, 0.25, 1e-6);
  EXPECT_EQ(engine.time().timeScale, 0.25);
}

TEST_F(ShooterTest, PlacementsAndFieldOfView) {
  withPreset();
  frames(1);
  GameObject& me = action->object();
  me.setPosition({0, 0, 0});
  me.lookAt({0, 0, 1});
  action->followLength = 4.0f;
  action->followDistanceMultiplier = 0.5f;
  action->cameraOffset = {1, 0, 0};
  // The distance is 4 * 0.5 = 2 m, and the offset is scaled by it too: 2 m back from z = 10 gives
  // 8, and 2 m sideways from x = 10 gives 12. Passing false places the camera at once.
  action->SetPositionBehind({10, 0, 10}, false);
  EXPECT_NEAR(glm::length(me.position() - glm::vec3(12, 0, 8)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(action->goalPosition - glm::vec3(12, 0, 8)), 0.0f, 1e-4f);

  // Passing true only sets the goal; the frames that follow carry the camera there.
  action->SetPosition({20, 0, 0}, true);
  EXPECT_NEAR(glm::length(me.position() - glm::vec3(12, 0, 8)), 0.0f, 1e-4f)
      << "blending starts from where it is";
  frames(1);
  float d1 = glm::length(me.position() - glm::vec3(20, 0, 0));
  // Still well short after one frame, so the move is a blend and not a delayed jump.
  EXPECT_GT(d1, 0.5f);
  frames(120);
  EXPECT_LT(glm::length(me.position() - glm::vec3(20, 0, 0)), 0.05f);

  bf::Camera* cam = action->camera();
  action->savedFieldOfView = 40.0f;
  action->SetFieldOfView(10.0f, false);
  EXPECT_EQ(cam->fieldOfView, 10.0f);
  // Eased as well: the lens keeps its 10 degrees until a frame runs.
  action->SetFieldOfView(50.0f, true);
  EXPECT_EQ(cam->fieldOfView, 10.0f);
  frames(1);
  EXPECT_GT(cam->fieldOfView, 10.0f);
  EXPECT_LT(cam->fieldOfView, 50.0f);
  // Sets the goal back to the saved 40 degrees and eases there from wherever the zoom stands.
  action->RestoreFieldOfView();
  EXPECT_EQ(action->targetFieldOfView, 40.0f);
  frames(240);
  EXPECT_NEAR(cam->fieldOfView, 40.0f, 0.01f);
}

TEST_F(ShooterTest, FollowModeKeepsTheGoalBehindTheTrackedObjectPlusTheOffset) {
  withPreset();
  frames(1);
  GameObject* thing = engine.createObject("Thing");
  thing->setPosition({0, 0, 50});
  GameObject& me = action->object();
  // Placed straight behind the object on z, so that "behind" means towards smaller z.
  me.setPosition({0, 0, 40});
  me.lookAt({0, 0, 50});
  action->trackedObject = thing->ref();
  action->followMode = true;
  action->followLength = 5.0f;
  action->followDistanceMultiplier = 0.2f;
  action->cameraOffset = {0, 1, 0};
  frames(1);
  EXPECT_EQ(action->lookAtPoint, glm::vec3(0, 0, 50));
  // The distance is 5 * 0.2 = 1 m: one metre back from z = 50 and one up by the offset. The small
  // tolerance allows for the camera's own move in that frame.
  EXPECT_NEAR(glm::length(action->goalPosition - glm::vec3(0, 1, 49)), 0.0f, 0.05f);
}

// A bullet covers metres a frame: the camera rides along with what it follows instead of easing
// after it, and a newly tracked object is eased to, not jumped by.
TEST_F(ShooterTest, FollowModeKeepsUpWithAFastTrackedObject) {
  withPreset();
  frames(1);
  GameObject* bullet = engine.createObject("Fast");
  GameObject& me = action->object();
  me.setPosition({0, 1, -1});
  bullet->setPosition({0, 0, 0});
  action->trackedObject = bullet->ref();
  action->followMode = true;
  action->followLength = 4.0f;
  action->followDistanceMultiplier = 0.25f;
  // Lets the camera take up the new object before it starts to move fast.
  frames(1);
  for (int i = 0; i < 30; ++i) {
    // About what a bullet at 320 m/s covers in a frame, 159 m over the whole loop.
    bullet->setPosition(bullet->position() + glm::vec3(0, 0, 5.3f));
    frames(1);
  }
  // The follow distance is 1 m; a camera that only eased after the object would trail by more than
  // 2 m.
  EXPECT_LT(glm::length(me.position() - bullet->position()), 2.0f);
  GameObject* other = engine.createObject("Other");
  other->setPosition(bullet->position() + glm::vec3(100, 0, 0));
  action->trackedObject = other->ref();
  glm::vec3 before = me.position();
  frames(1);
  // The new object is 100 m away, so riding along with the change of position would move the
  // camera about that far in one frame.
  EXPECT_LT(glm::length(me.position() - before), 20.0f) << "eases towards the new one";
}

// A shot that misses: the bullet is gone while the view still runs. The camera stays behind the
// point where it went, looking on at it, and does not climb over it.
TEST_F(ShooterTest, FollowModeWatchesFromBehindOnceTheTrackedBulletIsGone) {
  withPreset();
  gun->range = 60.0f;
  frames(1);
  gun->Fire();
  frames(1);
  auto bullets = engine.componentsOfType(*bf::TypeOf<bf::Bullet>::info, false);
  ASSERT_EQ(bullets.size(), 1U);
  GameObject& me = action->object();
  me.setPosition(camera->position() + glm::vec3(1, 0, -1));
  action->trackedObject = bullets[0]->object().ref();
  action->followMode = true;
  action->followDistanceMultiplier = 0.3f;
  action->cameraOffset = {0, 1, 0};
  glm::vec3 last{0.0f};
  for (int i = 0; i < 120 && bulletsInFlight() > 0; ++i) {
    last = bullets[0]->object().position();
    frames(1);
  }
  ASSERT_EQ(bulletsInFlight(), 0);
  frames(300);
  glm::vec3 d = me.position() - action->lookAtPoint;
  EXPECT_LT(glm::length(action->lookAtPoint - last), 8.0f);
  EXPECT_LT(d.z, -0.5f) << "behind the point along the flight";
  EXPECT_NEAR(d.y, 1.0f, 0.3f) << "raised by the offset, no more";
  EXPECT_GT(me.forward().z, 0.5f) << "looking on along the flight, not down";
}

// A bullet flying low at a tall target, followed from behind and above: the view turns from the
// bullet just enough to keep the whole target in the picture, the bullet still in it; without a
// target it looks straight at the bullet.
TEST_F(ShooterTest, TheActionViewKeepsTheWholeDetectedTargetInThePicture) {
  engine.setScreenSize(1280, 720);
  withPreset();
  frames(1);
  GameObject* target = engine.createObject("Stag");
  target->setPosition({0, 0, 12});
  GameObject* hitBox = engine.createObject("HitBody", target);
  auto* shape = bf::addComponent<bf::BoxCollider>(*hitBox);
  shape->center = {0, 1.2f, 0};
  shape->size = {0.5f, 2.4f, 1.8f};
  GameObject* bullet = engine.createObject("Bullet");
  bullet->setPosition({0, 0.4f, 7});
  bullet->lookAt({0, 0.4f, 20});
  GameObject& me = action->object();
  me.setPosition({0, 1.4f, 2.8f});
  action->camera()->fieldOfView = 30.0f;
  action->OpenActionView(10.0f);
  action->trackedObject = bullet->ref();
  action->followMode = true;
  action->followLength = 14.0f;
  action->followDistanceMultiplier = 0.3f;
  action->cameraOffset = {0, 1, 0};
  frames(1);
  EXPECT_GT(glm::dot(me.forward(), glm::normalize(bullet->position() - me.position())), 0.999f)
      << "no target yet: straight at the bullet";
  action->detectedObject = target->ref();
  frames(2);
  const bf::Camera& view = *action->camera();
  for (glm::vec3 p : {glm::vec3(0, 2.4f, 12), glm::vec3(0, 0, 12.9f), bullet->position()}) {
    glm::vec3 s = view.worldToScreenPoint(p);
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y << "," << p.z << " at " << s.x << "," << s.y);
    EXPECT_GT(s.z, 0.0f);
    EXPECT_GT(s.y, 0.0f);
    EXPECT_LT(s.y, 720.0f);
    EXPECT_GT(s.x, 0.0f);
    EXPECT_LT(s.x, 1280.0f);
  }
}

// As the game's presets do: a long view and slow motion once a target is near, and the kit's own
// removal hook.
struct LongViewPreset : RecordingPreset {
  void TargetDetected(Ref<GameObject> b, Ref<bf::BulletHitReceiver> t, glm::vec3 p) override {
    RecordingPreset::TargetDetected(b, t, p);
    ActionCam->OpenActionView(10.0f);
    ActionCam->SlowMotionAtOnce(0.1f, 5.0f);
  }
  void BulletRemoved(Ref<GameObject> b) override { ActionPreset::BulletRemoved(b); }
};

// The deer steps out of the way of a bullet that had found it: the view ends as soon after the
// miss as it would after a hit, and the game comes back to speed, instead of the bullet's empty
// landing place filling the screen for the rest of the ten seconds.
TEST_F(ShooterTest, AViewOpenedForADetectedTargetEndsSoonAfterTheBulletMissesIt) {
  withPreset();
  auto* preset = static_cast<LongViewPreset*>(engine.createObject("Long", &action->object())
                                                  ->addComponent(std::make_unique<LongViewPreset>()));
  preset->ActionCam = action->refAs<bf::ActionCamera>();
  action->presets = {preset->refAs<bf::ActionPreset>()};
  RecordingReceiver* deer = target("Deer", {0, 1.6f, 40});
  gun->range = 80.0f;
  frames(1);
  ASSERT_TRUE(gun->Fire());
  for (int i = 0; i < 600 && !action->inAction; ++i) frames(1);
  ASSERT_TRUE(action->inAction) << "the bullet came near the deer";
  deer->object().setPosition({20, 1.6f, 40});
  for (int i = 0; i < 3000 && bulletsInFlight() > 0; ++i) frames(1);
  ASSERT_EQ(bulletsInFlight(), 0);
  const double gone = engine.time().realtimeSinceStartup;
  ASSERT_TRUE(action->inAction);
  while (action->inAction && engine.time().realtimeSinceStartup < gone + 12.0) frames(1);
  EXPECT_NEAR(engine.time().realtimeSinceStartup - gone, bf::ActionPreset::kViewAfterAMiss, 0.05);
  frames(60);
  EXPECT_EQ(engine.time().timeScale, 1.0);
  EXPECT_FALSE(action->hit);
}

TEST_F(ShooterTest, ThePresetForABulletIsTheFixedEntryOrARandomOne) {
  RecordingPreset* first = withPreset();
  auto* second =
      static_cast<RecordingPreset*>(engine.createObject("Second", &action->object())
                                        ->addComponent(std::make_unique<RecordingPreset>()));
  second->ActionCam = action->refAs<bf::ActionCamera>();
  action->presets.push_back(second->refAs<bf::ActionPreset>());
  action->presetIndex = 1;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(action->presetForBullet(), second);
  action->randomPreset = true;
  int picks[2] = {0, 0};
  for (int i = 0; i < 60; ++i) ++picks[action->presetForBullet() == first ? 0 : 1];
  EXPECT_GT(picks[0], 10);
  EXPECT_GT(picks[1], 10);
  action->presets.clear();
  EXPECT_EQ(action->presetForBullet(), nullptr);
  // A bullet with no preset flies and strikes all the same.
  auto* wall = target("Wall", {0, 1.6f, 20}, {10, 10, 0.2f});
  frames(1);
  ASSERT_TRUE(gun->Fire());
  frames(10);
  EXPECT_EQ(wall->hitCount(), 1);
  EXPECT_TRUE(first->calls.empty());
}

TEST_F(ShooterTest, AHiddenActionCameraShowsNoBullet) {
  RecordingPreset* preset = withPreset();
  frames(1);
  // The gun still refers to this camera, so the shot itself has to check that it is active.
  action->object().setActive(false);
  ASSERT_TRUE(gun->Fire());
  EXPECT_TRUE(preset->calls.empty());
}

// --- The scope ---------------------------------------------------------------------------------

TEST_F(ShooterTest, TheScopeZoomsByFieldOfViewHidesTheGunsLooksAndStillFires) {
  auto* mesh = bf::addComponent<bf::MeshRenderer>(gun->object());
  GameObject* holderObject = &gun->object();
  auto* holder = bf::addComponent<bf::WeaponHolder>(*camera);
  holder->guns = {holderObject->ref()};
  auto* scope = bf::addComponent<bf::SniperScope>(*camera);
  scope->zoomLevels = {30, 15, 8};
  scope->weaponHolder = camera->ref();
  // No easing, so the field of view is exact after a single frame.
  scope->ease = 0.0f;
  bf::Camera* cam = camera->getComponent<bf::Camera>();
  // The unzoomed view, to which level 0 must return.
  cam->fieldOfView = 60.0f;
  frames(1);
  struct Step {
    void (bf::SniperScope::*op)();
    int level;
    float fov;
  };
  // Steps in to the narrowest level, where a further step changes nothing, then out by one.
  // Toggling from any zoomed level leaves the scope; toggling again enters at level 1.
  for (Step s : {Step{&bf::SniperScope::ZoomIn, 1, 30}, Step{&bf::SniperScope::ZoomIn, 2, 15},
                 Step{&bf::SniperScope::ZoomIn, 3, 8}, Step{&bf::SniperScope::ZoomIn, 3, 8},
                 Step{&bf::SniperScope::ZoomOut, 2, 15}, Step{&bf::SniperScope::ToggleZoom, 0, 60},
                 Step{&bf::SniperScope::ToggleZoom, 1, 30}}) {
    (scope->*s.op)();
    frames(1);
    EXPECT_EQ(scope->zoomLevel, s.level);
    EXPECT_EQ(cam->fieldOfView, s.fov);
    EXPECT_EQ(mesh->enabled(), s.level == 0) << "the gun is not drawn in front of the scope";
  }
  // Only the renderer is off while zoomed. The gun's object stays active, and a gun on an inactive
  // object would refuse to fire.
  EXPECT_TRUE(gun->Fire()) << "the gun fires from behind the scope";
  scope->SetZoom(true);
  EXPECT_EQ(scope->zoomLevel, 1);
  scope->SetZoom(false);
  EXPECT_EQ(scope->zoomLevel, 0);
  EXPECT_TRUE(mesh->enabled());

  // The held gun's max-zoom stat sets the narrowest level; the middle one is between, evenly in
  // magnification.
  gun->maxZoom = 12.0f;
  scope->maxZoomScale = 0.5f;
  scope->SetZoomLevel(3);
  // 12 * 0.5 = 6 degrees, in place of the 8 in the scope's own list.
  EXPECT_FLOAT_EQ(scope->targetFieldOfView(), 6.0f);
  scope->SetZoomLevel(2);
  // The geometric mean, about 13.4 degrees: from 30 to 13.4 and from 13.4 to 6 the view narrows by
  // the same factor of 2.24. Halfway in degrees would be 18.
  EXPECT_NEAR(scope->targetFieldOfView(), std::sqrt(30.0f * 6.0f), 1e-3f);
  // Aiming slows with the view: 13.4 of 60 degrees gives about 0.22.
  EXPECT_NEAR(scope->sensitivityScale, std::sqrt(30.0f * 6.0f) / 60.0f, 1e-4f);
}

// What the screen overlays show for the camera the view is drawn through: the scope's mask only
// while zoomed through that camera, the blood veil by the filter's intensity, clamped.
TEST_F(ShooterTest, TheOverlaysFollowTheScopeAndTheFilterOfTheActiveCamera) {
  using bf::gfx::ShotPass;
  bf::Camera* view = camera->getComponent<bf::Camera>();
  auto* scope = bf::addComponent<bf::SniperScope>(*camera);
  auto* filter = bf::addComponent<bf::BloodHitFilter>(*camera);
  frames(1);
  EXPECT_FALSE(ShotPass::overlaysOf(view).scope);
  EXPECT_EQ(ShotPass::overlaysOf(view).blood, 0.0f);
  scope->SetZoom(true);
  filter->LightReflect = 0.4f;
  EXPECT_TRUE(ShotPass::overlaysOf(view).scope);
  EXPECT_FLOAT_EQ(ShotPass::overlaysOf(view).blood, 0.4f);
  filter->LightReflect = 3.0f;
  // The intensity was set to 3; the overlay takes at most 1.
  EXPECT_EQ(ShotPass::overlaysOf(view).blood, 1.0f);
  filter->setEnabled(false);
  // A disabled filter shows nothing, although its intensity is still 3.
  EXPECT_EQ(ShotPass::overlaysOf(view).blood, 0.0f);
  // The action camera's view has neither, though the rig is still zoomed.
  withPreset();
  frames(1);
  action->OpenActionView(1.0f);
  bf::Camera* shown = bf::Camera::active(engine);
  EXPECT_EQ(shown, action->camera());
  // The scope belongs to the rig's camera, so the overlays depend on the camera passed in and not
  // on whether some scope is zoomed.
  EXPECT_FALSE(ShotPass::overlaysOf(shown).scope);
  // No camera at all is allowed and means no mask.
  EXPECT_FALSE(ShotPass::overlaysOf(nullptr).scope);
}

}  // namespace
