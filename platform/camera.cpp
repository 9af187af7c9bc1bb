/*
 * Projects world points to pixels, builds view and projection matrices, and picks the active
 * camera. The pixel projection does its own arithmetic instead of using the matrices. A change to
 * the axes or field of view must therefore reach both.
 */
#include "platform/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine.h"
#include "platform/registry.h"

namespace bf {

glm::vec3 Camera::worldToScreenPoint(glm::vec3 world) const {
  const Engine& e = engine();
  float w = static_cast<float>(e.screenWidth());
  float h = static_cast<float>(e.screenHeight());
  glm::vec3 local = glm::inverse(object().rotation()) * (world - object().position());
  float t = std::tan(glm::radians(fieldOfView) * 0.5f);
  float z = local.z;
  // Points behind the camera come out mirrored, as a perspective divide by a negative z gives.
  float dz = std::abs(z) < 1e-6f ? 1e-6f : z;
  // The field of view is vertical, so only x is divided by the aspect. At 1280x720, local.x = 0
  // gives nx = 0 and pixel 640.
  float nx = local.x / (dz * t * (w / h));
  float ny = local.y / (dz * t);
  return {(nx + 1.0f) * 0.5f * w, (ny + 1.0f) * 0.5f * h, z};
}

glm::mat4 Camera::viewMatrix() const {
  // Object scale is left out, which matches worldToScreenPoint.
  glm::mat4 world = glm::translate(glm::mat4(1.0f), object().position()) * glm::mat4_cast(object().rotation());
  // Our cameras look along +z; a GL view looks along -z.
  return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
  // Agrees with worldToScreenPoint only when aspect is screen width over height.
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

Camera* Camera::active(const Engine& engine) {
  Camera* best = nullptr;
  for (Component* c : engine.componentsOfType(*TypeOf<Camera>::info, false)) {
    auto* cam = static_cast<Camera*>(c);
    if (!cam->isActiveAndEnabled()) continue;
    // On equal depth the later camera in scene order wins: depths 0, 1, 1 pick the third.
    if (!best || cam->depth >= best->depth) best = cam;
  }
  return best;
}

void registerCameraTypes(Registry& registry) {
  registry.component<Camera>("Camera")
      .field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("depth", &Camera::depth)
      .field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace bf
