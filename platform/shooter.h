#pragma once
// The first-person shooter kit: the weapon holder that shows and puts away the selected gun, and
// the assault player's crosshair.
#include <vector>

#include <glm/vec3.hpp>

#include "platform/object.h"

namespace bf {

class Registry;

class WeaponHolder : public Component {
 public:
  std::vector<Ref<GameObject>> guns;  // one object per gun, shown while it is held
  int selectedGun = 0;
  bool gunShown = true;

  void PutAwaySelected();
  void BringBackSelected();
  void SelectGun(int index);
  GameObject* selected() const;

 protected:
  void onStart() override;

 private:
  void apply();
};

// Drawn while enabled; the level flow switches it off at the end of a level and during pause.
class Crosshair : public Component {
 public:
  float size = 24.0f;
};

// What a kill is reported to, when the scene has one: the game's score keeper implements it.
class KillScoreSink {
 public:
  virtual ~KillScoreSink() = default;
  virtual void AddScore(int score, float distance) = 0;
};

// The damage receiver of every target. Hit points go down with each hit; at zero or below the
// dead flag rises, once and for good, and the kill goes to the scene's score keeper. Hit points
// set from outside (a level script, the drive protocol) count too, at the next frame.
class DamageManager : public Component {
 public:
  int hitPoints = 100;
  int scoreValue = 10;     // points of a kill, before the score keeper's distance bonus
  int deathKind = 1;       // 2 scores five times the value
  float hitDuration = 0.5f;  // seconds of game time the hit flag stays up after a hit
  bool dead = false;
  bool hit = false;
  bool bodyHit = false;    // the last hit struck a body collider
  int lastSuffix = 0;
  float lastDistance = 0.0f;
  glm::vec3 lastForce{0.0f};

  void ApplyDamage(int damage, glm::vec3 force, float distance, int suffix);
  void BodyHit() { bodyHit = true; }

 protected:
  void onUpdate() override;

 private:
  void checkDeath();
  double hitUntil_ = 0.0;
};

void registerShooterTypes(Registry& registry);

}  // namespace bf
