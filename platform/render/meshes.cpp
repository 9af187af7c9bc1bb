// The game's meshes, all built here in one style: few faces, flat shading, colours per face with
// a little jitter so that large faces do not look plastic. Units are metres; every mesh stands
// on y = 0 at its origin and faces +z.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <glm/gtc/constants.hpp>

#include "platform/render/mesh.h"
#include "platform/render/mesh_makers.h"
#include "platform/render/noise.h"
#include "platform/render/drawables.h"

namespace bf::gfx {

// Red lands in the lowest byte and alpha in the highest. Channels are clamped before scaling
// because jitter and the lighter shades can push a colour above 1; adding 0.5 rounds to the
// nearest step, so 0.5 becomes 128 and 1.0 becomes 255.
uint32_t packColor(glm::vec3 rgb, float alpha) {
  auto b = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return b(rgb.r) | (b(rgb.g) << 8) | (b(rgb.b) << 16) | (b(alpha) << 24);
}

// The centre is the middle of the bounding box and the radius reaches the farthest vertex from it,
// which takes a second pass. A mesh without vertices keeps the bounds it had.
void MeshData::computeBounds() {
  if (vertices.empty()) return;
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (const auto& v : vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  boundsCenter = (lo + hi) * 0.5f;
  boundsRadius = 0.0f;
  for (const auto& v : vertices)
    boundsRadius = std::max(boundsRadius, glm::length(v.position - boundsCenter));
}

// Hashes the seed with a counter that moves on by one per call, so a builder with the same seed
// and the same calls gives the same mesh every time. Setting the counter back replays a number,
// which quad relies on. The low 16 bits over 65535 give 0 to 1, both ends included.
float MeshBuilder::rand01() {
  return static_cast<float>(hash2(static_cast<int>(seed_), counter_++, 7) & 0xffff) / 65535.0f;
}

// The normal follows the right-hand rule over a, b, c, so swapping two corners turns the face
// round. Corners are not shared between faces: each triangle pushes three vertices with its own
// normal and colour, which is what makes the shading flat.
void MeshBuilder::tri(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 color) {
  glm::vec3 n = glm::cross(b - a, c - a);
  float len = glm::length(n);
  // A triangle without area has no normal to divide out. It is dropped before the jitter is drawn,
  // so it does not advance the sequence.
  if (len < 1e-9f) return;
  n /= len;
  // With a jitter of 0.1 the factor runs from 0.9 to 1.1, the same for all three channels, so the
  // brightness changes and not the hue.
  float j = 1.0f + colorJitter_ * (rand01() * 2.0f - 1.0f);
  uint32_t col = packColor(color * j);
  v_.push_back({a, n, col});
  v_.push_back({b, n, col});
  v_.push_back({c, n, col});
}

// The corners go round the outline in order and the split runs from a to c. Each half gets its own
// normal, so a quad that is not flat shows a fold along that diagonal.
void MeshBuilder::quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 color) {
  // One jitter for both halves, so that a quad reads as one face.
  uint32_t saved = counter_;
  tri(a, b, c, color);
  counter_ = saved;
  tri(a, c, d, color);
}

// c is the centre and h the half extents. The bits of a corner's index choose its signs: bit 0 for
// x, bit 1 for y, bit 2 for z, so p[5] is at +x, -y, +z.
void MeshBuilder::box(glm::vec3 c, glm::vec3 h, glm::vec3 color) {
  glm::vec3 p[8];
  for (int i = 0; i < 8; ++i) {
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

// Gives two unit vectors at right angles to a unit axis and to each other. The reference switches
// from y to x for a nearly vertical axis, where the cross product with y would shrink to nothing.
// For the axis (0, 1, 0) the result is u = (0, 0, -1) and v = (-1, 0, 0).
void basisFor(glm::vec3 axis, glm::vec3& u, glm::vec3& v) {
  glm::vec3 ref = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  u = glm::normalize(glm::cross(axis, ref));
  v = glm::cross(axis, u);
}

// Lets the makers below leave out caps and phase; the work is in MeshBuilder::tube.
void tube(MeshBuilder& m, glm::vec3 from, glm::vec3 to, float r0, float r1, int sides,
          glm::vec3 color, bool caps = true, float phase = 0.0f) {
  m.tube(from, to, r0, r1, sides, color, caps, phase);
}

// The colour callback for a loft of one colour: it ignores segment and side. `user` has to point
// at a vec3 that lives until the loft returns.
glm::vec3 plainColor(int, int, const void* user) { return *static_cast<const glm::vec3*>(user); }

// The twelve corners of an icosahedron, from the golden ratio t, scaled to length 1 so that each
// also serves as a direction from the centre. Built on the first call and shared after that.
const std::array<glm::vec3, 12>& icoVertices() {
  static const std::array<glm::vec3, 12> v = [] {
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::array<glm::vec3, 12> p = {glm::vec3(-1, t, 0), {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                   {0, -1, t},          {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                   {t, 0, -1},          {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (auto& x : p) x = glm::normalize(x);
    return p;
  }();
  return v;
}

// Each row indexes icoVertices. The order within a row decides which way the normal from tri
// points, so corners must not be reordered.
constexpr int kIcoFaces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                  {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                  {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                  {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};

// Jitter that depends on the direction only, so faces that share a corner stay joined.
float cornerJitter(glm::vec3 d, uint32_t seed) {
  // Rounding to thousandths gives the same lattice point for directions that differ only by float
  // error. The corner made from (-1, t, 0) becomes x = -526, y = 851, z = 0; z is folded into the
  // seed because the lattice takes two coordinates.
  int x = static_cast<int>(std::lround(d.x * 1000.0f));
  int y = static_cast<int>(std::lround(d.y * 1000.0f));
  int z = static_cast<int>(std::lround(d.z * 1000.0f));
  return latticeValue(static_cast<int>(seed) + z * 31, x, y);
}

}  // namespace

// A ring of `sides` corners with radius r0 round `from` is joined to one with radius r1 round
// `to`. `phase` turns both rings about the axis, in radians, and so chooses where the edges fall.
void MeshBuilder::tube(glm::vec3 from, glm::vec3 to, float r0, float r1, int sides,
                       glm::vec3 color, bool caps, float phase) {
  MeshBuilder& m = *this;
  glm::vec3 axis = to - from;
  // A tube without length has no direction to normalize, so nothing is added.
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
    // A radius of zero closes that end to a point, and each side is then one triangle instead of a
    // quad with an empty half. This is how cones and tips are made.
    if (r1 <= 0.0f) {
      m.tri(a[k], a[n], to, color);
    } else if (r0 <= 0.0f) {
      m.tri(from, b[n], b[k], color);
    } else {
      m.quad(a[k], a[n], b[n], b[k], color);
    }
  }
  if (!caps) return;
  // Each cap is a fan from corner 0, sides - 2 triangles, so four for a hexagon. An end that is a
  // point gets none. The two fans run in opposite orders so that both normals point away from the
  // tube, and the start is shaded darker than the end.
  for (int k = 1; k + 1 < sides; ++k) {
    if (r0 > 0.0f) m.tri(a[0], a[k + 1], a[k], color * 0.9f);
    if (r1 > 0.0f) m.tri(b[0], b[k], b[k + 1], color * 1.05f);
  }
}

// Passes the address of its own colour parameter, which outlives the inner call.
void MeshBuilder::loft(const std::vector<Ring>& rings, int sides, glm::vec3 color, bool capStart,
                       bool capEnd, float keel) {
  loft(rings, sides, plainColor, &color, capStart, capEnd, keel);
}

// Skins a row of rings: neighbouring rings are joined by one quad per side. The callback chooses
// each face's colour from its segment and side; the start cap asks with segment -1 and the end cap
// with the number of segments.
void MeshBuilder::loft(const std::vector<Ring>& rings, int sides, RingColor color,
                       const void* user, bool capStart, bool capEnd, float keel) {
  if (rings.size() < 2 || sides < 3) return;
  std::vector<std::vector<glm::vec3>> pts(rings.size(), std::vector<glm::vec3>(sides));
  for (size_t r = 0; r < rings.size(); ++r) {
    for (int k = 0; k < sides; ++k) {
      // Corner 0 is at the ring's `up` and the rest follow towards `side`. With four sides the
      // corners are top, +side, bottom, -side.
      float a = 1.5707963f - 6.2831853f * k / sides;
      float c = std::cos(a), s = std::sin(a);
      // Only corners below the centre line have their sideways reach scaled, so a keel under 1
      // narrows the underside. The small margin keeps corners level with the centre at full width,
      // where the sine may come out just below zero.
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
  // The fan meets at the mean of the ring's corners, not at the ring's centre, which a keel or
  // uneven corners can leave off the middle.
  auto cap = [&](const std::vector<glm::vec3>& p, int segment) {
    glm::vec3 mid(0.0f);
    for (const glm::vec3& q : p) mid += q;
    mid /= static_cast<float>(sides);
    for (int k = 0; k < sides; ++k) tri(mid, p[k], p[(k + 1) % sides], color(segment, k, user));
  };
  if (capStart) cap(pts.front(), -1);
  if (capEnd) cap(pts.back(), segments);
}

// Copies finished triangles in, with their colours as packed and without drawing jitter.
void MeshBuilder::append(const MeshData& mesh, const glm::mat4& transform) {
  // The inverse transpose keeps normals at right angles to their faces when the transform scales
  // the axes unequally. The transform must be invertible.
  glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(transform)));
  for (const Vertex& v : mesh.vertices) {
    v_.push_back({glm::vec3(transform * glm::vec4(v.position, 1.0f)),
                  glm::normalize(normals * v.normal), v.color});
  }
}

// An upright tube: r0 at the base, r1 at the top, with `twist` as the tube's phase.
void MeshBuilder::frustum(glm::vec3 base, float r0, float r1, float height, int sides,
                          glm::vec3 color, bool caps, float twist) {
  tube(base, base + glm::vec3(0, height, 0), r0, r1, sides, color, caps, twist);
}

// The zero top radius makes the tube end in a point, and only the base gets a cap.
void MeshBuilder::cone(glm::vec3 base, float radius, float height, int sides, glm::vec3 color) {
  tube(base, base + glm::vec3(0, height, 0), radius, 0.0f, sides, color, true);
}

// A square bar whose half thickness is w. The tube's radius reaches the corners, so it is w times
// the square root of 2, and an eighth of a turn sets the flat sides along the basis vectors: w =
// 0.05 gives a bar 0.1 m thick.
void MeshBuilder::beam(glm::vec3 from, glm::vec3 to, float w, glm::vec3 color) {
  tube(from, to, w * 1.41421f, w * 1.41421f, 4, color, true, 0.7853982f);
}

// An icosahedron stretched by r along each axis, with every corner pushed in or out by noise: 20
// faces. `cj` replaces the builder's colour jitter for these faces only.
void MeshBuilder::blob(glm::vec3 c, glm::vec3 r, float jitter, glm::vec3 color, float cj) {
  const auto& v = icoVertices();
  // Taken before any face is drawn. Each face moves the counter on, so a second blob from the same
  // builder gets another shape, while the corners of one blob all use the same seed and stay
  // joined.
  uint32_t s = seed_ + counter_ * 13u;
  auto at = [&](glm::vec3 d) { return c + d * r * (1.0f + jitter * cornerJitter(d, s)); };
  float saved = colorJitter_;
  colorJitter_ = cj;
  for (const auto& f : kIcoFaces) tri(at(v[f[0]]), at(v[f[1]]), at(v[f[2]]), color);
  colorJitter_ = saved;
}

// As blob, but each face is split in four, 80 in all, for a rounder shape.
void MeshBuilder::blob2(glm::vec3 c, glm::vec3 r, float jitter, glm::vec3 color, float cj) {
  const auto& v = icoVertices();
  uint32_t s = seed_ + counter_ * 13u;
  auto at = [&](glm::vec3 d) { return c + d * r * (1.0f + jitter * cornerJitter(d, s)); };
  float saved = colorJitter_;
  colorJitter_ = cj;
  for (const auto& f : kIcoFaces) {
    glm::vec3 a = v[f[0]], b = v[f[1]], d = v[f[2]];
    // The edge midpoints are pushed back out to the unit sphere. Two faces that share an edge add
    // the same two corners and so get the same midpoint, which leaves no crack between them.
    glm::vec3 ab = glm::normalize(a + b), bd = glm::normalize(b + d), da = glm::normalize(d + a);
    tri(at(a), at(ab), at(da), color);
    tri(at(ab), at(b), at(bd), color);
    tri(at(da), at(bd), at(d), color);
    tri(at(ab), at(bd), at(da), color);
  }
  colorJitter_ = saved;
}

// Moves the vertices out of the builder, so it belongs after the last shape.
MeshData MeshBuilder::finish() {
  MeshData m;
  m.vertices = std::move(v_);
  m.computeBounds();
  return m;
}

// --- The meshes ------------------------------------------------------------------------------

namespace {

using glm::vec3;

// A walker of the level, built in the parts of the human rig: body (hips, coat, pack), head,
// left and right arm, left and right leg.
MeshData civilianPart(int part) {
  // Each part has its own seed and so its own jitter. Positions are those of the whole standing
  // figure, not relative to a joint, which lets joined() put the parts together without moving
  // them.
  MeshBuilder m(71 + 5 * static_cast<uint32_t>(part));
  const vec3 boots(0.18f, 0.14f, 0.11f), trousers(0.24f, 0.26f, 0.30f), coat(0.55f, 0.22f, 0.16f);
  const vec3 skin(0.86f, 0.66f, 0.52f), hair(0.30f, 0.22f, 0.14f), scarf(0.85f, 0.75f, 0.30f);
  switch (part) {
    case 0:
      m.box({0, 1.0f, 0}, {0.18f, 0.09f, 0.11f}, trousers);
      tube(m, {0, 1.02f, 0}, {0, 1.50f, 0}, 0.22f, 0.24f, 6, coat, true, 0.52f);
      tube(m, {0, 1.46f, 0}, {0, 1.54f, 0}, 0.15f, 0.12f, 6, scarf, true, 0.52f);
      break;
    case 1:
      tube(m, {0, 1.52f, 0}, {0, 1.60f, 0}, 0.07f, 0.07f, 5, skin, false);  // neck
      m.blob({0, 1.72f, 0.01f}, {0.11f, 0.13f, 0.12f}, 0.04f, skin);
      m.blob({0, 1.79f, -0.02f}, {0.115f, 0.07f, 0.11f}, 0.03f, hair);
      break;
    case 2:
    case 3: {
      // Arms and legs are written once and mirrored: parts 2 and 4 are on the -x side, 3 and 5 on
      // the +x side.
      float sx = part == 2 ? -1.0f : 1.0f;
      m.beam({sx * 0.25f, 1.47f, 0}, {sx * 0.28f, 1.17f, 0}, 0.055f, coat);
      m.beam({sx * 0.28f, 1.17f, 0}, {sx * 0.28f, 0.92f, 0.03f}, 0.045f, coat * 0.95f);
      m.box({sx * 0.28f, 0.87f, 0.03f}, {0.04f, 0.045f, 0.04f}, skin);  // hand
      break;
    }
    default: {
      float sx = part == 4 ? -1.0f : 1.0f;
      m.beam({sx * 0.11f, 0.95f, 0.0f}, {sx * 0.11f, 0.50f, 0.02f}, 0.08f, trousers);
      m.beam({sx * 0.11f, 0.50f, 0.02f}, {sx * 0.11f, 0.10f, 0.0f}, 0.065f, trousers * 0.92f);
      m.box({sx * 0.11f, 0.06f, 0.04f}, {0.07f, 0.06f, 0.13f}, boots);
      break;
    }
  }
  return m.finish();
}
constexpr int kCivilianParts = 6;

// A rigged mesh whole, in its rest pose: its parts joined.
template <typename Part>
MeshData joined(Part part, int count) {
  // Only the vertices are taken from the parts. Their own bounds are of no use for the whole, so
  // the bounds are computed again at the end.
  MeshData whole;
  for (int i = 0; i < count; ++i) {
    MeshData p = part(i);
    whole.vertices.insert(whole.vertices.end(), p.vertices.begin(), p.vertices.end());
  }
  whole.computeBounds();
  return whole;
}

// Joins the rest pose from the same parts that the rigged table hands out, so the whole mesh and
// the jointed one match.
MeshData deerOf(DeerKind kind, bool far) {
  return joined([&](int i) { return deerPart(kind, i, far); }, deerPartCount());
}
MeshData makeHunter() { return joined(hunterPart, kHunterParts); }
MeshData makeCivilian() { return joined(civilianPart, kCivilianParts); }

MeshData makeParachute() {
  MeshBuilder m(41);
  const vec3 a(0.92f, 0.45f, 0.12f), b(0.94f, 0.92f, 0.86f), line(0.75f, 0.75f, 0.72f);
  const int cells = 9;
  const float span = 7.0f, depth = 2.6f, top = 6.0f;
  // The cell borders lie on an arc. Border 0 has t = -1 and an angle of -1.05, which puts it at
  // about x = -3.04, y = 4.69; the crown is at y = 6. Neighbouring cells ask for the same border
  // and so meet.
  auto canopy = [&](int i, float z) {
    float t = static_cast<float>(i) / cells * 2.0f - 1.0f;  // -1..1 across
    float ang = t * 1.05f;
    return vec3(std::sin(ang) * span * 0.5f, top - (1.0f - std::cos(ang)) * 2.6f, z);
  };
  for (int i = 0; i < cells; ++i) {
    vec3 c = (i % 2) ? b : a;
    vec3 f0 = canopy(i, depth * 0.5f), f1 = canopy(i + 1, depth * 0.5f);
    vec3 r0 = canopy(i, -depth * 0.5f), r1 = canopy(i + 1, -depth * 0.5f);
    // Lifts the line halfway back in each cell, so the canopy is two slopes from front to rear and
    // not a flat strip.
    vec3 bulge(0, 0.18f, 0);
    vec3 m0 = (f0 + r0) * 0.5f + bulge, m1 = (f1 + r1) * 0.5f + bulge;
    m.quad(f0, f1, m1, m0, c);
    m.quad(m0, m1, r1, r0, c * 0.95f);
    m.quad(f0, f1, f1 - vec3(0, 0.3f, 0), f0 - vec3(0, 0.3f, 0), c * 0.8f);  // leading edge
  }
  // Borders 0, 3, 6 and 9 carry a front and a rear line each, eight in all, which run together
  // just above the harness. Ending on the last border needs the number of cells to be a multiple
  // of 3.
  for (int i = 0; i <= cells; i += 3) {
    m.beam(canopy(i, depth * 0.3f) - vec3(0, 0.3f, 0), {0, 0.3f, 0.05f}, 0.01f, line);
    m.beam(canopy(i, -depth * 0.3f) - vec3(0, 0.3f, 0), {0, 0.3f, -0.05f}, 0.01f, line);
  }
  m.box({0, 0.2f, 0}, {0.18f, 0.12f, 0.08f}, vec3(0.2f, 0.2f, 0.2f));  // harness
  return m.finish();
}

// The body is a chain of eight-sided tubes along z. Their phase of 0.39, about half of one side's
// angle, puts flat faces and not edges at the top and the flanks.
MeshData makeAeroplane() {
  MeshBuilder m(53);
  const vec3 white(0.90f, 0.90f, 0.88f), red(0.72f, 0.14f, 0.12f), glass(0.16f, 0.22f, 0.30f),
      dark(0.15f, 0.15f, 0.16f);
  tube(m, {0, 1.6f, -5.0f}, {0, 1.6f, 3.2f}, 0.35f, 0.85f, 8, white, true, 0.39f);  // fuselage
  tube(m, {0, 1.6f, 3.2f}, {0, 1.6f, 4.4f}, 0.85f, 0.45f, 8, red, true, 0.39f);     // nose
  tube(m, {0, 1.6f, 4.4f}, {0, 1.6f, 4.7f}, 0.3f, 0.0f, 8, dark, false, 0.39f);     // spinner
  m.box({0, 2.3f, 2.6f}, {0.6f, 0.2f, 0.5f}, glass);                                // cockpit
  // Three blades 120 degrees apart in the plane z = 4.55. The lowest tip is at about y = 0.47,
  // clear of the ground.
  for (int i = 0; i < 3; ++i) {                                                     // propeller
    float t = 6.2831853f * i / 3.0f;
    m.beam({0, 1.6f, 4.55f}, {std::cos(t) * 1.3f, 1.6f + std::sin(t) * 1.3f, 4.55f}, 0.04f, dark);
  }
  // Wing, strut, tailplane, leg and wheel are written once and mirrored by the sign of x. The wing
  // is two skins, 0.12 m apart at the root and 0.06 m at the tip, where a red strip closes them.
  for (float sx : {-1.0f, 1.0f}) {
    vec3 root0{sx * 0.5f, 2.5f, 2.4f}, root1{sx * 0.5f, 2.5f, 0.6f};
    vec3 tip0{sx * 6.2f, 2.7f, 1.8f}, tip1{sx * 6.2f, 2.7f, 0.8f};
    m.quad(root0, tip0, tip1, root1, white);
    m.quad(root0 + vec3(0, 0.12f, 0), tip0 + vec3(0, 0.06f, 0), tip1 + vec3(0, 0.06f, 0),
           root1 + vec3(0, 0.12f, 0), white);
    m.quad(tip0, tip1, tip1 + vec3(0, 0.06f, 0), tip0 + vec3(0, 0.06f, 0), red);
    m.beam({sx * 0.7f, 1.2f, 1.8f}, {sx * 2.6f, 2.5f, 1.6f}, 0.05f, white * 0.9f);  // strut
    m.quad({sx * 0.2f, 1.7f, -4.4f}, {sx * 2.4f, 1.75f, -4.8f}, {sx * 2.4f, 1.75f, -5.3f},
           {sx * 0.2f, 1.7f, -5.2f}, red);
    m.beam({sx * 0.6f, 0.9f, 2.0f}, {sx * 1.1f, 0.25f, 2.0f}, 0.04f, dark);
    tube(m, {sx * 1.05f, 0.25f, 1.9f}, {sx * 1.25f, 0.25f, 1.9f}, 0.24f, 0.24f, 7, dark,
         true);  // wheel
  }
  m.quad({0, 1.9f, -4.0f}, {0, 3.6f, -4.9f}, {0, 3.6f, -5.4f}, {0, 1.9f, -5.2f}, red);  // fin
  m.box({0, 1.5f, 0.2f}, {0.86f, 0.06f, 1.6f}, red);                                    // stripe
  return m.finish();
}

MeshData makePine() {
  MeshBuilder m(61);
  const vec3 bark(0.33f, 0.22f, 0.14f), needles(0.13f, 0.30f, 0.18f);
  // The trunk starts 0.3 m below the origin, so its foot stays in the ground on a slope. Its ends
  // are left open since neither is in view.
  tube(m, {0, -0.3f, 0}, {0, 2.6f, 0}, 0.24f, 0.14f, 5, bark, false);
  // Each row is a tier's base height, radius and own height. Every tier starts below the tip of
  // the one before: the first runs from 1.4 to 4.6 and the second starts at 2.9. makePineFar has
  // the same table, and the two must agree for the outline to hold.
  const float h[4][3] = {
      {1.4f, 2.3f, 3.2f}, {2.9f, 1.85f, 2.8f}, {4.4f, 1.4f, 2.5f}, {5.8f, 0.9f, 2.3f}};
  for (int i = 0; i < 4; ++i) {
    vec3 c = needles * (0.9f + 0.07f * i);
    // Each tier is turned 0.4 radians further, so their edges do not line up.
    tube(m, {0, h[i][0], 0}, {0, h[i][0] + h[i][2], 0}, h[i][1], 0.0f, 7, c, true, 0.4f * i);
  }
  return m.finish();
}

MeshData makeBirch() {
  MeshBuilder m(71);
  const vec3 bark(0.88f, 0.87f, 0.82f), mark(0.16f, 0.15f, 0.14f), leaves(0.52f, 0.64f, 0.24f);
  vec3 p{0, -0.3f, 0};
  const float lean[6] = {0.0f, 0.05f, 0.08f, 0.06f, 0.02f, -0.02f};
  // Six stacked pieces of 0.95 m climb from -0.3 to 5.4. Each starts where the last ended and with
  // its end radius (0.17 to 0.15, then 0.15 to 0.13), so the trunk has no steps.
  for (int i = 0; i < 6; ++i) {
    vec3 q = p + vec3(lean[i], 0.95f, lean[i] * 0.5f);
    float r0 = 0.17f - i * 0.02f, r1 = r0 - 0.02f;
    tube(m, p, q, r0, r1, 5, (i % 2) ? bark : bark * 0.97f, false);
    // The dark bands are 0.006 m wider than the bark at the joint, so that the two surfaces do not
    // coincide and flicker.
    if (i > 0 && i < 5) tube(m, q - vec3(0, 0.12f, 0), q, r1 + 0.006f, r1 + 0.006f, 5, mark, false);
    p = q;
  }
  m.beam({0.2f, 3.2f, 0.1f}, {1.1f, 4.2f, 0.3f}, 0.035f, bark);
  m.beam({0.25f, 3.8f, 0.1f}, {-0.7f, 4.7f, -0.2f}, 0.03f, bark);
  m.blob2({0.2f, 5.6f, 0.1f}, {1.5f, 1.8f, 1.5f}, 0.18f, leaves, 0.1f);
  m.blob({1.2f, 4.5f, 0.4f}, {1.0f, 1.0f, 0.9f}, 0.2f, leaves * 1.08f, 0.1f);
  m.blob({-0.8f, 4.9f, -0.3f}, {0.95f, 1.0f, 0.9f}, 0.2f, leaves * 0.94f, 0.1f);
  return m.finish();
}

MeshData makeRock() {
  MeshBuilder m(83);
  // The main stone reaches well below y = 0, so it looks bedded in the ground and not set on it.
  m.blob2({0, 0.35f, 0}, {1.25f, 0.85f, 1.05f}, 0.22f, vec3(0.50f, 0.50f, 0.47f), 0.12f);
  m.blob({0.9f, 0.1f, 0.5f}, {0.45f, 0.35f, 0.4f}, 0.25f, vec3(0.46f, 0.46f, 0.43f), 0.1f);
  return m.finish();
}

MeshData makeBracken() {
  MeshBuilder m(97);
  const vec3 green(0.46f, 0.54f, 0.17f), rust(0.68f, 0.40f, 0.14f), stem(0.40f, 0.32f, 0.16f);
  m.setColorJitter(0.1f);
  // Fronds rising from the root and arching out, each a toothed blade along its stalk.
  const int fronds = 6;
  for (int f = 0; f < fronds; ++f) {
    // Sines of the index make the spacing, reach and colour uneven without drawing random numbers.
    // makeBrackenFar repeats these formulas; a change to only one of them would make fronds jump
    // when the far mesh takes over.
    float a = 6.2831853f * f / fronds + 0.35f * std::sin(f * 2.3f);
    float reach = 0.8f + 0.2f * std::sin(f * 1.3f);
    vec3 dir(std::cos(a), 0, std::sin(a)), side(-dir.z, 0, dir.x);
    vec3 col = glm::mix(green, rust, 0.5f + 0.5f * std::sin(f * 1.9f + 0.5f));
    vec3 root = dir * 0.05f, base = dir * 0.12f * reach + vec3(0, 0.42f, 0);
    m.quad(root - side * 0.015f, root + side * 0.015f, base + side * 0.012f, base - side * 0.012f,
           stem);
    const vec3 path[4] = {base, dir * 0.38f * reach + vec3(0, 0.74f, 0),
                          dir * 0.66f * reach + vec3(0, 0.72f, 0),
                          dir * 0.95f * reach + vec3(0, 0.5f, 0)};
    // Half widths at the four points of the path. The last is 0, so the third piece ends in a
    // point and takes the single triangle below.
    const float width[4] = {0.12f, 0.26f, 0.18f, 0.0f};
    for (int s = 0; s < 3; ++s) {
      vec3 p0 = path[s], p1 = path[s + 1];
      float w0 = width[s], w1 = width[s + 1];
      vec3 c = col * (0.92f + 0.06f * s);
      if (w1 > 0.0f) {
        m.quad(p0 - side * w0, p0 + side * w0, p1 + side * w1, p1 - side * w1, c);
      } else {
        m.tri(p0 - side * w0, p0 + side * w0, p1, c);
      }
      // Teeth along both edges: the pinnae.
      vec3 mid = (p0 + p1) * 0.5f, along = (p1 - p0) * 0.25f;
      float wm = (w0 + w1) * 0.5f;
      for (float sx : {-1.0f, 1.0f}) {
        // A tooth stands on the first half of the edge. Its tip is 0.08 m outside the edge, a
        // quarter of the piece further along and 0.05 m lower, so it droops.
        m.tri(p0 + side * sx * w0, mid + side * sx * (wm + 0.08f) + along - vec3(0, 0.05f, 0),
              mid + side * sx * wm, c);
      }
    }
  }
  return m.finish();
}

MeshData makeHeather() {
  MeshBuilder m(101);
  const vec3 purple(0.50f, 0.30f, 0.48f), woody(0.32f, 0.26f, 0.22f);
  // Three flattened blobs that overlap and sink below y = 0, which hides their undersides.
  m.blob({0, 0.12f, 0}, {0.65f, 0.32f, 0.6f}, 0.3f, purple, 0.14f);
  m.blob({0.45f, 0.08f, 0.25f}, {0.35f, 0.22f, 0.35f}, 0.3f, purple * 1.1f, 0.14f);
  m.blob({-0.35f, 0.05f, -0.3f}, {0.4f, 0.2f, 0.35f}, 0.3f, glm::mix(purple, woody, 0.5f), 0.14f);
  return m.finish();
}

MeshData makeWall() {
  MeshBuilder m(113);
  const vec3 stone(0.54f, 0.53f, 0.49f);
  // The shade is drawn once per stone from rng below; the builder's own jitter would add a second
  // variation on top.
  m.setColorJitter(0.0f);
  // A 4 m run along z: each battered face laid in courses of stones of their own shade, a touch
  // in or out, and rough coping stones along the top.
  const float len = 2.0f, bottom = -0.5f, top = 1.0f;
  gfx::Rng rng(5);
  // Half the wall's thickness at a height: 0.36 at the bottom, 0.24 at the top, straight in
  // between.
  auto faceX = [&](float y) { return 0.36f - 0.12f * (y - bottom) / (top - bottom); };
  const float courses[5] = {bottom, 0.1f, 0.42f, 0.72f, top};
  for (float sx : {-1.0f, 1.0f}) {
    for (int c = 0; c < 4; ++c) {
      float y0 = courses[c], y1 = courses[c + 1];
      float z = -len;
      float first = (c % 2) ? 0.45f : 0.8f;  // staggered joints
      while (z < len - 1e-3f) {
        // z equals -len exactly only for the first stone of a course, which takes the staggered
        // length. The last stone is cut at the wall's end, so z lands on len and the loop stops.
        float z1 = std::min(len, z + (z == -len ? first : rng.range(0.65f, 1.0f)));
        float out = rng.range(-0.015f, 0.03f);
        vec3 col = stone * rng.range(0.78f, 1.12f) * vec3(1.0f, 1.0f, rng.range(0.94f, 1.04f));
        float x0 = sx * (faceX(y0) + out), x1 = sx * (faceX(y1) + out);
        // The corners run the other way round on the -x face, so that the normals of both faces
        // point out of the wall.
        if (sx > 0) {
          m.quad({x0, y0, z}, {x1, y1, z}, {x1, y1, z1}, {x0, y0, z1}, col);
        } else {
          m.quad({x0, y0, z}, {x0, y0, z1}, {x1, y1, z1}, {x1, y1, z}, col);
        }
        z = z1;
      }
    }
  }
  m.quad({-0.24f, top, -len}, {-0.24f, top, len}, {0.24f, top, len}, {0.24f, top, -len},
         stone * 0.9f);
  // The hearting behind the face stones, so that no light shows through the joints.
  m.quad({-0.33f, bottom, -len}, {-0.33f, bottom, len}, {-0.21f, top, len}, {-0.21f, top, -len},
         stone * 0.45f);
  // The backing lies 0.03 m inside the face line, 0.33 against 0.36 at the foot. A stone is set
  // back by at most 0.015 m and so stays in front of it.
  m.quad({0.33f, bottom, -len}, {0.21f, top, -len}, {0.21f, top, len}, {0.33f, bottom, len},
         stone * 0.45f);
  // Centres are 0.8 m apart from -1.6 to 1.6 and half lengths are at most 0.38, so the stones do
  // not touch and the outer ones end inside the 4 m run.
  for (int k = 0; k < 5; ++k) {
    float z = -1.6f + k * 0.8f;
    m.box({rng.range(-0.02f, 0.02f), top + 0.1f + rng.range(-0.02f, 0.03f), z},
          {0.22f, rng.range(0.09f, 0.13f), rng.range(0.3f, 0.38f)}, stone * rng.range(0.8f, 1.05f));
  }
  return m.finish();
}

// Stand-ins for copies seen from afar, a few pixels across: the same outline and colours in a
// quarter of the faces or fewer (every triangle costs the software rasteriser the same set-up).
MeshData makePineFar() {
  MeshBuilder m(61);
  const vec3 bark(0.33f, 0.22f, 0.14f), needles(0.13f, 0.30f, 0.18f);
  tube(m, {0, -0.3f, 0}, {0, 2.6f, 0}, 0.24f, 0.14f, 3, bark, false);
  const float h[4][3] = {
      {1.4f, 2.3f, 3.2f}, {2.9f, 1.85f, 2.8f}, {4.4f, 1.4f, 2.5f}, {5.8f, 0.9f, 2.3f}};
  for (int i = 0; i < 4; ++i) {
    vec3 c = needles * (0.9f + 0.07f * i);
    // The tiers keep the heights, radii and turns of makePine but have five sides and no
    // underside.
    tube(m, {0, h[i][0], 0}, {0, h[i][0] + h[i][2], 0}, h[i][1], 0.0f, 5, c, false, 0.4f * i);
  }
  return m.finish();
}

MeshData makeWallFar() {
  MeshBuilder m(113);
  const vec3 stone(0.54f, 0.53f, 0.49f);
  m.setColorJitter(0.0f);
  const float len = 2.0f, bottom = -0.5f, top = 1.0f;
  // One plain face replaces the courses, with the same slope. The factor 0.95 is the middle of the
  // 0.78 to 1.12 that makeWall draws its stones from, so the wall keeps its brightness at a
  // distance.
  m.quad({0.36f, bottom, -len}, {0.24f, top, -len}, {0.24f, top, len}, {0.36f, bottom, len},
         stone * 0.95f);
  m.quad({-0.36f, bottom, -len}, {-0.36f, bottom, len}, {-0.24f, top, len}, {-0.24f, top, -len},
         stone * 0.95f);
  // One long block stands for the five coping stones. It starts just below the wall's top, so no
  // gap shows.
  m.box({0, top + 0.1f, 0}, {0.22f, 0.11f, len - 0.06f}, stone * 0.92f);
  return m.finish();
}

MeshData makeBirchFar() {
  MeshBuilder m(71);
  const vec3 bark(0.88f, 0.87f, 0.82f), leaves(0.52f, 0.64f, 0.24f);
  // A single tapering piece replaces the six, ending near where the leaning trunk of makeBirch
  // does; the crown keeps its centres and radii.
  tube(m, {0, -0.3f, 0}, {0.12f, 5.4f, 0.1f}, 0.17f, 0.06f, 4, bark, false);
  m.blob({0.2f, 5.6f, 0.1f}, {1.5f, 1.8f, 1.5f}, 0.18f, leaves, 0.1f);
  m.blob({1.2f, 4.5f, 0.4f}, {1.0f, 1.0f, 0.9f}, 0.2f, leaves * 1.08f, 0.1f);
  m.blob({-0.8f, 4.9f, -0.3f}, {0.95f, 1.0f, 0.9f}, 0.2f, leaves * 0.94f, 0.1f);
  return m.finish();
}

MeshData makeRockFar() {
  MeshBuilder m(83);
  // Same seed, and first in the mesh as in makeRock, so its twelve corners get the same
  // displacements as there; only the points in between are gone.
  m.blob({0, 0.35f, 0}, {1.25f, 0.85f, 1.05f}, 0.22f, vec3(0.50f, 0.50f, 0.47f), 0.12f);
  m.blob({0.9f, 0.1f, 0.5f}, {0.45f, 0.35f, 0.4f}, 0.25f, vec3(0.46f, 0.46f, 0.43f), 0.1f);
  return m.finish();
}

MeshData makeBrackenFar() {
  MeshBuilder m(97);
  const vec3 green(0.46f, 0.54f, 0.17f), rust(0.68f, 0.40f, 0.14f);
  m.setColorJitter(0.1f);
  // The same six fronds, each a blade of three faces without its teeth and stalk.
  for (int f = 0; f < 6; ++f) {
    float a = 6.2831853f * f / 6 + 0.35f * std::sin(f * 2.3f);
    float reach = 0.8f + 0.2f * std::sin(f * 1.3f);
    vec3 dir(std::cos(a), 0, std::sin(a)), side(-dir.z, 0, dir.x);
    vec3 col = glm::mix(green, rust, 0.5f + 0.5f * std::sin(f * 1.9f + 0.5f));
    // `top` and `tip` are the second and last points of the near frond's path, so height and reach
    // agree with it.
    vec3 root = dir * 0.05f, top = dir * 0.38f * reach + vec3(0, 0.74f, 0);
    vec3 tip = dir * 0.95f * reach + vec3(0, 0.5f, 0);
    m.tri(root, top + side * 0.3f, top - side * 0.3f, col * 0.94f);
    m.quad(top - side * 0.3f, top + side * 0.3f, tip + side * 0.05f, tip - side * 0.05f, col);
  }
  return m.finish();
}

MeshData makeHeatherFar() {
  MeshBuilder m(101);
  const vec3 purple(0.50f, 0.30f, 0.48f);
  // One wider blob covers roughly the ground of the three in makeHeather.
  m.blob({0.05f, 0.1f, 0}, {0.85f, 0.32f, 0.75f}, 0.3f, purple, 0.14f);
  return m.finish();
}

MeshData makeMarker() {
  MeshBuilder m(127);
  const vec3 orange(1.0f, 0.55f, 0.08f), yellow(1.0f, 0.86f, 0.2f);
  m.setColorJitter(0.0f);
  // Runs downwards to a radius of zero, so the point is at the origin and touches the spot where
  // the marker is placed.
  tube(m, {0, 0.7f, 0}, {0, 0.0f, 0}, 0.32f, 0.0f, 6, orange, true);
  tube(m, {0, 0.7f, 0}, {0, 0.86f, 0}, 0.32f, 0.22f, 6, yellow, true);
  return m.finish();
}

// Where a bullet strikes: a burst of round clumps about a unit across, tinted by its user (dust
// or blood), that the hit effect grows and shrinks.
MeshData makePuff() {
  MeshBuilder m(137);
  // Centred on the origin and not standing on it, so that scaling grows it evenly round the point
  // struck. It is close to white because the tint multiplies the vertex colours.
  m.blob2({0, 0, 0}, {0.5f, 0.45f, 0.5f}, 0.18f, {1, 1, 1}, 0.08f);
  const glm::vec3 around[] = {{0.45f, 0.15f, 0.1f}, {-0.4f, 0.2f, -0.15f}, {0.1f, 0.35f, 0.4f}, {-0.1f, 0.3f, -0.45f}};
  for (const glm::vec3& c : around) m.blob(c, {0.22f, 0.2f, 0.22f}, 0.2f, {0.9f, 0.9f, 0.9f}, 0.1f);
  return m.finish();
}

using Maker = std::function<MeshData()>;
using PartMaker = std::function<MeshData(int part, bool far)>;

// A rigged mesh: how to build each part, how many, and whether it has far stand-ins. A mesh that
// differs from another only in some parts (a stag's neck and head) shares the rest, so that the
// renderer draws those parts of both in one call.
struct Rigged {
  // Builds part i, in the near or the far version.
  PartMaker part;
  int count = 0;
  bool far = false;
  // The rigged mesh that lends the parts not listed in `own`; empty when every part is built here.
  // The lender needs at least `count` parts, and far ones too if `far` is set, since
  // Library::parts indexes them unchecked.
  std::string sharesWith;
  std::vector<int> own;
};

// Holds the makers by name and the meshes made so far. The maker tables and names do not change
// after construction and are read without the lock; the caches are filled on demand under it.
// std::less<> allows lookup by string_view without building a string.
struct Library {
  std::map<std::string, Maker, std::less<>> makers = {
      {"deer", [] { return deerOf(DeerKind::Hind, false); }},
      {"stag", [] { return deerOf(DeerKind::Stag, false); }},
      {"roe", [] { return deerOf(DeerKind::Roe, false); }},
      {"bear", [] { return joined([](int i) { return bearPart(i, false); }, bearPartCount()); }},
      {"hunter_sniper", makeHunter},
      {"rifle", makeSniperRifle},
      {"assault_rifle", makeAssaultRifle},
      {"bullet", makeBullet},
      {"parachute", makeParachute},
      {"aeroplane", makeAeroplane},
      {"pine", makePine},
      {"birch", makeBirch},
      {"rock", makeRock},
      {"bracken", makeBracken},
      {"heather", makeHeather},
      {"wall", makeWall},
      {"marker", makeMarker},
      {"civilian", makeCivilian},
      {"tracer", makeTracer},
      {"puff", makePuff}};
  // Only some names have a far version; for the others, the rifle for one, farMesh gives null.
  std::map<std::string, Maker, std::less<>> farMakers = {
      {"pine", makePineFar}, {"wall", makeWallFar},       {"birch", makeBirchFar},
      {"rock", makeRockFar}, {"bracken", makeBrackenFar}, {"heather", makeHeatherFar},
      {"deer", [] { return deerOf(DeerKind::Hind, true); }},
      {"stag", [] { return deerOf(DeerKind::Stag, true); }},
      {"roe", [] { return deerOf(DeerKind::Roe, true); }},
      {"bear", [] { return joined([](int i) { return bearPart(i, true); }, bearPartCount()); }}};
  // The stag builds parts 1 and 2 and the roe part 2; their other parts are the deer's own meshes,
  // at the same addresses.
  std::map<std::string, Rigged, std::less<>> rigged = {
      {"deer", {[](int i, bool far) { return deerPart(DeerKind::Hind, i, far); }, deerPartCount(), true, "", {}}},
      {"stag",
       {[](int i, bool far) { return deerPart(DeerKind::Stag, i, far); }, deerPartCount(), true, "deer",
        {1, 2}}},
      {"roe",
       {[](int i, bool far) { return deerPart(DeerKind::Roe, i, far); }, deerPartCount(), true, "deer", {2}}},
      {"bear", {bearPart, bearPartCount(), true, "", {}}},
      {"civilian", {[](int i, bool) { return civilianPart(i); }, kCivilianParts, false, "", {}}},
      {"hunter_sniper", {[](int i, bool) { return hunterPart(i); }, kHunterParts, false, "", {}}}};
  // Held by pointer and not erased, so an address once handed out stays good while the library
  // lives.
  std::map<std::string, std::unique_ptr<MeshData>, std::less<>> built, builtFar;
  // `view` has one entry per part in part order, while `meshes` owns only those built for this
  // name. The stag owns two and views the deer's for the rest.
  struct Parts {
    std::vector<std::unique_ptr<MeshData>> meshes;
    std::vector<const MeshData*> view;
  };
  std::map<std::string, Parts, std::less<>> builtParts, builtFarParts;
  std::vector<std::string> names;
  // Recursive because parts() calls itself for a lender while it holds the lock.
  std::recursive_mutex mutex;
  Library() {
    // The map is sorted, so the names come out in alphabetical order.
    for (const auto& [name, fn] : makers) names.push_back(name);
  }
  const std::vector<const MeshData*>* parts(std::string_view name, bool far);
};

// Built on the first call; the language makes that first call safe from several threads.
Library& library() {
  static Library lib;
  return lib;
}

// Null when the name has no rig, or when far parts are asked for and it has none. Otherwise the
// parts are built once and later calls return the same list.
const std::vector<const MeshData*>* Library::parts(std::string_view name, bool far) {
  auto rig = rigged.find(name);
  if (rig == rigged.end() || (far && !rig->second.far)) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  auto& cache = far ? builtFarParts : builtParts;
  auto it = cache.find(name);
  if (it != cache.end()) return &it->second.view;
  const Rigged& r = rig->second;
  // This may add the lender to the same cache. Map entries do not move on insertion, so the
  // pointer stays good when this name is added below.
  const std::vector<const MeshData*>* shared = r.sharesWith.empty() ? nullptr : parts(r.sharesWith, far);
  Parts slot;
  for (int i = 0; i < r.count; ++i) {
    bool own = !shared || std::find(r.own.begin(), r.own.end(), i) != r.own.end();
    if (own) {
      slot.meshes.push_back(std::make_unique<MeshData>(r.part(i, far)));
      slot.view.push_back(slot.meshes.back().get());
    } else {
      slot.view.push_back((*shared)[i]);
    }
  }
  // Moving the slot moves the owning pointers and not the meshes, so the addresses in `view` still
  // hold.
  return &cache.emplace(std::string(name), std::move(slot)).first->second.view;
}

}  // namespace

// Builds a mesh the first time its name is asked for; null for an unknown name. The lock is held
// during the build, so a second thread waits for the result instead of making its own.
const MeshData* proceduralMesh(std::string_view name) {
  Library& lib = library();
  std::lock_guard<std::recursive_mutex> lock(lib.mutex);
  auto it = lib.built.find(name);
  if (it != lib.built.end()) return it->second.get();
  auto mk = lib.makers.find(name);
  if (mk == lib.makers.end()) return nullptr;
  auto mesh = std::make_unique<MeshData>(mk->second());
  const MeshData* raw = mesh.get();
  lib.built.emplace(std::string(name), std::move(mesh));
  return raw;
}

// As proceduralMesh, but null also for a known mesh without a far version, so the caller has to be
// ready for that.
const MeshData* farMesh(std::string_view name) {
  Library& lib = library();
  std::lock_guard<std::recursive_mutex> lock(lib.mutex);
  auto it = lib.builtFar.find(name);
  if (it != lib.builtFar.end()) return it->second.get();
  auto mk = lib.farMakers.find(name);
  if (mk == lib.farMakers.end()) return nullptr;
  auto mesh = std::make_unique<MeshData>(mk->second());
  const MeshData* raw = mesh.get();
  lib.builtFar.emplace(std::string(name), std::move(mesh));
  return raw;
}

const std::vector<const MeshData*>* riggedParts(std::string_view name) {
  return library().parts(name, false);
}

const std::vector<const MeshData*>* riggedFarParts(std::string_view name) {
  return library().parts(name, true);
}

const std::vector<std::string>& meshNames() {
  return library().names;
}

// Looks only at the table of makers and builds nothing.
bool isMeshName(std::string_view name) {
  return library().makers.count(name) != 0;
}

// --- Ground ----------------------------------------------------------------------------------

MeshData buildTerrainMesh(const Terrain& t) {
  const auto& h = t.heightGrid();
  const int n = t.gridSize();
  const glm::vec3 origin = t.gameObject() ? t.object().position() : glm::vec3(0.0f);
  const float base = origin.y;
  const float water = base + t.waterLevel;
  const bool wet = t.hasWater();
  std::vector<float> xs(n), zs(n);
  for (int i = 0; i < n; ++i) {
    xs[i] = t.gridX(i);
    zs[i] = t.gridZ(i);
  }
  // The grid is stored row by row, i along x and j along z. Its heights already include the
  // object's own y, which is why the colouring subtracts `base`.
  auto P = [&](int i, int j) { return vec3(xs[i], h[static_cast<size_t>(j) * n + i], zs[j]); };
  MeshBuilder m(static_cast<uint32_t>(t.seed) * 3u + 1u);
  m.setColorJitter(0.05f);
  // Lays colours over each other in order, so a later rule wins: grass, dry grass, heather, rock,
  // bank, shore, then snow. Noise is sampled at the face's centre, which gives each triangle a
  // single colour.
  auto faceColor = [&](vec3 a, vec3 b, vec3 c) {
    vec3 centre = (a + b + c) / 3.0f;
    vec3 nrm = glm::normalize(glm::cross(b - a, c - a));
    // 1 for level ground and 0 for a cliff, whichever way the face is wound.
    float up = std::abs(nrm.y);
    glm::vec2 p{centre.x, centre.z};
    float patch = fbm(t.seed + 13, p / 28.0f, 3);
    float patch2 = fbm(t.seed + 29, p / 19.0f, 2);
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
      // Full strength up to 1.2 lake radii, gone at 1.45: for a radius of 10 m, from 12 to 14.5 m
      // from the lake's centre.
      bank = 1.0f - smoothstep(t.lakeRadius * 1.2f, t.lakeRadius * 1.45f, dl);
    }
    // Rock begins where `up` falls below 0.80, a slope of about 37 degrees, and gives way to the
    // earth colour as `bank` rises.
    if (up < 0.80f) col = glm::mix(col, t.rockColor, steep * (1.0f - bank));
    if (bank > 0.0f && up < 0.92f) {
      float earth = smoothstep(0.92f, 0.7f, up) * bank * (0.45f + 0.25f * patch2);
      col = glm::mix(col, t.dryColor * 0.8f, std::clamp(earth, 0.0f, 1.0f));
    }
    if (wet && centre.y < water + 0.6f)
      col = glm::mix(col, vec3(0.55f, 0.50f, 0.38f), 0.6f);  // shore
    // Small patches of lighter and darker ground break up the large faces near the eye.
    col *= 0.93f + 0.12f * valueNoise(t.seed + 53, p / 5.0f);
    // Shifts the snow line up and down from place to place, so its edge is ragged and not a
    // contour.
    float snowNoise = fbm(t.seed + 41, p / 15.0f, 2) * 4.0f;
    bool snowy = height + snowNoise > t.snowLine ||
                 (t.snowCover > 0.0f && patch2 * 0.5f + 0.5f < t.snowCover);
    // Snow replaces the colour outright instead of mixing, but faces steeper than about 53 degrees
    // stay bare.
    if (snowy && up > 0.6f) col = t.snowColor;
    return col;
  };
  const int cells = n - 1;
  std::vector<MeshPart> parts;
  int emitted = 0;
  for (int cj = 0; cj < kGroundChunks; ++cj) {
    for (int ci = 0; ci < kGroundChunks; ++ci) {
      // Multiplying before dividing makes each chunk end where the next begins, even when the
      // cells do not divide evenly: 10 cells in 4 chunks would split at 0, 2, 5, 7 and 10.
      int i0 = cells * ci / kGroundChunks, i1 = cells * (ci + 1) / kGroundChunks;
      int j0 = cells * cj / kGroundChunks, j1 = cells * (cj + 1) / kGroundChunks;
      for (int j = j0; j < j1; ++j) {
        for (int i = i0; i < i1; ++i) {
          vec3 p00 = P(i, j), p10 = P(i + 1, j), p01 = P(i, j + 1), p11 = P(i + 1, j + 1);
          // Split from (i, j) to (i + 1, j + 1), as Terrain::heightAt interpolates.
          m.tri(p00, p11, p10, faceColor(p00, p11, p10));
          // Both triangles are wound so that their normals point up.
          m.tri(p00, p01, p11, faceColor(p00, p01, p11));
        }
      }
      int total = static_cast<int>(m.vertexCount());
      // Cells are emitted chunk by chunk, so each chunk is one unbroken range of vertices, kept as
      // its first vertex and count.
      parts.push_back({emitted, total - emitted});
      emitted = total;
    }
  }
  MeshData mesh = m.finish();
  for (MeshPart& part : parts) {
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (int v = part.first; v < part.first + part.count; ++v) {
      lo = glm::min(lo, mesh.vertices[v].position);
      hi = glm::max(hi, mesh.vertices[v].position);
    }
    part.center = (lo + hi) * 0.5f;
    // Half the diagonal of the chunk's box: it encloses every vertex, if a little loosely, without
    // a second pass.
    part.radius = glm::length(hi - lo) * 0.5f;
  }
  // Set after finish(), which returns a new mesh that knows nothing of the chunks.
  mesh.parts = std::move(parts);
  return mesh;
}

// One level rectangle over the whole grid, with the ground hiding it wherever it is higher. A
// terrain without water gives a mesh with no vertices.
MeshData buildWaterMesh(const Terrain& t) {
  MeshData mesh;
  if (!t.hasWater()) return mesh;
  const float base = t.gameObject() ? t.object().position().y : 0.0f;
  const float y = base + t.waterLevel;
  const int last = t.gridSize() - 1;
  const float x0 = t.gridX(0), x1 = t.gridX(last), z0 = t.gridZ(0), z1 = t.gridZ(last);
  uint32_t col = packColor(vec3(t.waterColor), t.waterColor.a);
  vec3 nrm(0, 1, 0);
  vec3 a(x0, y, z0), b(x1, y, z0), c(x1, y, z1), d(x0, y, z1);
  // Two triangles that share the diagonal from a to c, wound to face up like the normal they are
  // given.
  for (vec3 p : {a, c, b, a, d, c}) mesh.vertices.push_back({p, nrm, col});
  mesh.computeBounds();
  return mesh;
}

}  // namespace bf::gfx
