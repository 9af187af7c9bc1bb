#pragma once
// Small components that move or spin scene objects on their own: a waypoint patrol and three
// one-axis spinners. The patrol's speed is units per frame; the spinners' are degrees per second of
// game time.
#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/object.h"

// Moves by at most `step` towards `goal`, never past it.
glm::vec3 moveTowards(glm::vec3 from, glm::vec3 goal, float step);

// A closed-loop patrol through its waypoints, turning smoothly towards the next one.
class ObjectMoveToScript : public bf::Component {
 public:
  std::vector<bf::Ref<bf::GameObject>> MoveToPoints;

  static constexpr float kReached = 10.0f;
  static constexpr float kStep = 1.0f;

  // The waypoint being approached.
  int waypoint() const { return counter; }

  static void registerType(bf::Registry& registry);  // in actors/register_types.cpp

 protected:
  void onCreate() override;
  void onUpdate() override;

 private:
  int counter = 0;
};

class roateAlongZScript : public bf::Component {
 public:
  float rotateSpeedz = 0.0f;  // degrees per second about z; x and y held at 0

 protected:
  void onUpdate() override;
};

class rotatealongYScript : public bf::Component {
 public:
  float rotateSpeedz = 0.0f;  // degrees per second about y, despite its name; x and z held at 0

 protected:
  void onUpdate() override;
};

class rotationScriptHelper : public bf::Component {
 public:
  float rotateSpeedx = 0.0f;  // declared for the scenes that set it; unused
  float rotateSpeedy = 0.0f;  // degrees per second about y; x held at 0, z at -180
  float rotateSpeedz = 0.0f;  // unused

 protected:
  void onUpdate() override;
};
