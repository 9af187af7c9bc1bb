#include "platform/scene/engine.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/scene_loader.h"

namespace bf {

namespace {

using Objects = std::vector<std::unique_ptr<GameObject>>;

// Scene order: depth first, parent before children, children and roots in order. `fn` returns
// true to stop the walk. Indices, not iterators, so a callback may add objects as it goes.
template <class Fn>
bool walk(const Objects& list, Fn& fn) {
  for (size_t i = 0; i < list.size(); ++i) {
    GameObject& o = *list[i];
    if (fn(o) || walk(o.children(), fn)) return true;
  }
  return false;
}

// `rest` is a path without its leading slash. Names need not be unique: the first match in scene
// order wins, searching depth first.
GameObject* findPath(const Objects& list, std::string_view rest) {
  size_t slash = rest.find('/');
  std::string_view name = rest.substr(0, slash);
  for (const auto& o : list) {
    if (o->name() != name) continue;
    if (slash == std::string_view::npos) return o.get();
    if (GameObject* hit = findPath(o->children(), rest.substr(slash + 1))) return hit;
  }
  return nullptr;
}

}  // namespace

Engine::Engine(Registry& registry, Log& log) : registry_(&registry), log_(&log) {
  for (const char* t :
       {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"}) {
    tags_.emplace_back(t);
  }
  for (const std::string& t : registry.tags()) declareTag(t);
  frameLoop_ = &services_.emplace<FrameLoop>();
}

Engine::~Engine() {
  // Tear down without callbacks into a half-destroyed engine: stop sequences, then free objects,
  // then the services, the last added first (the objects use them to the end).
  scheduler_.clear();
  roots_.clear();
  services_.clear();
}

void Engine::setTimeScale(double scale) {
  if (scale < 0.0 || std::isnan(scale)) return;
  time_.timeScale = scale;
}

// The one frame. The order here is the game's contract: the components rely on it (a pending
// load, events, time, start, fixed steps with triggers, update, sequences and delayed calls,
// navigation and animation, late update, deferred destroys, rendering, end-of-frame waits).
void Engine::frame(double realDeltaSeconds) {
  // A new frame. Everything from here until the next call belongs to it, so that a wait armed in
  // any step (or between frames, by input) is known to be of this frame and ends in a later one.
  ++time_.frameCount;

  // 1. A scene load asked for during the previous frame takes effect.
  scenes_.applyPending();

  // 2. Platform events, then results handed over by background work.
  FrameLoop& loop = *frameLoop_;
  if (loop.pollEvents) loop.pollEvents();
  mainThread_.runPosted();

  // 3. Time.
  double real = std::max(0.0, realDeltaSeconds);
  time_.realtimeSinceStartup += real;
  time_.unscaledDeltaTime = std::min(real, time_.maximumDeltaTime);
  time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
  time_.time += time_.deltaTime;

  // 4. Start of components enabled since the last start phase.
  runStarts();

  // 5. Fixed steps in scaled time, each followed by its trigger callbacks (inside the physics hook).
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
    loop.runFixedStep(time_.fixedDeltaTime);
  }

  // 6. Update.
  for (size_t i = 0; i < components_.size(); ++i) {
    Tracked& t = components_[i];
    if (t.life->alive && t.c->live_ && t.c->started_) t.c->onUpdate();
  }

  // 7. Timed sequences and delayed calls whose wait is over, then delayed destroys that are due.
  scheduler_.runDue();
  runDelayedDestroys();

  // 8. Navigation agents and animation.
  loop.runAdvance(time_.deltaTime);

  // 9. Late update.
  for (size_t i = 0; i < components_.size(); ++i) {
    Tracked& t = components_[i];
    if (t.life->alive && t.c->live_ && t.c->started_) t.c->onLateUpdate();
  }

  // 10. Deferred destroys.
  flushDestroys();

  // 11. Rendering.
  if (loop.render) loop.render();

  // 12. End-of-frame waits.
  scheduler_.runEndOfFrame();

  // The drawn frame goes to the screen.
  if (loop.present) loop.present();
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
  if (raw->sceneId_ == 0) raw->setSceneIdRecursive(scenes_.rootSceneId());
  roots_.push_back(std::move(root));
  if (activate) raw->propagateActivation();
}

void Engine::activateTree(GameObject& root) { root.propagateActivation(); }

std::unique_ptr<GameObject> Engine::buildCopy(const TemplateRef& tmpl) {
  SceneLibrary* library = scenes_.library();
  if (!library) {
    log_->error("Cannot copy template \"" + tmpl.name + "\": no scene library");
    return nullptr;
  }
  if (tmpl.empty()) {
    log_->error("Cannot copy a template: the template reference is empty");
    return nullptr;
  }
  std::string error;
  std::unique_ptr<GameObject> obj = library->buildTemplate(*this, tmpl.name, error);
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
    raw->setSceneIdRecursive(scenes_.rootSceneId());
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
    delayedDestroys_.push_back({object->ref(), Countdown::start(time_, delaySeconds)});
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
  if (object) scenes_.keepOnLoad(*object);
}

void Engine::runDelayedDestroys() {
  for (auto& d : delayedDestroys_) {
    if (d.countdown.over(time_) && d.object) {
      destroyQueue_.push_back(d.object);
      d.object = {};
    }
  }
  std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.object; });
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
      scheduler_.stopAll(*c);
      scheduler_.cancelCalls(*c);
      if (c->created_) c->onDestroy();
      auto& list = c->object_->components_;
      std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
      GameObject::structureChanged();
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
  runDestroyCallbacks(*object);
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

void Engine::runDestroyCallbacks(GameObject& object) {
  // Parent first, for components that were ever created.
  object.destroyPending_ = true;
  for (auto& c : object.components_) {
    scheduler_.stopAll(*c);
    scheduler_.cancelCalls(*c);
    if (c->created_) c->onDestroy();
  }
  for (auto& child : object.children_) runDestroyCallbacks(*child);
}

void Engine::visit(const std::function<void(GameObject&)>& fn) const {
  auto each = [&](GameObject& o) {
    fn(o);
    return false;
  };
  walk(roots_, each);
}

GameObject* Engine::find(std::string_view name) const {
  GameObject* found = nullptr;
  auto match = [&](GameObject& o) {
    if (o.activeInHierarchy_ && o.name_ == name) found = &o;
    return found != nullptr;
  };
  walk(roots_, match);
  return found;
}

GameObject* Engine::findByPath(std::string_view path) const {
  if (path.empty() || path[0] != '/') return nullptr;
  return findPath(roots_, path.substr(1));
}

GameObject* Engine::findWithTag(std::string_view tag) const {
  if (!tagDeclared(tag)) {
    log_->error("Tag \"" + std::string(tag) + "\" is not declared");
    return nullptr;
  }
  GameObject* found = nullptr;
  auto match = [&](GameObject& o) {
    if (o.activeInHierarchy_ && o.tag_ == tag) found = &o;
    return found != nullptr;
  };
  walk(roots_, match);
  return found;
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  if (!tagDeclared(tag)) {
    log_->error("Tag \"" + std::string(tag) + "\" is not declared");
    return out;
  }
  auto collect = [&](GameObject& o) {
    if (o.activeInHierarchy_ && o.tag_ == tag) out.push_back(&o);
    return false;
  };
  walk(roots_, collect);
  return out;
}

std::vector<Component*> Engine::componentsOfType(const TypeInfo& type, bool includeInactive) const {
  std::vector<Component*> out;
  if (!type.isInstance) return out;
  // An inactive object's children are inactive too: the walk leaves its subtree (most of the
  // hunt scene's levels are switched off at any time).
  auto collect = [&](auto& self, const Objects& list) -> void {
    for (size_t i = 0; i < list.size(); ++i) {
      GameObject& o = *list[i];
      if (!includeInactive && !o.activeInHierarchy_) continue;
      for (auto& c : o.components_) {
        if (type.isInstance(c.get())) out.push_back(c.get());
      }
      self(self, o.children());
    }
  };
  collect(collect, roots_);
  return out;
}

void Engine::declareTag(std::string tag) {
  if (!tagDeclared(tag)) tags_.push_back(std::move(tag));
}

bool Engine::tagDeclared(std::string_view tag) const {
  return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

// --- scenes ---------------------------------------------------------------------------------------

void Engine::unloadScene() {
  std::vector<GameObject*> outgoing;
  for (auto& root : roots_) {
    if (root->sceneId_ != SceneManager::kSurvivors) outgoing.push_back(root.get());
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

// --- sequences ----------------------------------------------------------------------------------

void Engine::stopSequencesOf(const GameObject& object) {
  for (auto& c : object.components_) scheduler_.stopAll(*c);
}

}  // namespace bf
