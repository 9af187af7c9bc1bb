// The shot in the hunt scene: the deer templates' body colliders, the sniper rig's gun, scope and
// filter, and a sniper shot at a spawned deer shown by the action camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "actors/enemyNaviagtorScript.h"
#include "platform/scene/camera.h"
#include "platform/animation/animation.h"
#include "platform/player/first_person.h"
#include "platform/drawables/mesh.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/drawables/drawables.h"
#include "platform/player/shooter.h"
#include "platform/ui/ui.h"
#include "shot/AP_BulletFollowPresetnew.h"
#include "shot/Hit_Body.h"
#include "shot/NewCameraEffectScript.h"
#include "story/GameSceneManager.h"
#include "tests/support/hunt.h"

namespace bf::test {
namespace {

class HuntShotTest : public HuntTest {
 protected:
  GameObject* sniper() const { return at("/SniperPlayer"); }
  ActionCamera* actionCamera() const { return at("/ActionCamera")->getComponent<ActionCamera>(); }
  glm::vec3 partCentre(GameObject* deer, const char* part) const {
    return deer->findChild(part)->getComponent<Collider>()->bounds().center;
  }
  int damageLines() {
    int n = 0;
    for (const auto& l : state.log.pending()) n += l.text.rfind("damage body ", 0) == 0;
    return n;
  }
};

// Shot from the side, each part alone: the head takes three times the bullet's damage, the body
// one and a half, the legs six tenths. The first rifle's body or head shot kills a sniper's deer
// and a leg only wounds it; the walker's deer, under an automatic rifle, take more.
TEST_F(HuntShotTest, DeerPartsTakeTheirOwnShareOfTheDamage) {
  loadHunt(0);
  struct Case {
    const char* tmpl;
    const char* part;
    int damage;
    bool dead;
  };
  const Case cases[] = {{"Deer", "HitHead", 60, true},        {"Deer", "HitBody", 30, true},
                        {"Deer", "HitFrontLegs", 12, false},  {"Deer", "HitHindLegs", 12, false},
                        {"Stag", "HitHead", 60, true},        {"Stag", "HitHindLegs", 12, false},
                        {"AssaultDeer", "HitBody", 30, false}};
  GameObject* shooter = engine.createObject("Shooter");
  auto* gun = addComponent<Gun>(*shooter);
  gun->damage = 20;
  gun->gravityScale = 0.0f;
  gun->fireInterval = 0.0f;
  gun->magazine = gun->ammo = 10;
  gun->useActionCamera = false;
  gun->fireSound.clear();
  float z = 300.0f;  // far from the level's own deer
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tmpl) + " " + c.part);
    GameObject* deer = engine.instantiate(TemplateRef{c.tmpl}, {0, 0, z}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(deer, nullptr) << lastError();
    deer->setActive(true);
    frames(1);
    glm::vec3 aim = partCentre(deer, c.part);
    shooter->setPosition(aim + glm::vec3(8, 0, 0));
    shooter->lookAt(aim);
    ASSERT_TRUE(gun->Fire());
    frames(3);
    auto* damage = deer->getComponent<DamageManager>();
    EXPECT_EQ(damage->lastDamage, c.damage);
    EXPECT_TRUE(damage->bodyHit);
    EXPECT_EQ(damage->dead, c.dead);
    z += 20.0f;
  }
}

// Each hit box of an animal holds the parts of its mesh it stands for (in the rest pose), and
// reaches little past what of the mesh lies in it: a mesh that changes shape without its boxes, or
// a box moved off its part, fails here.
TEST_F(HuntShotTest, HitBoxesFitTheAnimalsShapes) {
  loadHunt(0);
  struct Case {
    const char* tmpl;
    const char* box;
    std::vector<std::string> parts;
    float inside;  // share of those parts' corners inside the box, at least
  };
  const Case cases[] = {{"Deer", "HitHead", {"head"}, 0.85f},
                        {"Deer", "HitBody", {"body"}, 0.97f},
                        {"Deer", "HitFrontLegs", {"shinFL", "shinFR"}, 0.95f},
                        {"Deer", "HitHindLegs", {"shinBL", "shinBR"}, 0.95f},
                        {"Stag", "HitBody", {"body"}, 0.97f},
                        {"Stag", "HitHindLegs", {"shinBL", "shinBR"}, 0.95f},
                        {"Bear", "HitHead", {"head"}, 0.85f},
                        {"Bear", "HitBody", {"body"}, 0.9f},
                        {"Bear", "HitFrontLegs", {"shinFL", "shinFR"}, 0.85f}};
  float z = 300.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tmpl) + " " + c.box);
    GameObject* animal = engine.instantiate(TemplateRef{c.tmpl}, {0, 0, z}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(animal, nullptr) << lastError();
    z += 20.0f;
    GameObject* body = animal->findChild("Body");
    ASSERT_NE(body, nullptr);
    const std::string& mesh = body->getComponent<MeshRenderer>()->mesh;
    const Rig* rig = engine.registry().library<RigLibrary>().forMesh(mesh);
    const auto* parts = engine.registry().library<gfx::MeshLibrary>().parts(mesh);
    ASSERT_TRUE(rig && parts) << mesh << " is not rigged";
    const Bounds box = animal->findChild(c.box)->getComponent<Collider>()->bounds();
    const glm::mat4 toWorld = body->localToWorld();
    auto world = [&](const gfx::Vertex& v) { return glm::vec3(toWorld * glm::vec4(v.position, 1.0f)); };
    auto inBox = [&](glm::vec3 p) {
      return glm::all(glm::greaterThanEqual(p, box.min() - 0.002f)) &&
             glm::all(glm::lessThanEqual(p, box.max() + 0.002f));
    };
    int in = 0, all = 0;
    for (const std::string& name : c.parts) {
      int part = rig->part(name);
      ASSERT_GE(part, 0) << name;
      for (const gfx::Vertex& v : (*parts)[part]->vertices) {
        ++all;
        in += inBox(world(v)) ? 1 : 0;
      }
    }
    EXPECT_GE(static_cast<float>(in) / all, c.inside) << in << " of " << all << " inside";
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const gfx::MeshData* p : *parts) {
      for (const gfx::Vertex& v : p->vertices) {
        glm::vec3 w = world(v);
        if (!inBox(w)) continue;
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
      }
    }
    const float slack = 0.12f * animal->localScale().x;
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GE(box.min()[axis], lo[axis] - slack) << "axis " << axis;
      EXPECT_LE(box.max()[axis], hi[axis] + slack) << "axis " << axis;
    }
    engine.destroy(animal);
  }
}

TEST_F(HuntShotTest, TheSniperRigHoldsTheEquippedGunWithItsTableStatsAScopeAndAFilter) {
  state.store.setInt("SniperGun", 2);
  state.store.setInt("SniperLevelUpdate2", 1);
  loadHunt(0);
  frames(1);
  Gun* gun = activeGunOf(*sniper());
  ASSERT_NE(gun, nullptr);
  EXPECT_EQ(gun->object().name(), "Gun2");
  EXPECT_EQ(gun->damage, 50);
  EXPECT_EQ(gun->magazine, 3);
  EXPECT_EQ(gun->ammo, 3);
  SniperScope* scope = scopeOf(*sniper());
  ASSERT_NE(scope, nullptr);
  scope->SetZoom(true);
  frames(60);
  EXPECT_NEAR(at("/SniperPlayer/Camera")->getComponent<Camera>()->fieldOfView, 30.0f, 0.01f);
  EXPECT_NE(at("/SniperPlayer/Camera")->getComponent<BloodHitFilter>(), nullptr);
  ActionCamera* action = actionCamera();
  ASSERT_EQ(action->presets.size(), 2u);
  EXPECT_NE(dynamic_cast<AP_BulletFollowPresetnew*>(action->presets[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<NewCameraEffectScript*>(action->presets[1].get()), nullptr);
}

// The first deer of level 1, shot in the body: the action camera takes the screen at launch with
// the game at half speed, the deer is hit, every deer flees, and the view hands the screen back
// (to the intro's camera while the first level's story still runs).
TEST_F(HuntShotTest, ASniperShotAtASpawnedDeerIsShownByTheActionCameraInSlowMotion) {
  state.store.setInt("SniperGun", 0);
  loadHunt(0);
  for (int i = 0; i < 12 * kFps && deer().empty(); ++i) frames(1);
  ASSERT_FALSE(deer().empty());
  frames(30);
  GameObject* target = deer().front();
  GameObject* view = at("/SniperPlayer/Camera");
  glm::vec3 before = partCentre(target, "HitBody");
  frames(1);
  glm::vec3 now = partCentre(target, "HitBody");
  glm::vec3 velocity = (now - before) * static_cast<float>(kFps);
  Gun* gun = activeGunOf(*sniper());
  ASSERT_NE(gun, nullptr);
  view->lookAt(gun->aimPoint(now, velocity));
  state.log.take();
  ActionCamera* action = actionCamera();
  action->randomPreset = false;  // the bullet-follow preset: the scene lets each bullet draw one
  action->presetIndex = 0;
  ASSERT_TRUE(gun->Fire());
  EXPECT_TRUE(action->inAction) << "the first look-ahead found the deer";
  EXPECT_EQ(engine.time().timeScale, 0.5);
  frames(1);
  EXPECT_EQ(Camera::active(engine), action->camera()) << "the action camera has the screen";
  int waited = 0;
  while (damageLines() == 0 && waited < 20 * kFps) {
    frames(1);
    ++waited;
  }
  EXPECT_EQ(damageLines(), 1);
  EXPECT_EQ(target->getComponent<DamageManager>()->lastDamage, 30);
  EXPECT_EQ(pref("RunAwwayCall"), 1);
  EXPECT_TRUE(action->hit);
  frames(2 * kFps + 2);
  EXPECT_FALSE(action->inAction);
  EXPECT_FALSE(action->camera()->enabled()) << "the screen goes back to whichever camera had it";
  EXPECT_NE(Camera::active(engine), action->camera());
  frames(kFps);
  EXPECT_EQ(engine.time().timeScale, 1.0);
}

// The wheel steps through the scope's levels, each narrower than the last, and out of it.
TEST_F(HuntShotTest, TheWheelStepsTheScopeInAndOut) {
  loadHunt(1, {}, 0, false);
  GameObject* chute = at("/Parashoot");
  for (int i = 0; i < 40 * kFps && chute->activeSelf(); ++i) frames(1);
  GameObject* view = at("/SniperPlayer/Camera");
  ASSERT_EQ(Camera::active(engine), view->getComponent<Camera>());
  SniperScope* scope = view->getComponent<SniperScope>();
  InputActions* input = inputOf(engine);
  ASSERT_NE(input, nullptr);
  std::vector<float> fields;
  for (int notch = 0; notch < 4; ++notch) {
    input->windowWheel(1.0f);
    frames(kFps);
    fields.push_back(view->getComponent<Camera>()->fieldOfView);
  }
  EXPECT_EQ(scope->zoomLevel, 3) << "no further than the narrowest level";
  EXPECT_GT(fields[0], fields[1]);
  EXPECT_GT(fields[1], fields[2]);
  EXPECT_EQ(fields[2], fields[3]);
  for (int notch = 0; notch < 3; ++notch) {
    input->windowWheel(-1.0f);
    frames(1);
  }
  EXPECT_FALSE(scope->scoped());
}

// A deer's marker sits over the deer as the screen shows it: through the scope's narrow view
// (the deer off to one side, where a marker placed for the plain view would stray far), and
// through the action camera while it has the screen.
TEST_F(HuntShotTest, ADeersMarkerSitsOnItThroughTheScopeAndTheBulletCamera) {
  loadHunt(0);
  auto* intro = engine.findObjectOfType<GameSceneManager>(false);
  ASSERT_NE(intro, nullptr);
  intro->SkipButtonEvent();
  GameObject* chute = at("/Parashoot");
  for (int i = 0; i < 40 * kFps && chute->activeSelf(); ++i) frames(1);
  for (int i = 0; i < 12 * kFps && deer().empty(); ++i) frames(1);
  ASSERT_FALSE(deer().empty());
  frames(30);
  GameObject* target = deer().front();
  auto* ens = target->getComponent<enemyNaviagtorScript>();
  ASSERT_NE(ens, nullptr);
  ASSERT_TRUE(ens->onScreenMarker() && ens->go);
  GameObject& marker = ens->onScreenMarker()->object();
  auto strayPixels = [&] {
    const Camera* drawn = Camera::active(engine);
    glm::vec3 seen = drawn->worldToScreenPoint(ens->go->position());
    glm::vec3 placed = uiPosition(marker);
    return glm::length(glm::vec2(seen) - glm::vec2(placed));
  };
  GameObject* view = at("/SniperPlayer/Camera");
  SniperScope* scope = view->getComponent<SniperScope>();
  scope->SetZoomLevel(2);
  auto* input = sniper()->getComponentInChildren<ShooterInput>();
  ASSERT_NE(input, nullptr);
  for (int i = 0; i < kFps; ++i) {
    input->AimAt(target->position());
    input->SetLook(input->yawDegrees() + 4.0f, input->pitchDegrees());  // the deer left of the middle
    frames(1);
  }
  ASSERT_EQ(Camera::active(engine), view->getComponent<Camera>());
  ASSERT_LT(view->getComponent<Camera>()->fieldOfView, 25.0f);
  ASSERT_TRUE(marker.activeInHierarchy()) << "the deer is in view";
  // A marker is placed in the frame's update, before the views move: it may trail by a frame.
  EXPECT_LT(strayPixels(), 25.0f);

  Gun* gun = activeGunOf(*sniper());
  input->AimAt(gun->aimPoint(partCentre(target, "HitBody"), glm::vec3(0.0f)));
  frames(1);
  ASSERT_TRUE(gun->Fire());
  frames(20);
  ASSERT_EQ(Camera::active(engine), actionCamera()->camera());
  if (marker.activeInHierarchy()) {
    EXPECT_LT(strayPixels(), 25.0f);
  }
}

}  // namespace
}  // namespace bf::test
