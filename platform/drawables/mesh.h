#pragma once
// Procedural low-poly meshes: unindexed triangles, each vertex carrying its face's normal and
// colour, so every face is flat-shaded. Built on the CPU; the renderer uploads them once.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace bf {
class Terrain;
}

namespace bf::gfx {

struct Vertex {
  glm::vec3 position;
  glm::vec3 normal;
  uint32_t color;  // RGBA8, red in the lowest byte
};

// A run of a mesh's vertices that can be culled on its own (a patch of the ground).
struct MeshPart {
  int first = 0;
  int count = 0;
  glm::vec3 center{0.0f};
  float radius = 0.0f;
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<MeshPart> parts;  // empty: the mesh is drawn whole
  glm::vec3 boundsCenter{0.0f};
  float boundsRadius = 0.0f;
  int triangles() const { return static_cast<int>(vertices.size() / 3); }
  void computeBounds();
};

uint32_t packColor(glm::vec3 rgb, float alpha = 1.0f);

// Adds faces in one style: flat normals, optional per-face colour jitter.
class MeshBuilder {
 public:
  explicit MeshBuilder(uint32_t seed = 1) : seed_(seed) {}
  void tri(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 color);
  void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 color);
  // An axis-aligned box from its centre and half extents.
  void box(glm::vec3 center, glm::vec3 half, glm::vec3 color);
  // A box along a segment (limbs, barrels, antlers), square section of half width w.
  void beam(glm::vec3 from, glm::vec3 to, float w, glm::vec3 color);
  // A prism or frustum with `sides` sides between two heights along y.
  void frustum(glm::vec3 base, float r0, float r1, float height, int sides, glm::vec3 color,
               bool caps = true, float twist = 0.0f);
  // A cone along y.
  void cone(glm::vec3 base, float radius, float height, int sides, glm::vec3 color);
  // A tapered tube between two points with `sides` sides (a cone where a radius is 0).
  void tube(glm::vec3 from, glm::vec3 to, float r0, float r1, int sides, glm::vec3 color,
            bool caps = true, float phase = 0.0f);
  // A body lofted through rings (torsos, necks, heads, legs, stocks): each ring is a centre and
  // two half axes, `side` and `up`; its corners start at the top and go round. `keel` narrows
  // the lower half (a deer's chest). `color(segment, corner)` colours the face between rings
  // `segment` and `segment + 1` that starts at `corner`; the caps are segments -1 and the last.
  struct Ring {
    glm::vec3 center;
    glm::vec3 side;
    glm::vec3 up;
  };
  using RingColor = glm::vec3 (*)(int segment, int corner, const void* user);
  void loft(const std::vector<Ring>& rings, int sides, glm::vec3 color, bool capStart = true,
            bool capEnd = true, float keel = 1.0f);
  void loft(const std::vector<Ring>& rings, int sides, RingColor color, const void* user,
            bool capStart = true, bool capEnd = true, float keel = 1.0f);
  // Another mesh's faces, moved by a transform (a rifle in the hunter's hands).
  void append(const MeshData& mesh, const glm::mat4& transform);
  // A jittered low-poly blob (rocks, tree crowns, heather mounds): an icosahedron.
  void blob(glm::vec3 center, glm::vec3 radii, float jitter, glm::vec3 color,
            float colorJitter = 0.05f);
  // The same, with the faces subdivided once (rounder).
  void blob2(glm::vec3 center, glm::vec3 radii, float jitter, glm::vec3 color,
             float colorJitter = 0.05f);
  void setColorJitter(float j) { colorJitter_ = j; }
  size_t vertexCount() const { return v_.size(); }
  MeshData finish();

 private:
  float rand01();
  std::vector<Vertex> v_;
  uint32_t seed_;
  uint32_t counter_ = 0;
  float colorJitter_ = 0.04f;
};

// The named meshes a game registers at start-up (Registry::library<MeshLibrary>()), each built
// once, on first use, from its maker. A rigged mesh (an animal, a person) is also registered in
// the parts of its rig; its whole mesh is those parts joined in the rest pose.
class MeshLibrary {
 public:
  using Maker = std::function<MeshData()>;
  using PartMaker = std::function<MeshData(int part, bool far)>;
  // How to build each part of a rigged mesh, how many, and whether it has far stand-ins. A mesh
  // that differs from another only in some parts (a stag's neck and head) shares the rest, so
  // that the renderer draws those parts of both in one call.
  struct Rigged {
    PartMaker part;
    int count = 0;
    bool far = false;
    std::string sharesWith;
    std::vector<int> own;
  };

  // A mesh of that name, with the plainer stand-in for copies a few pixels across if it has one.
  // A second mesh of a name is a mistake of the game's set-up: std::logic_error.
  void add(std::string name, Maker make, Maker far = {});
  // The parts of a mesh added under the same name; the one it shares with comes first.
  void addRigged(std::string name, Rigged rigged);

  // The named mesh; null for an unknown name.
  const MeshData* mesh(std::string_view name);
  // Its plainer stand-in; null when it has none.
  const MeshData* far(std::string_view name);
  // The named mesh split into the parts of its rig (in the rig's part order, each in the mesh's
  // own model space, together the whole mesh); null for a mesh that is not rigged.
  const std::vector<const MeshData*>* parts(std::string_view name);
  // The same split of the plainer stand-in, for animated copies a few pixels across; null when it
  // has none.
  const std::vector<const MeshData*>* farParts(std::string_view name);
  // Every mesh's name, in alphabetical order.
  const std::vector<std::string>& names() const { return names_; }
  bool has(std::string_view name) const { return makers_.count(name) != 0; }

 private:
  struct Parts {
    std::vector<std::unique_ptr<MeshData>> meshes;
    std::vector<const MeshData*> view;
  };
  const std::vector<const MeshData*>* partsOf(std::string_view name, bool far);
  std::map<std::string, Maker, std::less<>> makers_, farMakers_;
  std::map<std::string, Rigged, std::less<>> rigged_;
  std::map<std::string, std::unique_ptr<MeshData>, std::less<>> built_, builtFar_;
  std::map<std::string, Parts, std::less<>> builtParts_, builtFarParts_;
  std::vector<std::string> names_;
  std::recursive_mutex mutex_;  // meshes may be built from a loading thread
};

// The ground and its water, from the Terrain's height grid and colours. The ground comes in
// parts of kGroundChunks x kGroundChunks patches, row by row.
constexpr int kGroundChunks = 12;
MeshData buildTerrainMesh(const Terrain& terrain);
MeshData buildWaterMesh(const Terrain& terrain);

}  // namespace bf::gfx
