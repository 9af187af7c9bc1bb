// Loaded navigation meshes and their agents, on Detour's crowd: one crowd per surface, advanced
// once a frame by scaled time.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine.h"
#include "platform/navigation.h"
#include "platform/render.h"

namespace bf {

dtNavMesh* loadNavMeshFile(const std::filesystem::path& file, uint64_t expectedHash, std::string& error);

namespace {

constexpr int kMaxAgents = 512;
constexpr float kMaxAgentRadius = 2.0f;
// Searched in turn for the nearest point on the mesh: close first (cheap), then ever wider.
constexpr float kSnapExtents[][3] = {{2, 4, 2}, {10, 30, 10}, {60, 200, 60}, {600, 1000, 600}};

}  // namespace

struct NavMeshSurface::Mesh {
  dtNavMesh* nav = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  glm::vec3 origin{0.0f};  // the surface object's position when loaded: the mesh's frame
  glm::vec3 lo{0.0f}, hi{0.0f};
  Ref<Component> terrain;
  ~Mesh() {
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(nav);
  }

  // The nearest point on the mesh to a point of the mesh's frame.
  bool nearest(const float* p, dtPolyRef& ref, float* out, int widest = 4) const {
    for (int i = 0; i < widest; ++i) {
      ref = 0;
      if (dtStatusSucceed(query->findNearestPoly(p, kSnapExtents[i], &filter, &ref, out)) && ref) return true;
    }
    return false;
  }
  // Ground height under a world point: the level's drawn ground where it has one.
  float groundY(glm::vec3 world, float meshY) const {
    if (auto* t = static_cast<const Terrain*>(terrain.get())) return t->heightAt(world.x, world.z);
    return meshY + origin.y;
  }
};

struct NavAgent::State {
  NavMeshSurface* surface = nullptr;
  int index = -1;
  bool hasTarget = false;      // a destination is set and not yet reached
  bool needsRequest = false;   // set before the agent was on a mesh
  glm::vec3 written{0.0f};     // where the navigation step last put the object
  bool failedPlacement = false;
};

// --- NavMeshSurface ---------------------------------------------------------------------------

bool NavMeshSurface::loaded() const { return mesh_ != nullptr; }

NavMeshSurface::NavMeshSurface() = default;

NavMeshSurface::~NavMeshSurface() {
  if (system_) system_->removeSurface(*this);
}

void NavMeshSurface::onEnable() {
  system_ = &attachNavigation(engine());
  if (!mesh_) {
    if (bakedFile.empty()) {
      loadError_ = "NavMeshSurface on " + object().path() + " names no bakedFile";
      engine().log().error(loadError_);
      return;
    }
    std::filesystem::path file = system_->resolve(bakedFile);
    NavBakeInput inputs = gatherNavInputs(object(), settings);
    std::string error;
    dtNavMesh* nav = loadNavMeshFile(file, inputs.hash(), error);
    if (!nav) {
      loadError_ = error + " (NavMeshSurface on " + object().path() + ")";
      engine().log().error(loadError_);
      return;
    }
    auto mesh = std::make_unique<Mesh>();
    mesh->nav = nav;
    mesh->query = dtAllocNavMeshQuery();
    mesh->crowd = dtAllocCrowd();
    if (dtStatusFailed(mesh->query->init(nav, 4096)) || !mesh->crowd->init(kMaxAgents, kMaxAgentRadius, nav)) {
      loadError_ = "navigation mesh " + file.string() + ": Detour could not set up its queries";
      engine().log().error(loadError_);
      return;
    }
    mesh->origin = object().position();
    mesh->lo = glm::vec3(1e30f);
    mesh->hi = glm::vec3(-1e30f);
    for (size_t i = 0; i < inputs.vertices.size(); i += 3) {
      glm::vec3 v(inputs.vertices[i], inputs.vertices[i + 1], inputs.vertices[i + 2]);
      mesh->lo = glm::min(mesh->lo, v);
      mesh->hi = glm::max(mesh->hi, v);
    }
    if (auto* t = object().getComponentInChildren<Terrain>()) mesh->terrain = t->ref();
    loadError_.clear();
    mesh_ = std::move(mesh);
  }
  system_->addSurface(*this);
}

void NavMeshSurface::onDisable() {
  if (system_) system_->removeSurface(*this);
}

// --- NavAgent ---------------------------------------------------------------------------------

NavAgent::NavAgent() = default;

NavAgent::~NavAgent() {
  if (system_) system_->removeAgent(*this);
}

void NavAgent::onEnable() {
  if (!state_) state_ = std::make_unique<State>();
  system_ = &attachNavigation(engine());
  system_->addAgent(*this);
}

void NavAgent::onDisable() {
  // Off the mesh, and the path goes with it.
  if (system_) system_->removeAgent(*this);
  if (state_) state_->hasTarget = state_->needsRequest = false;
}

bool NavAgent::SetDestination(glm::vec3 target) {
  if (!isActiveAndEnabled() || !system_ || !state_) return false;
  destination_ = target;
  state_->hasTarget = true;
  state_->needsRequest = true;
  return system_->request(*this);
}

bool NavAgent::isOnNavMesh() const { return state_ && state_->surface && state_->index >= 0; }

namespace {

const dtCrowdAgent* crowdAgent(const NavAgent::State* s) {
  if (!s || !s->surface || s->index < 0) return nullptr;
  return s->surface->mesh()->crowd->getAgent(s->index);
}

// Along the corridor from where the agent is to the end of its path (or what it can reach of it).
float distanceLeft(const dtCrowdAgent& ag) {
  float d = 0.0f;
  const float* from = ag.npos;
  for (int i = 0; i < ag.ncorners; ++i) {
    d += dtVdist2D(from, &ag.cornerVerts[i * 3]);
    from = &ag.cornerVerts[i * 3];
  }
  if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) {
    d += dtVdist2D(from, ag.corridor.getTarget());
  }
  return d;
}

bool pending(const dtCrowdAgent& ag) {
  return ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
         ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

bool NavAgent::pathPending() const {
  const dtCrowdAgent* ag = crowdAgent(state_.get());
  return ag && state_->hasTarget && pending(*ag);
}

bool NavAgent::hasPath() const {
  const dtCrowdAgent* ag = crowdAgent(state_.get());
  return ag && state_->hasTarget && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
}

float NavAgent::remainingDistance() const {
  const dtCrowdAgent* ag = crowdAgent(state_.get());
  if (!ag || !state_->hasTarget) return 0.0f;
  return distanceLeft(*ag);
}

glm::vec3 NavAgent::velocity() const {
  const dtCrowdAgent* ag = crowdAgent(state_.get());
  return ag ? glm::vec3(ag->vel[0], ag->vel[1], ag->vel[2]) : glm::vec3(0.0f);
}

void NavAgent::ResetPath() {
  if (!state_) return;
  state_->hasTarget = state_->needsRequest = false;
  if (isOnNavMesh()) {
    dtCrowd* crowd = state_->surface->mesh()->crowd;
    crowd->resetMoveTarget(state_->index);
    dtCrowdAgent* ag = crowd->getEditableAgent(state_->index);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
  }
}

bool NavAgent::Warp(glm::vec3 position) {
  if (!isActiveAndEnabled() || !system_) return false;
  ResetPath();
  system_->removeAgent(*this);
  object().setPosition(position);
  system_->addAgent(*this);
  return isOnNavMesh();
}

// --- NavigationSystem -------------------------------------------------------------------------

NavigationSystem::NavigationSystem(Engine& engine) : engine_(&engine) {
  if (const char* dir = std::getenv("BF_NAVMESH_DIR")) {
    bakedDir_ = dir;
  } else {
#ifdef BF_NAVMESH_BUILD_DIR
    bakedDir_ = BF_NAVMESH_BUILD_DIR;  // where the build bakes the levels' meshes
#endif
  }
}

namespace {
std::mutex gSystemsMutex;
std::unordered_map<const Engine*, NavigationSystem*>& systems() {
  static std::unordered_map<const Engine*, NavigationSystem*> map;
  return map;
}
}  // namespace

NavigationSystem::~NavigationSystem() {
  for (NavAgent* a : agents_) {
    detach(*a);
    a->system_ = nullptr;
  }
  for (NavMeshSurface* s : surfaces_) s->system_ = nullptr;
  std::lock_guard lock(gSystemsMutex);
  auto it = systems().find(engine_);
  if (it != systems().end() && it->second == this) systems().erase(it);
}

std::filesystem::path NavigationSystem::resolve(const std::string& bakedFile) const {
  std::filesystem::path p(bakedFile);
  if (p.is_absolute() || bakedDir_.empty()) return p;
  return bakedDir_ / p;
}

void NavigationSystem::addSurface(NavMeshSurface& s) {
  if (std::find(surfaces_.begin(), surfaces_.end(), &s) == surfaces_.end()) surfaces_.push_back(&s);
}

void NavigationSystem::removeSurface(NavMeshSurface& s) {
  auto it = std::find(surfaces_.begin(), surfaces_.end(), &s);
  if (it == surfaces_.end()) return;
  for (NavAgent* a : agents_) {
    if (a->state_ && a->state_->surface == &s) {
      bool had = a->state_->hasTarget;
      detach(*a);
      a->state_->needsRequest = had;  // asks again on the next mesh it stands on
    }
  }
  surfaces_.erase(it);
}

void NavigationSystem::addAgent(NavAgent& a) {
  if (std::find(agents_.begin(), agents_.end(), &a) == agents_.end()) agents_.push_back(&a);
  attach(a);
}

void NavigationSystem::removeAgent(NavAgent& a) {
  detach(a);
  std::erase(agents_, &a);
}

namespace {

dtCrowdAgentParams paramsOf(const NavAgent& a, float maxSpeed) {
  dtCrowdAgentParams p;
  std::memset(&p, 0, sizeof p);
  p.radius = std::clamp(a.radius, 0.05f, kMaxAgentRadius);
  p.height = std::max(a.height, 0.1f);
  p.maxAcceleration = std::max(a.acceleration, 0.0f);
  p.maxSpeed = maxSpeed;
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  if (a.avoidance) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = 3;
  p.separationWeight = 2.0f;
  return p;
}

}  // namespace

bool NavigationSystem::attach(NavAgent& a) {
  NavAgent::State& st = *a.state_;
  if (st.surface) return true;
  if (!a.isActiveAndEnabled()) return false;
  glm::vec3 world = a.object().position();
  // The most recently loaded surface under the agent, else any.
  NavMeshSurface* chosen = nullptr;
  for (auto it = surfaces_.rbegin(); it != surfaces_.rend() && !chosen; ++it) {
    NavMeshSurface::Mesh* m = (*it)->mesh();
    glm::vec3 local = world - m->origin;
    if (local.x >= m->lo.x - 1.0f && local.x <= m->hi.x + 1.0f && local.z >= m->lo.z - 1.0f &&
        local.z <= m->hi.z + 1.0f) {
      chosen = *it;
    }
  }
  if (!chosen && !surfaces_.empty()) chosen = surfaces_.back();
  if (!chosen) return false;
  NavMeshSurface::Mesh& m = *chosen->mesh();
  glm::vec3 local = world - m.origin;
  local.y -= a.baseOffset;
  dtPolyRef ref = 0;
  float snapped[3];
  if (!m.nearest(&local.x, ref, snapped, 2)) {
    st.written = world;
    if (!st.failedPlacement) {
      engine_->log().error("NavAgent on " + a.object().path() + " is not near the navigation mesh");
      st.failedPlacement = true;
    }
    return false;
  }
  const dtCrowdAgentParams params = paramsOf(a, std::max(a.speed, 0.0f));
  int index = m.crowd->addAgent(snapped, &params);
  if (index < 0) {
    st.written = world;
    if (!st.failedPlacement) engine_->log().error("NavAgent on " + a.object().path() + ": the crowd is full");
    st.failedPlacement = true;
    return false;
  }
  st.failedPlacement = false;
  st.surface = chosen;
  st.index = index;
  st.written = world;
  if (st.needsRequest) request(a);
  return true;
}

void NavigationSystem::detach(NavAgent& a) {
  if (!a.state_ || !a.state_->surface) return;
  if (a.state_->surface->mesh()) a.state_->surface->mesh()->crowd->removeAgent(a.state_->index);
  a.state_->surface = nullptr;
  a.state_->index = -1;
}

bool NavigationSystem::request(NavAgent& a) {
  NavAgent::State& st = *a.state_;
  if (!st.surface && !attach(a)) return false;
  if (!st.surface) return false;
  NavMeshSurface::Mesh& m = *st.surface->mesh();
  glm::vec3 local = a.destination() - m.origin;
  dtPolyRef ref = 0;
  float snapped[3];
  if (!m.nearest(&local.x, ref, snapped)) return false;
  if (!m.crowd->requestMoveTarget(st.index, ref, snapped)) return false;
  glm::vec3 world = glm::vec3(snapped[0], snapped[1], snapped[2]) + m.origin;
  world.y = m.groundY(world, snapped[1]);
  a.destination_ = world;
  st.needsRequest = false;
  st.hasTarget = true;
  return true;
}

bool NavigationSystem::samplePosition(glm::vec3 p, float maxDistance, glm::vec3& out) const {
  bool found = false;
  float best = maxDistance;
  for (NavMeshSurface* s : surfaces_) {
    NavMeshSurface::Mesh& m = *s->mesh();
    glm::vec3 local = p - m.origin;
    float ext[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float q[3];
    if (dtStatusFailed(m.query->findNearestPoly(&local.x, ext, &m.filter, &ref, q)) || !ref) continue;
    glm::vec3 w = glm::vec3(q[0], q[1], q[2]) + m.origin;
    float d = glm::length(w - p);
    if (d <= best) {
      best = d;
      out = w;
      found = true;
    }
  }
  return found;
}

void NavigationSystem::advance(double seconds) {
  const float dt = static_cast<float>(seconds);
  if (!(dt > 0.0f)) return;  // time scale 0: nothing moves, no path advances

  // Agents not yet on a mesh try again (a level may have loaded since).
  for (size_t i = 0; i < agents_.size(); ++i) {
    NavAgent& a = *agents_[i];
    NavAgent::State& st = *a.state_;
    if (st.surface) continue;
    glm::vec3 now = a.object().position();
    if (st.failedPlacement && glm::length(now - st.written) < 1e-3f) continue;  // said so already
    st.failedPlacement = false;
    attach(a);
  }

  // Before the step: what game code changed since the last one.
  for (NavAgent* a : agents_) {
    NavAgent::State& st = *a->state_;
    if (!st.surface) continue;
    glm::vec3 now = a->object().position();
    if (std::abs(now.x - st.written.x) > 1e-3f || std::abs(now.z - st.written.z) > 1e-3f) {
      // Moved by game code: stand where it was put, keep the destination.
      bool had = st.hasTarget;
      detach(*a);
      st.needsRequest = had;
      if (!attach(*a)) continue;
    }
    NavMeshSurface::Mesh& m = *st.surface->mesh();
    dtCrowdAgent* ag = m.crowd->getEditableAgent(st.index);
    float top = std::max(a->speed, 0.0f);
    if (a->isStopped || !st.hasTarget) top = 0.0f;
    if (st.hasTarget && a->autoBraking && top > 0.0f && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
      // Brake so as to stop at the stopping distance with the acceleration there is.
      float left = std::max(distanceLeft(*ag) - a->stoppingDistance, 0.0f);
      float braking = std::sqrt(2.0f * std::max(a->acceleration, 0.0f) * left);
      top = std::clamp(braking, std::min(top, 0.5f), top);
    }
    dtCrowdAgentParams p = paramsOf(*a, top);
    m.crowd->updateAgentParameters(st.index, &p);
    // A lower speed (or a pause) takes hold at once, as the agent never exceeds its speed.
    float v = dtVlen(ag->vel);
    if (v > top) {
      if (top <= 0.0f) {
        dtVset(ag->vel, 0, 0, 0);
      } else {
        dtVscale(ag->vel, ag->vel, top / v);
      }
    }
  }

  for (NavMeshSurface* s : surfaces_) s->mesh()->crowd->update(dt, nullptr);

  // After it: arrivals, then the objects follow their agents.
  for (NavAgent* a : agents_) {
    NavAgent::State& st = *a->state_;
    if (!st.surface) continue;
    NavMeshSurface::Mesh& m = *st.surface->mesh();
    dtCrowdAgent* ag = m.crowd->getEditableAgent(st.index);
    if (st.hasTarget) {
      if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
        st.hasTarget = false;
      } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
                 distanceLeft(*ag) <= std::max(a->stoppingDistance, 0.05f)) {
        m.crowd->resetMoveTarget(st.index);
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
        st.hasTarget = false;
      }
    }
    glm::vec3 world = glm::vec3(ag->npos[0], ag->npos[1], ag->npos[2]) + m.origin;
    world.y = m.groundY(world, ag->npos[1]) + a->baseOffset;
    GameObject& o = a->object();
    o.setPosition(world);
    st.written = world;
    glm::vec2 v(ag->vel[0], ag->vel[2]);
    if (a->updateRotation && glm::length(v) > 0.05f) {
      glm::vec3 f = o.forward();
      float have = std::atan2(f.x, f.z), want = std::atan2(v.x, v.y);
      float diff = std::remainder(want - have, 6.2831853f);
      float most = glm::radians(std::max(a->angularSpeed, 0.0f)) * dt;
      float yaw = have + std::clamp(diff, -most, most);
      o.setRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
    }
  }
}

NavigationSystem* navigationOf(const Engine& engine) {
  std::lock_guard lock(gSystemsMutex);
  auto it = systems().find(&engine);
  return it == systems().end() ? nullptr : it->second;
}

NavigationSystem& attachNavigation(Engine& engine) {
  if (NavigationSystem* s = navigationOf(engine)) return *s;
  // Owned by the engine's hook list, which outlives the engine's objects.
  auto system = std::make_shared<NavigationSystem>(engine);
  {
    std::lock_guard lock(gSystemsMutex);
    systems()[&engine] = system.get();
  }
  NavigationSystem* raw = system.get();
  engine.advanceHooks.push_back([system](double dt) { system->advance(dt); });
  return *raw;
}

}  // namespace bf
