// Loaded navigation meshes and their agents, on Detour's crowd: one crowd per surface, advanced
// once a frame by scaled time.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/engine.h"
#include "platform/navigation/navigation.h"
#include "platform/drawables/drawables.h"

namespace bf {

dtNavMesh* readNavMeshFile(const std::filesystem::path& file, uint64_t& bakedHash,
                           std::string& error);
std::string staleNavMeshMessage(const std::filesystem::path& file);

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
  uint64_t bakedHash = 0;  // of the inputs the file was baked from
  bool checked = false;    // against the level's inputs as they are
  Ref<Component> terrain;
  ~Mesh() {
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(nav);
  }

  // The nearest point of the mesh within a box about p (mesh frame). Detour answers a box with the
  // best point of the polygons whose bounds touch it, which for a large sloping polygon may lie
  // far outside the box while other ground just past the box (straight above a point under a
  // fell, say) is much nearer: such an answer is given as outside (false), with its point.
  bool nearestWithin(const float* p, const float* extents, dtPolyRef& ref, float* out) const {
    ref = 0;
    if (dtStatusFailed(query->findNearestPoly(p, extents, &filter, &ref, out)) || !ref)
      return false;
    for (int k = 0; k < 3; ++k) {
      if (std::abs(out[k] - p[k]) > extents[k] + 1e-3f) return false;
    }
    return true;
  }
  // The nearest point on the mesh to a point of the mesh's frame: searched in ever wider boxes
  // until one holds a point of the mesh; past the widest, the nearest of what the boxes touched.
  bool nearest(const float* p, dtPolyRef& ref, float* out, int widest = 4) const {
    bool found = false;
    float best = 0.0f;
    for (int i = 0; i < widest; ++i) {
      dtPolyRef r = 0;
      float q[3];
      const bool inside = nearestWithin(p, kSnapExtents[i], r, q);
      if (inside) {
        ref = r;
        dtVcopy(out, q);
        return true;
      }
      if (r && (!found || dtVdist(p, q) < best)) {
        found = true;
        best = dtVdist(p, q);
        ref = r;
        dtVcopy(out, q);
      }
    }
    return found;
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
  glm::vec3 asked{0.0f};       // the destination as last asked for, before it was snapped
  bool failedPlacement = false;
};

// --- NavMeshSurface ---------------------------------------------------------------------------

bool NavMeshSurface::loaded() const { return mesh_ != nullptr; }

NavMeshSurface::NavMeshSurface() = default;

NavMeshSurface::~NavMeshSurface() {
  if (system_) system_->removeSurface(*this);
}

bool NavMeshSurface::load(bool checkHash) {
  // The mesh is the surface's own: a level's checks at load read it whether or not the engine
  // runs navigation.
  const NavigationSystem* system = engine().services().find<NavigationSystem>();
  const std::filesystem::path file =
      system ? system->resolve(bakedFile) : NavigationSystem::resolveIn(NavigationSystem::defaultBakedDirectory(), bakedFile);
  if (!mesh_) {
    if (bakedFile.empty()) {
      loadError_ = "NavMeshSurface on " + object().path() + " names no bakedFile";
      return false;
    }
    std::string error;
    auto mesh = std::make_unique<Mesh>();
    mesh->nav = readNavMeshFile(file, mesh->bakedHash, error);
    if (!mesh->nav) {
      loadError_ = error + " (NavMeshSurface on " + object().path() + ")";
      return false;
    }
    mesh->query = dtAllocNavMeshQuery();
    mesh->crowd = dtAllocCrowd();
    if (dtStatusFailed(mesh->query->init(mesh->nav, 4096)) ||
        !mesh->crowd->init(kMaxAgents, kMaxAgentRadius, mesh->nav)) {
      loadError_ = "navigation mesh " + file.string() + ": Detour could not set up its queries";
      return false;
    }
    mesh->origin = object().position();
    mesh->lo = glm::vec3(1e30f);
    mesh->hi = glm::vec3(-1e30f);
    const dtNavMesh& nav = *mesh->nav;
    for (int i = 0; i < nav.getMaxTiles(); ++i) {
      const dtMeshTile* tile = nav.getTile(i);
      if (!tile || !tile->header) continue;
      mesh->lo = glm::min(
          mesh->lo, glm::vec3(tile->header->bmin[0], tile->header->bmin[1], tile->header->bmin[2]));
      mesh->hi = glm::max(
          mesh->hi, glm::vec3(tile->header->bmax[0], tile->header->bmax[1], tile->header->bmax[2]));
    }
    if (auto* t = object().getComponentInChildren<Terrain>()) mesh->terrain = t->ref();
    mesh_ = std::move(mesh);
  }
  // Gathering the level's inputs is the dear part of a load: done once, and only for a mesh that
  // is to be walked or that a check is about to refuse a point by.
  if (checkHash && !mesh_->checked) {
    if (gatherNavInputs(object(), settings).hash() != mesh_->bakedHash) {
      loadError_ = staleNavMeshMessage(file) + " (NavMeshSurface on " + object().path() + ")";
      mesh_.reset();
      return false;
    }
    mesh_->checked = true;
  }
  loadError_.clear();
  return true;
}

bool NavMeshSurface::preload(bool checkHash) {
  if (preloadFailed_) return false;
  preloadFailed_ = !load(checkHash);
  return !preloadFailed_;
}

void NavMeshSurface::onEnable() {
  preloadFailed_ = false;
  if (!load(true)) {
    engine().log().error(loadError_);
    return;
  }
  system_ = engine().services().need<NavigationSystem>(engine().log(), [this] {
    return "NavMeshSurface on " + object().path() + ": the engine has no navigation service, so no agent walks on it";
  });
  if (system_) system_->addSurface(*this);
}

bool NavMeshSurface::place(glm::vec3 world, float maxAcross, float maxUpDown,
                           NavMeshPlace& out) const {
  if (!mesh_) return false;
  const Mesh& m = *mesh_;
  glm::vec3 local = world - m.origin;
  const float ext[3] = {maxAcross, maxUpDown, maxAcross};
  dtPolyRef ref = 0;
  float q[3];
  if (!m.nearestWithin(&local.x, ext, ref, q)) return false;
  // The mesh's own height, within its detail error of the ground: the drawn ground is not built
  // for a check.
  const glm::vec3 nearest = glm::vec3(q[0], q[1], q[2]) + m.origin;
  out.nearest = nearest;
  out.across = glm::length(glm::vec2(world.x - nearest.x, world.z - nearest.z));
  out.above = world.y - nearest.y;
  return true;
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
  system_ = engine().services().need<NavigationSystem>(engine().log(), [this] {
    return "NavAgent on " + object().path() + ": the engine has no navigation service, so no agent moves";
  });
  if (system_) system_->addAgent(*this);
}

void NavAgent::onDisable() {
  // Off the mesh, and the path goes with it.
  if (system_) system_->removeAgent(*this);
  if (state_) state_->hasTarget = state_->needsRequest = false;
}

namespace {
const dtCrowdAgent* crowdAgent(const NavAgent::State* s);
}  // namespace

bool NavAgent::SetDestination(glm::vec3 target) {
  if (!isActiveAndEnabled() || !system_ || !state_) return false;
  // Asked again for the destination it is on its way to: the path it has stands. The crowd would
  // plan it again from scratch, and walkers ask every frame.
  if (state_->hasTarget && !state_->needsRequest && state_->asked == target) {
    const dtCrowdAgent* ag = crowdAgent(state_.get());
    if (ag && ag->targetState != DT_CROWDAGENT_TARGET_NONE && ag->targetState != DT_CROWDAGENT_TARGET_FAILED)
      return true;
  }
  state_->asked = target;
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

NavigationSystem::NavigationSystem(Engine& engine) : engine_(&engine), bakedDir_(defaultBakedDirectory()) {
  engine.frameLoop().onAdvance(this, [this](double seconds) { advance(seconds); });
}

std::filesystem::path NavigationSystem::defaultBakedDirectory() {
  if (const char* dir = std::getenv("BF_NAVMESH_DIR")) return dir;
#ifdef BF_NAVMESH_BUILD_DIR
  return BF_NAVMESH_BUILD_DIR;  // where the build bakes the levels' meshes
#else
  return {};
#endif
}

NavigationSystem::~NavigationSystem() {
  for (NavAgent* a : agents_) {
    detach(*a);
    a->system_ = nullptr;
  }
  for (NavMeshSurface* s : surfaces_) s->system_ = nullptr;
  engine_->frameLoop().remove(this);
}

std::filesystem::path NavigationSystem::resolve(const std::string& bakedFile) const {
  return resolveIn(bakedDir_, bakedFile);
}

std::filesystem::path NavigationSystem::resolveIn(const std::filesystem::path& dir, const std::string& bakedFile) {
  std::filesystem::path p(bakedFile);
  if (p.is_absolute() || dir.empty()) return p;
  return dir / p;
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

NavigationSystem* navigationOf(const Engine& engine) { return engine.services().find<NavigationSystem>(); }

}  // namespace bf

namespace bf {

namespace {

void collectSurfaces(const GameObject& o, std::vector<NavMeshSurface*>& out) {
  for (const auto& c : o.components()) {
    if (auto* s = dynamic_cast<NavMeshSurface*>(c.get())) out.push_back(s);
  }
  for (const auto& child : o.children()) collectSurfaces(*child, out);
}

std::string metres(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
  return buf;
}

}  // namespace

std::string offNavMesh(const GameObject& point, const NavMeshReach& reach) {
  std::vector<NavMeshSurface*> surfaces;
  for (const GameObject* a = &point; a && surfaces.empty(); a = a->parent())
    collectSurfaces(*a, surfaces);
  const glm::vec3 p = point.position();
  bool measured = false, found = false;
  NavMeshPlace best;
  auto far = [](const NavMeshPlace& x) { return glm::length(glm::vec2(x.across, x.above)); };
  for (NavMeshSurface* s : surfaces) {
    if (!s->preload()) continue;
    NavMeshPlace here;
    if (s->place(p, reach.across, std::max(reach.above, reach.below), here) &&
        here.across <= reach.across && here.above <= reach.above && here.above >= -reach.below) {
      return "";
    }
    // Off this mesh, unless the file is stale: then the mesh says nothing of the level as it is,
    // and the surface reports the file when it is enabled.
    if (!s->preload(true)) continue;
    measured = true;
    // How far off, for the message: searched ever wider.
    for (float box : {10.0f, 60.0f, 600.0f}) {
      if (!s->place(p, box, box, here)) continue;
      if (!found || far(here) < far(best)) best = here;
      found = true;
      break;
    }
  }
  if (!measured) return "";
  const std::string rule = "it must stand within " + metres(reach.across) +
                           " m across of the mesh, from " + metres(reach.below) + " m below to " +
                           metres(reach.above) + " m above its ground";
  if (!found) return point.path() + " is more than 600 m from the navigation mesh; " + rule;
  const glm::vec3& q = best.nearest;
  return point.path() + " is off the navigation mesh: " + metres(best.across) + " m across and " +
         metres(std::abs(best.above)) + " m " + (best.above >= 0.0f ? "above" : "below") +
         " its nearest point (" + metres(q.x) + ", " + metres(q.y) + ", " + metres(q.z) + "); " +
         rule;
}

bool navPath(const GameObject& onLevel, glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners) {
  corners.clear();
  std::vector<NavMeshSurface*> surfaces;
  for (const GameObject* a = &onLevel; a && surfaces.empty(); a = a->parent()) collectSurfaces(*a, surfaces);
  for (NavMeshSurface* s : surfaces) {
    if (!s->preload() || !s->mesh()) continue;
    const NavMeshSurface::Mesh& m = *s->mesh();
    const glm::vec3 a = from - m.origin, b = to - m.origin;
    const float ext[3] = {4.0f, 40.0f, 4.0f};
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (dtStatusFailed(m.query->findNearestPoly(&a.x, ext, &m.filter, &startRef, start)) || !startRef) continue;
    if (dtStatusFailed(m.query->findNearestPoly(&b.x, ext, &m.filter, &endRef, end)) || !endRef) continue;
    constexpr int kMaxPolys = 512;
    dtPolyRef polys[kMaxPolys];
    int count = 0;
    if (dtStatusFailed(m.query->findPath(startRef, endRef, start, end, &m.filter, polys, &count, kMaxPolys)) ||
        count == 0)
      continue;
    float points[kMaxPolys * 3];
    int n = 0;
    if (dtStatusFailed(m.query->findStraightPath(start, end, polys, count, points, nullptr, nullptr, &n, kMaxPolys)))
      continue;
    for (int i = 0; i < n; ++i)
      corners.push_back(glm::vec3(points[3 * i], points[3 * i + 1], points[3 * i + 2]) + m.origin);
    return true;
  }
  return false;
}

}  // namespace bf
