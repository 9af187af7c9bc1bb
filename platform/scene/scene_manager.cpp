/*
 * Replaces one scene with another in two stages. A request is checked against the build list and
 * leaves only an index behind; applyPending later hands that index to loadNow, which builds the
 * new roots, unloads the old scene, then attaches and activates the new one. The scene id stamped
 * on the roots separates the loaded scene from the survivors.
 */
#include "platform/scene/scene_manager.h"

#include <memory>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/scene/scene_loader.h"

namespace bf {

bool SceneManager::request(int buildIndex) {
  if (!library_ || buildIndex < 0 || buildIndex >= library_->sceneCount()) {
    log_->error("Scene with build index " + std::to_string(buildIndex) +
                " is not in the build list (it has " + std::to_string(library_ ? library_->sceneCount() : 0) +
                " scenes)");
    return false;
  }
  // A second request before the load simply overwrites the first, so the last valid one wins.
  pending_ = buildIndex;
  return true;
}

bool SceneManager::request(std::string_view name) {
  int index = library_ ? library_->indexOf(name) : -1;
  if (index < 0) {
    log_->error("Scene \"" + std::string(name) + "\" is not in the build list");
    return false;
  }
  pending_ = index;
  return true;
}

std::string SceneManager::activeName() const {
  if (!library_ || activeIndex_ < 0) return "";
  return library_->sceneName(activeIndex_);
}

void SceneManager::applyPending() {
  if (pending_ < 0) return;
  int index = pending_;
  // Cleared before loading, so that a request made by a callback during the load is kept for the
  // next call.
  pending_ = -1;
  loadNow(index);
}

bool SceneManager::loadNow(int buildIndex) {
  if (!library_ || buildIndex < 0 || buildIndex >= library_->sceneCount()) {
    log_->error("Scene with build index " + std::to_string(buildIndex) + " is not in the build list");
    return false;
  }
  std::vector<std::unique_ptr<GameObject>> built;
  std::string error;
  if (!library_->buildScene(*engine_, buildIndex, built, error)) {
    log_->error(error);
    return false;
  }
  engine_->unloadScene();
  activeIndex_ = buildIndex;
  // The first load takes id 2, because rootSceneId gave 1 to roots made before it.
  activeId_ = ++nextId_;
  std::vector<GameObject*> added;
  for (auto& root : built) {
    if (root->sceneId() != kSurvivors) root->setSceneIdRecursive(activeId_);
    added.push_back(root.get());
    engine_->attachRoot(std::move(root), false);
  }
  // Activation waits until the whole set is attached, and skips roots that an earlier one's
  // activation marked for destruction.
  for (GameObject* root : added) {
    if (!root->destroyPending()) engine_->activateTree(*root);
  }
  for (auto& fn : engine_->sceneLoaded) fn(buildIndex);
  return true;
}

void SceneManager::keepOnLoad(GameObject& object) {
  if (object.parent()) {
    log_->error("DontDestroyOnLoad only works for root objects: " + object.path());
    return;
  }
  object.setSceneIdRecursive(kSurvivors);
}

}  // namespace bf
