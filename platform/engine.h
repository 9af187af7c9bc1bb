#pragma once
// The engine: the objects of the loaded scenes, the one frame function, time, timed sequences,
// delayed calls, deferred destroy, the scene manager and the random generator.
#include <atomic>
#include <coroutine>
#include <functional>
#include <mutex>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"
#include "platform/object.h"
#include "platform/registry.h"
#include "platform/sequence.h"

namespace bf {

class SceneLibrary;

struct Time {
  double deltaTime = 0.0;          // scaled, capped
  double unscaledDeltaTime = 0.0;
  double time = 0.0;               // game time at the start of the frame
  double realtimeSinceStartup = 0.0;
  double timeScale = 1.0;
  double maximumDeltaTime = 1.0 / 3.0;
  double fixedDeltaTime = 1.0 / 60.0;
  long long frameCount = 0;
};

// One seeded generator for all of the game's random numbers.
class Random {
 public:
  explicit Random(unsigned seed = 1) : gen_(seed) {}
  void seed(unsigned s) { gen_.seed(s); }
  // [minInclusive, maxExclusive); min when the range is empty.
  int range(int minInclusive, int maxExclusive);
  // [min, max], both inclusive.
  float range(float min, float max);
  float value() { return range(0.0f, 1.0f); }

 private:
  std::mt19937 gen_;
};

class Engine {
 public:
  Engine(Registry& registry, Log& log);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Registry& registry() { return *registry_; }
  Log& log() { return *log_; }
  Random& random() { return random_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  // Takes effect from the next frame; negative values are ignored.
  void setTimeScale(double scale);

  // One frame, in the one fixed order of the game (engine.cpp, Engine::frame).
  void frame(double realDeltaSeconds);
  // Renderer and event source of the window front end, called inside frame().
  std::function<void()> pollEvents;
  std::function<void()> render;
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

  // --- scenes ---
  void setSceneLibrary(SceneLibrary* library) { scenes_ = library; }
  SceneLibrary* sceneLibrary() const { return scenes_; }
  // Asks for a scene load; it takes effect at the start of the next frame. False with an error
  // line when no such scene is in the build list.
  bool loadScene(int buildIndex);
  bool loadScene(std::string_view name);
  // Loads at once (the program's start scene, tests).
  bool loadSceneNow(int buildIndex);
  int activeSceneIndex() const { return activeScene_; }
  std::string activeSceneName() const;
  bool sceneLoadPending() const { return pendingScene_ >= 0; }

  // --- screen, for user-interface layout and camera projection ---
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void setScreenSize(int w, int h) { screenWidth_ = w; screenHeight_ = h; }

  // --- background work ---
  // Hands a result from a background thread to the frame (run in step 2 of the next frame).
  void post(std::function<void()> task);
  // Background tasks in flight (fetches, ad loads); the drive protocol's `sync` waits for zero.
  void beginBackgroundTask();
  void endBackgroundTask();
  int backgroundTasks() const;
  // Hooks of the physics, navigation and animation services, run in their places in the frame.
  std::vector<std::function<void(double)>> fixedStepHooks;   // each fixed step, scaled seconds
  std::vector<std::function<void(double)>> advanceHooks;     // once a frame, scaled seconds

  // --- sequences and delayed calls, used through Component ---
  void startSequence(Component& owner, Sequence sequence);
  void stopSequences(const Component& owner);
  void stopSequencesOf(const GameObject& object);  // on deactivation
  void invoke(Component& owner, std::string_view operation, double delay, double interval, bool repeat);
  void cancelInvoke(const Component& owner, std::string_view operation);
  size_t runningSequences() const;

  // Called by GameObject when components become live.
  void queueStart(Component& c);
  void track(Component& c);
  // Builds objects inactive and without callbacks, then activates: for scene and template loaders.
  void attachRoot(std::unique_ptr<GameObject> root, bool activate);
  void activateTree(GameObject& root);

 private:
  friend class GameObject;
  struct SequenceEntry {
    Component* owner;
    std::shared_ptr<Life> ownerLife;
    Sequence::Handle handle;
    bool running = false;
    bool dead = false;
  };
  struct InvokeEntry {
    Component* owner;
    std::shared_ptr<Life> ownerLife;
    std::string operation;
    double delay;
    double due;
    double interval;
    bool repeat;
    long long frame;
    bool dead = false;
  };
  struct DelayedDestroy {
    Ref<GameObject> object;
    double delay;
    double due;
    long long frame;
  };

  std::unique_ptr<GameObject> buildCopy(const TemplateRef& tmpl);
  GameObject* attachCopy(std::unique_ptr<GameObject> copy, GameObject* parent);
  void applyPendingScene();
  void unloadScene();
  void runStarts();
  void runSequences(WaitKind phase);
  void runInvokes();
  void flushDestroys();
  void removeObject(GameObject* object);
  void armWait(SequenceEntry& entry);
  bool waitOver(SequenceEntry& entry, WaitKind phase);
  void resumeEntry(size_t index);

  Registry* registry_;
  Log* log_;
  Random random_;
  Time time_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  struct Tracked {
    Component* c;
    std::shared_ptr<Life> life;
  };
  std::vector<Tracked> components_;  // every created component, in creation order
  std::vector<Tracked> startQueue_;
  std::mutex postedMutex_;
  std::vector<std::function<void()>> posted_;
  std::atomic<int> backgroundTasks_{0};
  double fixedAccumulator_ = 0.0;
  std::vector<SequenceEntry> sequences_;
  std::vector<InvokeEntry> invokes_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  std::vector<std::string> tags_;
  SceneLibrary* scenes_ = nullptr;
  int activeScene_ = -1;
  int pendingScene_ = -1;
  int nextSceneId_ = 1;
  int activeSceneId_ = 0;
  int screenWidth_ = 1280;
  int screenHeight_ = 720;
  bool componentsDirty_ = false;
};

}  // namespace bf
