// The two camera presets, hook by hook, against an action camera that records every operation
// they call (and still does it, so that the flags the presets read are the real ones).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/player/shooter.h"
#include "shot/AP_BulletFollowPresetnew.h"
#include "shot/NewCameraEffectScript.h"
#include "tests/support/game_state.h"
#include "tests/support/private_field.h"

namespace {

using bf::GameObject;
using bf::Ref;
using Ops = std::vector<std::string>;

// Calls the camera presets' hooks directly, with no gun or flying bullet, and compares what they
// ask of the action camera with exact lists of text. RecordingActionCamera notes each overridden
// operation and then performs it, so the flags, time scale and field of view that follow are real.
// A test moves the bullet by hand, calls hooks in the order of a shot (Shoot, FirstDetected,
// TargetDetected, TargetHited) or leaves some out, and empties the record with take() between
// them. Frames are stepped mainly to let views and slow motion run out.
std::string v3(glm::vec3 v) {
  char buf[96];
  // Rounding to hundredths keeps float noise out of the exact comparisons: a computed 0.999999
  // prints as 1.
  std::snprintf(buf, sizeof buf, "(%g,%g,%g)", std::round(v.x * 100) / 100,
                std::round(v.y * 100) / 100, std::round(v.z * 100) / 100);
  return buf;
}
std::string num(float f) {
  char buf[32];
  // %g keeps six significant digits, so 0.015f, which no float holds exactly, still prints as
  // 0.015.
  std::snprintf(buf, sizeof buf, "%g", f);
  return buf;
}

// Presets hold this through a reference to the base type, so an operation is recorded only if it
// is virtual and overridden here. The entry is written before the base runs; if a base operation
// came to call another overridden one, that would show as an extra entry after it and break the
// exact lists.
struct RecordingActionCamera : bf::ActionCamera {
  Ops ops;
  void SetPosition(glm::vec3 p, bool blend) override {
    ops.push_back("place " + v3(p) + (blend ? " blend" : " at once"));
    ActionCamera::SetPosition(p, blend);
  }
  void SetPositionBehind(glm::vec3 p, bool blend) override {
    ops.push_back("place behind " + v3(p) + (blend ? " blend" : " at once"));
    ActionCamera::SetPositionBehind(p, blend);
  }
  void OpenActionView(float s) override {
    ops.push_back("view " + num(s));
    ActionCamera::OpenActionView(s);
  }
  void SlowMotion(float scale, float s) override {
    ops.push_back("slow " + num(scale) + " for " + num(s));
    ActionCamera::SlowMotion(scale, s);
  }
  void SlowMotionAtOnce(float scale, float s) override {
    ops.push_back("slow at once " + num(scale) + " for " + num(s));
    ActionCamera::SlowMotionAtOnce(scale, s);
  }
  void SetFieldOfView(float f, bool blend) override {
    ops.push_back("fov " + num(f) + (blend ? " blend" : " at once"));
    ActionCamera::SetFieldOfView(f, blend);
  }
  void RestoreFieldOfView() override {
    ops.push_back("restore fov");
    ActionCamera::RestoreFieldOfView();
  }
};

class PresetTest : public ::testing::Test {
 protected:
  PresetTest() : engine(bf::gameRegistry(), state.log) {
    GameObject* camObject = engine.createObject("ActionCamera");
    camObject->setPosition({0, 5, -20});
    camObject->lookAt({0, 5, 0});
    auto* c = bf::addComponent<bf::Camera>(*camObject);
    c->fieldOfView = 40.0f;
    // Starts disabled, so a camera found enabled later means an action view has taken the screen.
    c->setEnabled(false);
    // Added under ActionCamera's type info, as the recorder is a type of this test alone and the
    // presets refer to the base type.
    cam = static_cast<RecordingActionCamera*>(camObject->addComponent(
        std::make_unique<RecordingActionCamera>(), bf::TypeOf<bf::ActionCamera>::info));
    cam->followLength = 4.0f;
    // The bullet flies along +z: its right is world right.
    bullet = engine.createObject("Bullet");
    bullet->lookAt({0, 0, 1});
    GameObject* deer = engine.createObject("Deer");
    // Two receivers on one deer, for the shot whose path finds both.
    head = bf::addComponent<bf::BulletHitReceiver>(*engine.createObject("Head", deer));
    body = bf::addComponent<bf::BulletHitReceiver>(*engine.createObject("Body", deer));
    follow = bf::addComponent<AP_BulletFollowPresetnew>(*engine.createObject("Follow"));
    closeUp = bf::addComponent<NewCameraEffectScript>(*engine.createObject("CloseUp"));
    follow->ActionCam = cam->refAs<bf::ActionCamera>();
    closeUp->ActionCam = cam->refAs<bf::ActionCamera>();
    // The frame starts the new components before any hook is called; taking the log then leaves
    // errorLines() with what the hooks write.
    frames(1);
    state.log.take();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
  }
  Ref<GameObject> b() { return bullet->ref(); }
  Ref<bf::BulletHitReceiver> r(bf::BulletHitReceiver* x) {
    return x->refAs<bf::BulletHitReceiver>();
  }
  // Empties the record, so each comparison covers only the operations since the last take().
  Ops take() {
    Ops out = cam->ops;
    cam->ops.clear();
    return out;
  }
  // Drains the whole log. The close-up preset writes its hooks' names at error level, and these
  // lines are how the tests see them.
  std::vector<std::string> errorLines() {
    std::vector<std::string> out;
    for (auto& l : state.log.take()) {
      if (l.level == bf::LogLevel::Error) out.push_back(l.text);
    }
    return out;
  }

  // Must stay above engine, which is built with state.log and has to be destroyed before it.
  bf::test::GameState state;
  bf::Engine engine;
  RecordingActionCamera* cam = nullptr;
  GameObject* bullet = nullptr;
  bf::BulletHitReceiver* head = nullptr;
  bf::BulletHitReceiver* body = nullptr;
  AP_BulletFollowPresetnew* follow = nullptr;
  NewCameraEffectScript* closeUp = nullptr;
};

// --- The bullet-follow preset ------------------------------------------------------------------

TEST_F(PresetTest, BulletFollowShotThatHitsNothingPlacesTheCameraAboveAndOpensNoView) {
  bf::test::setPrivateField(*follow, "detected", true);  // as a shot before this one left it
  // A view left open by an earlier shot: Shoot has to clear this as well as the preset's own flag.
  cam->inAction = true;
  follow->Shoot(b());
  EXPECT_EQ(take(), Ops{"place (0,1,0) at once"});
  EXPECT_FALSE(follow->placedForShot());
  EXPECT_EQ(cam->targetFieldOfView, 30.0f);
  EXPECT_FALSE(cam->inAction);
  EXPECT_EQ(cam->trackedObject.get(), bullet);
  // Half a second of frames shows that no view opens late and no slow motion sets in.
  frames(30);
  EXPECT_FALSE(cam->camera()->enabled());
  EXPECT_EQ(engine.time().timeScale, 1.0);
}

TEST_F(PresetTest, BulletFollowWholeShotRunsEachHookInTurn) {
  struct Step {
    const char* hook;
    glm::vec3 bulletAt;
    Ops ops;
  };
  // Placements at detection are one unit to the bullet's right and one behind it, so with the
  // bullet at z = 10 the place is (1,0,9). The impact's entry differs: the bullet is at 20, yet
  // the camera is sent back to (1,0,-1).
  const std::vector<Step> steps = {
      {"Shoot", {0, 0, 0}, {"place (0,1,0) at once"}},
      // Two receivers found at launch: only the first places the camera.
      {"FirstDetected head",
       {0, 0, 0},
       {"view 10", "slow at once 0.5 for 3", "place (1,0,-1) at once"}},
      {"FirstDetected body", {0, 0, 0}, {}},
      {"TargetDetected", {0, 0, 10}, {"view 10", "slow 0.015 for 5", "place (1,0,9) blend"}},
      {"TargetHited",
       {0, 0, 20},
       {"view 2", "slow at once 0.1 for 1.6", "place (1,0,-1) blend", "restore fov"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.hook);
    bullet->setPosition(s.bulletAt);
    std::string hook = s.hook;
    if (hook == "Shoot") follow->Shoot(b());
    if (hook == "FirstDetected head") follow->FirstDetected(b(), r(head), {0, 1, 30});
    if (hook == "FirstDetected body") follow->FirstDetected(b(), r(body), {0, 1, 31});
    if (hook == "TargetDetected") follow->TargetDetected(b(), r(head), {0, 1, 30});
    if (hook == "TargetHited") follow->TargetHited(b(), r(head), {0, 1, 30});
    // Taken on every step, even where the list is empty: that is the proof that the second
    // receiver moved nothing.
    EXPECT_EQ(take(), s.ops);
    if (hook == "FirstDetected head") {
      EXPECT_TRUE(follow->placedForShot());
      EXPECT_TRUE(cam->followMode);
      EXPECT_EQ(cam->followDistanceMultiplier, 0.2f);
      EXPECT_EQ(cam->cameraOffset, glm::vec3(1, 0, 0));
      // Already true with no frame run since the hook, which is what "at once" means here.
      EXPECT_EQ(engine.time().timeScale, 0.5);
    }
    if (hook == "FirstDetected body") {
      EXPECT_TRUE(cam->detected) << "the base runs for the second receiver too";
      EXPECT_EQ(cam->detectedObject.get(), body->rootObject.get());
    }
    if (hook == "TargetDetected") {
      EXPECT_EQ(cam->followDistanceMultiplier, 0.3f);
      EXPECT_EQ(cam->cameraOffset, glm::vec3(0, 1, 0)) << "replaced, not added";
    }
  }
  EXPECT_EQ(cam->trackedObject.get(), nullptr);
  EXPECT_FALSE(cam->followMode);
  EXPECT_TRUE(cam->hit);
  EXPECT_EQ(cam->hitPoint, glm::vec3(0, 1, 30));
  // 40 is the field of view the fixture gave the camera.
  EXPECT_EQ(cam->targetFieldOfView, 40.0f) << "restored";
  EXPECT_FLOAT_EQ(engine.time().timeScale, 0.1f);
  // The action view ends 2 s of real time after the impact, and the game eases back to 1.
  frames(118);
  // 118 frames fall just short of the view's 2 seconds and 122 just past them. Counted in slowed
  // game time, the view would still be open by then.
  EXPECT_TRUE(cam->inAction);
  frames(4);
  EXPECT_FALSE(cam->inAction);
  EXPECT_FALSE(cam->detected);
  frames(30);
  // 152 frames after the impact, about 2.5 real seconds, the 1.6 seconds of slow motion are over
  // too, and the scale has come to exactly 1.
  EXPECT_EQ(engine.time().timeScale, 1.0);
}

TEST_F(PresetTest, BulletFollowHitWithoutDetectionJumpsBehindTheHitPointAndLooksAtIt) {
  for (float zoom : {1.0f, 2.0f}) {
    SCOPED_TRACE(zoom);
    follow->ZoomMulti = zoom;
    follow->Shoot(b());
    take();
    // At zoom 1 the expected place, 30 - 5 = 25, is also where the bullet is. Zoom 2 expects 30 -
    // 10 = 20, which tells a scaled distance from the hit point apart from the bullet's own
    // position.
    bullet->setPosition({0, 1, 25});
    follow->TargetHited(b(), r(head), {0, 1, 30});
    EXPECT_EQ(take(), (Ops{"view 2", "slow at once 0.1 for 1.6",
                           "place " + v3({0, 1, 30 - 5 * zoom}) + " at once"}));
    // The narrow field of view stays, as this path records no "restore fov".
    EXPECT_EQ(cam->targetFieldOfView, 10.0f);
    EXPECT_EQ(cam->lookAtPoint, glm::vec3(0, 1, 30));
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0.1f);
    EXPECT_EQ(cam->trackedObject.get(), nullptr);
    // Closes the view by hand, so the second zoom doesn't begin inside the first one's action
    // view.
    cam->EndActionView();
  }
}

TEST_F(PresetTest, BulletFollowZoomMultiScalesTheSideAndBackPlacement) {
  follow->ZoomMulti = 2.0f;
  follow->Shoot(b());
  take();
  follow->FirstDetected(b(), r(head), {0, 1, 30});
  // Entry 2 is the placement, after the view and the slow motion; an operation added or dropped
  // before it shifts the index.
  EXPECT_EQ(take()[2], "place (2,0,-2) at once");
  bullet->setPosition({0, 0, 10});
  follow->TargetDetected(b(), r(head), {0, 1, 30});
  EXPECT_EQ(take()[2], "place (2,0,8) blend");
}

TEST_F(PresetTest, BulletFollowOffsetGrowsEachShotUntilAnActionViewEnds) {
  for (int shot = 1; shot <= 3; ++shot) {
    follow->Shoot(b());
    follow->FirstDetected(b(), r(head), {0, 1, 30});
    // First detection adds the bullet's right to the offset already there, and a new shot doesn't
    // clear it: 1, 2, then 3 along x.
    EXPECT_EQ(cam->cameraOffset, glm::vec3(static_cast<float>(shot), 0, 0)) << "shot " << shot;
  }
  // First detection opens a view of 10 seconds; two frames more let it end, and that end is what
  // sets the offset back to zero.
  frames(10 * 60 + 2);
  EXPECT_FALSE(cam->inAction);
  EXPECT_EQ(cam->cameraOffset, glm::vec3(0.0f));
  follow->Shoot(b());
  follow->FirstDetected(b(), r(head), {0, 1, 30});
  EXPECT_EQ(cam->cameraOffset, glm::vec3(1, 0, 0));
}

TEST_F(PresetTest, BulletFollowSkipsItsDetectionAfterAHit) {
  follow->Shoot(b());
  // Set by hand, so the preset sees a hit already made without TargetHited having run.
  cam->hit = true;
  take();
  follow->TargetDetected(b(), r(head), {0, 1, 30});
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(cam->detected) << "the base still runs";
}

// --- The close-up preset -----------------------------------------------------------------------

TEST_F(PresetTest, CloseUpShotDetectionAndHit) {
  // Off the origin, so that the placement below shows the camera put at the bullet itself.
  bullet->setPosition({0, 1, 2});
  closeUp->Shoot(b());
  EXPECT_EQ(take(), (Ops{"slow at once 0.1 for 4", "place (0,1,2) at once"}));
  EXPECT_TRUE(cam->followMode);
  EXPECT_EQ(cam->targetFieldOfView, 20.0f);
  EXPECT_EQ(cam->trackedObject.get(), bullet);
  EXPECT_FALSE(cam->inAction);
  EXPECT_FLOAT_EQ(engine.time().timeScale, 0.1f) << "slowed from the shot on, though no view opens";

  // No view is open yet, and that lets this hook ease the slowdown and widen the field of view;
  // the next test covers the other case.
  closeUp->FirstDetected(b(), r(head), {0, 1, 30});
  EXPECT_EQ(take(), Ops{"slow 0.5 for 1"});
  EXPECT_EQ(cam->targetFieldOfView, 50.0f);

  closeUp->TargetDetected(b(), r(head), {0, 1, 30});
  EXPECT_EQ(take(), (Ops{"slow at once 0.02 for 3", "place behind (0,1,30) at once", "view 3",
                         "fov 50 blend"}));
  EXPECT_EQ(cam->lookAtPoint, glm::vec3(0, 1, 30));
  EXPECT_FALSE(cam->followMode);
  // Kept to show that the impact leaves the camera here, since the detection has already placed it
  // behind the hit point.
  glm::vec3 waiting = cam->object().position();

  closeUp->TargetHited(b(), r(head), {0, 1, 30});
  EXPECT_EQ(take(), (Ops{"view 3", "slow at once 0.01 for 3"}))
      << "the camera stays where it waited";
  EXPECT_EQ(cam->object().position(), waiting);
  EXPECT_EQ(cam->trackedObject.get(), nullptr);
  EXPECT_FLOAT_EQ(engine.time().timeScale, 0.01f);
  // Just short of the 3 seconds (180 frames) asked for at the hit, so the scale must not have
  // begun to rise.
  frames(174);  // 2.9 real seconds
  EXPECT_FLOAT_EQ(engine.time().timeScale, 0.01f);
  EXPECT_EQ(errorLines(),
            (std::vector<std::string>{"Shoot", "FirstDetected", "TargetDetected", "TargetHited"}));
}

TEST_F(PresetTest, CloseUpFirstDetectionDuringAViewOnlyRunsTheBase) {
  closeUp->Shoot(b());
  // Opened by hand, because the close-up's Shoot opens none. The take() after it drops the "view
  // 5" entry this leaves.
  cam->OpenActionView(5.0f);
  take();
  closeUp->FirstDetected(b(), r(head), {0, 1, 30});
  EXPECT_TRUE(take().empty());
  // Still the 20 set by Shoot; a first detection outside a view would have made it 50.
  EXPECT_EQ(cam->targetFieldOfView, 20.0f);
  EXPECT_TRUE(cam->detected);
}

TEST_F(PresetTest, CloseUpHitWithoutDetectionPlacesTheCameraBehindThePointFirst) {
  closeUp->Shoot(b());
  take();
  // TargetDetected was left out, so nothing has placed the camera behind the point yet. The hit
  // has to do so itself, before it opens the view.
  closeUp->TargetHited(b(), r(head), {0, 1, 30});
  EXPECT_EQ(take(), (Ops{"place behind (0,1,30) at once", "view 3", "slow at once 0.01 for 3"}));
}

// --- Without an action camera ----------------------------------------------------------------

TEST_F(PresetTest, PresetsWithoutAnActionCameraDoNothingButTheCloseUpsLogLines) {
  follow->ActionCam = {};
  closeUp->ActionCam = {};
  for (bf::ActionPreset* p :
       {static_cast<bf::ActionPreset*>(follow), static_cast<bf::ActionPreset*>(closeUp)}) {
    p->Shoot(b());
    p->FirstDetected(b(), r(head), {0, 1, 30});
    p->TargetDetected(b(), r(head), {0, 1, 30});
    p->TargetHited(b(), r(head), {0, 1, 30});
  }
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(cam->detected);
  EXPECT_FALSE(cam->hit);
  EXPECT_EQ(engine.time().timeScale, 1.0);
  // FirstDetected is missing here, though the run with a camera logs it: without one, that hook
  // ends before its log line. The bullet-follow preset adds no lines at all.
  EXPECT_EQ(errorLines(), (std::vector<std::string>{"Shoot", "TargetDetected", "TargetHited"}));
}

}  // namespace
