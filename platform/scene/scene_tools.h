#pragma once
// Small engine utilities that scenes use without game code.
#include <string>

#include "platform/scene/object.h"

namespace bf {

class Registry;

// Loads a scene when pressed or, with a delay above 0, that many seconds after it starts.
class SceneLoader : public Component {
 public:
  std::string sceneName;  // loaded when set, else buildIndex
  int buildIndex = -1;
  float delay = 0.0f;

  void Load();
  void LoadByName(std::string name);
  void LoadByIndex(int index);

 protected:
  void onStart() override;
};

// Keeps this object where another one is (position and rotation), after every update. With
// followView it follows the camera that has the screen instead, its field of view too, and the
// target only while none other has: a level's indicator camera does, so that markers placed
// against it sit on what is seen through the scope, the bullet camera or the intro's views.
class FollowTransform : public Component {
 public:
  Ref<GameObject> target;
  bool followView = false;

 protected:
  void onLateUpdate() override;
  void onStart() override { onLateUpdate(); }
};

void registerSceneTools(Registry& registry);

}  // namespace bf
