// The action camera that shows a shot, and the base of its presets.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/shooter.h"

namespace bf {

// --- Preset base -------------------------------------------------------------------------------

void ActionPreset::Shoot(Ref<GameObject>) {}

// When a launch reports several receivers, each call here overwrites detectedObject, so the last
// live one stays. An expired target still turns detected on but leaves the earlier object in
// place.
void ActionPreset::FirstDetected(Ref<GameObject>, Ref<BulletHitReceiver> target, glm::vec3) {
  if (ActionCamera* cam = ActionCam.get()) {
    cam->detected = true;
    if (BulletHitReceiver* r = target.get()) cam->detectedObject = r->rootObject;
  }
}

void ActionPreset::TargetDetected(Ref<GameObject> bullet, Ref<BulletHitReceiver> target,
                                  glm::vec3 point) {
  // The qualified name calls the base version directly, so a derived preset's own FirstDetected
  // does not run for a detection made in flight.
  ActionPreset::FirstDetected(bullet, target, point);
}

// EndActionView clears hit but leaves hitPoint, so hitPoint means something only while hit is
// true.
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
}  // namespace

Camera* ActionCamera::camera() const {
  return getComponent<Camera>();
}

glm::vec3 ActionCamera::backward() const {
  return -object().forward();
}

// Captures the scene's field of view, which RestoreFieldOfView and EndActionView go back to. The
// goal starts at the camera's own place, so the easing has nowhere to pull it yet.
void ActionCamera::onCreate() {
  if (Camera* cam = camera()) {
    savedFieldOfView = cam->fieldOfView;
    targetFieldOfView = cam->fieldOfView;
  }
  goalPosition = object().position();
}

// Expired presets are dropped before the choice. With none left, currentPreset is empty and the
// null result makes Bullet::launch go on without a preset.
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
    // The index counts live presets only: with three of them, 7 picks the last and -1 the first.
    index = static_cast<size_t>(std::clamp(presetIndex, 0, static_cast<int>(list.size()) - 1));
  }
  currentPreset = list[index]->refAs<ActionPreset>();
  return list[index];
}

// The operations call no other virtual operation, so that a camera that records them (tests)
// sees each call once.
void ActionCamera::place(glm::vec3 position, bool blend) {
  // The goal is set in both cases, otherwise the next onLateUpdate would ease the camera back
  // towards the old one.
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
  // The deadline is in real time, so slow motion does not stretch the view. A second call replaces
  // the deadline.
  actionEndsAt = engine().time().realtimeSinceStartup + realSeconds;
  if (Camera* cam = camera()) cam->setEnabled(true);
}

// Replaces any slow motion still running. An eased start leaves the first change to stepTimeScale;
// the other kind sets the scale now. A negative scale becomes 0.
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
  // Slow motion is not touched here: stepTimeScale keeps running after the view closes and brings
  // the scale back by itself.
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

// Each call halves the gap to the wanted scale, so the pace goes by frames: from 1 towards 0.2 it
// gives 0.6, 0.4, 0.3. Past the deadline it halves the gap to 1 instead.
void ActionCamera::stepTimeScale() {
  if (!slowMotion) return;
  Engine& e = engine();
  const float now = static_cast<float>(e.time().timeScale);
  float next;
  if (e.time().realtimeSinceStartup + kTimeEpsilon < slowMotionUntil) {
    next = slowMotionEasing ? now + (slowMotionScale - now) * 0.5f : slowMotionScale;
  } else {
    next = now + (1.0f - now) * 0.5f;
    // Halving alone would only creep towards 1. From 0.2 the gap of 0.8 falls below the limit on
    // the tenth step, and the scale then lands on exactly 1.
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
  if (glm::length(lookAtPoint - pos) > 1e-3f) me.lookAt(lookAtPoint);
  if (Camera* cam = camera()) {
    float f = 1.0f - std::exp(-std::max(fieldOfViewEase, 0.0f) * dt);
    cam->fieldOfView += (targetFieldOfView - cam->fieldOfView) * f;
  }
}

}  // namespace bf
