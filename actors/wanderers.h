#pragma once
// Wandering ground creatures, the area that keeps them coming, beside the weapon kit's damage
// receiver (its dead and hit flags; it reports kills to the scene's ScoreManager).
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/object.h"
#include "platform/scene/value.h"

namespace bf {
class CharacterController;
}

// Now and then picks a random spot and runs there, or stands idle for a while; stops moving while
// hit or dead, and falls when not on the ground. Decision periods count frames.
class Enemy : public bf::Component {
 public:
  float GravityMult = 1.0f;
  float Slip = 10.0f;
  bf::Ref<bf::GameObject> Myself;
  float Speed = 3.0f;
  glm::vec3 targetPosition{0.0f};
  int timethink = 0;
  std::string RunPose = "Run";
  std::string IdlePose = "Idle";
  float DistanceToGround = 0.1f;

  bool GroundChecking();

  // The character controller found beside it at creation.
  bf::CharacterController* controller() const { return characterController.get(); }

  static void registerType(bf::Registry& registry);  // in actors/register_types.cpp

 protected:
  void onCreate() override;
  void onUpdate() override;

 private:
  float fallvelocity = 0.0f;
  glm::vec3 moveDirection{0.0f};
  int state = 0;  // 0 run to the target, 1 stand idle
  bf::Ref<bf::CharacterController> characterController;
  bool isGrounded = false;
};

// Keeps up to MaxObject creatures alive: one copy of a random template every TimeSpawn seconds, at
// a random spot on the ground of the area (scale x wide, scale z deep), optionally only while a
// player is within scale x of it.
class EnemySpawner : public bf::Component {
 public:
  std::vector<bf::TemplateRef> Objectman;
  float TimeSpawn = 3.0f;
  int MaxObject = 10;
  std::string PlayerTag = "Player";
  bool PlayerEnter = true;
  bool OnActive = false;

  int ObjectExistCheck();
  glm::vec3 DetectGround(glm::vec3 point);

  // Every copy made (a copy gone reads null), and how many were alive at the last update's count.
  const std::vector<bf::Ref<bf::GameObject>>& copies() const { return spawnList; }
  int aliveAtLastCount() const { return ObjectsNumber; }

  static void registerType(bf::Registry& registry);  // in actors/register_types.cpp

 protected:
  void onCreate() override;
  void onUpdate() override;

 private:
  float timetemp = 0.0f;
  int indexSpawn = 0;
  std::vector<bf::Ref<bf::GameObject>> spawnList;
  int ObjectsNumber = 0;

  int pickIndex();
  int offset(float scale);
};
