#include "platform/scene/camera.h"

#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/engine.h"
#include "platform/scene/registry.h"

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
  float nx = local.x / (dz * t * (w / h));
  float ny = local.y / (dz * t);
  return {(nx + 1.0f) * 0.5f * w, (ny + 1.0f) * 0.5f * h, z};
}

glm::mat4 Camera::viewMatrix() const {
  glm::mat4 world = glm::translate(glm::mat4(1.0f), object().position()) * glm::mat4_cast(object().rotation());
  // Our cameras look along +z; a GL view looks along -z.
  return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

Camera::~Camera() {
  if (listedIn_) std::erase(listedIn_->liveCameras, static_cast<Component*>(this));
}

void Camera::onEnable() {
  if (listedIn_) return;
  listedIn_ = &engine();
  listedIn_->liveCameras.push_back(this);
}

void Camera::onDisable() {
  if (!listedIn_) return;
  std::erase(listedIn_->liveCameras, static_cast<Component*>(this));
  listedIn_ = nullptr;
}

namespace {

// Where an object stands among its siblings (roots for a root).
size_t indexAmongSiblings(const Engine& engine, const GameObject& o) {
  const auto& list = o.parent() ? o.parent()->children() : engine.roots();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == &o) return i;
  }
  return list.size();
}

// Whether a comes after b in scene order (depth first, a parent before its children).
bool laterInScene(const Engine& engine, const GameObject& a, const GameObject& b) {
  std::vector<const GameObject*> pa, pb;  // from the root down
  for (const GameObject* o = &a; o; o = o->parent()) pa.insert(pa.begin(), o);
  for (const GameObject* o = &b; o; o = o->parent()) pb.insert(pb.begin(), o);
  size_t i = 0;
  while (i < pa.size() && i < pb.size() && pa[i] == pb[i]) ++i;
  if (i == pa.size()) return false;  // a is b or one of its ancestors
  if (i == pb.size()) return true;   // a is one of b's descendants
  return indexAmongSiblings(engine, *pa[i]) > indexAmongSiblings(engine, *pb[i]);
}

}  // namespace

// The highest depth; of equal depths, the last in scene order.
Camera* Camera::active(const Engine& engine) {
  Camera* best = nullptr;
  for (Component* c : engine.liveCameras) {
    auto* cam = static_cast<Camera*>(c);  // listed only while live
    if (!best || cam->depth > best->depth ||
        (cam->depth == best->depth && laterInScene(engine, cam->object(), best->object()))) {
      best = cam;
    }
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
