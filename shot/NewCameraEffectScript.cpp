/*
 * Drives the action camera through the four stages of a shot: fired, first detection, target
 * detected and target hit. Shoot starts the camera following the bullet in slow motion,
 * TargetDetected stops the following and places the camera behind the expected point, and
 * TargetHited lets go of the bullet. Each hook finishes by passing the event to ActionPreset, but
 * returns before that when there is no ActionCam.
 */
#include "shot/NewCameraEffectScript.h"

#include "platform/scene/engine.h"

using bf::ActionCamera;
using bf::BulletHitReceiver;
using bf::GameObject;
using bf::Ref;

void NewCameraEffectScript::Shoot(Ref<GameObject> bullet) {
  engine().log().error("Shoot");
  ActionCamera* cam = ActionCam.get();
  if (!cam) return;
  cam->followMode = true;
  cam->targetFieldOfView = 20.0f;
  cam->SlowMotionAtOnce(0.1f, 4.0f);
  cam->trackedObject = bullet;
  // Cleared for each shot, so that FirstDetected's change of speed and view is not held back by a
  // value left from the shot before.
  cam->inAction = false;
  if (GameObject* b = bullet.get()) cam->SetPosition(b->position(), false);
  ActionPreset::Shoot(bullet);
}

void NewCameraEffectScript::FirstDetected(Ref<GameObject> bullet, Ref<BulletHitReceiver> target,
                                          glm::vec3 point) {
  ActionCamera* cam = ActionCam.get();
  if (!cam) return;
  engine().log().error("FirstDetected");
  // Once the camera is in action its speed and field of view are left alone; the event still goes
  // on to the base class.
  if (!cam->inAction) {
    cam->SlowMotion(0.5f, 1.0f);
    cam->targetFieldOfView = 50.0f;
  }
  ActionPreset::FirstDetected(bullet, target, point);
}

void NewCameraEffectScript::TargetDetected(Ref<GameObject> bullet, Ref<BulletHitReceiver> target,
                                           glm::vec3 point) {
  engine().log().error("TargetDetected");
  ActionCamera* cam = ActionCam.get();
  if (!cam) return;
  cam->lookAtPoint = point;
  // Following must end here, as the camera is now to wait at a fixed place and look at the point.
  cam->followMode = false;
  cam->SlowMotionAtOnce(0.02f, 3.0f);
  cam->SetPositionBehind(point, false);
  cam->OpenActionView(3.0f);
  cam->SetFieldOfView(50.0f, true);
  ActionPreset::TargetDetected(bullet, target, point);
}

void NewCameraEffectScript::TargetHited(Ref<GameObject> bullet, Ref<BulletHitReceiver> target,
                                        glm::vec3 point) {
  engine().log().error("TargetHited");
  ActionCamera* cam = ActionCam.get();
  if (!cam) return;
  // Places the camera at the impact only when its detected flag is not set; otherwise it keeps the
  // place it has.
  if (!cam->detected) cam->SetPositionBehind(point, false);
  cam->OpenActionView(3.0f);
  cam->SlowMotionAtOnce(0.01f, 3.0f);
  cam->followedObject = {};
  cam->followMode = false;
  // Undoes the assignment made in Shoot, so the camera no longer refers to the bullet after the
  // impact.
  cam->trackedObject = {};
  ActionPreset::TargetHited(bullet, target, point);
}
