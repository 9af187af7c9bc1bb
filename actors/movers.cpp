/*
 * Walks an object round a loop of waypoints and spins others about one axis, a little on each
 * update. The patrol steps towards its current point or, once near, moves the counter on; it then
 * turns towards whichever point the counter names, so the turn begins in the frame of arrival. The
 * spinners read back their own angle, add the frame's share and write all three angles.
 */
#include "actors/movers.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/scene/engine.h"

namespace {

// The rotation that looks from `from` towards `to`, as GameObject::lookAt turns an object.
glm::quat lookRotation(glm::vec3 from, glm::vec3 to, glm::quat fallback) {
  glm::vec3 dir = to - from;
  // Points this close give no direction, and normalizing a zero vector would yield NaN.
  if (glm::length(dir) < 1e-6f) return fallback;
  dir = glm::normalize(dir);
  // Yaw is measured from +z towards +x, so a direction of (1, 0, 0) gives 90 degrees; pitch is
  // negated, so looking up is negative.
  float yaw = std::atan2(dir.x, dir.z);
  float pitch = -std::asin(glm::clamp(dir.y, -1.0f, 1.0f));
  return bf::quatFromEuler({glm::degrees(pitch), glm::degrees(yaw), 0.0f});
}

}  // namespace

glm::vec3 moveTowards(glm::vec3 from, glm::vec3 goal, float step) {
  glm::vec3 d = goal - from;
  float distance = glm::length(d);
  // With step 1 and 0.4 left it lands on the goal; with 5 left it covers a fifth of the way.
  if (distance <= step || distance < 1e-6f) return goal;
  return from + d / distance * step;
}

void ObjectMoveToScript::onCreate() {
  if (counter < 0 || counter >= static_cast<int>(MoveToPoints.size()) || !MoveToPoints[counter]) return;
  object().lookAt(MoveToPoints[counter]->position());
}

void ObjectMoveToScript::onUpdate() {
  if (MoveToPoints.empty()) return;
  // The list is public and may have become shorter than the counter; the patrol then starts over.
  if (counter < 0 || counter >= static_cast<int>(MoveToPoints.size())) counter = 0;
  const bf::Ref<bf::GameObject>& point = MoveToPoints[counter];
  if (!point) return;
  bf::GameObject& self = object();
  if (glm::distance(self.position(), point->position()) > kReached) {
    self.setPosition(moveTowards(self.position(), point->position(), kStep));
  } else {
    counter = (counter + 1) % static_cast<int>(MoveToPoints.size());
  }
  const bf::Ref<bf::GameObject>& next = MoveToPoints[counter];
  if (!next) return;
  glm::quat want = lookRotation(self.position(), next->position(), self.rotation());
  // The frame time serves as the blend fraction: a 0.02 s frame closes 2% of the remaining angle,
  // so the turn slows as it nears its aim. The upper limit keeps a long frame from turning past
  // it.
  float t = glm::clamp(static_cast<float>(engine().time().deltaTime), 0.0f, 1.0f);
  self.setRotation(glm::slerp(self.rotation(), want, t));
}

void roateAlongZScript::onUpdate() {
  glm::vec3 e = object().eulerAngles();
  object().setEulerAngles({0.0f, 0.0f, e.z + rotateSpeedz * static_cast<float>(engine().time().deltaTime)});
}

void rotatealongYScript::onUpdate() {
  glm::vec3 e = object().eulerAngles();
  object().setEulerAngles({0.0f, e.y + rotateSpeedz * static_cast<float>(engine().time().deltaTime), 0.0f});
}

void rotationScriptHelper::onUpdate() {
  glm::vec3 e = object().eulerAngles();
  object().setEulerAngles({0.0f, e.y + rotateSpeedy * static_cast<float>(engine().time().deltaTime), -180.0f});
}
