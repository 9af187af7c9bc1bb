// Baking a level's navigation mesh: its inputs gathered from the scene, Recast over tiles, and the
// Detour tiles written to the file the level names, with the hash of the inputs.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/drawables/drawables.h"

namespace bf {

// The file: a header, then each tile's Detour data with its place. Read by the loader below.
namespace navfile {
constexpr char kMagic[8] = {'B', 'F', 'N', 'A', 'V', 'M', 'S', 'H'};
// Part of the input hash as well as of the header, so raising it both makes the loader refuse
// older files and changes the hash of unchanged inputs.
constexpr int kVersion = 1;
constexpr unsigned short kWalkFlag = 1;
// Written and read as raw bytes, so the order and size of the fields are the file format. The
// explicit pad puts the hash on an 8-byte boundary; a change of layout needs a new version.
struct Header {
  char magic[8] = {'B', 'F', 'N', 'A', 'V', 'M', 'S', 'H'};
  int32_t version = kVersion;
  int32_t pad = 0;
  uint64_t hash = 0;
  float origin[3] = {0, 0, 0};
  float tileWidth = 0, tileHeight = 0;
  int32_t maxTiles = 0, maxPolys = 0;
  uint32_t tileCount = 0;
};
// Stands before each tile's bytes; size counts the bytes that follow it. The loader steps by size
// alone, since Detour's own data also carries the tile's place.
struct TileHeader {
  int32_t x, y, size;
};
}  // namespace navfile

dtNavMesh* readNavMeshFile(const std::filesystem::path& file, uint64_t& bakedHash,
                           std::string& error);
std::string staleNavMeshMessage(const std::filesystem::path& file);

namespace {

// 64-bit FNV-1a: xor a byte in, then multiply. The result depends on the order of the bytes, so
// the inputs must be fed in the same order each time.
class Fnv {
 public:
  void bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 0x100000001b3ULL;
  }
  void i64(int64_t v) { bytes(&v, sizeof v); }
  // Rounded so that float noise from another origin or program does not change the hash.
  void f(float v, float unit) { i64(static_cast<int64_t>(std::llround(static_cast<double>(v) / unit))); }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 0xcbf29ce484222325ULL;
};

// Visits an object before its children, in child order. The obstacles are gathered, and so hashed,
// in this order: reordering siblings that carry obstacles changes the hash.
void forEachObject(const GameObject& o, const std::function<void(const GameObject&)>& fn) {
  fn(o);
  for (const auto& c : o.children()) forEachObject(*c, fn);
}

// Footprints of the scattered kinds at scale 1: trunks of trees, the body of a rock, a wall run.
// Bracken and heather are walked through.
bool footprintOf(const std::string& kind, NavObstacle& o) {
  if (kind == "pine") {
    // For a cylinder markObstacles reads just the x half extent, as the radius; the last value is
    // the height above the foot.
    o = {true, {}, {0.35f, 0.0f, 0.35f}, 0.0f, 8.0f};
  } else if (kind == "birch") {
    o = {true, {}, {0.25f, 0.0f, 0.25f}, 0.0f, 7.0f};
  } else if (kind == "rock") {
    o = {true, {}, {1.15f, 0.0f, 1.15f}, 0.0f, 1.2f};
  } else if (kind == "wall") {
    // A box 0.72 across and 4 long on its forward axis; the height of 1.5 is twice the half extent
    // of 0.75.
    o = {false, {}, {0.36f, 0.75f, 2.0f}, 0.0f, 1.5f};
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Identifies the inputs of a bake, so that a changed level can be told from the one its file was
// made from. A setting that shapes the mesh must be fed in here too, or changing it would leave
// the hash as it was.
uint64_t NavBakeInput::hash() const {
  Fnv h;
  h.i64(navfile::kVersion);
  // Each list is preceded by its length, so values cannot move from the end of one list to the
  // start of the next unnoticed.
  h.i64(static_cast<int64_t>(vertices.size()));
  // Rounded to hundredths: 1.231 and 1.234 both become 123 and hash alike.
  for (float v : vertices) h.f(v, 0.01f);
  h.i64(static_cast<int64_t>(triangles.size()));
  h.bytes(triangles.data(), triangles.size() * sizeof(int));
  h.i64(static_cast<int64_t>(obstacles.size()));
  for (const NavObstacle& o : obstacles) {
    h.i64(o.cylinder);
    for (int k = 0; k < 3; ++k) h.f(o.center[k], 0.01f);
    for (int k = 0; k < 3; ++k) h.f(o.halfExtents[k], 0.01f);
    h.f(o.yawRadians, 0.001f);
    h.f(o.height, 0.01f);
  }
  const NavBakeSettings& s = settings;
  for (float v : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope,
                  s.regionMinSize, s.regionMergeSize, s.edgeMaxLen, s.edgeMaxError, s.detailSampleDist,
                  s.detailSampleMaxError}) {
    h.f(v, 1e-4f);
  }
  h.i64(s.vertsPerPoly);
  h.i64(s.tileSize);
  // Setting the lowest bit means the result is never 0, at the cost of one bit: 6 and 7 both give
  // 7.
  return h.value() | 1;
}

// Collects the ground and the obstacles below root, with root's position subtracted. Its rotation
// is not undone. With no Terrain the triangles stay empty, which bakeNavMesh reports as an error.
NavBakeInput gatherNavInputs(const GameObject& root, const NavBakeSettings& settings) {
  NavBakeInput in;
  in.settings = settings;
  const glm::vec3 origin = root.position();

  if (const Terrain* t = root.getComponentInChildren<Terrain>()) {
    const auto& heights = t->heightGrid();
    const int n = t->gridSize();
    in.vertices.reserve(static_cast<size_t>(n) * n * 3);
    // Row by row, so the vertex at column i of row j has index j * n + i; the triangles below rely
    // on it.
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        in.vertices.push_back(t->gridX(i) - origin.x);
        in.vertices.push_back(heights[static_cast<size_t>(j) * n + i] - origin.y);
        in.vertices.push_back(t->gridZ(j) - origin.z);
      }
    }
    // Two triangles of three indices for each cell: a grid of 3 by 3 points has 4 cells and 24
    // indices.
    in.triangles.reserve(static_cast<size_t>(n - 1) * (n - 1) * 6);
    for (int j = 0; j + 1 < n; ++j) {
      for (int i = 0; i + 1 < n; ++i) {
        // The corners of one cell: a and b on row j, c and d on the next. For n = 3 the first cell
        // has 0, 1, 3, 4 and gives the triangles 0,4,1 and 0,3,4.
        int a = j * n + i, b = a + 1, c = a + n, d = c + 1;
        // The split of the drawn ground, wound so that Recast sees the faces as up.
        for (int v : {a, d, b, a, c, d}) in.triangles.push_back(v);
      }
    }
  }

  forEachObject(root, [&](const GameObject& o) {
    for (const auto& c : o.components()) {
      auto* scatter = dynamic_cast<const PropScatter*>(c.get());
      NavObstacle base;
      if (scatter && footprintOf(scatter->kind, base)) {
        for (const glm::mat4& m : scatter->placements()) {
          NavObstacle ob = base;
          // The length of the x axis stands for the scale on all axes, so a placement is taken to
          // be scaled uniformly.
          float scale = glm::length(glm::vec3(m[0]));
          // The lower bound avoids a division by zero for a placement scaled to nothing.
          glm::vec3 fwd = glm::vec3(m[2]) / std::max(scale, 1e-6f);
          ob.center = glm::vec3(m[3]) - origin;
          ob.halfExtents *= scale;
          ob.height *= scale;
          // Yaw is measured from +z towards +x: a forward of (0,0,1) gives 0 and (1,0,0) gives a
          // quarter turn. markObstacles turns the box back by the same convention.
          ob.yawRadians = std::atan2(fwd.x, fwd.z);
          in.obstacles.push_back(ob);
        }
      }
    }
    for (const auto& c : o.components()) {
      auto* box = dynamic_cast<const BoxCollider*>(c.get());
      if (!box || !box->navObstacle) continue;
      glm::vec3 scale = glm::abs(o.localScale());
      // Scales multiply up the parents, as absolute values so that a mirrored object keeps
      // positive extents. A size of 2 under scales 3 and 0.5 has a half extent of 1.5.
      for (const GameObject* p = o.parent(); p; p = p->parent()) scale *= glm::abs(p->localScale());
      glm::vec3 half = glm::abs(box->size) * scale * 0.5f;
      glm::vec3 mid = glm::vec3(o.localToWorld() * glm::vec4(box->center, 1.0f)) - origin;
      glm::vec3 fwd = o.forward();
      NavObstacle ob;
      ob.cylinder = false;
      // An obstacle's center is at its foot, with the height measured upwards, so the box's middle
      // is lowered by half its height. A middle at 1.0 with a half height of 0.75 gives a foot at
      // 0.25 and a top at 1.75.
      ob.center = mid - glm::vec3(0.0f, half.y, 0.0f);
      ob.halfExtents = half;
      ob.height = half.y * 2.0f;
      // Just the yaw is kept: a tilted box is marked as an upright one with the same extents.
      ob.yawRadians = std::atan2(fwd.x, fwd.z);
      in.obstacles.push_back(ob);
    }
  });
  return in;
}

namespace {

// The data comes from Detour's allocator and is not freed by this struct; bakeNavMesh releases it
// with dtFree. Null data after a successful build means that the tile has nothing to walk on.
struct TileData {
  int x = 0, y = 0;
  unsigned char* data = nullptr;
  int size = 0;
};

// Turns the cells inside each obstacle into null area, which the later steps leave out of the
// mesh. It gets the whole level's obstacles for each tile, and Recast clips them to the tile's
// bounds.
void markObstacles(rcContext& ctx, const NavBakeInput& in, rcCompactHeightfield& chf) {
  for (const NavObstacle& o : in.obstacles) {
    // From below the ground round its foot (it may stand on a slope) to its top.
    const float below = 2.0f;
    float pos[3] = {o.center.x, o.center.y - below, o.center.z};
    if (o.cylinder) {
      // The height grows by what the foot was lowered, so the top stays put: a foot at 10 and a
      // height of 8 mark from 8 to 18.
      rcMarkCylinderArea(&ctx, pos, o.halfExtents.x, o.height + below, RC_NULL_AREA, chf);
      continue;
    }
    // At a quarter turn c is 0 and s is 1, so the forward axis az becomes (1, 0) and the box's
    // length lies along world x.
    float c = std::cos(o.yawRadians), s = std::sin(o.yawRadians);
    // Local x is across the box, local z along its forward (yaw about y).
    glm::vec2 ax{c, -s}, az{s, c};
    float verts[12];
    // The signs walk round the rectangle. An order that crossed over would give a bow-tie shape
    // and leave part of the box unmarked.
    const float sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) {
      glm::vec2 p = glm::vec2(o.center.x, o.center.z) + ax * (sx[k] * o.halfExtents.x) + az * (sz[k] * o.halfExtents.z);
      verts[k * 3 + 0] = p.x;
      verts[k * 3 + 1] = pos[1];
      verts[k * 3 + 2] = p.y;
    }
    rcMarkConvexPolyArea(&ctx, verts, 4, pos[1], o.center.y + o.height, RC_NULL_AREA, chf);
  }
}

// Builds one tile from triangles to Detour data. It returns true with no data for a tile without
// walkable ground, and false, with error set, when a step fails.
bool buildTile(rcContext& ctx, const NavBakeInput& in, const rcConfig& base, int tx, int ty, const float* bmin,
               TileData& out, std::string& error) {
  rcConfig cfg = base;
  const float tileWorld = cfg.tileSize * cfg.cs;
  // Widens the tile by the border on each side, so that erosion and regions near its edge see the
  // neighbour's ground. With 64 cells of 0.25 and a border of 5, tile 1 covers 16 to 32 from the
  // origin but is built from 14.75 to 33.25.
  cfg.bmin[0] = bmin[0] + tx * tileWorld - cfg.borderSize * cfg.cs;
  cfg.bmin[2] = bmin[2] + ty * tileWorld - cfg.borderSize * cfg.cs;
  cfg.bmax[0] = bmin[0] + (tx + 1) * tileWorld + cfg.borderSize * cfg.cs;
  cfg.bmax[2] = bmin[2] + (ty + 1) * tileWorld + cfg.borderSize * cfg.cs;

  // The ground triangles that reach into this tile.
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  const int nt = static_cast<int>(in.triangles.size() / 3);
  for (int t = 0; t < nt; ++t) {
    const int* v = &in.triangles[t * 3];
    // Compares bounding boxes in x and z. This may let in a triangle that just misses the tile,
    // which rasterising then clips away, but it drops none that touch it.
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (int k = 0; k < 3; ++k) {
      const float* p = &in.vertices[v[k] * 3];
      lo[0] = std::min(lo[0], p[0]), hi[0] = std::max(hi[0], p[0]);
      lo[1] = std::min(lo[1], p[2]), hi[1] = std::max(hi[1], p[2]);
    }
    if (hi[0] < cfg.bmin[0] || lo[0] > cfg.bmax[0] || hi[1] < cfg.bmin[2] || lo[1] > cfg.bmax[2]) continue;
    tris.insert(tris.end(), v, v + 3);
  }
  if (tris.empty()) return true;
  const int count = static_cast<int>(tris.size() / 3);
  // Zero is Recast's null area. The marking below changes just the triangles within the slope
  // limit, so steeper ones stay unwalkable.
  areas.assign(count, 0);
  // The count of the whole vertex list, because the selected triangles still index into it.
  const int nv = static_cast<int>(in.vertices.size() / 3);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.vertices.data(), nv, tris.data(), count, areas.data());

  // Frees the intermediate results on each way out of the function, the early returns included.
  struct Owned {
    rcHeightfield* hf = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    ~Owned() {
      rcFreeHeightField(hf);
      rcFreeCompactHeightfield(chf);
      rcFreeContourSet(cset);
      rcFreePolyMesh(pmesh);
      rcFreePolyMeshDetail(dmesh);
    }
  } m;
  auto fail = [&](const char* step) {
    error = std::string("navigation bake: ") + step + " failed for tile " + std::to_string(tx) + "," +
            std::to_string(ty);
    return false;
  };
  if (!rcCreateHeightfield(&ctx, *m.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    return fail("heightfield");
  }
  if (!rcRasterizeTriangles(&ctx, in.vertices.data(), nv, tris.data(), areas.data(), count, *m.hf,
                            cfg.walkableClimb)) {
    return fail("rasterising");
  }
  // This pass can make spans walkable, while the next two take them away. Run after them, it could
  // bring back spans they had removed.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *m.hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *m.hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *m.hf);
  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *m.hf, *m.chf)) {
    return fail("compact heightfield");
  }
  // Obstacles first, so that the erosion by the agent's radius keeps agents off them too.
  markObstacles(ctx, in, *m.chf);
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *m.chf)) return fail("erosion");
  // The regions are grown from this distance field, so it must be built after the marking and the
  // erosion have settled the areas.
  if (!rcBuildDistanceField(&ctx, *m.chf)) return fail("distance field");
  if (!rcBuildRegions(&ctx, *m.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");
  if (!rcBuildContours(&ctx, *m.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *m.cset)) return fail("contours");
  // Nothing walkable was left, for instance because the slopes are too steep or obstacles cover
  // the tile; that is an empty tile and no error.
  if (m.cset->nconts == 0) return true;
  if (!rcBuildPolyMesh(&ctx, *m.cset, cfg.maxVertsPerPoly, *m.pmesh)) return fail("polygon mesh");
  if (!rcBuildPolyMeshDetail(&ctx, *m.pmesh, *m.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *m.dmesh)) {
    return fail("detail mesh");
  }
  if (m.pmesh->npolys == 0) return true;
  // Detour's default filter refuses polygons without flags.
  for (int i = 0; i < m.pmesh->npolys; ++i) m.pmesh->flags[i] = navfile::kWalkFlag;

  dtNavMeshCreateParams p;
  // Fields not set below, such as those for off-mesh connections, stay empty.
  std::memset(&p, 0, sizeof p);
  p.verts = m.pmesh->verts;
  p.vertCount = m.pmesh->nverts;
  p.polys = m.pmesh->polys;
  p.polyAreas = m.pmesh->areas;
  p.polyFlags = m.pmesh->flags;
  p.polyCount = m.pmesh->npolys;
  p.nvp = m.pmesh->nvp;
  p.detailMeshes = m.dmesh->meshes;
  p.detailVerts = m.dmesh->verts;
  p.detailVertsCount = m.dmesh->nverts;
  p.detailTris = m.dmesh->tris;
  p.detailTriCount = m.dmesh->ntris;
  // World units here, unlike the cell counts that cfg holds for the same three measures.
  p.walkableHeight = in.settings.agentHeight;
  p.walkableRadius = in.settings.agentRadius;
  p.walkableClimb = in.settings.agentMaxClimb;
  p.tileX = tx;
  p.tileY = ty;
  p.tileLayer = 0;
  // The polygon mesh's own bounds, not cfg's: Recast has taken the border off them, so
  // neighbouring tiles meet at their edges.
  rcVcopy(p.bmin, m.pmesh->bmin);
  rcVcopy(p.bmax, m.pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  // Detour packs the mesh into a new buffer, so the intermediates can go when this returns; the
  // buffer belongs to the caller.
  if (!dtCreateNavMeshData(&p, &out.data, &out.size)) return fail("Detour tile data");
  out.x = tx;
  out.y = ty;
  return true;
}

}  // namespace

// Checks the inputs, derives one configuration for all tiles, builds them in turn, and writes them
// out through a temporary file. A failure before the final rename leaves an existing baked file as
// it was.
bool bakeNavMesh(const NavBakeInput& in, const std::filesystem::path& file, std::string& error) {
  const NavBakeSettings& s = in.settings;
  if (in.triangles.empty()) {
    error = "navigation bake for " + file.string() + ": the level has no ground (no Terrain under its root)";
    return false;
  }
  // The negated comparisons also refuse NaN, which a plain <= 0 test would let through.
  if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f) || s.tileSize < 16 || s.vertsPerPoly < 3 ||
      s.vertsPerPoly > DT_VERTS_PER_POLYGON) {
    error = "navigation bake for " + file.string() + ": bad settings (cell size, cell height, tile size >= 16, "
            "3 to 6 vertices a polygon)";
    return false;
  }
  float bmin[3], bmax[3];
  rcCalcBounds(in.vertices.data(), static_cast<int>(in.vertices.size() / 3), bmin, bmax);
  // The bounds come from the ground alone, so the top is raised to take in obstacles that stand
  // above it.
  for (const NavObstacle& o : in.obstacles) bmax[1] = std::max(bmax[1], o.center.y + o.height);
  bmin[1] -= 1.0f;
  bmax[1] += 1.0f;

  rcConfig cfg;
  std::memset(&cfg, 0, sizeof cfg);
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Each measure is rounded to the cautious side: height and radius up, climb down. With cells 0.2
  // high, a height of 1.9 becomes 10 cells and a climb of 0.5 becomes 2.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLen / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  // The setting is the side of a square in cells and Recast wants its area: 8 becomes 64.
  cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
  cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
  cfg.maxVertsPerPoly = s.vertsPerPoly;
  cfg.tileSize = s.tileSize;
  // Erosion eats the radius in from the edge of the grid, so the border must be at least that
  // wide; the 3 extra cells are margin.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  // Below 0.9 the sampling of extra heights is switched off; otherwise the setting counts cells,
  // so 6 with cells of 0.25 samples each 1.5 units.
  cfg.detailSampleDist = s.detailSampleDist < 0.9f ? 0.0f : cfg.cs * s.detailSampleDist;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  rcVcopy(cfg.bmin, bmin);
  rcVcopy(cfg.bmax, bmax);

  int gw = 0, gh = 0;
  rcCalcGridSize(bmin, bmax, cfg.cs, &gw, &gh);
  // Rounds up so that a partial tile is kept: 130 cells at 64 a tile make 3 tiles.
  const int tw = (gw + cfg.tileSize - 1) / cfg.tileSize;
  const int th = (gh + cfg.tileSize - 1) / cfg.tileSize;
  // The bits needed to number the tiles: 9 tiles need 4. A single tile still gets 1 bit.
  const int tileBits = std::max(1, static_cast<int>(std::ceil(std::log2(std::max(1, tw * th)))));
  if (tileBits > 14) {
    error = "navigation bake for " + file.string() + ": " + std::to_string(tw * th) +
            " tiles are too many; use a larger tileSize or cellSize";
    return false;
  }

  rcContext ctx(false);
  std::vector<TileData> tiles;
  bool ok = true;
  for (int ty = 0; ty < th && ok; ++ty) {
    for (int tx = 0; tx < tw && ok; ++tx) {
      TileData t;
      ok = buildTile(ctx, in, cfg, tx, ty, bmin, t, error);
      // Empty tiles are left out, so the file's tileCount can be lower than tw * th.
      if (ok && t.data) tiles.push_back(t);
    }
  }
  // TileData does not free itself, so each way out from here on must call this once.
  auto freeTiles = [&] {
    for (auto& t : tiles) dtFree(t.data);
  };
  if (!ok) {
    freeTiles();
    error += " (" + file.string() + ")";
    return false;
  }

  navfile::Header h;
  h.hash = in.hash();
  rcVcopy(h.origin, bmin);
  h.tileWidth = cfg.tileSize * cfg.cs;
  h.tileHeight = cfg.tileSize * cfg.cs;
  h.maxTiles = 1 << tileBits;
  // Tile and polygon numbers share 22 bits, since Detour's 32-bit references need the other 10 for
  // their salt. With 4 tile bits there is room for 16 tiles of 262144 polygons; at the limit of 14
  // bits, 256 polygons a tile remain.
  h.maxPolys = 1 << (22 - tileBits);
  h.tileCount = static_cast<uint32_t>(tiles.size());

  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // The tiles are written beside the target and renamed over it, so a reader does not meet a
  // half-written file under the real name.
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  {
    // The block closes the stream before the rename. If the file did not open, the writes do
    // nothing and the stream stays failed, so the one check after the loop covers that too.
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(&h), sizeof h);
    for (const auto& t : tiles) {
      navfile::TileHeader th{t.x, t.y, t.size};
      f.write(reinterpret_cast<const char*>(&th), sizeof th);
      f.write(reinterpret_cast<const char*>(t.data), t.size);
    }
    if (!f) {
      freeTiles();
      error = "navigation bake: cannot write " + tmp.string();
      return false;
    }
  }
  freeTiles();
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    error = "navigation bake: cannot write " + file.string() + ": " + ec.message();
    return false;
  }
  return true;
}

std::string staleNavMeshMessage(const std::filesystem::path& file) {
  return "navigation mesh " + file.string() +
         " is stale: it was baked from another ground, other obstacles or other settings; bake it "
         "again";
}

// Reads a baked file whole and hands Detour its tiles, with the hash of the inputs it was baked
// from; null with a message naming the file when it is missing, damaged or of another format.
dtNavMesh* readNavMeshFile(const std::filesystem::path& file, uint64_t& bakedHash,
                           std::string& error) {
  // Opened at its end so that tellg gives the size.
  std::ifstream f(file, std::ios::binary | std::ios::ate);
  if (!f) {
    error = "navigation mesh " + file.string() + " is missing: bake it with bake_navmesh";
    return nullptr;
  }
  std::vector<char> bytes(static_cast<size_t>(std::max<std::streamoff>(f.tellg(), 0)));
  f.seekg(0);
  f.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Keeps just what was really read, so the checks below measure against actual bytes.
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(f.gcount(), 0)));
  navfile::Header h;
  // The length is tested first, so the comparison does not read past a short file.
  if (bytes.size() < sizeof h || std::memcmp(bytes.data(), navfile::kMagic, sizeof navfile::kMagic) != 0) {
    error = "navigation mesh " + file.string() + " is not a baked navigation mesh";
    return nullptr;
  }
  std::memcpy(&h, bytes.data(), sizeof h);
  if (h.version != navfile::kVersion) {
    error = staleNavMeshMessage(file);
    return nullptr;
  }
  // Set before the tiles are read, so it can hold a value even when a later step returns null.
  // Comparing it with the current inputs is left to the caller.
  bakedHash = h.hash;
  dtNavMeshParams params;
  std::memset(&params, 0, sizeof params);
  rcVcopy(params.orig, h.origin);
  params.tileWidth = h.tileWidth;
  params.tileHeight = h.tileHeight;
  params.maxTiles = h.maxTiles;
  params.maxPolys = h.maxPolys;
  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh || dtStatusFailed(mesh->init(&params))) {
    dtFreeNavMesh(mesh);
    error = "navigation mesh " + file.string() + " has bad parameters";
    return nullptr;
  }
  size_t at = sizeof h;
  for (uint32_t i = 0; i < h.tileCount; ++i) {
    navfile::TileHeader th;
    // at never passes the end of the buffer, so this unsigned subtraction cannot wrap round.
    if (bytes.size() - at < sizeof th) {
      dtFreeNavMesh(mesh);
      error = "navigation mesh " + file.string() + " is cut short";
      return nullptr;
    }
    std::memcpy(&th, bytes.data() + at, sizeof th);
    at += sizeof th;
    // A size of zero or less is refused before the cast, which would turn a negative one into a
    // huge number.
    if (th.size <= 0 || bytes.size() - at < static_cast<size_t>(th.size)) {
      dtFreeNavMesh(mesh);
      error = "navigation mesh " + file.string() + " is cut short";
      return nullptr;
    }
    // From Detour's allocator, because the mesh frees the tile itself under DT_TILE_FREE_DATA.
    auto* data = static_cast<unsigned char*>(dtAlloc(th.size, DT_ALLOC_PERM));
    std::memcpy(data, bytes.data() + at, th.size);
    at += th.size;
    if (dtStatusFailed(mesh->addTile(data, th.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      // A tile that was refused still belongs to this function; those added before it go with the
      // mesh.
      dtFree(data);
      dtFreeNavMesh(mesh);
      error = "navigation mesh " + file.string() + " has a damaged tile";
      return nullptr;
    }
  }
  // The caller owns the mesh and releases it with dtFreeNavMesh.
  return mesh;
}

}  // namespace bf
