/*
 * Lets scene data trigger a load or tie one object's placement to another's. SceneLoader passes
 * its name or index on to the engine, directly or through a delayed call. FollowTransform copies a
 * transform late in the update, and registerSceneTools exposes the fields and operations under the
 * names that scene data uses.
 */
#include "platform/scene/scene_tools.h"

#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"

namespace bf {

void SceneLoader::onStart() {
  if (delay > 0.0f) invoke("Load", delay);
}

void SceneLoader::Load() {
  if (!sceneName.empty()) {
    engine().loadScene(sceneName);
  } else {
    engine().loadScene(buildIndex);
  }
}

void SceneLoader::LoadByName(std::string name) { engine().loadScene(name); }
void SceneLoader::LoadByIndex(int index) { engine().loadScene(index); }

void FollowTransform::onLateUpdate() {
  if (followView) {
    Camera* own = getComponent<Camera>();
    Camera* drawn = Camera::active(engine());
    // When this object's own camera is the one drawn there is nothing to copy, so control falls
    // through to the target.
    if (drawn && drawn != own) {
      object().setPosition(drawn->object().position());
      object().setRotation(drawn->object().rotation());
      if (own) own->fieldOfView = drawn->fieldOfView;
      return;
    }
  }
  // With no live target the object stays where it was last put.
  if (GameObject* t = target.get()) {
    object().setPosition(t->position());
    object().setRotation(t->rotation());
  }
}

void registerSceneTools(Registry& registry) {
  registry.component<FollowTransform>("FollowTransform")
      .field("target", &FollowTransform::target)
      .field("followView", &FollowTransform::followView);
  registry.component<SceneLoader>("SceneLoader")
      .field("sceneName", &SceneLoader::sceneName)
      .field("buildIndex", &SceneLoader::buildIndex)
      .field("delay", &SceneLoader::delay)
      .op("Load", &SceneLoader::Load)
      .op("LoadByName", &SceneLoader::LoadByName)
      .op("LoadByIndex", &SceneLoader::LoadByIndex);
}

}  // namespace bf
