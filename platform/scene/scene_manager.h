#pragma once
// The scene manager: which scene of the build list is loaded, a load that waits for the next
// frame, the scene id each root object belongs to, and the objects that survive a load.
//
// A load replaces the scene at the start of a frame (step 1): the new scene is built and checked
// first, so a broken scene never half-loads; then the old scene's objects are disabled and
// destroyed, survivors kept; then every active new object gets create+enable, and then the
// engine's scene-loaded notifications run. Starts come later, in the frame's start phase.
#include <string>
#include <string_view>

namespace bf {

class Engine;
class GameObject;
class Log;
class SceneLibrary;

class SceneManager {
 public:
  // The scene id of objects that survive every load.
  static constexpr int kSurvivors = -1;

  SceneManager(Engine& engine, Log& log) : engine_(&engine), log_(&log) {}

  void setLibrary(SceneLibrary* library) { library_ = library; }
  SceneLibrary* library() const { return library_; }

  // Asks for a load at the start of the next frame; false with an error line when no such scene
  // is in the build list.
  bool request(int buildIndex);
  bool request(std::string_view name);
  bool pending() const { return pending_ >= 0; }
  // Frame step 1: the load asked for, if any.
  void applyPending();
  // Loads at once (the program's start scene, tests).
  bool loadNow(int buildIndex);

  int activeIndex() const { return activeIndex_; }
  std::string activeName() const;
  // The scene id a new root object gets: the loaded scene's, or before any load one that the
  // first load replaces.
  int rootSceneId() const { return activeId_ ? activeId_ : nextId_; }
  // Marks a root object (and so its children) to survive loads; refused with an error line for
  // an object that is not a root.
  void keepOnLoad(GameObject& object);

 private:
  Engine* engine_;
  Log* log_;
  SceneLibrary* library_ = nullptr;
  int activeIndex_ = -1;
  int pending_ = -1;
  int nextId_ = 1;
  int activeId_ = 0;
};

}  // namespace bf
