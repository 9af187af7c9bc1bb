#pragma once
// The parachute's point mover: flies its object from a start point straight to a goal, then tells
// the intro it has arrived. Its speed is units per frame, as the intro's timing was tuned by frames.
#include "platform/scene/object.h"

class GameSceneManager;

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
