#pragma once
// Animals and people turn to face a point about the upright axis only: a target up or down a
// slope (a run-away point under the ground's height, a hunter on a rise) must not tip them over.
#include <glm/vec3.hpp>

#include "platform/scene/object.h"

inline void faceLevel(bf::GameObject& o, glm::vec3 point) {
  point.y = o.position().y;
  const glm::vec3 d = point - o.position();
  if (d.x * d.x + d.z * d.z < 1e-8f) return;  // straight above or below: keep the heading
  o.lookAt(point);
}
