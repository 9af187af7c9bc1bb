#pragma once
// What the renderer draws, as scene components. They hold data only and work without a window:
// the ground's height field and the prop placements are computed on the CPU, so game code (and
// physics or navigation) can stand things on the ground in drive mode too.
//
//   MeshRenderer  the object drawn with a named procedural mesh, tinted
//   Terrain       the level's ground from a seeded height field, with water
//   PropScatter   many copies of one mesh standing on the level's ground (drawn instanced)
//   SunLight      the light, fog and sky of the level
#include <cstdint>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/object.h"

namespace bf {

class Engine;
class Registry;

// What the renderer draws: listed with the engine (liveDrawables) while enabled and active.
class Drawable : public Component {
 public:
  enum class Type { Mesh, Props, Ground };
  Type drawableType() const { return drawableType_; }
  ~Drawable() override;

 protected:
  explicit Drawable(Type type) : drawableType_(type) {}
  void onEnable() override;
  void onDisable() override;

 private:
  void unlist();
  Type drawableType_;
  Engine* listedIn_ = nullptr;  // the engine whose liveDrawables hold this one
};

// The engine's live drawables in scene order (depth first, children in order, an object's
// components in order), the order the renderer gathers them in; sorted again only when the list
// or a hierarchy has changed since the last call.
class DrawOrder {
 public:
  const std::vector<const Drawable*>& of(const Engine& engine);

 private:
  std::vector<const Drawable*> ordered_;
  const Engine* engine_ = nullptr;
  uint64_t changes_ = 0, epoch_ = 0;
};

class MeshRenderer : public Drawable {
 public:
  MeshRenderer() : Drawable(Type::Mesh) {}
  // A procedural mesh name: "deer", "civilian", "hunter_sniper", "rifle", "pine", ... The rigged
  // ones (deer, civilian, hunter_sniper) are drawn in the pose of an Animation or Animator on the
  // object or above it (animation.h).
  std::string mesh;
  glm::vec4 color{1.0f};  // tint multiplied with the vertex colours
};

// The ground of a level: a square of `size` metres centred on the object's position (its rotation
// and scale are not used), `resolution` cells a side, finer in the middle than at the edges.
// Heights are seeded value noise, kept gentle within `flatRadius` of `flatCenter` (the start point
// and the deer's meadow) and rising towards the edges into fells. Where a lake is given, the ground
// dips below `waterLevel`.
class Terrain : public Drawable {
 public:
  Terrain() : Drawable(Type::Ground) {}
  int seed = 1;
  float size = 420.0f;
  int resolution = 97;        // odd: no grid line runs straight ahead of the start point
  float heightScale = 10.0f;  // metres of the rolling ground
  float noiseScale = 70.0f;   // metres of its largest features
  float rimHeight = 35.0f;    // how high the fells around the edge rise
  glm::vec2 flatCenter{0.0f, 25.0f};
  float flatRadius = 60.0f;
  float waterLevel = -1.5f;
  glm::vec2 lakeCenter{0.0f, 0.0f};
  float lakeRadius = 0.0f;  // 0: no lake
  glm::vec3 grassColor{0.36f, 0.52f, 0.22f};
  glm::vec3 dryColor{0.62f, 0.45f, 0.22f};      // bracken-brown patches
  glm::vec3 heatherColor{0.45f, 0.30f, 0.42f};  // purple patches
  glm::vec3 rockColor{0.46f, 0.45f, 0.42f};     // steep slopes
  glm::vec3 snowColor{0.92f, 0.94f, 0.97f};
  float snowLine = 1000.0f;  // height above which faces turn to snow
  float snowCover = 0.0f;    // 0..1: share of flat ground under snow everywhere
  glm::vec4 waterColor{0.22f, 0.36f, 0.48f, 0.85f};

  // World height of the ground under the world point (x, z); the edge height outside.
  float heightAt(float x, float z) const;
  // The height grid the mesh is drawn from: gridSize() x gridSize() heights (world y), row by
  // row along +z. Vertex (i, j) stands at world (gridX(i), gridZ(j)); the grid is finer near the
  // middle, where the player looks closely, and coarser towards the fells at the edges.
  const std::vector<float>& heightGrid() const;
  int gridSize() const;
  float gridX(int i) const;
  float gridZ(int j) const;
  // Changes whenever a field that shapes the ground changes (for caches).
  uint64_t shapeKey() const;
  bool hasWater() const;

 private:
  // What the height grid was built from.
  struct Shape {
    int seed;
    float size;
    int resolution;
    float heightScale, noiseScale, rimHeight;
    glm::vec2 flatCenter;
    float flatRadius, waterLevel;
    glm::vec2 lakeCenter;
    float lakeRadius;
    glm::vec3 origin;
    bool operator==(const Shape&) const = default;
  };
  Shape shape() const;
  void rebuild() const;
  mutable std::vector<float> heights_;
  mutable Shape builtShape_{};
  mutable bool built_ = false;
};

// Copies of one mesh scattered over a disc of the ground (layout "random"), or set end to end
// along a line (layout "line", for stone walls). Props stand on the Terrain of their level (the
// first Terrain under the same root), stay out of water and out of the clearing.
class PropScatter : public Drawable {
 public:
  PropScatter() : Drawable(Type::Props) {}
  std::string kind = "pine";  // mesh name
  int count = 40;
  int seed = 1;
  std::string layout = "random";
  glm::vec2 center{0.0f, 0.0f};  // relative to the object's position (x, z)
  float radius = 150.0f;
  float innerRadius = 0.0f;  // no props nearer the centre than this
  // Kept open: a lane of half width clearRadius from clearFrom (the start point) to clearCenter
  // (the deer's meadow), both relative to the object's position.
  glm::vec2 clearFrom{0.0f, 0.0f};
  glm::vec2 clearCenter{0.0f, 40.0f};
  float clearRadius = 0.0f;
  glm::vec2 lineStart{0.0f, 0.0f};  // layout "line", relative to the object's position
  glm::vec2 lineEnd{0.0f, 100.0f};
  float minScale = 0.8f;
  float maxScale = 1.2f;
  glm::vec4 color{1.0f};
  float maxSlope = 0.9f;  // props skip ground steeper than this (rise over run)

  // World transforms of the copies (computed once for the current fields and ground).
  const std::vector<glm::mat4>& placements() const;
  const Terrain* ground() const;

 private:
  mutable std::vector<glm::mat4> placements_;
  mutable uint64_t builtKey_ = 0;
  mutable bool built_ = false;
};

// The light and air of a level. The first active SunLight is used; without one a clear day.
class SunLight : public Component {
 public:
  glm::vec3 direction{0.35f, -0.8f, 0.45f};  // the way the light travels
  glm::vec3 color{1.0f, 0.95f, 0.85f};
  glm::vec3 ambientColor{0.42f, 0.46f, 0.52f};
  glm::vec3 fogColor{0.70f, 0.78f, 0.85f};
  float fogDensity = 0.0f;  // > 0: exponential fog of that density per metre; else linear
  float fogStart = 120.0f;
  float fogEnd = 420.0f;
  glm::vec3 skyTop{0.32f, 0.52f, 0.80f};
  glm::vec3 skyHorizon{0.72f, 0.82f, 0.90f};
  float sunSize = 0.03f;  // of the disc drawn in the sky against the light; 0: none
  glm::vec3 sunColor{1.0f, 0.97f, 0.85f};
  float stars = 0.0f;   // 0..1: stars in the upper sky
  float clouds = 0.0f;  // 0..1: how much of the sky a cloud deck covers
  glm::vec3 cloudColor{1.0f, 1.0f, 1.0f};
  std::string weather = "clear";  // clear, rain, snow
  float weatherAmount = 0.0f;     // 0..1
};

// Registers MeshRenderer and the renderer's other scene components.
void registerRenderTypes(Registry& registry);

}  // namespace bf
