// The mesh builder, the library of named meshes and the ground's meshes. Meshes come in one style:
// few faces, flat shading, colours per face with a little jitter so that large faces do not look
// plastic. Units are metres; every mesh stands on y = 0 at its origin and faces +z.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <glm/gtc/constants.hpp>

#include "platform/drawables/mesh.h"
#include "platform/drawables/noise.h"
#include "platform/drawables/drawables.h"

namespace bf::gfx {

// Adding 0.5 before the cast rounds to the nearest step: 0.5 becomes 128. The clamp keeps
// brightened colours, such as a channel of 1.06, from spilling into the next channel's bits.
uint32_t packColor(glm::vec3 rgb, float alpha) {
  auto b = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return b(rgb.r) | (b(rgb.g) << 8) | (b(rgb.b) << 16) | (b(alpha) << 24);
}

void MeshData::computeBounds() {
  // Without vertices the loops below would leave the 1e30 start values in the bounds, so an empty
  // mesh keeps the bounds it has.
  if (vertices.empty()) return;
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (const auto& v : vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  boundsCenter = (lo + hi) * 0.5f;
  boundsRadius = 0.0f;
  // Measuring from the box's centre to the furthest vertex gives a radius no larger than half the
  // box's diagonal, and often smaller.
  for (const auto& v : vertices)
    boundsRadius = std::max(boundsRadius, glm::length(v.position - boundsCenter));
}

// Hashes the seed with a running counter, so the same calls in the same order rebuild the same
// mesh. The low 16 bits give a value from 0 to 1, both included.
float MeshBuilder::rand01() {
  return static_cast<float>(hash2(static_cast<int>(seed_), counter_++, 7) & 0xffff) / 65535.0f;
}

void MeshBuilder::tri(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 color) {
  // The normal points to the side from which a, b, c run counter-clockwise, so the order of the
  // corners decides which way a face looks.
  glm::vec3 n = glm::cross(b - a, c - a);
  float len = glm::length(n);
  // The length is twice the triangle's area. Slivers are dropped before dividing by it, so a call
  // may add no vertices and take no random number.
  if (len < 1e-9f) return;
  n /= len;
  // One factor scales all three channels, so the brightness varies and not the hue: a jitter of
  // 0.04 gives 0.96 to 1.04.
  float j = 1.0f + colorJitter_ * (rand01() * 2.0f - 1.0f);
  uint32_t col = packColor(color * j);
  v_.push_back({a, n, col});
  v_.push_back({b, n, col});
  v_.push_back({c, n, col});
}

void MeshBuilder::quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 color) {
  // One jitter for both halves, so that a quad reads as one face.
  uint32_t saved = counter_;
  tri(a, b, c, color);
  // Rewinding the counter makes the second triangle draw the same random number as the first.
  counter_ = saved;
  tri(a, c, d, color);
}

void MeshBuilder::box(glm::vec3 c, glm::vec3 h, glm::vec3 color) {
  glm::vec3 p[8];
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the sides: corner 5, binary 101, lies at +x, -y, +z.
    p[i] = c + glm::vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
  }
  quad(p[0], p[1], p[3], p[2], color);          // -z
  quad(p[4], p[6], p[7], p[5], color);          // +z
  quad(p[0], p[2], p[6], p[4], color);          // -x
  quad(p[1], p[5], p[7], p[3], color);          // +x
  quad(p[2], p[3], p[7], p[6], color * 1.06f);  // top, a touch lighter
  quad(p[0], p[4], p[5], p[1], color);          // bottom
}

namespace {

// Gives two unit vectors across a unit axis, with u, v and the axis right-handed; tube's corners
// run from u towards v, which turns its faces outward.
void basisFor(glm::vec3 axis, glm::vec3& u, glm::vec3& v) {
  // A nearly vertical axis is almost parallel to y, where the cross product shrinks towards zero
  // and cannot be normalised, so x serves as the reference instead.
  glm::vec3 ref = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  u = glm::normalize(glm::cross(axis, ref));
  v = glm::cross(axis, u);
}

glm::vec3 plainColor(int, int, const void* user) { return *static_cast<const glm::vec3*>(user); }

const std::array<glm::vec3, 12>& icoVertices() {
  static const std::array<glm::vec3, 12> v = [] {
    // The golden ratio, about 1.618, places the twelve corners of a regular icosahedron;
    // normalising puts them on the unit sphere, so they double as directions.
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::array<glm::vec3, 12> p = {glm::vec3(-1, t, 0), {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                   {0, -1, t},          {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                   {t, 0, -1},          {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (auto& x : p) x = glm::normalize(x);
    return p;
  }();
  return v;
}

// Indices into icoVertices(), wound so that the normals point outward.
constexpr int kIcoFaces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                  {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                  {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                  {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};

// Jitter that depends on the direction only, so faces that share a corner stay joined.
float cornerJitter(glm::vec3 d, uint32_t seed) {
  // Rounding to thousandths lets directions that differ by a tiny float error usually give the
  // same lattice point.
  int x = static_cast<int>(std::lround(d.x * 1000.0f));
  int y = static_cast<int>(std::lround(d.y * 1000.0f));
  int z = static_cast<int>(std::lround(d.z * 1000.0f));
  return latticeValue(static_cast<int>(seed) + z * 31, x, y);
}

}  // namespace

void MeshBuilder::tube(glm::vec3 from, glm::vec3 to, float r0, float r1, int sides,
                       glm::vec3 color, bool caps, float phase) {
  MeshBuilder& m = *this;
  glm::vec3 axis = to - from;
  // Coinciding ends have no direction to build a ring around, so nothing is added.
  if (glm::length(axis) < 1e-6f) return;
  axis = glm::normalize(axis);
  glm::vec3 u, v;
  basisFor(axis, u, v);
  std::vector<glm::vec3> a(sides), b(sides);
  for (int k = 0; k < sides; ++k) {
    float t = phase + 6.2831853f * k / sides;
    glm::vec3 d = std::cos(t) * u + std::sin(t) * v;
    a[k] = from + r0 * d;
    b[k] = to + r1 * d;
  }
  for (int k = 0; k < sides; ++k) {
    int n = (k + 1) % sides;
    // A radius of zero shrinks that ring to a point, so a side there is one triangle instead of a
    // quad.
    if (r1 <= 0.0f) {
      m.tri(a[k], a[n], to, color);
    } else if (r0 <= 0.0f) {
      m.tri(from, b[n], b[k], color);
    } else {
      m.quad(a[k], a[n], b[n], b[k], color);
    }
  }
  if (!caps) return;
  // Each cap is a fan from corner 0, six sides giving four triangles. The start cap runs the other
  // way round so that it faces away from the end cap.
  for (int k = 1; k + 1 < sides; ++k) {
    if (r0 > 0.0f) m.tri(a[0], a[k + 1], a[k], color * 0.9f);
    if (r1 > 0.0f) m.tri(b[0], b[k], b[k + 1], color * 1.05f);
  }
}

void MeshBuilder::loft(const std::vector<Ring>& rings, int sides, glm::vec3 color, bool capStart,
                       bool capEnd, float keel) {
  // The callback reads the colour through a pointer to this parameter, which stays valid because
  // the other overload finishes with it before returning.
  loft(rings, sides, plainColor, &color, capStart, capEnd, keel);
}

void MeshBuilder::loft(const std::vector<Ring>& rings, int sides, RingColor color,
                       const void* user, bool capStart, bool capEnd, float keel) {
  // One ring spans no segment and two corners enclose no area, so such input adds nothing.
  if (rings.size() < 2 || sides < 3) return;
  std::vector<std::vector<glm::vec3>> pts(rings.size(), std::vector<glm::vec3>(sides));
  for (size_t r = 0; r < rings.size(); ++r) {
    for (int k = 0; k < sides; ++k) {
      // Starts at a quarter turn, the ring's up direction, and goes towards its side: with four
      // sides the corners are top, +side, bottom and -side.
      float a = 1.5707963f - 6.2831853f * k / sides;
      float c = std::cos(a), s = std::sin(a);
      // The small tolerance keeps corners level with the centre at full width when rounding takes
      // their sine a hair below zero.
      if (s < -1e-3f) c *= keel;
      pts[r][k] = rings[r].center + rings[r].side * c + rings[r].up * s;
    }
  }
  const int segments = static_cast<int>(rings.size()) - 1;
  for (int g = 0; g < segments; ++g) {
    for (int k = 0; k < sides; ++k) {
      int n = (k + 1) % sides;
      quad(pts[g][k], pts[g][n], pts[g + 1][n], pts[g + 1][k], color(g, k, user));
    }
  }
  auto cap = [&](const std::vector<glm::vec3>& p, int segment) {
    glm::vec3 mid(0.0f);
    for (const glm::vec3& q : p) mid += q;
    mid /= static_cast<float>(sides);
    for (int k = 0; k < sides; ++k) tri(mid, p[k], p[(k + 1) % sides], color(segment, k, user));
  };
  if (capStart) cap(pts.front(), -1);
  if (capEnd) cap(pts.back(), segments);
}

void MeshBuilder::append(const MeshData& mesh, const glm::mat4& transform) {
  // The inverse transpose keeps normals perpendicular to their faces under uneven scaling. It
  // needs an invertible transform, so no axis may be scaled to zero.
  glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(transform)));
  for (const Vertex& v : mesh.vertices) {
    // Colours are copied as packed, without fresh jitter, so appending leaves the random sequence
    // untouched.
    v_.push_back({glm::vec3(transform * glm::vec4(v.position, 1.0f)),
                  glm::normalize(normals * v.normal), v.color});
  }
}

void MeshBuilder::frustum(glm::vec3 base, float r0, float r1, float height, int sides,
                          glm::vec3 color, bool caps, float twist) {
  // The twist becomes tube's phase, in radians, and so turns both ends together about the axis.
  tube(base, base + glm::vec3(0, height, 0), r0, r1, sides, color, caps, twist);
}

void MeshBuilder::cone(glm::vec3 base, float radius, float height, int sides, glm::vec3 color) {
  tube(base, base + glm::vec3(0, height, 0), radius, 0.0f, sides, color, true);
}

void MeshBuilder::beam(glm::vec3 from, glm::vec3 to, float w, glm::vec3 color) {
  // Four corners at radius w times the square root of 2, turned by 45 degrees, form a square of
  // half width w: for w = 0.1 they lie 0.1 along both cross axes.
  tube(from, to, w * 1.41421f, w * 1.41421f, 4, color, true, 0.7853982f);
}

void MeshBuilder::blob(glm::vec3 c, glm::vec3 r, float jitter, glm::vec3 color, float cj) {
  const auto& v = icoVertices();
  // Taken once, before tri() advances the counter, so that faces agree on where their shared
  // corners lie. The counter in it gives successive blobs of one builder different shapes.
  uint32_t s = seed_ + counter_ * 13u;
  auto at = [&](glm::vec3 d) { return c + d * r * (1.0f + jitter * cornerJitter(d, s)); };
  float saved = colorJitter_;
  // The caller's colour jitter is put back at the end, so cj applies to this blob alone.
  colorJitter_ = cj;
  for (const auto& f : kIcoFaces) tri(at(v[f[0]]), at(v[f[1]]), at(v[f[2]]), color);
  colorJitter_ = saved;
}

void MeshBuilder::blob2(glm::vec3 c, glm::vec3 r, float jitter, glm::vec3 color, float cj) {
  const auto& v = icoVertices();
  uint32_t s = seed_ + counter_ * 13u;
  auto at = [&](glm::vec3 d) { return c + d * r * (1.0f + jitter * cornerJitter(d, s)); };
  float saved = colorJitter_;
  colorJitter_ = cj;
  for (const auto& f : kIcoFaces) {
    glm::vec3 a = v[f[0]], b = v[f[1]], d = v[f[2]];
    // Edge midpoints are pushed out to the unit sphere, which makes the blob rounder. Neighbouring
    // faces compute the same midpoint for their common edge and so stay joined; the 20 faces
    // become 80.
    glm::vec3 ab = glm::normalize(a + b), bd = glm::normalize(b + d), da = glm::normalize(d + a);
    tri(at(a), at(ab), at(da), color);
    tri(at(ab), at(b), at(bd), color);
    tri(at(da), at(bd), at(d), color);
    tri(at(ab), at(bd), at(da), color);
  }
  colorJitter_ = saved;
}

MeshData MeshBuilder::finish() {
  MeshData m;
  // Moves the vertices out of the builder, so finish it once and read vertexCount() before.
  m.vertices = std::move(v_);
  m.computeBounds();
  return m;
}

// --- The library -----------------------------------------------------------------------------

namespace {

// A rigged mesh whole, in its rest pose: its parts joined.
MeshData joinedParts(const MeshLibrary::PartMaker& part, int count, bool far) {
  MeshData whole;
  for (int i = 0; i < count; ++i) {
    MeshData p = part(i, far);
    // Parts are joined without a transform, so a maker must return them already in the mesh's own
    // model space.
    whole.vertices.insert(whole.vertices.end(), p.vertices.begin(), p.vertices.end());
  }
  whole.computeBounds();
  return whole;
}

}  // namespace

void MeshLibrary::add(std::string name, Maker make, Maker far) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Checked before anything is stored, so a refused name leaves the library as it was.
  if (makers_.count(name)) throw std::logic_error("a second mesh named \"" + name + "\"");
  if (far) farMakers_.emplace(name, std::move(far));
  // Inserting at the upper bound keeps names_ in alphabetical order without sorting it again.
  names_.insert(std::upper_bound(names_.begin(), names_.end(), name), name);
  makers_.emplace(std::move(name), std::move(make));
}

void MeshLibrary::addRigged(std::string name, Rigged rigged) {
  if (!rigged.sharesWith.empty() && !rigged_.count(rigged.sharesWith))
    throw std::logic_error("rigged mesh \"" + name + "\" shares parts with \"" + rigged.sharesWith +
                           "\", which is not added before it");
  // The makers below hold their own copies of these, because rigged itself is moved into the map
  // at the end.
  PartMaker part = rigged.part;
  const int count = rigged.count;
  Maker far;
  if (rigged.far) far = [part, count] { return joinedParts(part, count, true); };
  add(
      name, [part, count] { return joinedParts(part, count, false); }, std::move(far));
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  rigged_.emplace(std::move(name), std::move(rigged));
}

const std::vector<const MeshData*>* MeshLibrary::partsOf(std::string_view name, bool far) {
  auto rig = rigged_.find(name);
  if (rig == rigged_.end() || (far && !rig->second.far)) return nullptr;
  // The mutex is recursive because building a mesh that shares parts calls partsOf again for the
  // other one.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto& cache = far ? builtFarParts_ : builtParts_;
  auto it = cache.find(name);
  if (it != cache.end()) return &it->second.view;
  const Rigged& r = rig->second;
  const std::vector<const MeshData*>* shared =
      r.sharesWith.empty() ? nullptr : partsOf(r.sharesWith, far);
  Parts slot;
  for (int i = 0; i < r.count; ++i) {
    // With a count of 10 and own = {2, 3}, two parts are built here and eight are borrowed.
    bool own = !shared || std::find(r.own.begin(), r.own.end(), i) != r.own.end();
    if (own) {
      slot.meshes.push_back(std::make_unique<MeshData>(r.part(i, far)));
      slot.view.push_back(slot.meshes.back().get());
    } else {
      // The borrowed pointer is the other mesh's own, which lets the renderer see both as one
      // part. That mesh must have a part of index i.
      slot.view.push_back((*shared)[i]);
    }
  }
  // Map nodes stay in place as others are added, and the meshes sit behind unique_ptr, so the view
  // and its pointers outlast the move and later insertions.
  return &cache.emplace(std::string(name), std::move(slot)).first->second.view;
}

// The lock is held while the maker runs, so a second thread waits for the finished mesh instead of
// building another. A maker that throws leaves nothing cached, and the next call tries again.
const MeshData* MeshLibrary::mesh(std::string_view name) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = built_.find(name);
  if (it != built_.end()) return it->second.get();
  auto mk = makers_.find(name);
  if (mk == makers_.end()) return nullptr;
  auto mesh = std::make_unique<MeshData>(mk->second());
  const MeshData* raw = mesh.get();
  built_.emplace(std::string(name), std::move(mesh));
  return raw;
}

const MeshData* MeshLibrary::far(std::string_view name) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = builtFar_.find(name);
  if (it != builtFar_.end()) return it->second.get();
  auto mk = farMakers_.find(name);
  if (mk == farMakers_.end()) return nullptr;
  auto mesh = std::make_unique<MeshData>(mk->second());
  const MeshData* raw = mesh.get();
  builtFar_.emplace(std::string(name), std::move(mesh));
  return raw;
}

const std::vector<const MeshData*>* MeshLibrary::parts(std::string_view name) {
  return partsOf(name, false);
}

const std::vector<const MeshData*>* MeshLibrary::farParts(std::string_view name) {
  return partsOf(name, true);
}

// --- Ground ----------------------------------------------------------------------------------

using glm::vec3;

MeshData buildTerrainMesh(const Terrain& t) {
  const auto& h = t.heightGrid();
  const int n = t.gridSize();
  // A terrain that is not on an object is built around the world's origin.
  const glm::vec3 origin = t.gameObject() ? t.object().position() : glm::vec3(0.0f);
  const float base = origin.y;
  const float water = base + t.waterLevel;
  const bool wet = t.hasWater();
  std::vector<float> xs(n), zs(n);
  for (int i = 0; i < n; ++i) {
    xs[i] = t.gridX(i);
    zs[i] = t.gridZ(i);
  }
  auto P = [&](int i, int j) { return vec3(xs[i], h[static_cast<size_t>(j) * n + i], zs[j]); };
  MeshBuilder m(static_cast<uint32_t>(t.seed) * 3u + 1u);
  m.setColorJitter(0.05f);
  auto faceColor = [&](vec3 a, vec3 b, vec3 c) {
    vec3 centre = (a + b + c) / 3.0f;
    vec3 nrm = glm::normalize(glm::cross(b - a, c - a));
    // 1 for level ground and 0 for a vertical face; the thresholds below compare against this,
    // 0.80 being a slope of about 37 degrees.
    float up = std::abs(nrm.y);
    glm::vec2 p{centre.x, centre.z};
    float patch = fbm(t.seed + 13, p / 28.0f, 3);
    float patch2 = fbm(t.seed + 29, p / 19.0f, 2);
    // Measured from the terrain's own base, so raising the whole object does not bring on heather
    // or snow.
    float height = centre.y - base;
    vec3 col = t.grassColor;
    if (patch > 0.25f) col = glm::mix(t.grassColor, t.dryColor, smoothstep(0.25f, 0.45f, patch));
    if (patch2 < -0.35f && height > 2.0f)
      col = glm::mix(col, t.heatherColor, smoothstep(-0.35f, -0.55f, patch2));
    // Steep faces show rock, except on a lake's banks: the dip cut into the fell there is an
    // earth bank (as rock it stood out as a flat pale slab behind the trees).
    float steep = smoothstep(0.80f, 0.66f, up);
    float bank = 0.0f;
    if (t.lakeRadius > 0.0f) {
      float dl = glm::length(p - glm::vec2(origin.x, origin.z) - t.lakeCenter);
      // Fades the bank out with distance from the lake: for a radius of 20 it is full up to 24
      // metres and gone by 29.
      bank = 1.0f - smoothstep(t.lakeRadius * 1.2f, t.lakeRadius * 1.45f, dl);
    }
    if (up < 0.80f) col = glm::mix(col, t.rockColor, steep * (1.0f - bank));
    if (bank > 0.0f && up < 0.92f) {
      float earth = smoothstep(0.92f, 0.7f, up) * bank * (0.45f + 0.25f * patch2);
      col = glm::mix(col, t.dryColor * 0.8f, std::clamp(earth, 0.0f, 1.0f));
    }
    // Has no lower limit, so the lake bed takes the shore colour too.
    if (wet && centre.y < water + 0.6f)
      col = glm::mix(col, vec3(0.55f, 0.50f, 0.38f), 0.6f);  // shore
    // Small patches of lighter and darker ground break up the large faces near the eye.
    col *= 0.93f + 0.12f * valueNoise(t.seed + 53, p / 5.0f);
    float snowNoise = fbm(t.seed + 41, p / 15.0f, 2) * 4.0f;
    // Noise added to the height makes the snow line waver instead of following a contour. For the
    // cover, patch2 = -0.2 maps to 0.4, which is snowy at a snowCover of 0.5.
    bool snowy = height + snowNoise > t.snowLine ||
                 (t.snowCover > 0.0f && patch2 * 0.5f + 0.5f < t.snowCover);
    // Comes last and replaces the colours above, except on faces steeper than about 53 degrees,
    // which stay bare.
    if (snowy && up > 0.6f) col = t.snowColor;
    return col;
  };
  const int cells = n - 1;
  std::vector<MeshPart> parts;
  int emitted = 0;
  for (int cj = 0; cj < kGroundChunks; ++cj) {
    for (int ci = 0; ci < kGroundChunks; ++ci) {
      // Multiplying before dividing spreads the remainder, and a patch ends where the next begins:
      // 100 cells split at 0, 8, 16, 25 and so on, without gaps.
      int i0 = cells * ci / kGroundChunks, i1 = cells * (ci + 1) / kGroundChunks;
      int j0 = cells * cj / kGroundChunks, j1 = cells * (cj + 1) / kGroundChunks;
      for (int j = j0; j < j1; ++j) {
        for (int i = i0; i < i1; ++i) {
          vec3 p00 = P(i, j), p10 = P(i + 1, j), p01 = P(i, j + 1), p11 = P(i + 1, j + 1);
          // Split from (i, j) to (i + 1, j + 1), as Terrain::heightAt interpolates.
          m.tri(p00, p11, p10, faceColor(p00, p11, p10));
          m.tri(p00, p01, p11, faceColor(p00, p01, p11));
        }
      }
      // Counted from the builder rather than as six per cell, because tri() may drop degenerate
      // triangles.
      int total = static_cast<int>(m.vertexCount());
      parts.push_back({emitted, total - emitted});
      emitted = total;
    }
  }
  // Finished first, because the patch bounds are read from the mesh's vertices and finish() keeps
  // their order.
  MeshData mesh = m.finish();
  for (MeshPart& part : parts) {
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (int v = part.first; v < part.first + part.count; ++v) {
      lo = glm::min(lo, mesh.vertices[v].position);
      hi = glm::max(hi, mesh.vertices[v].position);
    }
    part.center = (lo + hi) * 0.5f;
    // Half the box's diagonal reaches all the patch's vertices: a flat patch of 30 by 40 metres
    // gets 25.
    part.radius = glm::length(hi - lo) * 0.5f;
  }
  mesh.parts = std::move(parts);
  return mesh;
}

MeshData buildWaterMesh(const Terrain& t) {
  MeshData mesh;
  // Dry terrain gives a mesh without vertices, its bounds left at zero.
  if (!t.hasWater()) return mesh;
  const float base = t.gameObject() ? t.object().position().y : 0.0f;
  const float y = base + t.waterLevel;
  const int last = t.gridSize() - 1;
  const float x0 = t.gridX(0), x1 = t.gridX(last), z0 = t.gridZ(0), z1 = t.gridZ(last);
  uint32_t col = packColor(vec3(t.waterColor), t.waterColor.a);
  vec3 nrm(0, 1, 0);
  vec3 a(x0, y, z0), b(x1, y, z0), c(x1, y, z1), d(x0, y, z1);
  // Two triangles cover the whole grid at water level, wound to face up like the ground; higher
  // ground hides the sheet. The colour's alpha travels in the vertices.
  for (vec3 p : {a, c, b, a, d, c}) mesh.vertices.push_back({p, nrm, col});
  mesh.computeBounds();
  return mesh;
}

}  // namespace bf::gfx
