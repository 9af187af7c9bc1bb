#pragma once
// Small components that move or spin scene objects on their own: the parachute's point mover, a
// waypoint patrol and three one-axis spinners. The movers' speeds are units per frame, as the
// intro's timing was tuned by frames; the spinners' are degrees per second of game time.
#include <vector>

#include "platform/object.h"

class GameSceneManager;

// Flies its object from a start point straight to a goal, then tells the intro it has arrived.
class movetoApointScript : public bf::Component {
 public:
  bf::Ref<bf::GameObject> spawnpoint;
  bf::Ref<bf::GameObject> MoveToPoints;
  bf::Ref<GameSceneManager> GSM;

  static constexpr float kArrival = 30.0f;  // units from the goal that count as arrived
  static constexpr float kStep = 0.5f;      // units a frame

  void ObjectSetter(bf::Ref<bf::GameObject> spawnpointt, bf::Ref<bf::GameObject> MoveToPointst,
                    bf::Ref<GameSceneManager> GSMt);

 protected:
  void onCreate() override;
  void onUpdate() override;
};

// A closed-loop patrol through its waypoints, turning smoothly towards the next one.
class ObjectMoveToScript : public bf::Component {
 public:
  std::vector<bf::Ref<bf::GameObject>> MoveToPoints;
  int counter = 0;  // private: the waypoint being approached

  static constexpr float kReached = 10.0f;
  static constexpr float kStep = 1.0f;

 protected:
  void onCreate() override;
  void onUpdate() override;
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
