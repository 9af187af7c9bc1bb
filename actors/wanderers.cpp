/*
 * Drives wandering creatures and the areas that spawn them. An Enemy alternates between running to
 * a random spot and standing idle, turning, moving and falling a little in each update. An
 * EnemySpawner counts its living copies and, when active and below its limit, places another on
 * the ground once enough time has passed. Both draw on the engine's random generator, whose
 * whole-number ranges leave out the upper end.
 */
#include "actors/wanderers.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/animation/animation.h"
#include "platform/scene/engine.h"
#include "platform/physics/physics.h"
#include "platform/player/shooter.h"

namespace {

// Interpolation factors of 1 or more land on the target at once.
float factor(double f) { return static_cast<float>(std::clamp(f, 0.0, 1.0)); }

}  // namespace

void Enemy::onCreate() {
  // Without an assigned Myself the creature animates its own object. This has to come before the
  // animation lookup below, which uses Myself without testing it.
  if (!Myself) Myself = object().ref();
  if (auto* cc = getComponent<bf::CharacterController>()) {
    characterController = cc->refAs<bf::CharacterController>();
  }
  if (auto* anim = Myself->getComponent<bf::Animation>()) anim->PlayQueued(IdlePose);
}

bool Enemy::GroundChecking() {
  // A collider is required even when the controller could answer, because without one the method
  // returns false first. The ray starts at the centre of the collider's bounds, so
  // DistanceToGround is measured from there and not from the feet.
  auto* collider = getComponent<bf::Collider>();
  if (!collider) return false;
  if (characterController && characterController->isGrounded()) return true;
  bf::PhysicsWorld* world = bf::physicsOf(engine());
  if (!world) return false;
  return world
      ->raycast(collider->bounds().center, {0, -1, 0}, DistanceToGround + 0.1f, {false, &object()})
      .has_value();
}

void Enemy::onUpdate() {
  bf::Random& random = engine().random();
  // A period of N lasts N further updates before the next choice, so its real length depends on
  // the frame rate. The period is 100 to 499, state is 0 or 1, and the target lies around the
  // world origin, not around the creature.
  if (timethink <= 0) {
    targetPosition = {static_cast<float>(random.range(-200, 200)), 0.0f,
                      static_cast<float>(random.range(-200, 200))};
    timethink = random.range(100, 500);
    state = random.range(0, 2);
  } else {
    --timethink;
  }
  isGrounded = GroundChecking();

  bf::GameObject& self = object();
  const glm::vec3 here = self.position();
  // Levelling the target with the creature keeps the direction horizontal, so it never tilts. The
  // length test below avoids normalising a zero vector once the target is reached.
  targetPosition.y = here.y;
  glm::vec3 toTarget = targetPosition - here;
  glm::vec3 direction = glm::length(toTarget) > 1e-6f ? glm::normalize(toTarget) : glm::vec3(0.0f);

  auto* damage = getComponent<bf::DamageManager>();
  const bool dead = damage && damage->dead;
  const bool hit = damage && damage->hit;
  const double dt = engine().time().deltaTime;
  // A dead creature keeps its heading, while one that is hit or idle still turns. At 0.02 s per
  // frame the factor is 0.1, a tenth of the remaining turn.
  if (!dead && glm::length(direction) > 0.0f) {
    glm::quat want = bf::quatFromEuler(
        {0.0f, glm::degrees(std::atan2(direction.x, direction.z)), 0.0f});
    self.setRotation(glm::slerp(self.rotation(), want, factor(dt * 5.0)));
  }

  bf::Animation* anim = Myself ? Myself->getComponent<bf::Animation>() : nullptr;
  if (dead || hit) {
    moveDirection = glm::vec3(0.0f);
  } else if (state == 0) {
    if (anim) anim->CrossFade(RunPose, 0.3f);
    moveDirection = glm::mix(moveDirection, direction, factor(dt * Slip));
  } else {
    if (anim) anim->CrossFade(IdlePose, 0.3f);
    moveDirection = glm::vec3(0.0f);
  }

  // Set after the branches above, so falling goes on even for a creature that is hit, dead or
  // idle.
  moveDirection.y = fallvelocity;
  glm::vec3 motion = moveDirection * Speed * static_cast<float>(dt);
  if (characterController) {
    characterController->move(motion);
  } else {
    self.setPosition(here + motion);
  }
  if (!isGrounded) fallvelocity -= GravityMult * 90.0f * static_cast<float>(dt);
}

void EnemySpawner::onCreate() {
  indexSpawn = pickIndex();
  // Starting the clock at creation makes the first copy wait a full TimeSpawn too.
  timetemp = static_cast<float>(engine().time().time);
}

// The 0 for an empty list is not a valid index; onUpdate's range check turns it away.
int EnemySpawner::pickIndex() {
  return Objectman.empty() ? 0 : engine().random().range(0, static_cast<int>(Objectman.size()));
}

// A whole number from -h up to but excluding h, h being half the scale truncated; 0 when h is 0.
int EnemySpawner::offset(float scale) {
  // A scale of 5 gives 2.5, cut to 2, so the result is one of -2, -1, 0 and 1.
  int h = static_cast<int>(std::trunc(scale / 2.0f));
  if (h <= 0) return 0;
  return engine().random().range(-h, h);
}

int EnemySpawner::ObjectExistCheck() {
  int n = 0;
  for (const auto& copy : spawnList) n += copy ? 1 : 0;
  return n;
}

// Without a physics world, or with no hit within 1000 units below, the point comes back unchanged
// and the copy appears at that height.
glm::vec3 EnemySpawner::DetectGround(glm::vec3 point) {
  bf::PhysicsWorld* world = bf::physicsOf(engine());
  if (!world) return point;
  auto hit = world->raycast(point, {0, -1, 0}, 1000.0f);
  return hit ? hit->point : point;
}

void EnemySpawner::onUpdate() {
  OnActive = false;
  const glm::vec3 here = object().position();
  const glm::vec3 scale = object().localScale();
  if (PlayerEnter) {
    for (bf::GameObject* player : engine().findAllWithTag(PlayerTag)) {
      if (glm::distance(player->position(), here) < scale.x) OnActive = true;
    }
    // Leaves before counting, so ObjectsNumber keeps its last value while no player is near.
    if (!OnActive) return;
  } else {
    OnActive = true;
  }
  ObjectsNumber = ObjectExistCheck();
  if (indexSpawn < 0 || indexSpawn >= static_cast<int>(Objectman.size()) || Objectman[indexSpawn].empty() ||
      ObjectsNumber >= MaxObject) {
    return;
  }
  const double now = engine().time().time;
  // The clock restarts only here. Time spent inactive or at the limit counts towards the wait, so
  // a copy can appear at once when the area becomes active again.
  if (now > static_cast<double>(timetemp) + TimeSpawn) {
    timetemp = static_cast<float>(now);
    glm::vec3 point = here + glm::vec3(static_cast<float>(offset(scale.x)), 0.0f,
                                       static_cast<float>(offset(scale.z)));
    point = DetectGround(point);
    if (bf::GameObject* copy = engine().instantiate(Objectman[indexSpawn], point, glm::quat(1, 0, 0, 0))) {
      spawnList.push_back(copy->ref());
    }
    indexSpawn = pickIndex();
  }
}
