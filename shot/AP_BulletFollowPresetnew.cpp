/*
 * Drives the action camera through the stages of a shot: launch, first detection, target detection
 * and hit. The detected flag links them: Shoot clears it, FirstDetected sets it once it has placed
 * the camera, and TargetHited reads it to choose between a new view of the impact and holding the
 * present one. The three later handlers end in the base preset's version, but return before it
 * when there is no camera.
 */
#include "shot/AP_BulletFollowPresetnew.h"

using bf::ActionCamera;
using bf::BulletHitReceiver;
using bf::GameObject;
using bf::Ref;

namespace {
constexpr glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 kWorldRight{1.0f, 0.0f, 0.0f};

glm::vec3 rightOf(const GameObject& o) {
  return o.rotation() * glm::vec3(1.0f, 0.0f, 0.0f);
}
}  // namespace

void AP_BulletFollowPresetnew::Shoot(Ref<GameObject> bullet) {
  ActionCamera* cam = ActionCam.get();
  GameObject* b = bullet.get();
  if (!cam || !b) return;
  // Without this reset, the previous shot's flag would decide how this shot's impact is shown.
  detected = false;
  cam->targetFieldOfView = 30.0f;
  cam->inAction = false;
  cam->trackedObject = bullet;
  cam->SetPosition(b->position() + kWorldUp, false);
}

void AP_BulletFollowPresetnew::FirstDetected(Ref<GameObject> bullet, Ref<BulletHitReceiver> target,
                                             glm::vec3 point) {
  ActionCamera* cam = ActionCam.get();
  if (!cam) return;
  GameObject* b = bullet.get();
  // A camera already in an action keeps its view, and detected stays unset; the base call still
  // runs.
  if (!cam->inAction && b) {
    cam->trackedObject = bullet;
    cam->followMode = true;
    cam->OpenActionView(10.0f);
    cam->SlowMotionAtOnce(0.5f, 3.0f);
    cam->followDistanceMultiplier = 0.2f;
    // The placement is to the bullet's right and behind it by the same amount: a ZoomMulti of 2
    // gives two units each way.
    cam->SetPosition(b->position() + rightOf(*b) * ZoomMulti - b->forward() * ZoomMulti,
                     cam->detected);
    // This adds to the offset the camera already has, whereas TargetDetected replaces it.
    cam->cameraOffset = cam->cameraOffset + kWorldRight;
    detected = true;
  }
  ActionPreset::FirstDetected(bullet, target, point);
}

void AP_BulletFollowPresetnew::TargetDetected(Ref<GameObject> bullet, Ref<BulletHitReceiver> target,
                                              glm::vec3 point) {
  ActionCamera* cam = ActionCam.get();
  if (!cam) return;
  GameObject* b = bullet.get();
  if (!cam->hit && b) {
    cam->followMode = true;
    cam->OpenActionView(10.0f);
    cam->SlowMotion(0.015f, 5.0f);
    cam->followDistanceMultiplier = 0.3f;
    cam->SetPosition(b->position() + rightOf(*b) * ZoomMulti - b->forward() * ZoomMulti,
                     cam->detected);
    cam->cameraOffset = kWorldUp;
  }
  ActionPreset::TargetDetected(bullet, target, point);
}

void AP_BulletFollowPresetnew::TargetHited(Ref<GameObject> bullet, Ref<BulletHitReceiver> target,
                                           glm::vec3 point) {
  ActionCamera* cam = ActionCam.get();
  if (!cam) return;
  GameObject* b = bullet.get();
  // No first detection placed the camera, so the impact view is built from scratch.
  if (!detected) {
    cam->targetFieldOfView = 10.0f;
    cam->OpenActionView(2.0f);
    cam->trackedObject = {};
    cam->SlowMotionAtOnce(0.1f, 1.6f);
    cam->followMode = false;
    // The bullet may be gone by now; the camera's own direction then stands in for the line of
    // flight.
    glm::vec3 along = b ? b->forward() : cam->object().forward();
    // Backs off from the impact along that line: 5 units at a ZoomMulti of 1, 10 at 2.
    cam->SetPosition(point - along * 5.0f * ZoomMulti, false);
    cam->lookAtPoint = point;
  } else {
    cam->OpenActionView(2.0f);
    cam->trackedObject = {};
    cam->SlowMotionAtOnce(0.1f, 1.6f);
    cam->followMode = false;
    // Passing the camera's own position holds it where the ride ended.
    cam->SetPosition(cam->object().position(), cam->detected);
    cam->RestoreFieldOfView();
  }
  ActionPreset::TargetHited(bullet, target, point);
}
