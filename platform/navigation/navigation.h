#pragma once
// Navigation: a navigation mesh per level, baked at build time from the level's ground and
// obstacles (tools/bake_navmesh), and agents that walk it, on Recast and Detour (kept out of this
// header).
//
// A level names its baked file on a NavMeshSurface. When the surface is enabled it loads the
// file and checks it against the level as it is: the file stores a hash of the inputs it was baked
// from (ground heights, obstacle footprints, bake settings), and a file that is missing or was
// baked from other inputs is refused with an error line naming it; the level then has no mesh and
// its agents stand still.
//
// Obstacles are the footprints of the level's scattered trees, rocks and walls (bracken and
// heather are walked through) and its box colliders marked navObstacle.
//
// Agents (NavAgent) move their objects once a frame, in the navigation step, in scaled time, and
// stand on the ground. Setting a destination asks for a path; the path is ready in a later frame
// (pathPending until then). A destination off the mesh goes to the nearest point on it. A disabled
// agent leaves the mesh: destinations and speeds given to it change nothing and log nothing.
//
// Points that agents are sent to or copied at (the game's spawn points and walking nodes) are
// checked against their level's mesh when the scene loads (offNavMesh, called from those
// components' scene-data checks): a point off it refuses the scene.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/object.h"

namespace bf {

class Engine;
class Registry;
class NavigationSystem;

// Recast settings of a bake (metres, degrees). Part of the hash: a change needs a new bake.
struct NavBakeSettings {
  float cellSize = 0.4f;
  float cellHeight = 0.2f;
  float agentRadius = 0.5f;
  float agentHeight = 1.8f;
  float agentMaxClimb = 0.9f;
  float agentMaxSlope = 45.0f;
  float regionMinSize = 8.0f;
  float regionMergeSize = 20.0f;
  float edgeMaxLen = 12.0f;
  float edgeMaxError = 1.3f;
  int vertsPerPoly = 6;
  float detailSampleDist = 6.0f;
  float detailSampleMaxError = 1.0f;
  int tileSize = 128;  // cells a tile side
};

// A footprint agents walk around: an upright cylinder (radius = halfExtents.x) or a box turned
// by yaw about y. Positions in the surface's frame.
struct NavObstacle {
  bool cylinder = true;
  glm::vec3 center{0.0f};  // of the bottom face
  glm::vec3 halfExtents{0.5f};
  float yawRadians = 0.0f;
  float height = 2.0f;
};

// What a mesh is baked from, in the surface object's own frame (so a level may sit anywhere).
struct NavBakeInput {
  std::vector<float> vertices;  // x, y, z
  std::vector<int> triangles;   // three vertex indices each, counter-clockwise seen from above
  std::vector<NavObstacle> obstacles;
  NavBakeSettings settings;
  // Of everything above, rounded to the centimetre so that the same level built at another
  // position (or by another program) hashes the same.
  uint64_t hash() const;
};

// The inputs of the level under root: the first Terrain below it, its PropScatter footprints and
// navObstacle boxes, in root's frame, with the settings given.
NavBakeInput gatherNavInputs(const GameObject& root, const NavBakeSettings& settings);
// Bakes and writes the mesh file; false with a message naming what failed.
bool bakeNavMesh(const NavBakeInput& input, const std::filesystem::path& file, std::string& error);

// Where a world point stands against a loaded mesh.
struct NavMeshPlace {
  glm::vec3 nearest{
      0.0f};  // the mesh's nearest point (its height within the bake's detail error of the ground)
  float across = 0.0f;  // metres from the point to it in x and z
  float above = 0.0f;   // metres the point stands above the mesh there (negative: below)
};

// The navigation mesh of a level. Put it on the level's root (the object whose subtree holds its
// ground and obstacles).
//   bakedFile  the baked file; a relative name is looked up in the navigation directory
//              (NavigationSystem::setBakedDirectory, else $BF_NAVMESH_DIR, else the build's
//              navmesh directory when it defines BF_NAVMESH_BUILD_DIR, else the working dir)
//   the settings fields: those of NavBakeSettings that the bake used
class NavMeshSurface : public Component {
 public:
  std::string bakedFile;
  NavBakeSettings settings;

  bool loaded() const;
  const std::string& loadError() const { return loadError_; }
  // Loads the baked file now if it is not loaded yet, as enabling does but without a log line,
  // and with checkHash also checks it against the level's inputs as enabling does; false with
  // loadError() when it cannot, and a failed load is not tried again here (enabling tries again).
  // The scene-data checks load a level's mesh this way when the scene loads, so the level's first
  // showing finds it ready.
  bool preload(bool checkHash = false);
  // The mesh's nearest point to a world point, searched for at most maxAcross metres across and
  // maxUpDown metres up and down; false when nothing of the mesh is that near, or none is loaded.
  bool place(glm::vec3 world, float maxAcross, float maxUpDown, NavMeshPlace& out) const;
  NavBakeSettings bakeSettings() const { return settings; }
  NavMeshSurface();
  ~NavMeshSurface() override;

  struct Mesh;
  Mesh* mesh() const { return mesh_.get(); }

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class NavigationSystem;
  bool load(bool checkHash);
  std::unique_ptr<Mesh> mesh_;
  std::string loadError_;
  bool preloadFailed_ = false;
  NavigationSystem* system_ = nullptr;
};

// How far a point may stand from the mesh and still count as on it: across (in x and z) from the
// mesh's nearest point, and above or below the mesh there.
//
// Across: 1.5 m. The mesh keeps an agent's radius (0.5 m) off obstacles and edges and its border
// is rastered in 0.4 m cells, so a point by a tree may be a metre off; a deer sent to the mesh's
// nearest point stops within 0.5 m of it, and with a walking node's 1.5 m half width and the
// deer's 0.6 m radius it still passes through a node that far off.
// Up and down: 4 m by default, the reach of an agent's first, close search for the mesh when it
// is put down (a deer copied at a spawn point). A walking node stands wherever its trigger reaches
// the ground: the levels lay their nodes at height 0 over rolling ground inside 80 m tall
// triggers, so a node's own trigger gives its reach (see the node's check).
struct NavMeshReach {
  float across = 1.5f;
  float above = 4.0f;
  float below = 4.0f;
};

// Scene-data check of a point agents are sent to or copied at: "" when it stands on the mesh of
// its level (the surfaces nearest up its ancestry: the level's own ground, not another level's
// laid over the same place), or when there is no loaded mesh to measure it against (a missing or
// stale file is reported by its surface). Otherwise a message naming the point's path and how far
// it is from the mesh.
std::string offNavMesh(const GameObject& point, const NavMeshReach& reach = {});

// The way an agent would walk between two points on the mesh of `onLevel`'s level (found as for
// offNavMesh): the corners of the path, from the mesh's point nearest `from` to the one nearest
// `to`. False when there is no loaded mesh or either point is more than 4 m across from it; a
// path that cannot reach `to` ends where the mesh comes nearest it.
bool navPath(const GameObject& onLevel, glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners);

class NavAgent : public Component {
 public:
  float speed = 3.5f;          // metres a second, at most
  float acceleration = 8.0f;   // metres a second squared, at most
  float angularSpeed = 120.0f; // degrees a second the object turns towards where it goes
  float stoppingDistance = 0.0f;
  float radius = 0.5f;
  float height = 2.0f;
  float baseOffset = 0.0f;  // of the object above the ground
  bool autoBraking = true;  // slows down to stop at the destination
  bool avoidance = true;    // steers around other agents
  bool updateRotation = true;
  bool isStopped = false;   // pauses the agent and keeps its path

  // Asks for a path to the point (snapped to the mesh); false when the agent is disabled, its
  // object inactive, or nothing of a mesh is near it.
  bool SetDestination(glm::vec3 target);
  glm::vec3 destination() const { return destination_; }
  bool pathPending() const;
  bool hasPath() const;
  void ResetPath();
  float remainingDistance() const;
  glm::vec3 velocity() const;
  // Puts the agent at the point on the mesh nearest to position; drops the path.
  bool Warp(glm::vec3 position);
  // Placed on a mesh (enabled, active, and a surface loaded under it).
  bool isOnNavMesh() const;

  NavAgent();
  ~NavAgent() override;

  struct State;
  State* state() const { return state_.get(); }

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class NavigationSystem;
  std::unique_ptr<State> state_;
  NavigationSystem* system_ = nullptr;
  glm::vec3 destination_{0.0f};
};

// The engine's navigation: loaded surfaces and their agents, advanced in the frame's navigation
// step (its hook in the frame loop) by scaled time. A service of the engine (services.h).
class NavigationSystem {
 public:
  explicit NavigationSystem(Engine& engine);
  ~NavigationSystem();
  NavigationSystem(const NavigationSystem&) = delete;
  NavigationSystem& operator=(const NavigationSystem&) = delete;

  Engine& engine() const { return *engine_; }
  void setBakedDirectory(std::filesystem::path dir) { bakedDir_ = std::move(dir); }
  std::filesystem::path resolve(const std::string& bakedFile) const;
  // $BF_NAVMESH_DIR, else the build's navmesh directory, else none (the working directory).
  static std::filesystem::path defaultBakedDirectory();
  static std::filesystem::path resolveIn(const std::filesystem::path& dir, const std::string& bakedFile);

  void advance(double seconds);

  // For surfaces and agents.
  void addSurface(NavMeshSurface& s);
  void removeSurface(NavMeshSurface& s);
  void addAgent(NavAgent& a);
  void removeAgent(NavAgent& a);
  bool request(NavAgent& a);
  size_t agentCount() const { return agents_.size(); }

 private:
  bool attach(NavAgent& a);
  void detach(NavAgent& a);
  Engine* engine_;
  std::filesystem::path bakedDir_;
  std::vector<NavMeshSurface*> surfaces_;
  std::vector<NavAgent*> agents_;
};

// The engine's navigation; null when the engine has none.
NavigationSystem* navigationOf(const Engine& engine);

void registerNavigationTypes(Registry& registry);

}  // namespace bf
