#pragma once
// Wandering ground creatures, the area that keeps them coming, beside the weapon kit's damage
// receiver (its dead and hit flags; it reports kills to the scene's ScoreManager).
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/object.h"
#include "platform/value.h"

namespace bf {
class CharacterController;
}

// Now and then picks a random spot and runs there, or stands idle for a while; stops moving while
// hit or dead, and falls when not on the ground. Decision periods count frames.
class Enemy : public bf::Component {
 public:
  float GravityMult = 1.0f;
  float Slip = 10.0f;
  float fallvelocity = 0.0f;            // private
  glm::vec3 moveDirection{0.0f};        // private
  bf::Ref<bf::GameObject> Myself;
  float Speed = 3.0f;
  glm::vec3 targetPosition{0.0f};
  int timethink = 0;
  std::string RunPose = "Run";
  std::string IdlePose = "Idle";
  int state = 0;                        // private: 0 run to the target, 1 stand idle
  bf::Ref<bf::CharacterController> characterController;  // private
  float DistanceToGround = 0.1f;
  bool isGrounded = false;              // private

  bool GroundChecking();

 protected:
  void onCreate() override;
  void onUpdate() override;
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
  float timetemp = 0.0f;                        // private
  int indexSpawn = 0;                           // private
  std::vector<bf::Ref<bf::GameObject>> spawnList;  // private: every copy made
  bool OnActive = false;
  int ObjectsNumber = 0;                        // private

  int ObjectExistCheck();
  glm::vec3 DetectGround(glm::vec3 point);

 protected:
  void onCreate() override;
  void onUpdate() override;

 private:
  int pickIndex();
  int offset(float scale);
};
