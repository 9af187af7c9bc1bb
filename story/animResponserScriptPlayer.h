#pragma once
// On the hunter of the intro: an event at the end of his jump from the aeroplane calls
// SceneFinish, which starts the parachute descent.
#include "platform/scene/object.h"

class GameSceneManager;

class animResponserScriptPlayer : public bf::Component {
 public:
  bf::Ref<GameSceneManager> GSM;

  void SceneFinish();
};
