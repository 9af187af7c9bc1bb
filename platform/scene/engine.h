#pragma once
// The engine: the one frame function, the objects of the loaded scenes with their lifecycle and
// deferred destroy, the parts the frame itself runs (the scheduler of timed sequences and delayed
// calls, the scene manager, the random generator and the main-thread queue), and the table of
// services (services.h) that the program fills: physics, navigation, animation, sound, input,
// labels, the store, settings, ads and the rest, with the frame loop (frame_loop.h) first.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/frame_loop.h"
#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/core/main_thread_queue.h"
#include "platform/scene/object.h"
#include "platform/core/random.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scheduler.h"
#include "platform/scene/sequence.h"
#include "platform/scene/services.h"

namespace bf {

class SceneLibrary;

class Engine {
 public:
  Engine(Registry& registry, Log& log);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Registry& registry() { return *registry_; }
  Log& log() { return *log_; }
  Random& random() { return random_; }
  Scheduler& scheduler() { return scheduler_; }
  SceneManager& scenes() { return scenes_; }
  const SceneManager& scenes() const { return scenes_; }
  MainThreadQueue& mainThread() { return mainThread_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  // Takes effect from the next frame; negative values are ignored.
  void setTimeScale(double scale);

  // One frame, in the one fixed order of the game (engine.cpp, Engine::frame). It never waits:
  // what drives frames (frame_loop.h) calls it once a frame.
  void frame(double realDeltaSeconds);
  // The services; the frame loop is the first, made with the engine.
  Services& services() { return services_; }
  const Services& services() const { return services_; }
  FrameLoop& frameLoop() { return *frameLoop_; }
  // Runs after every scene load, once the new scene's objects are created and enabled.
  std::vector<std::function<void(int sceneIndex)>> sceneLoaded;

  // --- objects ---
  GameObject* createObject(std::string name, GameObject* parent = nullptr);
  // Copies a template at a position and rotation (world), as a root of the active scene or as a
  // child of parent (position and rotation then relative to it). Create and enable run before
  // it returns for every component that is active in the hierarchy; start comes later.
  GameObject* instantiate(const TemplateRef& tmpl, glm::vec3 position, glm::quat rotation,
                          GameObject* parent = nullptr);
  GameObject* instantiate(const TemplateRef& tmpl, GameObject* parent);
  // Deferred: removed after the current update loop, before rendering.
  void destroy(GameObject* object, double delaySeconds = 0.0);
  void destroy(Component* component);
  void dontDestroyOnLoad(GameObject* object);

  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  GameObject* find(std::string_view name) const;            // first active object of that name
  GameObject* findByPath(std::string_view path) const;      // "/A/B/C", active or inactive
  GameObject* findWithTag(std::string_view tag) const;      // first active object with the tag
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  // Every component of the type in scene order (depth first, children in order, roots in order).
  std::vector<Component*> componentsOfType(const TypeInfo& type, bool includeInactive = true) const;
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    for (Component* c : componentsOfType(*TypeOf<T>::info, includeInactive)) return static_cast<T*>(c);
    return nullptr;
  }
  void visit(const std::function<void(GameObject&)>& fn) const;

  // --- tags ---
  void declareTag(std::string tag);
  bool tagDeclared(std::string_view tag) const;

  // --- scenes (scene_manager.h) ---
  void setSceneLibrary(SceneLibrary* library) { scenes_.setLibrary(library); }
  SceneLibrary* sceneLibrary() const { return scenes_.library(); }
  // Asks for a scene load; it takes effect at the start of the next frame. False with an error
  // line when no such scene is in the build list.
  bool loadScene(int buildIndex) { return scenes_.request(buildIndex); }
  bool loadScene(std::string_view name) { return scenes_.request(name); }
  // Loads at once (the program's start scene, tests).
  bool loadSceneNow(int buildIndex) { return scenes_.loadNow(buildIndex); }
  int activeSceneIndex() const { return scenes_.activeIndex(); }
  std::string activeSceneName() const { return scenes_.activeName(); }
  bool sceneLoadPending() const { return scenes_.pending(); }

  // --- screen, for user-interface layout and camera projection ---
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void setScreenSize(int w, int h) { screenWidth_ = w; screenHeight_ = h; }
  // Pixels the platform reserves at each edge (a display cut-out, rounded corners, a gesture
  // bar): the interface lays its controls and texts out inside them.
  struct Insets {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Insets&) const = default;
  };
  const Insets& safeArea() const { return safeArea_; }
  void setSafeArea(const Insets& insets) { safeArea_ = insets; }

  // --- background work (main_thread_queue.h) ---
  // Hands a result from a background thread to the frame (run in step 2 of the next frame).
  void post(std::function<void()> task) { mainThread_.post(std::move(task)); }
  // Background tasks in flight (fetches, ad loads); the drive protocol's `sync` waits for zero.
  void beginBackgroundTask() { mainThread_.beginTask(); }
  void endBackgroundTask() { mainThread_.endTask(); }
  int backgroundTasks() const { return mainThread_.tasksInFlight(); }
  // Cameras that are enabled and active, in the order they came on; kept by Camera, so that
  // finding the one the view is drawn through walks no scene.
  std::vector<Component*> liveCameras;
  // What the renderer draws (mesh renderers, prop scatters, terrains) while enabled and active, in
  // the order they came on; kept by those components (render.h), so that the renderer walks no
  // scene. The count of changes tells the renderer when to put its copy in scene order again.
  std::vector<Component*> liveDrawables;
  uint64_t liveDrawablesChanges = 0;

  // --- sequences and delayed calls (scheduler.h), used through Component ---
  SequenceHandle startSequence(Component& owner, Sequence sequence) {
    return scheduler_.start(owner, std::move(sequence));
  }
  void stopSequences(const Component& owner) { scheduler_.stopAll(owner); }
  void stopSequencesOf(const GameObject& object);  // on deactivation
  DelayedCallHandle invoke(Component& owner, std::string_view operation, double delay, double interval,
                           bool repeat) {
    return scheduler_.call(owner, operation, delay, interval, repeat);
  }
  void cancelInvoke(const Component& owner, std::string_view operation) { scheduler_.cancelCalls(owner, operation); }
  size_t runningSequences() const { return scheduler_.runningSequences(); }

  // Called by GameObject when components become live.
  void queueStart(Component& c);
  void track(Component& c);
  // Builds objects inactive and without callbacks, then activates: for scene and template loaders.
  void attachRoot(std::unique_ptr<GameObject> root, bool activate);
  void activateTree(GameObject& root);

 private:
  friend class GameObject;
  friend class SceneManager;
  struct DelayedDestroy {
    Ref<GameObject> object;
    Countdown countdown;
  };
  struct Tracked {
    Component* c;
    std::shared_ptr<Life> life;
  };

  std::unique_ptr<GameObject> buildCopy(const TemplateRef& tmpl);
  GameObject* attachCopy(std::unique_ptr<GameObject> copy, GameObject* parent);
  // Disables, then destroys, every object of the loaded scene; survivors stay.
  void unloadScene();
  void runStarts();
  void runDelayedDestroys();
  void flushDestroys();
  void removeObject(GameObject* object);
  void runDestroyCallbacks(GameObject& object);

  Registry* registry_;
  Log* log_;
  Time time_;
  Scheduler scheduler_{time_, *log_};
  SceneManager scenes_{*this, *log_};
  Random random_;
  MainThreadQueue mainThread_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Tracked> components_;  // every created component, in creation order
  std::vector<Tracked> startQueue_;
  double fixedAccumulator_ = 0.0;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  std::vector<std::string> tags_;
  Services services_;
  FrameLoop* frameLoop_ = nullptr;
  int screenWidth_ = 1280;
  Insets safeArea_;
  int screenHeight_ = 720;
  bool componentsDirty_ = false;
};

}  // namespace bf
