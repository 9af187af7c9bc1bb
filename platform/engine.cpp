#include "platform/engine.h"

#include <algorithm>
#include <cmath>

#include "platform/scene_loader.h"

namespace bf {

namespace {
// Game time is a sum of frame steps; a wait is over within this much of its end.
constexpr double kTimeEpsilon = 1e-7;
constexpr int kSurvivorScene = -1;
}  // namespace

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(gen_);
}

float Random::range(float min, float max) {
  if (max <= min) return min;
  std::uniform_real_distribution<float> d(min, max);
  return d(gen_);
}

Engine::Engine(Registry& registry, Log& log) : registry_(&registry), log_(&log) {
  for (const char* t : {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player",
                        "GameController", "Deer", "Enemy", "Node", "Ground"}) {
    tags_.emplace_back(t);
  }
}

Engine::~Engine() {
  // Tear down without callbacks into a half-destroyed engine: stop sequences, then free objects.
  for (auto& e : sequences_) {
    if (e.handle && !e.dead) e.handle.destroy();
  }
  sequences_.clear();
  roots_.clear();
}

void Engine::setTimeScale(double scale) {
  if (scale < 0.0 || std::isnan(scale)) return;
  time_.timeScale = scale;
}

// The one frame. The order here is the game's contract; see the architecture notes.
void Engine::frame(double realDeltaSeconds) {
  // A new frame. Everything from here until the next call belongs to it, so that a wait armed in
  // any step (or between frames, by input) is known to be of this frame and ends in a later one.
  ++time_.frameCount;

  // 1. A scene load asked for during the previous frame takes effect.
  applyPendingScene();

  // 2. Platform events, then results handed over by background work.
  if (pollEvents) pollEvents();
  {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard<std::mutex> lock(postedMutex_);
      tasks.swap(posted_);
    }
    for (auto& t : tasks) t();
  }

  // 3. Time.
  double real = std::max(0.0, realDeltaSeconds);
  time_.realtimeSinceStartup += real;
  time_.unscaledDeltaTime = std::min(real, time_.maximumDeltaTime);
  time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
  time_.time += time_.deltaTime;

  // 4. Start of components enabled since the last start phase.
  runStarts();

  // 5. Fixed steps in scaled time, each followed by its trigger callbacks (inside the hooks).
  // Every step that is due runs and the part of a step left over carries to the next frame: no
  // backlog is dropped, so physics time stays within one step of game time however slow the frame
  // or high the time scale. The maximum delta caps the scaled time a frame adds (20 steps at a time
  // scale of 1), and that is what keeps a slow frame from feeding on itself.
  fixedAccumulator_ += time_.deltaTime;
  while (fixedAccumulator_ + kTimeEpsilon >= time_.fixedDeltaTime && time_.deltaTime > 0.0) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    for (size_t i = 0; i < components_.size(); ++i) {
      Tracked& t = components_[i];
      if (t.life->alive && t.c->live_ && t.c->started_) t.c->onFixedStep();
    }
    for (auto& hook : fixedStepHooks) hook(time_.fixedDeltaTime);
  }

  // 6. Update.
  for (size_t i = 0; i < components_.size(); ++i) {
    Tracked& t = components_[i];
    if (t.life->alive && t.c->live_ && t.c->started_) t.c->onUpdate();
  }

  // 7. Timed sequences and delayed calls whose wait is over, then delayed destroys that are due.
  runSequences(WaitKind::None);
  runInvokes();
  for (auto& d : delayedDestroys_) {
    if (d.frame == time_.frameCount) {
      d.due = time_.time + d.delay;
      continue;
    }
    if (d.object && time_.time + kTimeEpsilon >= d.due) {
      destroyQueue_.push_back(d.object);
      d.object = {};
    }
  }
  std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.object; });

  // 8. Navigation agents and animation.
  for (auto& hook : advanceHooks) hook(time_.deltaTime);

  // 9. Late update.
  for (size_t i = 0; i < components_.size(); ++i) {
    Tracked& t = components_[i];
    if (t.life->alive && t.c->live_ && t.c->started_) t.c->onLateUpdate();
  }

  // 10. Deferred destroys.
  flushDestroys();

  // 11. Rendering.
  if (render) render();

  // 12. End-of-frame waits.
  runSequences(WaitKind::EndOfFrame);
}

// --- lifecycle bookkeeping ------------------------------------------------------------------------

void Engine::track(Component& c) { components_.push_back({&c, c.life_}); }

void Engine::queueStart(Component& c) {
  c.startQueued_ = true;
  startQueue_.push_back({&c, c.life_});
}

void Engine::runStarts() {
  // Components enabled by a start get theirs in this same phase.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Tracked t = startQueue_[i];
    if (!t.life->alive) continue;
    Component* c = t.c;
    c->startQueued_ = false;
    if (c->live_ && !c->started_) {
      c->started_ = true;
      c->onStart();
    }
  }
  startQueue_.clear();
}

// --- objects --------------------------------------------------------------------------------------

GameObject* Engine::createObject(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = obj.get();
  if (parent) {
    obj->parent_ = parent;
    obj->setSceneIdRecursive(parent->sceneId_);
    parent->children_.push_back(std::move(obj));
    if (parent->activeInHierarchy_) raw->propagateActivation();
  } else {
    attachRoot(std::move(obj), true);
  }
  return raw;
}

void Engine::attachRoot(std::unique_ptr<GameObject> root, bool activate) {
  GameObject* raw = root.get();
  raw->parent_ = nullptr;
  if (raw->sceneId_ == 0) raw->setSceneIdRecursive(activeSceneId_ ? activeSceneId_ : nextSceneId_);
  roots_.push_back(std::move(root));
  if (activate) raw->propagateActivation();
}

void Engine::activateTree(GameObject& root) { root.propagateActivation(); }

std::unique_ptr<GameObject> Engine::buildCopy(const TemplateRef& tmpl) {
  if (!scenes_) {
    log_->error("Cannot copy template \"" + tmpl.name + "\": no scene library");
    return nullptr;
  }
  if (tmpl.empty()) {
    log_->error("Cannot copy a template: the template reference is empty");
    return nullptr;
  }
  std::string error;
  std::unique_ptr<GameObject> obj = scenes_->buildTemplate(*this, tmpl.name, error);
  if (!obj) log_->error(error);
  return obj;
}

GameObject* Engine::attachCopy(std::unique_ptr<GameObject> obj, GameObject* parent) {
  GameObject* raw = obj.get();
  if (parent) {
    raw->parent_ = parent;
    raw->setSceneIdRecursive(parent->sceneId_);
    parent->children_.push_back(std::move(obj));
    if (parent->activeInHierarchy_) raw->propagateActivation();
  } else {
    raw->setSceneIdRecursive(activeSceneId_);
    attachRoot(std::move(obj), true);
  }
  return raw;
}

GameObject* Engine::instantiate(const TemplateRef& tmpl, glm::vec3 position, glm::quat rotation,
                                GameObject* parent) {
  std::unique_ptr<GameObject> obj = buildCopy(tmpl);
  if (!obj) return nullptr;
  obj->setLocalPosition(position);
  obj->setLocalRotation(rotation);
  return attachCopy(std::move(obj), parent);
}

GameObject* Engine::instantiate(const TemplateRef& tmpl, GameObject* parent) {
  // The template's own transform is kept, relative to the parent.
  std::unique_ptr<GameObject> obj = buildCopy(tmpl);
  return obj ? attachCopy(std::move(obj), parent) : nullptr;
}

void Engine::destroy(GameObject* object, double delaySeconds) {
  if (!object) return;
  if (delaySeconds > 0.0) {
    delayedDestroys_.push_back({object->ref(), delaySeconds, time_.time + delaySeconds, time_.frameCount});
    return;
  }
  if (object->destroyPending_) return;
  object->destroyPending_ = true;
  destroyQueue_.push_back(object->ref());
}

void Engine::destroy(Component* component) {
  if (!component || component->destroyPending_) return;
  component->destroyPending_ = true;
  componentDestroyQueue_.push_back(component->ref());
}

void Engine::dontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  if (object->parent_) {
    log_->error("DontDestroyOnLoad only works for root objects: " + object->path());
    return;
  }
  object->setSceneIdRecursive(kSurvivorScene);
}

void Engine::flushDestroys() {
  // Destroy callbacks may destroy more; keep going until the queues are empty.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (auto& ref : comps) {
      Component* c = ref.get();
      if (!c) continue;
      if (c->live_) c->runDisable();
      stopSequences(*c);
      cancelInvoke(*c, {});
      if (c->created_) c->onDestroy();
      auto& list = c->object_->components_;
      std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
      componentsDirty_ = true;
    }
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& ref : objs) {
      if (GameObject* o = ref.get()) removeObject(o);
    }
  }
  if (componentsDirty_) {
    std::erase_if(components_, [](const Tracked& t) { return !t.life->alive; });
    componentsDirty_ = false;
  }
}

void Engine::removeObject(GameObject* object) {
  if (object->activeInHierarchy_) object->propagateDeactivation();
  // Destroy callbacks, parent first, for components that were ever created.
  std::function<void(GameObject&)> finish = [&](GameObject& o) {
    o.destroyPending_ = true;
    for (auto& c : o.components_) {
      stopSequences(*c);
      cancelInvoke(*c, {});
      if (c->created_) c->onDestroy();
    }
    for (auto& child : o.children_) finish(*child);
  };
  finish(*object);
  auto& list = object->parent_ ? object->parent_->children_ : roots_;
  std::unique_ptr<GameObject> owned;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == object) {
      owned = std::move(*it);
      list.erase(it);
      break;
    }
  }
  owned.reset();
  componentsDirty_ = true;
}

void Engine::visit(const std::function<void(GameObject&)>& fn) const {
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    fn(o);
    for (size_t i = 0; i < o.children_.size(); ++i) walk(*o.children_[i]);
  };
  for (size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i]);
}

GameObject* Engine::find(std::string_view name) const {
  GameObject* found = nullptr;
  visit([&](GameObject& o) {
    if (!found && o.activeInHierarchy_ && o.name_ == name) found = &o;
  });
  return found;
}

GameObject* Engine::findByPath(std::string_view path) const {
  if (path.empty() || path[0] != '/') return nullptr;
  std::vector<std::string_view> parts;
  size_t pos = 1;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string_view::npos) next = path.size();
    parts.push_back(path.substr(pos, next - pos));
    pos = next + 1;
  }
  // Names need not be unique: the first match in scene order wins, searching depth first.
  std::function<GameObject*(const std::vector<std::unique_ptr<GameObject>>&, size_t)> search =
      [&](const std::vector<std::unique_ptr<GameObject>>& list, size_t depth) -> GameObject* {
    for (const auto& o : list) {
      if (o->name_ != parts[depth]) continue;
      if (depth + 1 == parts.size()) return o.get();
      if (GameObject* hit = search(o->children_, depth + 1)) return hit;
    }
    return nullptr;
  };
  return search(roots_, 0);
}

GameObject* Engine::findWithTag(std::string_view tag) const {
  if (!tagDeclared(tag)) {
    log_->error("Tag \"" + std::string(tag) + "\" is not declared");
    return nullptr;
  }
  GameObject* found = nullptr;
  visit([&](GameObject& o) {
    if (!found && o.activeInHierarchy_ && o.tag_ == tag) found = &o;
  });
  return found;
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  if (!tagDeclared(tag)) {
    log_->error("Tag \"" + std::string(tag) + "\" is not declared");
    return out;
  }
  visit([&](GameObject& o) {
    if (o.activeInHierarchy_ && o.tag_ == tag) out.push_back(&o);
  });
  return out;
}

std::vector<Component*> Engine::componentsOfType(const TypeInfo& type, bool includeInactive) const {
  std::vector<Component*> out;
  visit([&](GameObject& o) {
    if (!includeInactive && !o.activeInHierarchy_) return;
    for (auto& c : o.components_) {
      if (type.isInstance && type.isInstance(c.get())) out.push_back(c.get());
    }
  });
  return out;
}

void Engine::declareTag(std::string tag) {
  if (!tagDeclared(tag)) tags_.push_back(std::move(tag));
}

bool Engine::tagDeclared(std::string_view tag) const {
  return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

// --- scenes ---------------------------------------------------------------------------------------

bool Engine::loadScene(int buildIndex) {
  if (!scenes_ || buildIndex < 0 || buildIndex >= scenes_->sceneCount()) {
    log_->error("Scene with build index " + std::to_string(buildIndex) +
                " is not in the build list (it has " + std::to_string(scenes_ ? scenes_->sceneCount() : 0) +
                " scenes)");
    return false;
  }
  pendingScene_ = buildIndex;
  return true;
}

bool Engine::loadScene(std::string_view name) {
  int index = scenes_ ? scenes_->indexOf(name) : -1;
  if (index < 0) {
    log_->error("Scene \"" + std::string(name) + "\" is not in the build list");
    return false;
  }
  pendingScene_ = index;
  return true;
}

std::string Engine::activeSceneName() const {
  if (!scenes_ || activeScene_ < 0) return "";
  return scenes_->sceneName(activeScene_);
}

void Engine::applyPendingScene() {
  if (pendingScene_ < 0) return;
  int index = pendingScene_;
  pendingScene_ = -1;
  loadSceneNow(index);
}

bool Engine::loadSceneNow(int buildIndex) {
  if (!scenes_ || buildIndex < 0 || buildIndex >= scenes_->sceneCount()) {
    log_->error("Scene with build index " + std::to_string(buildIndex) + " is not in the build list");
    return false;
  }
  std::vector<std::unique_ptr<GameObject>> built;
  std::string error;
  // Build and check the whole scene before the old one goes: a broken scene never half-loads.
  if (!scenes_->buildScene(*this, buildIndex, built, error)) {
    log_->error(error);
    return false;
  }
  unloadScene();
  activeScene_ = buildIndex;
  activeSceneId_ = ++nextSceneId_;
  std::vector<GameObject*> added;
  for (auto& root : built) {
    if (root->sceneId() != kSurvivorScene) root->setSceneIdRecursive(activeSceneId_);
    added.push_back(root.get());
    attachRoot(std::move(root), false);
  }
  // Every active object gets create+enable, then the loaded notification; starts come later.
  for (GameObject* root : added) {
    if (!root->destroyPending_) root->propagateActivation();
  }
  for (auto& fn : sceneLoaded) fn(buildIndex);
  return true;
}

void Engine::unloadScene() {
  std::vector<GameObject*> outgoing;
  for (auto& root : roots_) {
    if (root->sceneId_ != kSurvivorScene) outgoing.push_back(root.get());
  }
  // Disable everything first, then destroy, as a scene unload does.
  for (GameObject* root : outgoing) {
    if (root->activeInHierarchy_) root->propagateDeactivation();
  }
  for (GameObject* root : outgoing) removeObject(root);
  // Pending destroys of the old scene are moot now.
  std::erase_if(destroyQueue_, [](const Ref<GameObject>& r) { return !r; });
  std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.object; });
  std::erase_if(components_, [](const Tracked& t) { return !t.life->alive; });
  std::erase_if(startQueue_, [](const Tracked& t) { return !t.life->alive; });
  componentsDirty_ = false;
}

// --- background work --------------------------------------------------------------------------------

void Engine::post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(postedMutex_);
  posted_.push_back(std::move(task));
}

void Engine::beginBackgroundTask() { ++backgroundTasks_; }
void Engine::endBackgroundTask() { --backgroundTasks_; }
int Engine::backgroundTasks() const { return backgroundTasks_.load(); }

// --- timed sequences --------------------------------------------------------------------------------

void Engine::startSequence(Component& owner, Sequence sequence) {
  Sequence::Handle h = sequence.release();
  if (!h) return;
  if (!owner.object_ || !owner.object_->activeInHierarchy_) {
    log_->error("Cannot start a timed sequence on " + owner.typeName() + " of " +
                (owner.object_ ? owner.object_->path() : std::string("(no object)")) +
                ": the object is inactive");
    h.destroy();
    return;
  }
  sequences_.push_back({&owner, owner.life_, h});
  resumeEntry(sequences_.size() - 1);
}

void Engine::resumeEntry(size_t index) {
  sequences_[index].running = true;
  Sequence::Handle h = sequences_[index].handle;
  h.resume();
  // The body may have started sequences: the vector may have moved.
  SequenceEntry& e = sequences_[index];
  e.running = false;
  if (e.dead || h.done()) {
    h.destroy();
    e.dead = true;
    return;
  }
  armWait(e);
}

void Engine::armWait(SequenceEntry& e) {
  Wait& w = e.handle.promise().wait;
  w.frame = time_.frameCount;
  if (w.kind == WaitKind::Scaled) w.until = time_.time + w.seconds;
  if (w.kind == WaitKind::Real) w.until = time_.realtimeSinceStartup + w.seconds;
}

bool Engine::waitOver(SequenceEntry& e, WaitKind phase) {
  Wait& w = e.handle.promise().wait;
  if (phase == WaitKind::EndOfFrame) return w.kind == WaitKind::EndOfFrame;
  // Counting starts at the end of the frame the wait was armed in; once that frame's time is
  // known (step 3), a wait armed before it takes its end from there.
  if (w.frame == time_.frameCount) {
    armWait(e);
    return false;
  }
  switch (w.kind) {
    case WaitKind::Scaled:
      return time_.frameCount > w.frame && (w.seconds <= 0.0 || time_.time + kTimeEpsilon >= w.until);
    case WaitKind::Real:
      return time_.frameCount > w.frame && time_.realtimeSinceStartup + kTimeEpsilon >= w.until;
    case WaitKind::Frame:
    case WaitKind::None:
      return time_.frameCount > w.frame;
    case WaitKind::EndOfFrame:
      return false;
  }
  return false;
}

void Engine::runSequences(WaitKind phase) {
  size_t n = sequences_.size();
  for (size_t i = 0; i < n; ++i) {
    SequenceEntry& e = sequences_[i];
    if (e.dead || e.running) continue;
    if (!e.ownerLife->alive) {
      e.handle.destroy();
      e.dead = true;
      continue;
    }
    if (waitOver(e, phase)) resumeEntry(i);
  }
  std::erase_if(sequences_, [](const SequenceEntry& e) { return e.dead; });
}

void Engine::stopSequences(const Component& owner) {
  for (auto& e : sequences_) {
    if (e.dead || e.owner != &owner) continue;
    e.dead = true;
    if (!e.running) e.handle.destroy();
  }
}

void Engine::stopSequencesOf(const GameObject& object) {
  for (auto& c : object.components_) stopSequences(*c);
}

size_t Engine::runningSequences() const {
  return static_cast<size_t>(std::count_if(sequences_.begin(), sequences_.end(),
                                           [](const SequenceEntry& e) { return !e.dead; }));
}

// --- delayed calls ----------------------------------------------------------------------------------

void Engine::invoke(Component& owner, std::string_view operation, double delay, double interval, bool repeat) {
  if (!owner.type_ || !owner.type_->operation(operation, 0)) {
    log_->error("Cannot call " + owner.typeName() + "." + std::string(operation) +
                " later: it has no public operation of that name without arguments");
    return;
  }
  delay = std::max(0.0, delay);
  invokes_.push_back({&owner, owner.life_, std::string(operation), delay, time_.time + delay, interval, repeat,
                      time_.frameCount});
}

void Engine::cancelInvoke(const Component& owner, std::string_view operation) {
  for (auto& e : invokes_) {
    if (e.owner == &owner && (operation.empty() || e.operation == operation)) e.dead = true;
  }
}

void Engine::runInvokes() {
  size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    if (invokes_[i].dead) continue;
    if (!invokes_[i].ownerLife->alive) {
      invokes_[i].dead = true;
      continue;
    }
    if (invokes_[i].frame == time_.frameCount) {
      // Armed earlier in this frame: counts from this frame's time, as a wait does.
      invokes_[i].due = time_.time + invokes_[i].delay;
      continue;
    }
    InvokeEntry e = invokes_[i];
    // Scaled time: nothing fires in a frame that had no game time (time scale 0).
    bool due = time_.frameCount > e.frame && time_.deltaTime > 0.0 && time_.time + kTimeEpsilon >= e.due;
    if (!due) continue;
    if (e.repeat) {
      invokes_[i].due = e.interval > 0.0 ? e.due + e.interval : time_.time;
      invokes_[i].frame = time_.frameCount;
      invokes_[i].delay = invokes_[i].due - time_.time;
    } else {
      invokes_[i].dead = true;
    }
    const OperationInfo* op = e.owner->type_->operation(e.operation, 0);
    op->invoke(e.owner, {});
  }
  std::erase_if(invokes_, [](const InvokeEntry& e) { return e.dead; });
}

}  // namespace bf
