// The action camera that shows a shot, and the base of its presets.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/drawables/mesh.h"
#include "platform/physics/physics.h"
#include "platform/drawables/drawables.h"
#include "platform/player/shooter.h"

namespace bf {

// --- Preset base -------------------------------------------------------------------------------

void ActionPreset::Shoot(Ref<GameObject>) {}

void ActionPreset::FirstDetected(Ref<GameObject>, Ref<BulletHitReceiver> target, glm::vec3) {
  if (ActionCamera* cam = ActionCam.get()) {
    cam->detected = true;
    if (BulletHitReceiver* r = target.get()) cam->detectedObject = r->rootObject;
  }
}

void ActionPreset::TargetDetected(Ref<GameObject> bullet, Ref<BulletHitReceiver> target,
                                  glm::vec3 point) {
  ActionPreset::FirstDetected(bullet, target, point);
}

void ActionPreset::TargetHited(Ref<GameObject>, Ref<BulletHitReceiver>, glm::vec3 point) {
  if (ActionCamera* cam = ActionCam.get()) {
    cam->hit = true;
    cam->hitPoint = point;
  }
}

// A shot that found a target and then missed it: the view stays on where the bullet went as long
// as it would after a hit, not for the rest of the time it was opened for, and the game comes
// back to speed with it.
void ActionPreset::BulletRemoved(Ref<GameObject>) {
  ActionCamera* cam = ActionCam.get();
  if (cam && cam->inAction && !cam->hit) cam->EndActionViewWithin(kViewAfterAMiss);
}

// --- Action camera -----------------------------------------------------------------------------

namespace {
// Slow motion that eases back ends once the time scale is this close to 1.
constexpr float kScaleSettled = 1e-3f;
// Share of the picture the framed target may fill, from the middle out; less at the top, where
// the hunt's read-outs are.
constexpr float kFrameMargin = 0.86f;
constexpr float kFrameMarginTop = 0.72f;

// What the target takes up in the world: its solid colliders and its meshes, as one box.
void gatherExtent(const GameObject& o, glm::vec3& lo, glm::vec3& hi) {
  if (!o.activeInHierarchy()) return;
  for (const auto& c : o.components()) {
    Bounds b;
    if (auto* col = dynamic_cast<const Collider*>(c.get()); col && !col->isTrigger) {
      b = col->bounds();
    } else if (auto* mr = dynamic_cast<const MeshRenderer*>(c.get()); mr && mr->isActiveAndEnabled()) {
      const gfx::MeshData* mesh = o.engine().registry().library<gfx::MeshLibrary>().mesh(mr->mesh);
      if (!mesh) continue;
      glm::mat4 m = o.localToWorld();
      float scale = std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                              glm::length(glm::vec3(m[2]))});
      b.center = glm::vec3(m * glm::vec4(mesh->boundsCenter, 1.0f));
      b.extents = glm::vec3(mesh->boundsRadius * scale * 0.75f);
    } else {
      continue;
    }
    lo = glm::min(lo, b.min());
    hi = glm::max(hi, b.max());
  }
  for (const auto& child : o.children()) gatherExtent(*child, lo, hi);
}

// The middle c of the window [c - below, c + above] that holds all of [lo, hi] and comes nearest
// to holding `keep` as well (centred on both when it can); when [lo, hi] is wider than the window,
// [lo, hi] centred in it.
float window(float lo, float hi, float keep, float below, float above) {
  if (hi - lo >= below + above) return (lo + hi) * 0.5f + (below - above) * 0.5f;
  float both = (std::min(lo, keep) + std::max(hi, keep)) * 0.5f + (below - above) * 0.5f;
  return std::clamp(both, hi - above, lo + below);
}
}  // namespace

// The direction to look from `eye`: at the look-at point, turned as little as it takes to keep
// the whole of what the shot is aimed at in the picture. A bullet flying low at a deer would
// otherwise leave the deer's head above the top edge.
glm::vec3 ActionCamera::framedDirection(glm::vec3 eye) const {
  glm::vec3 toPoint = lookAtPoint - eye;
  GameObject* target = detectedObject.get();
  const Camera* cam = camera();
  if (!target || !cam || glm::length(toPoint) < 1e-3f) return toPoint;
  glm::vec3 lo(1e30f), hi(-1e30f);
  gatherExtent(*target, lo, hi);
  if (lo.x > hi.x) return toPoint;
  glm::vec3 mid = (lo + hi) * 0.5f;
  glm::vec3 f = mid - eye;
  if (glm::length(f) < 1e-3f) return toPoint;
  f = glm::normalize(f);
  glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), f);
  if (glm::length(right) < 1e-4f) return toPoint;
  right = glm::normalize(right);
  glm::vec3 up = glm::cross(f, right);
  // Angles across and up from the line to the target's middle, of its corners and of the point.
  auto angles = [&](glm::vec3 p) {
    glm::vec3 d = p - eye;
    float ahead = std::max(glm::dot(d, f), 1e-3f);
    return glm::vec2(std::atan2(glm::dot(d, right), ahead), std::atan2(glm::dot(d, up), ahead));
  };
  glm::vec2 amin(1e9f), amax(-1e9f);
  for (int i = 0; i < 8; ++i) {
    glm::vec3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    glm::vec2 a = angles(corner);
    amin = glm::min(amin, a);
    amax = glm::max(amax, a);
  }
  glm::vec2 keep = angles(lookAtPoint);
  const Engine& e = engine();
  float aspect = static_cast<float>(std::max(e.screenWidth(), 1)) / std::max(e.screenHeight(), 1);
  const float t = std::tan(glm::radians(cam->fieldOfView) * 0.5f);
  const float below = std::atan(t * kFrameMargin), above = std::atan(t * kFrameMarginTop);
  const float side = std::atan(t * aspect * kFrameMargin);
  float across = window(amin.x, amax.x, keep.x, side, side);
  float upward = window(amin.y, amax.y, keep.y, below, above);
  return f + right * std::tan(across) + up * std::tan(upward);
}

Camera* ActionCamera::camera() const {
  return getComponent<Camera>();
}

glm::vec3 ActionCamera::backward() const {
  return -object().forward();
}

void ActionCamera::onCreate() {
  if (Camera* cam = camera()) {
    savedFieldOfView = cam->fieldOfView;
    targetFieldOfView = cam->fieldOfView;
  }
  goalPosition = object().position();
}

ActionPreset* ActionCamera::presetForBullet() {
  std::vector<ActionPreset*> list;
  for (const auto& p : presets) {
    if (ActionPreset* preset = p.get()) list.push_back(preset);
  }
  currentPreset = {};
  if (list.empty()) return nullptr;
  size_t index;
  if (randomPreset) {
    index = static_cast<size_t>(engine().random().range(0, static_cast<int>(list.size())));
  } else {
    index = static_cast<size_t>(std::clamp(presetIndex, 0, static_cast<int>(list.size()) - 1));
  }
  currentPreset = list[index]->refAs<ActionPreset>();
  return list[index];
}

// The operations call no other virtual operation, so that a camera that records them (tests)
// sees each call once.
void ActionCamera::place(glm::vec3 position, bool blend) {
  goalPosition = position;
  if (!blend) object().setPosition(position);
}

void ActionCamera::SetPosition(glm::vec3 position, bool blend) {
  place(position, blend);
}

void ActionCamera::SetPositionBehind(glm::vec3 point, bool blend) {
  place(point + (backward() + cameraOffset) * followDistance(), blend);
}

void ActionCamera::OpenActionView(float realSeconds) {
  inAction = true;
  actionEndsAt = engine().time().realtimeSinceStartup + realSeconds;
  if (Camera* cam = camera()) cam->setEnabled(true);
}

void ActionCamera::beginSlowMotion(float timeScale, float realSeconds, bool eased) {
  slowMotion = true;
  slowMotionEasing = eased;
  slowMotionScale = std::max(timeScale, 0.0f);
  slowMotionUntil = engine().time().realtimeSinceStartup + realSeconds;
  if (!eased) engine().setTimeScale(slowMotionScale);
}

void ActionCamera::SlowMotion(float timeScale, float realSeconds) {
  beginSlowMotion(timeScale, realSeconds, true);
}

void ActionCamera::SlowMotionAtOnce(float timeScale, float realSeconds) {
  beginSlowMotion(timeScale, realSeconds, false);
}

void ActionCamera::SetFieldOfView(float value, bool blend) {
  targetFieldOfView = value;
  if (Camera* cam = camera(); cam && !blend) cam->fieldOfView = value;
}

void ActionCamera::RestoreFieldOfView() {
  targetFieldOfView = savedFieldOfView;
}

void ActionCamera::EndActionView() {
  inAction = false;
  if (Camera* cam = camera()) {
    cam->setEnabled(false);
    cam->fieldOfView = savedFieldOfView;
  }
  followMode = false;
  trackedObject = {};
  followedObject = {};
  followDistanceMultiplier = 1.0f;
  cameraOffset = glm::vec3(0.0f);
  detected = false;
  hit = false;
  detectedObject = {};
  targetFieldOfView = savedFieldOfView;
}

void ActionCamera::EndActionViewWithin(float realSeconds) {
  const double end = engine().time().realtimeSinceStartup + realSeconds;
  actionEndsAt = std::min(actionEndsAt, end);
  if (slowMotion) slowMotionUntil = std::min(slowMotionUntil, end);
}

void ActionCamera::stepTimeScale() {
  if (!slowMotion) return;
  Engine& e = engine();
  const float now = static_cast<float>(e.time().timeScale);
  float next;
  if (e.time().realtimeSinceStartup + kTimeEpsilon < slowMotionUntil) {
    next = slowMotionEasing ? now + (slowMotionScale - now) * 0.5f : slowMotionScale;
  } else {
    next = now + (1.0f - now) * 0.5f;
    if (std::abs(1.0f - next) < kScaleSettled) {
      next = 1.0f;
      slowMotion = false;
    }
  }
  e.setTimeScale(next);
}

// After every update, in real time: the view goes on even while the game stands still.
void ActionCamera::onLateUpdate() {
  Engine& e = engine();
  const float dt = static_cast<float>(e.time().unscaledDeltaTime);
  stepTimeScale();
  if (inAction && e.time().realtimeSinceStartup + kTimeEpsilon >= actionEndsAt) EndActionView();

  GameObject& me = object();
  GameObject* tracked = trackedObject.get();
  if (tracked) lookAtPoint = tracked->position();
  glm::vec3 pos = me.position();
  if (followMode) {
    // Behind what is followed along its own heading (a bullet's flight), kept when it is gone: a
    // bullet that misses is watched from where the camera chased it. Behind the camera's own
    // view instead would feed back, the offset lifting it a little each frame until it looked
    // straight down on the point.
    if (tracked) {
      glm::vec3 f = tracked->forward();
      if (glm::length(f) > 1e-6f) chaseBack_ = -glm::normalize(f);
    } else if (glm::length(chaseBack_) < 1e-6f) {
      chaseBack_ = backward();
    }
    goalPosition = lookAtPoint + chaseBack_ * followDistance() + cameraOffset;
    // Rides along with what it follows (a bullet covers metres a frame), easing only the rest.
    if (tracked && tracked == ridingWith_.get()) pos += lookAtPoint - ridingFrom_;
  } else {
    chaseBack_ = glm::vec3(0.0f);
  }
  ridingWith_ = tracked ? tracked->ref() : Ref<GameObject>();
  ridingFrom_ = lookAtPoint;
  float k = 1.0f - std::exp(-std::max(positionEase, 0.0f) * dt);
  pos += (goalPosition - pos) * k;
  me.setPosition(pos);
  if (glm::length(lookAtPoint - pos) > 1e-3f) {
    glm::vec3 dir = inAction ? framedDirection(pos) : lookAtPoint - pos;
    me.lookAt(pos + dir);
  }
  if (Camera* cam = camera()) {
    float f = 1.0f - std::exp(-std::max(fieldOfViewEase, 0.0f) * dt);
    cam->fieldOfView += (targetFieldOfView - cam->fieldOfView) * f;
  }
}

}  // namespace bf
