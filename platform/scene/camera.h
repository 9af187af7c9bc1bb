#pragma once
// Cameras: a perspective projection from the object's transform. The renderer draws through the
// highest-depth enabled camera that is active in the hierarchy.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/object.h"

namespace bf {

class Registry;

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0.0f;
  glm::vec4 backgroundColor{0.55f, 0.68f, 0.80f, 1.0f};

  // Screen position in pixels (x right, y up from the lower left) and z the distance in front.
  glm::vec3 worldToScreenPoint(glm::vec3 world) const;
  glm::mat4 viewMatrix() const;        // right-handed view for the renderer
  glm::mat4 projectionMatrix(float aspect) const;

  ~Camera() override;
  void onEnable() override;
  void onDisable() override;

  // The camera the view is drawn through, or null.
  static Camera* active(const class Engine& engine);

 private:
  class Engine* listedIn_ = nullptr;  // the engine whose liveCameras hold this one
};

void registerCameraTypes(Registry& registry);

}  // namespace bf
