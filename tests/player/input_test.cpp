// The input layer and the player it moves: presses that live one frame, key shortcuts to on-screen
// controls, the look with its sensitivity and invert settings, aiming that leads a moving target,
// the walking controller, the assault input's start-up step, and the drive's input commands.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "app/game_types.h"
#include "app/drive_input.h"
#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/reflection/expr.h"
#include "platform/player/first_person.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/services/settings.h"
#include "platform/player/shooter.h"
#include "platform/ui/ui.h"
#include "tests/player/rig.h"
#include "tests/support/game_state.h"
#include "tests/support/services.h"
#include "tests/support/temp_dir.h"

namespace {

// At this step 60 frames make one second and 30 make half a second. The walking distances, the
// bullet's flight time and the start-up delay below are all counted in such frames, so changing
// the step changes what those tests expect.
constexpr double kFrame = 1.0 / 60;

// Holds an engine with the world services and an otherwise empty scene, in which each test creates
// what it needs. Input calls go straight to the InputActions service, and frames() then lets the
// scene's components take them.
class InputTest : public ::testing::Test {
 protected:
  InputTest()
      : engine(bf::gameRegistry(), state.log),
        input(bf::test::addWorldServices(engine).get<bf::InputActions>()) {}

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }

  // A sniper-like rig: a view on the root, a camera below it with one gun.
  bf::ShooterInput* rig(glm::vec3 at = {0, 0, 0}) {
    bf::GameObject* root = engine.createObject("Rig");
    // The root stays inactive until the camera and the gun hang below it with their values set, so
    // the rig goes live complete rather than piece by piece.
    root->setActive(false);
    root->setPosition(at);
    auto* view = bf::addComponent<bf::ShooterInput>(*root);
    bf::GameObject* cam = engine.createObject("Camera", root);
    // The eye sits 1.6 above the root. The lead test's target and the drive's aimat point use the
    // same height, which makes straight ahead level for them.
    cam->setLocalPosition({0, 1.6f, 0});
    bf::addComponent<bf::Camera>(*cam);
    bf::GameObject* g = engine.createObject("Gun", cam);
    // Overwritten on each call, so after a second rig this points to the newer gun. A test with
    // two rigs must keep the first pointer itself.
    gun = bf::addComponent<bf::Gun>(*g);
    gun->useActionCamera = false;
    gun->fireInterval = 0.1f;
    gun->magazine = gun->ammo = 50;
    root->setActive(true);
    return view;
  }

  // Settings with the shipped defaults and the player's own values given.
  void settings(const std::string& playerValues) {
    // Both files are written before the load, and the loaded object then replaces the engine's
    // Settings service. Calling this again within a test rewrites the files and swaps the service
    // once more.
    dir.write("shipped/settings.json",
              R"({"input.lookSensitivity": 0.12, "input.invertLook": false})");
    dir.write("player/settings.json", playerValues);
    engine.services().replace(std::make_unique<bf::Settings>(bf::Settings::load(
        dir.path() / "shipped/settings.json", dir.path() / "player/settings.json", state.log)));
  }

  bf::test::GameState state;
  bf::Engine engine;
  bf::InputActions& input;
  bf::Gun* gun = nullptr;
  bf::test::TempDir dir;
};

// A press is good for the frame it is made in. Taking it removes it for other takers but not for
// readers, while held movement lasts until it is changed.
TEST_F(InputTest, PressesLastOneFrameWhetherTakenOrNot) {
  input.pressFire();
  input.pressKey("pause");
  frames(1);
  EXPECT_EQ(input.takeFire(), 0) << "no rig took it in its frame: dropped";
  EXPECT_FALSE(input.keyPressed("pause"));
  input.pressKey("pause");
  EXPECT_TRUE(input.keyPressed("pause"));
  EXPECT_TRUE(input.takeKey("pause"));
  EXPECT_FALSE(input.takeKey("pause")) << "one taker a press";
  EXPECT_TRUE(input.keyPressed("pause")) << "still seen by readers";
  // Held movement stays: the drive's and the keys' together, each part within -1..1.
  input.setMove({0.5f, -0.25f});
  input.setMoveKey('w', true);
  input.setMoveKey('a', true);
  frames(3);
  // The drive gives (0.5, -0.25), and the keys add 1 forward for w and -1 sideways for a. The sum
  // (1.5, -1.25) is then limited to (1, -1). With w released the first part falls back to the
  // drive's 0.5.
  EXPECT_EQ(input.move(), glm::vec2(1.0f, -1.0f));
  input.setMoveKey('w', false);
  EXPECT_EQ(input.move(), glm::vec2(0.5f, -1.0f));
  // Bad numbers are tamed as well: 2 is limited to 1 and a NaN counts as 0. With both keys
  // released the result is the drive's part alone.
  input.setMove({2.0f, NAN});
  input.setMoveKey('a', false);
  EXPECT_EQ(input.move(), glm::vec2(1.0f, 0.0f));
}

TEST_F(InputTest, TheWindowsMouseAndKeysMeanTheirActions) {
  input.windowMouseButton(1, true);
  EXPECT_EQ(input.takeFire(), 1);
  EXPECT_TRUE(input.fireHeld());
  input.windowMouseButton(1, false);
  EXPECT_FALSE(input.fireHeld());
  input.windowMouseButton(3, true);
  EXPECT_EQ(input.takeScope(), bf::InputActions::Scope::Toggle);
  input.windowMouseButton(3, false);
  // The last argument marks a key repeat. The toggle from the mouse button was already taken
  // above, so a request found here could only come from the repeated z.
  input.windowKey("z", true, true);
  EXPECT_EQ(input.takeScope(), bf::InputActions::Scope::None) << "a held key repeats nothing";
  input.windowKey("z", true, false);
  EXPECT_EQ(input.takeScope(), bf::InputActions::Scope::Toggle);
  input.windowKey("d", true, false);
  input.windowKey("s", true, false);
  // The first part is forward and the second is right, so s gives -1 and d gives 1.
  EXPECT_EQ(input.move(), glm::vec2(-1, 1));
  input.windowKey("s", false, false);
  EXPECT_EQ(input.move(), glm::vec2(0, 1));
  input.windowKey("back", true, false);
  input.windowKey("pause", true, true);
  input.windowKey("q", true, false);
  EXPECT_TRUE(input.keyPressed("back"));
  EXPECT_FALSE(input.keyPressed("pause"));
  input.windowMouseMotion(4, -2);
  EXPECT_EQ(input.takeLook(), glm::vec2(4, -2) * bf::InputActions::kDefaultSensitivity);
  input.windowWheel(1);
  EXPECT_EQ(input.takeScope(), bf::InputActions::Scope::Closer);
  // The wheel's sign picks the direction and its size does not matter: -2 asks for Wider just as
  // -1 would, and 0 asks for nothing.
  input.windowWheel(-2);
  EXPECT_EQ(input.takeScope(), bf::InputActions::Scope::Wider);
  input.windowWheel(0);
  EXPECT_EQ(input.takeScope(), bf::InputActions::Scope::None);
}

TEST_F(InputTest, AShortcutPressesTheFirstControlThatCanBePressedOncePerPress) {
  std::vector<std::string> pressed;
  // Makes a button whose click switches off a panel named after it. The panels start active, so an
  // inactive one is the trace of a click on its button.
  auto control = [&](const char* name, bool shown, bool interactable) {
    bf::GameObject* o = engine.createObject(name);
    auto* b = bf::addComponent<bf::Button>(*o);
    b->interactable = interactable;
    bf::Binding bind;
    bind.setActive = true;
    bind.object = engine.createObject(std::string(name) + "Panel")->ref();
    bind.activate = false;
    b->onClick.push_back(bind);
    o->setActive(shown);
    return o;
  };
  bf::GameObject* hidden = control("Close", false, true);
  bf::GameObject* locked = control("Resume", true, false);
  bf::GameObject* pause = control("Pause", true, true);
  for (int i = 0; i < 2; ++i) {
    auto* s =
        bf::addComponent<bf::KeyShortcut>(*engine.createObject("Shortcut" + std::to_string(i)));
    s->keys = {"back", "pause"};
    // The order matters: the hidden button and the one that cannot be used come first, and a
    // shortcut has to pass over both to reach Pause.
    s->buttons = {hidden->ref(), locked->ref(), pause->ref()};
  }
  bf::GameObject* pausePanel = engine.findByPath("/PausePanel");
  frames(1);
  input.pressKey("back");
  frames(1);
  EXPECT_FALSE(pausePanel->activeSelf()) << "pressed once, by one of the two shortcuts";
  pausePanel->setActive(true);
  frames(1);
  EXPECT_TRUE(pausePanel->activeSelf()) << "no press, nothing pressed";
  input.pressKey("pause");
  frames(1);
  EXPECT_FALSE(pausePanel->activeSelf());
  EXPECT_TRUE(engine.findByPath("/ClosePanel")->activeSelf());
  EXPECT_TRUE(engine.findByPath("/ResumePanel")->activeSelf());

  // While an end panel shows, the keys press nothing.
  bf::GameObject* endPanel = engine.createObject("LevelComplete");
  // Both shortcuts get the block, since one without it would still take the key and press Pause.
  // The end panel is active from its creation.
  for (int i = 0; i < 2; ++i) {
    engine.findByPath("/Shortcut" + std::to_string(i))->getComponent<bf::KeyShortcut>()->blockedBy = {
        endPanel->ref()};
  }
  pausePanel->setActive(true);
  frames(1);
  input.pressKey("back");
  frames(1);
  EXPECT_TRUE(pausePanel->activeSelf()) << "blocked by the end panel";
  endPanel->setActive(false);
  // The blocked press did not outlive its frame, so a new one is needed once the end panel is
  // gone.
  input.pressKey("back");
  frames(1);
  EXPECT_FALSE(pausePanel->activeSelf());
}

TEST_F(InputTest, LookTurnsByTheSensitivityAndInvertSettingsAndPitchStopsAtItsLimit) {
  settings(R"({"input.lookSensitivity": 0.5, "input.invertLook": true})");
  bf::ShooterInput* view = rig();
  frames(1);
  // At 0.5 degrees a pixel, 20 px turn the yaw by 10 degrees. The 10 px down make 5 degrees of
  // pitch, and the invert setting flips them to -5.
  input.addLook({20, 10});  // 20 px right, 10 px down
  frames(1);
  EXPECT_NEAR(view->yawDegrees(), 10.0f, 1e-3f);
  EXPECT_NEAR(view->pitchDegrees(), -5.0f, 1e-3f) << "inverted: moving down looks up";
  // 1000 px up would be 500 degrees of pitch after the inversion, so the view must stop at
  // maxPitch.
  input.addLook({0, -1000});
  frames(1);
  EXPECT_NEAR(view->pitchDegrees(), view->maxPitch, 1e-3f);
  // The camera turns with both, the rig only about the up axis.
  bf::GameObject* cam = view->pitchTarget();
  EXPECT_NEAR(cam->eulerAngles().y, 10.0f, 1e-3f);
  EXPECT_NEAR(view->yawTarget()->forward().y, 0.0f, 1e-5f);
  // A level that places the rig turns the view with it.
  view->yawTarget()->setRotation(bf::quatFromEuler({0, 90, 0}));
  input.addLook({2, 0});
  frames(1);
  EXPECT_NEAR(view->yawDegrees(), 91.0f, 1e-3f);
}

TEST_F(InputTest, SettingsOutOfTheirUseFallBackToTheDefaults) {
  // A negative number and a word where a boolean belongs are each ignored in favour of the
  // built-in default.
  settings(R"({"input.lookSensitivity": -3, "input.invertLook": "yes"})");
  EXPECT_FLOAT_EQ(input.lookSensitivity(), bf::InputActions::kDefaultSensitivity);
  EXPECT_FALSE(input.invertLook());
  // With no Settings service at all the default still holds, so input works without one.
  engine.services().remove<bf::Settings>();
  EXPECT_FLOAT_EQ(input.lookSensitivity(), bf::InputActions::kDefaultSensitivity);
}

TEST_F(InputTest, OnlyTheLastLiveViewTakesTheInputAndThePointerIsCapturedWhileItHunts) {
  bf::ShooterInput* first = rig({-5, 0, 0});
  // Saved before the second rig() call replaces the fixture's gun.
  bf::Gun* firstGun = gun;
  bf::ShooterInput* second = rig({5, 0, 0});
  frames(1);
  EXPECT_EQ(input.activeView(), second);
  input.pressFire();
  frames(1);
  EXPECT_EQ(gun->shots(), 1);
  EXPECT_EQ(firstGun->shots(), 0);
  EXPECT_TRUE(input.wantsPointerCaptured());
  auto* cross = bf::addComponent<bf::Crosshair>(second->object());
  // No frame runs between this switch and the check, nor around the camera switches below, so the
  // answer has to follow the scene as it is now and not as the last frame left it.
  cross->setEnabled(false);
  EXPECT_FALSE(input.wantsPointerCaptured()) << "the level flow switched the crosshair off";
  cross->setEnabled(true);
  auto* intro = bf::addComponent<bf::Camera>(*engine.createObject("IntroCamera"));
  intro->depth = 10;
  EXPECT_FALSE(input.wantsPointerCaptured()) << "another camera has the screen";
  intro->setEnabled(false);
  EXPECT_TRUE(input.wantsPointerCaptured());
  engine.setTimeScale(0);
  frames(1);
  EXPECT_FALSE(input.wantsPointerCaptured()) << "paused";
  engine.setTimeScale(1);
  // Switching the later rig off hands the input back to the earlier one with no further call.
  second->object().setActive(false);
  EXPECT_EQ(input.activeView(), first);
  input.pressFire();
  frames(1);
  EXPECT_EQ(firstGun->shots(), 1);
}

// A target on a kinematic-free body moving sideways at 8 m/s, 90 m off: the aim leads it.
class LeadTest : public InputTest {
 protected:
  LeadTest() {
    target = engine.createObject("Target");
    target->setPosition({0, 1.6f, 90});
    auto* box = bf::addComponent<bf::BoxCollider>(*target);
    box->size = {0.8f, 0.8f, 0.8f};
    body = bf::addComponent<bf::Rigidbody>(*target);
    body->useGravity = false;
    receiver = bf::addComponent<bf::BulletHitReceiver>(*target);
    view = rig();
    // At 200 m/s the 90 m take about 0.45 s, in which the target moves 8 * 0.45 = 3.6 m. The box
    // reaches 0.4 m from its middle, so a shot without lead passes well clear of it.
    gun->muzzleSpeed = 200;
    frames(2);
    body->velocity = {8, 0, 0};
    frames(10);
  }
  // Fires, and the hits the target took once the bullet has flown.
  int shootAndCount() {
    input.pressFire();
    // One second, more than twice the flight time. The count returned is the receiver's running
    // total, not the hits of this shot alone.
    frames(60);
    return receiver->hitCount();
  }
  bf::GameObject* target = nullptr;
  bf::Rigidbody* body = nullptr;
  bf::BulletHitReceiver* receiver = nullptr;
  bf::ShooterInput* view = nullptr;
};

TEST_F(LeadTest, AimingWhereItIsMissesAndAimingWithTheLeadHits) {
  bf::AimTarget t = bf::aimTargetOf(*target);
  ASSERT_TRUE(t.hasColliders);
  EXPECT_NEAR(t.velocity.x, 8.0f, 0.05f);
  ASSERT_TRUE(input.aimAt(t.point));
  EXPECT_EQ(shootAndCount(), 0) << "the target moved on while the bullet flew";
  // Sets the speed again before the second shot, so the lead is worked out for 8 m/s whatever the
  // body did in the second that passed.
  body->velocity = {8, 0, 0};
  std::string error;
  ASSERT_TRUE(bf::aimActivePlayerAt(input, *target, error)) << error;
  EXPECT_EQ(shootAndCount(), 1);
}

TEST_F(InputTest, TheWalkerGoesWhereHeFacesAtTheRunPaceAndStandsOnTheGround) {
  bf::GameObject* ground = engine.createObject("Ground");
  // The box is 1 thick and centred at -0.5, which puts its top at 0. A standing rig therefore has
  // its root at height 0.
  ground->setPosition({0, -0.5f, 0});
  bf::addComponent<bf::BoxCollider>(*ground)->size = {200, 1, 200};
  auto rig = bf::test::AssaultRig::build(engine, 1, {0, 2, 0});
  rig.root->setRotation(bf::quatFromEuler({0, 90, 0}));  // facing +x
  rig.root->setActive(true);
  frames(60);
  EXPECT_NEAR(rig.root->position().y, 0.0f, 0.05f) << "fell to the ground";
  // Several frames in a row, because a walker at rest must stay grounded and not flicker between
  // standing and falling.
  for (int i = 0; i < 4; ++i) {
    frames(1);
    EXPECT_TRUE(rig.walker->onGround()) << "frame " << i;
  }
  EXPECT_TRUE(rig.handler->runActive()) << "the start-up step started the run";
  glm::vec3 from = rig.root->position();
  input.setMove({1, 0});
  frames(60);
  glm::vec3 walked = rig.root->position() - from;
  // 60 frames are one second, so the distance walked equals the pace. The 30 frames of the
  // sideways walk below give half of it.
  EXPECT_NEAR(walked.x, rig.walker->pace(), 0.15f);
  EXPECT_NEAR(walked.z, 0.0f, 0.05f);
  input.setMove({0, 1});  // right of +x is -z
  from = rig.root->position();
  frames(30);
  EXPECT_NEAR((rig.root->position() - from).z, -rig.walker->pace() / 2, 0.15f);
  input.setMove({0, 0});
  engine.setTimeScale(0);
  from = rig.root->position();
  input.setMove({1, 1});
  frames(10);
  EXPECT_EQ(rig.root->position(), from) << "no walking while the game stands still";
}

TEST_F(InputTest, TheAssaultInputRegistersSetsWeaponOneAndRunsHalfASecondAfterItStarts) {
  auto rig = bf::test::AssaultRig::build(engine, 3);
  rig.root->setActive(true);
  // 30 frames bring the clock to half a second and the start-up has not run yet. The next frame
  // runs it, and weapon, run and listener registration all appear together.
  frames(30);
  EXPECT_FALSE(rig.input->hasStartedUp());
  EXPECT_EQ(rig.handler->weapon(), 0);
  EXPECT_TRUE(rig.handler->eventListeners().empty());
  frames(1);
  EXPECT_TRUE(rig.input->hasStartedUp());
  EXPECT_EQ(rig.handler->weapon(), 1);
  EXPECT_EQ(rig.handler->currentGun(), rig.guns[0]);
  EXPECT_TRUE(rig.handler->runActive());
  ASSERT_EQ(rig.handler->eventListeners().size(), 1u);
  EXPECT_EQ(rig.handler->eventListeners()[0].get(), rig.input);
  // Weapons count among the guns the holder still has.
  engine.destroy(rig.gunObjects[0]);
  frames(1);
  EXPECT_TRUE(rig.handler->SetWeapon(2));
  EXPECT_EQ(rig.handler->currentGun(), rig.guns[2]);
  EXPECT_FALSE(rig.handler->SetWeapon(3));
}

// The drive's `input` commands: words, ranges and what they need of the active player.
TEST_F(InputTest, DriveCommandsCheckTheirWordsAndThePlayer) {
  bf::Expressions expr(engine);
  auto run = [&](std::vector<std::string> w) { return bf::driveInputCommand(engine, expr, w); };
  struct Case {
    std::vector<std::string> words;
    std::string answer;  // exact, or a prefix ending in '*'
  };
  // Run with no rig in the scene. Words and ranges are checked before the player: 1.5 is refused
  // for its range, while a valid 1 -1 gets as far as the missing player. The key command needs no
  // player.
  const Case before[] = {
      {{"input"}, "error usage: input aim EXPR*"},
      {{"input", "fly"}, "error unknown input command \"fly\" (aim, aimat, fire, zoom, move, key)"},
      {{"input", "fire"}, "error no player is active*"},
      {{"input", "fire", "twice"}, "error usage: input fire"},
      {{"input", "aim", "/Nowhere"}, "error no object \"/Nowhere\""},
      {{"input", "aimat", "1", "2", "x"}, "error \"x\" is not a number"},
      {{"input", "aimat", "1", "2", "3"}, "error no player is active*"},
      {{"input", "move", "1.5", "0"}, "error \"1.5\" is out of the movement range (-1 to 1)"},
      {{"input", "move", "1", "1e50"}, "error \"1e50\" is out of the float range*"},
      {{"input", "move", "1", "-1"}, "error no player is active*"},
      {{"input", "key", "space"}, "error no key \"space\" (the keys are back and pause)"},
      {{"input", "key", "\"back\""}, "ok"},
      {{"input", "zoom", "maybe"}, "error \"maybe\" is neither on nor off"},
  };
  auto check = [&](const Case& c) {
    std::string got = run(c.words);
    // Compares just the text before the asterisk, and prints the whole answer on a mismatch.
    if (!c.answer.empty() && c.answer.back() == '*') {
      EXPECT_EQ(got.substr(0, c.answer.size() - 1), c.answer.substr(0, c.answer.size() - 1)) << got;
    } else {
      EXPECT_EQ(got, c.answer);
    }
  };
  for (const Case& c : before) check(c);
  EXPECT_EQ(input.move(), glm::vec2(0, 0)) << "a refused movement is not held for later";
  rig();
  frames(1);
  // The order counts: the aim is set before the shot, and the frame after the loop fires it. This
  // rig has no SniperScope, hence the refused zoom.
  const Case with[] = {
      {{"input", "move", "1", "-1"}, "ok"},
      {{"input", "zoom", "on"}, "error /Rig has no scope"},
      {{"input", "aimat", "0", "1.6", "50"}, "ok"},
      {{"input", "fire"}, "ok"},
  };
  for (const Case& c : with) check(c);
  EXPECT_EQ(input.move(), glm::vec2(1, -1));
  frames(1);
  EXPECT_EQ(gun->shots(), 1);
  // The aimed point lies at eye height straight ahead, so the direction is +z. The dot product of
  // two unit vectors is 1 when they agree.
  EXPECT_NEAR(glm::dot(input.activeView()->viewGun()->aimDirection(), glm::vec3(0, 0, 1)), 1.0f,
              1e-5f);
}

}  // namespace
