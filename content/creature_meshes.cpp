// The animals and people of the hunt, built round the joints of their rigs (content/rigs.cpp):
// a body lofted through rings, a neck and a head with ears, jointed legs with hooves or paws.
// Each part is the mesh of one part of the rig; the far stand-ins keep the same outline and
// colours with fewer sides and rings.
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "content/mesh_makers.h"

namespace bf::gfx {

namespace {

using glm::vec3;
using Ring = MeshBuilder::Ring;

// A ring across a line running along `axis` (in the y-z plane): `w` half across (x), `d` half
// the other way. Its first corner lies on the side the line turns towards when it tips forward
// (the back of a neck or a leg, the top of a head).
Ring across(vec3 c, vec3 axis, float w, float d) {
  vec3 a = glm::normalize(axis);
  vec3 up = glm::normalize(glm::cross(a, vec3(1, 0, 0)));
  return {c, vec3(w, 0, 0), up * d};
}

// A ring of a body that runs along z: from its top and bottom lines and half width.
Ring section(float z, float top, float bottom, float w) {
  return {vec3(0, (top + bottom) * 0.5f, z), vec3(w, 0, 0), vec3(0, (top - bottom) * 0.5f, 0)};
}

// Rings for a limb: each (x, y, z, half width, half depth), the line through them upright.
struct LimbRing {
  float y, z, w, d;
};
std::vector<Ring> limb(float x, std::initializer_list<LimbRing> rings) {
  std::vector<Ring> out;
  std::vector<LimbRing> r(rings);
  for (size_t i = 0; i < r.size(); ++i) {
    // Square to the limb's own line where it slants (a hind cannon, a gaskin).
    const LimbRing& a = r[i > 0 ? i - 1 : 0];
    const LimbRing& b = r[i + 1 < r.size() ? i + 1 : i];
    vec3 axis(0, a.y - b.y, a.z - b.z);
    if (glm::length(axis) < 1e-5f) axis = vec3(0, 1, 0);
    out.push_back(across({x, r[i].y, r[i].z}, axis, r[i].w, r[i].d));
  }
  return out;
}

// Coats: a darker back, the coat, a paler belly and throat, the rump patch, the lower legs.
struct Coat {
  vec3 back, coat, belly, rump, leg, hoof, dark;
};

// The colour of a body's face by where it faces: corners 0 and the last are its top, the middle
// ones its underside.
struct Shading {
  const Coat* coat;
  int sides;
  int paleFrom = -99, paleTo = -99;  // segments coloured as the rump patch
};

vec3 bodyShade(int segment, int corner, const void* user) {
  const Shading& s = *static_cast<const Shading*>(user);
  float a = 90.0f - 360.0f * (corner + 0.5f) / s.sides;  // the face's middle, degrees
  float up = std::sin(glm::radians(a));
  if (segment >= s.paleFrom && segment <= s.paleTo && up < 0.6f) return s.coat->rump;
  if (up > 0.7f) return s.coat->back;
  if (up < -0.55f) return s.coat->belly;
  return s.coat->coat;
}

// The neck and tail shade the other way round: their first corner is their back.
vec3 neckShade(int, int corner, const void* user) {
  const Shading& s = *static_cast<const Shading*>(user);
  float a = 90.0f - 360.0f * (corner + 0.5f) / s.sides;
  float up = std::sin(glm::radians(a));
  if (up > 0.5f) return s.coat->back;
  if (up < -0.5f) return s.coat->belly;
  return s.coat->coat;
}

// A leaf of an ear from its root towards its tip, flat facing forward, its inside paler.
void ear(MeshBuilder& m, vec3 root, vec3 tip, float width, vec3 outside, vec3 inside) {
  vec3 d = tip - root;
  // Its opening faces forward and out, so that it shows from the front and from the side.
  vec3 facing = glm::normalize(vec3(root.x > 0 ? 0.8f : -0.8f, 0.0f, 1.0f));
  vec3 side = glm::normalize(glm::cross(facing, d));
  vec3 mid = root + d * 0.45f;
  vec3 r0 = root - side * width * 0.45f, r1 = root + side * width * 0.45f;
  vec3 m0 = mid - side * width, m1 = mid + side * width;
  m.tri(r0, r1, m1, outside);
  m.tri(r0, m1, m0, outside);
  m.tri(m0, m1, tip, outside);
  vec3 in = facing * 0.006f;
  m.tri(root + d * 0.12f + in, mid + side * width * 0.6f + in, tip - d * 0.12f + in, inside);
}

// An eye: a small dark diamond on the side of the head.
void eye(MeshBuilder& m, vec3 c, vec3 color) {
  m.quad(c + vec3(0, 0, -0.016f), c + vec3(0, 0.011f, 0), c + vec3(0, 0, 0.016f),
         c + vec3(0, -0.011f, 0), color);
}

// A tapering tine or beam of antler through points, radius from r0 down to nothing at its tip.
// Its colour goes from `color` at the root to `tipColor` at the tip.
void antler(MeshBuilder& m, std::initializer_list<vec3> points, float r0, int sides, vec3 color,
            vec3 tipColor) {
  std::vector<vec3> p(points);
  const int n = static_cast<int>(p.size());
  for (int i = 0; i + 1 < n; ++i) {
    float ra = r0 * (1.0f - 0.8f * static_cast<float>(i) / (n - 1));
    float rb = r0 * (1.0f - 0.8f * static_cast<float>(i + 1) / (n - 1));
    vec3 c = glm::mix(color, tipColor, static_cast<float>(i + 1) / (n - 1));
    m.tube(p[i], p[i + 1], ra, i + 2 == n ? 0.0f : rb, sides, c, false);
  }
}

// --- Deer ------------------------------------------------------------------------------------

enum DeerPart {
  kBody, kNeck, kHead, kTail, kLegFL, kLegFR, kLegBL, kLegBR, kShinFL, kShinFR, kShinBL, kShinBR
};

Coat deerCoat(DeerKind kind) {
  Coat c{vec3(0.42f, 0.27f, 0.16f), vec3(0.53f, 0.35f, 0.21f), vec3(0.72f, 0.60f, 0.45f),
         vec3(0.88f, 0.80f, 0.64f), vec3(0.38f, 0.27f, 0.19f), vec3(0.07f, 0.06f, 0.05f),
         vec3(0.09f, 0.07f, 0.06f)};
  if (kind == DeerKind::Stag) {
    c.back = vec3(0.33f, 0.22f, 0.14f);  // a darker mane and back
    c.coat = vec3(0.50f, 0.34f, 0.21f);
  }
  return c;
}

MeshData deerBody(DeerKind kind, bool far) {
  MeshBuilder m(211);
  Coat coat = deerCoat(kind);
  std::vector<Ring> rings;
  if (far) {
    rings = {section(-0.68f, 1.10f, 0.93f, 0.08f), section(-0.42f, 1.20f, 0.76f, 0.20f),
             section(0.12f, 1.19f, 0.71f, 0.20f), section(0.34f, 1.24f, 0.70f, 0.18f),
             section(0.59f, 1.16f, 0.91f, 0.07f)};
  } else {
    rings = {section(-0.68f, 1.10f, 0.93f, 0.08f), section(-0.58f, 1.19f, 0.80f, 0.17f),
             section(-0.42f, 1.20f, 0.76f, 0.20f), section(-0.15f, 1.17f, 0.74f, 0.205f),
             section(0.12f, 1.19f, 0.71f, 0.20f),  section(0.34f, 1.24f, 0.70f, 0.18f),
             section(0.50f, 1.23f, 0.78f, 0.14f),  section(0.59f, 1.16f, 0.91f, 0.07f)};
  }
  Shading s{&coat, far ? 6 : 8, -1, far ? -1 : 0};
  m.loft(rings, s.sides, bodyShade, &s, true, true, 0.8f);
  return m.finish();
}

MeshData deerNeck(DeerKind kind, bool far) {
  MeshBuilder m(223);
  Coat coat = deerCoat(kind);
  const vec3 axis(0, 0.47f, 0.26f);
  // The stag's neck is thicker, with a mane.
  float g = kind == DeerKind::Stag ? 1.25f : 1.0f;
  std::vector<Ring> rings = {across({0, 1.06f, 0.40f}, axis, 0.12f * g, 0.17f * g),
                             across({0, 1.24f, 0.50f}, axis, 0.085f * g, 0.12f * g),
                             across({0, 1.42f, 0.58f}, axis, 0.07f * g, 0.09f * g),
                             across({0, 1.56f, 0.645f}, axis, 0.064f, 0.075f)};
  if (far) rings = {rings[0], rings[2], rings[3]};
  Shading s{&coat, far ? 4 : 6};
  m.loft(rings, s.sides, neckShade, &s, false, false, 0.85f);
  if (kind == DeerKind::Stag && !far) {
    // A ruff of long hair hanging under the throat.
    for (float sx : {-1.0f, 1.0f}) {
      m.tri({sx * 0.05f, 1.30f, 0.62f}, {sx * 0.02f, 1.12f, 0.58f}, {sx * 0.06f, 1.18f, 0.50f},
            coat.back);
    }
    m.tri({-0.04f, 1.34f, 0.64f}, {0.04f, 1.34f, 0.64f}, {0.0f, 1.10f, 0.62f}, coat.back * 0.95f);
  }
  return m.finish();
}

MeshData deerHead(DeerKind kind, bool far) {
  MeshBuilder m(227);
  Coat coat = deerCoat(kind);
  const vec3 axis(0, -0.13f, 0.32f);
  std::vector<Ring> rings = {across({0, 1.585f, 0.615f}, axis, 0.06f, 0.06f),
                             across({0, 1.58f, 0.67f}, axis, 0.085f, 0.085f),
                             across({0, 1.545f, 0.76f}, axis, 0.065f, 0.07f),
                             across({0, 1.50f, 0.86f}, axis, 0.047f, 0.055f),
                             across({0, 1.47f, 0.925f}, axis, 0.036f, 0.042f)};
  if (far) rings = {rings[0], rings[1], rings[3], rings[4]};
  struct HeadShade {
    Coat coat;
    int sides, segments;
  } hs{coat, far ? 4 : 6, static_cast<int>(rings.size()) - 1};
  m.loft(rings, hs.sides,
         [](int segment, int corner, const void* user) {
           const HeadShade& h = *static_cast<const HeadShade*>(user);
           float a = 90.0f - 360.0f * (corner + 0.5f) / h.sides;
           float up = std::sin(glm::radians(a));
           if (segment >= h.segments - 1 && up > -0.3f) return h.coat.dark;  // the nose
           if (segment >= h.segments) return h.coat.dark;
           if (up < -0.5f) return h.coat.belly;  // chin and jaw
           return segment == 0 ? h.coat.back : h.coat.coat;
         },
         &hs, true, true, 0.85f);
  const float earLength = kind == DeerKind::Roe ? 0.15f : 0.18f;
  for (float sx : {-1.0f, 1.0f}) {
    vec3 root{sx * 0.05f, 1.635f, 0.64f};
    vec3 tip = root + glm::normalize(vec3(sx * 0.75f, 0.75f, -0.25f)) * earLength;
    if (far) {
      m.tri(root - vec3(0, 0, 0.035f), root + vec3(0, 0.02f, 0.035f), tip, coat.coat * 0.9f);
    } else {
      ear(m, root, tip, 0.058f, coat.coat * 0.9f, coat.rump);
      eye(m, {sx * 0.075f, 1.592f, 0.705f}, coat.dark);
    }
  }
  const vec3 bone(0.50f, 0.40f, 0.28f), tip(0.92f, 0.88f, 0.78f);
  const int sides = far ? 3 : 5;
  if (kind == DeerKind::Stag) {
    // Antlers: a main beam curving up, out and back, with brow, bez and trez tines forward and a
    // crown of points at its top.
    for (float sx : {-1.0f, 1.0f}) {
      vec3 a0{sx * 0.045f, 1.645f, 0.655f}, a1{sx * 0.15f, 1.80f, 0.60f}, a2{sx * 0.26f, 1.97f, 0.52f},
          a3{sx * 0.32f, 2.12f, 0.46f}, a4{sx * 0.31f, 2.24f, 0.47f}, end{sx * 0.37f, 2.33f, 0.41f};
      const vec3 mid = glm::mix(bone, tip, 0.5f);
      if (far) {  // thicker, so that they still show a pixel or two wide
        antler(m, {a0, a2, a4, end}, 0.065f, sides, bone, tip);
        antler(m, {glm::mix(a0, a1, 0.2f), {sx * 0.11f, 1.73f, 0.80f}}, 0.035f, sides, bone, tip);
        continue;
      }
      antler(m, {a0, a1, a2, a3, a4, end}, 0.04f, sides, bone, tip);
      antler(m, {glm::mix(a0, a1, 0.15f), {sx * 0.10f, 1.71f, 0.74f}, {sx * 0.12f, 1.76f, 0.82f}}, 0.022f,
             sides, bone, tip);
      antler(m, {glm::mix(a0, a1, 0.65f), {sx * 0.18f, 1.85f, 0.76f}}, 0.018f, sides, bone, tip);
      antler(m, {a2, {sx * 0.32f, 2.05f, 0.66f}}, 0.017f, sides, mid, tip);
      antler(m, {a3, {sx * 0.42f, 2.27f, 0.43f}}, 0.015f, sides, mid, tip);
      antler(m, {a4, {sx * 0.27f, 2.36f, 0.55f}}, 0.014f, sides, mid, tip);
    }
  } else if (kind == DeerKind::Roe) {
    // A roe buck's short, rough antlers: three points each.
    const vec3 rough(0.50f, 0.40f, 0.30f);
    for (float sx : {-1.0f, 1.0f}) {
      vec3 a0{sx * 0.035f, 1.64f, 0.65f}, a1{sx * 0.05f, 1.77f, 0.635f}, a2{sx * 0.055f, 1.90f, 0.60f};
      antler(m, {a0, a1, a2}, far ? 0.032f : 0.02f, sides, rough, tip);
      if (far) continue;
      antler(m, {a1, {sx * 0.06f, 1.81f, 0.71f}}, 0.011f, sides, rough, tip);
      antler(m, {glm::mix(a1, a2, 0.6f), {sx * 0.055f, 1.89f, 0.55f}}, 0.01f, sides, rough, tip);
    }
  }
  return m.finish();
}

MeshData deerTail(DeerKind kind, bool far) {
  MeshBuilder m(229);
  Coat coat = deerCoat(kind);
  const vec3 axis(0, -0.15f, -0.065f);
  std::vector<Ring> rings = {across({0, 1.14f, -0.635f}, axis, 0.045f, 0.03f),
                             across({0, 1.07f, -0.67f}, axis, 0.04f, 0.028f),
                             across({0, 0.99f, -0.695f}, axis, 0.022f, 0.02f)};
  if (far) rings = {rings[0], rings[2]};
  // The tail's first corner faces the rump: its underside is the pale patch.
  Coat tail = coat;
  tail.back = coat.rump;
  tail.belly = coat.back;
  Shading s{&tail, far ? 4 : 5};
  m.loft(rings, s.sides, neckShade, &s, false, true);
  return m.finish();
}

MeshData deerLeg(DeerKind kind, int part, bool far) {
  MeshBuilder m(233 + 3 * static_cast<uint32_t>(part));
  Coat coat = deerCoat(kind);
  const bool front = part == kLegFL || part == kLegFR || part == kShinFL || part == kShinFR;
  const bool left = part == kLegFL || part == kLegBL || part == kShinFL || part == kShinBL;
  const bool shin = part >= kShinFL;
  const float sx = left ? -1.0f : 1.0f;
  const int sides = far ? 4 : 5;
  std::vector<Ring> rings;
  // Far off, fewer rings, and legs half as thick again: at a pixel or two wide a true leg breaks
  // up into specks.
  auto keep = [&](std::vector<Ring> all, std::initializer_list<int> few) {
    if (!far) return all;
    std::vector<Ring> out;
    for (int i : few) {
      Ring r = all[i];
      r.side *= 1.5f;
      r.up *= 1.5f;
      out.push_back(r);
    }
    return out;
  };
  if (!shin) {
    // Shoulder and forearm, or the hind quarter's ham, thigh and gaskin, down to the knee or the
    // hock.
    rings = front ? keep(limb(sx * 0.10f, {{1.00f, 0.35f, 0.075f, 0.10f},
                                           {0.80f, 0.37f, 0.07f, 0.095f},
                                           {0.62f, 0.385f, 0.05f, 0.06f},
                                           {0.44f, 0.385f, 0.038f, 0.045f}}),
                         {0, 1, 3})
                  : keep(limb(sx * 0.11f, {{1.04f, -0.46f, 0.10f, 0.17f},
                                           {0.86f, -0.44f, 0.09f, 0.15f},
                                           {0.68f, -0.51f, 0.055f, 0.08f},
                                           {0.46f, -0.585f, 0.038f, 0.05f}}),
                         {0, 1, 3});
    struct LegShade {
      vec3 top, low;
      int segments;
    } ls{coat.coat, glm::mix(coat.coat, coat.leg, 0.5f), static_cast<int>(rings.size()) - 1};
    m.loft(rings, sides,
           [](int segment, int, const void* user) {
             const LegShade& l = *static_cast<const LegShade*>(user);
             return segment + 1 >= l.segments ? l.low : l.top;
           },
           &ls, false, false);
    return m.finish();
  }
  // Cannon, fetlock and pastern, then the hoof.
  const float x = front ? sx * 0.095f : sx * 0.11f;
  rings = front ? keep(limb(x, {{0.45f, 0.385f, 0.037f, 0.045f},
                                {0.30f, 0.38f, 0.026f, 0.031f},
                                {0.12f, 0.385f, 0.03f, 0.036f},
                                {0.075f, 0.40f, 0.027f, 0.03f}}),
                       {0, 3})
                : keep(limb(x, {{0.48f, -0.59f, 0.036f, 0.05f},
                                {0.30f, -0.55f, 0.026f, 0.031f},
                                {0.12f, -0.515f, 0.03f, 0.036f},
                                {0.075f, -0.50f, 0.027f, 0.03f}}),
                       {0, 3});
  m.loft(rings, sides, coat.leg, false, false);
  const float hz = front ? 0.40f : -0.50f;
  const float g = far ? 1.5f : 1.0f;
  std::vector<Ring> hoof = {{{x, 0.075f, hz + 0.005f}, {0.03f * g, 0, 0}, {0, 0, -0.034f * g}},
                            {{x, 0.0f, hz + 0.02f}, {0.036f * g, 0, 0}, {0, 0, -0.05f * g}}};
  m.loft(hoof, sides, coat.hoof, false, true);
  return m.finish();
}

// --- Bear ------------------------------------------------------------------------------------

enum BearPart {
  kBearBody, kBearHead, kBearLegFL, kBearLegFR, kBearLegBL, kBearLegBR,
  kBearShinFL, kBearShinFR, kBearShinBL, kBearShinBR
};

const Coat kBearCoat{vec3(0.34f, 0.25f, 0.16f), vec3(0.25f, 0.17f, 0.10f),
                     vec3(0.17f, 0.12f, 0.08f), vec3(0.25f, 0.17f, 0.10f),
                     vec3(0.19f, 0.13f, 0.08f), vec3(0.78f, 0.72f, 0.60f),
                     vec3(0.05f, 0.04f, 0.04f)};

MeshData bearBody(bool far) {
  MeshBuilder m(307);
  std::vector<Ring> rings = {section(-0.80f, 0.98f, 0.66f, 0.20f), section(-0.66f, 1.06f, 0.50f, 0.34f),
                             section(-0.40f, 1.05f, 0.44f, 0.40f), section(-0.05f, 1.08f, 0.43f, 0.41f),
                             section(0.28f, 1.20f, 0.45f, 0.39f),  section(0.52f, 1.15f, 0.52f, 0.33f),
                             section(0.70f, 1.00f, 0.62f, 0.24f)};
  if (far) rings = {rings[0], rings[2], rings[4], rings[6]};
  // The grizzled hump over the shoulders is lighter than the rest of the coat.
  Shading s{&kBearCoat, far ? 6 : 8};
  m.loft(rings, s.sides, bodyShade, &s, true, true, 0.9f);
  if (!far) m.tube({0, 0.92f, -0.79f}, {0, 0.86f, -0.87f}, 0.05f, 0.02f, 5, kBearCoat.coat);
  return m.finish();
}

MeshData bearHead(bool far) {
  MeshBuilder m(311);
  std::vector<Ring> rings = {section(0.60f, 1.05f, 0.58f, 0.25f), section(0.84f, 1.04f, 0.62f, 0.22f),
                             section(0.97f, 1.03f, 0.66f, 0.20f), section(1.08f, 0.91f, 0.68f, 0.11f),
                             section(1.19f, 0.85f, 0.68f, 0.08f), section(1.23f, 0.81f, 0.70f, 0.055f)};
  if (far) rings = {rings[0], rings[2], rings[4], rings[5]};
  struct HeadShade {
    int sides, segments;
  } hs{far ? 5 : 8, static_cast<int>(rings.size()) - 1};
  m.loft(rings, hs.sides,
         [](int segment, int corner, const void* user) {
           const HeadShade& h = *static_cast<const HeadShade*>(user);
           float a = 90.0f - 360.0f * (corner + 0.5f) / h.sides;
           float up = std::sin(glm::radians(a));
           if (segment >= h.segments) return kBearCoat.dark;  // the nose
           if (segment >= h.segments - 2) return vec3(0.48f, 0.36f, 0.23f);  // the paler muzzle
           return up > 0.6f ? kBearCoat.back : kBearCoat.coat;
         },
         &hs, false, true, 0.9f);
  for (float sx : {-1.0f, 1.0f}) {
    // Small round ears, dark eyes.
    m.tube({sx * 0.13f, 1.00f, 0.88f}, {sx * 0.17f, 1.10f, 0.87f}, 0.055f, 0.0f, far ? 4 : 6,
           kBearCoat.back, true);
    if (!far) eye(m, {sx * 0.118f, 0.93f, 1.05f}, kBearCoat.dark);
  }
  return m.finish();
}

MeshData bearLeg(int part, bool far) {
  MeshBuilder m(317 + 3 * static_cast<uint32_t>(part));
  const bool front = part == kBearLegFL || part == kBearLegFR || part == kBearShinFL || part == kBearShinFR;
  const bool left = part == kBearLegFL || part == kBearLegBL || part == kBearShinFL || part == kBearShinBL;
  const bool shin = part >= kBearShinFL;
  const float x = (left ? -1.0f : 1.0f) * 0.21f;
  const int sides = far ? 5 : 8;
  if (!shin) {
    std::vector<Ring> rings = front ? limb(x, {{0.95f, 0.44f, 0.15f, 0.19f}, {0.62f, 0.47f, 0.12f, 0.14f},
                                               {0.36f, 0.48f, 0.10f, 0.11f}})
                                    : limb(x, {{0.95f, -0.52f, 0.17f, 0.26f}, {0.60f, -0.50f, 0.13f, 0.16f},
                                               {0.34f, -0.58f, 0.10f, 0.11f}});
    if (far) rings = {rings[0], rings[2]};
    m.loft(rings, sides, kBearCoat.coat, false, false);
    return m.finish();
  }
  std::vector<Ring> rings = front ? limb(x, {{0.37f, 0.48f, 0.10f, 0.11f}, {0.10f, 0.50f, 0.095f, 0.10f}})
                                  : limb(x, {{0.35f, -0.58f, 0.095f, 0.11f}, {0.10f, -0.53f, 0.09f, 0.10f}});
  m.loft(rings, sides, kBearCoat.leg, false, false);
  // A broad paw; the hind foot is long and flat.
  const float z = front ? 0.50f : -0.53f, reach = front ? 0.05f : 0.08f;
  std::vector<Ring> paw = {{{x, 0.10f, z}, {0.095f, 0, 0}, {0, 0, -0.10f}},
                           {{x, 0.04f, z + reach * 0.6f}, {0.10f, 0, 0}, {0, 0, -0.13f}},
                           {{x, 0.0f, z + reach}, {0.10f, 0, 0}, {0, 0, -0.14f}}};
  if (far) paw = {paw[0], paw[2]};
  m.loft(paw, sides, kBearCoat.leg * 0.85f, false, true);
  if (!far) {
    for (int c = -1; c <= 1; ++c) {
      vec3 base{x + c * 0.055f, 0.03f, z + reach + 0.13f};
      m.tri(base + vec3(-0.015f, 0, 0), base + vec3(0.015f, 0, 0), base + vec3(0, -0.02f, 0.05f),
            kBearCoat.hoof);
    }
  }
  return m.finish();
}

// --- Hunter ----------------------------------------------------------------------------------

enum HumanPart { kHumanBody, kHumanHead, kHumanArmL, kHumanArmR, kHumanLegL, kHumanLegR };

}  // namespace

int deerPartCount() { return 12; }
int bearPartCount() { return 10; }

MeshData deerPart(DeerKind kind, int part, bool far) {
  switch (part) {
    case kBody: return deerBody(kind, far);
    case kNeck: return deerNeck(kind, far);
    case kHead: return deerHead(kind, far);
    case kTail: return deerTail(kind, far);
    default: return deerLeg(kind, part, far);
  }
}

MeshData bearPart(int part, bool far) {
  switch (part) {
    case kBearBody: return bearBody(far);
    case kBearHead: return bearHead(far);
    default: return bearLeg(part, far);
  }
}

// The hunter in the parts of the human rig. His arms hold the rifle at the ready, so they and the
// rifle go with the body; the rig's arm parts are empty.
MeshData hunterPart(int part) {
  MeshBuilder m(13 + 5 * static_cast<uint32_t>(part));
  const vec3 boots(0.20f, 0.15f, 0.11f), trousers(0.30f, 0.32f, 0.24f), jacket(0.34f, 0.40f, 0.25f),
      jacket2(0.28f, 0.33f, 0.21f), pack(0.45f, 0.36f, 0.22f), skin(0.86f, 0.66f, 0.52f),
      hat(0.30f, 0.22f, 0.14f), strap(0.22f, 0.17f, 0.12f);
  if (part == kHumanLegL || part == kHumanLegR) {
    float sx = part == kHumanLegL ? -1.0f : 1.0f;
    m.loft(limb(sx * 0.11f, {{0.98f, 0.0f, 0.085f, 0.09f},
                             {0.55f, 0.02f, 0.07f, 0.075f},
                             {0.20f, 0.0f, 0.055f, 0.06f}}),
           6, trousers, false, false);
    // A boot: the shaft, then the foot forward to the toe.
    m.loft(limb(sx * 0.11f, {{0.24f, 0.0f, 0.062f, 0.068f}, {0.07f, 0.0f, 0.062f, 0.07f}}), 6, boots,
           false, false);
    std::vector<MeshBuilder::Ring> foot = {{{sx * 0.11f, 0.065f, -0.07f}, {0.06f, 0, 0}, {0, 0.065f, 0}},
                                           {{sx * 0.11f, 0.06f, 0.06f}, {0.062f, 0, 0}, {0, 0.06f, 0}},
                                           {{sx * 0.11f, 0.045f, 0.17f}, {0.05f, 0, 0}, {0, 0.045f, 0}}};
    m.loft(foot, 6, boots, true, true);
  } else if (part == kHumanHead) {
    m.tube({0, 1.52f, 0}, {0, 1.62f, 0}, 0.075f, 0.07f, 6, skin, false);  // neck
    m.blob({0, 1.72f, 0.01f}, {0.11f, 0.13f, 0.12f}, 0.04f, skin);
    m.blob({0, 1.70f, 0.115f}, {0.025f, 0.035f, 0.03f}, 0.0f, skin * 0.95f);  // nose
    m.tube({0, 1.76f, 0}, {0, 1.88f, 0}, 0.13f, 0.10f, 8, hat, true);
    m.tube({0, 1.76f, 0}, {0, 1.78f, 0}, 0.21f, 0.21f, 10, hat * 0.9f, true);  // brim
    m.tube({0, 1.775f, 0}, {0, 1.80f, 0}, 0.132f, 0.128f, 8, strap, false);  // band
  } else if (part == kHumanBody) {
    // Hips and a hunting jacket to below the belt, the collar, a pack on the back.
    m.loft({{{0, 0.92f, 0}, {0.17f, 0, 0}, {0, 0, 0.11f}},
            {{0, 1.05f, 0}, {0.20f, 0, 0}, {0, 0, 0.13f}},
            {{0, 1.30f, 0.01f}, {0.22f, 0, 0}, {0, 0, 0.14f}},
            {{0, 1.46f, 0}, {0.23f, 0, 0}, {0, 0, 0.13f}},
            {{0, 1.53f, 0}, {0.12f, 0, 0}, {0, 0, 0.09f}}},
           8, jacket, true, true);
    m.loft({{{0, 1.44f, 0}, {0.13f, 0, 0}, {0, 0, 0.10f}}, {{0, 1.55f, 0}, {0.10f, 0, 0}, {0, 0, 0.085f}}},
           8, jacket2, false, true);  // collar
    m.loft({{{0, 1.02f, 0}, {0.205f, 0, 0}, {0, 0, 0.135f}}, {{0, 1.07f, 0}, {0.205f, 0, 0}, {0, 0, 0.135f}}},
           8, strap, false, false);  // belt
    m.quad({0.05f, 1.22f, 0.148f}, {0.17f, 1.22f, 0.13f}, {0.17f, 1.34f, 0.13f}, {0.05f, 1.34f, 0.148f},
           jacket2);  // pocket flap
    m.loft({{{0, 1.10f, -0.20f}, {0.15f, 0, 0}, {0, 0, 0.07f}},
            {{0, 1.22f, -0.23f}, {0.17f, 0, 0}, {0, 0, 0.09f}},
            {{0, 1.42f, -0.22f}, {0.15f, 0, 0}, {0, 0, 0.08f}}},
           8, pack, true, true);
    m.tube({-0.17f, 1.46f, -0.22f}, {0.17f, 1.46f, -0.22f}, 0.05f, 0.05f, 7, jacket2, true);  // bedroll
    // Arms holding the rifle at the ready: upper arms, forearms, hands at the grip and fore-end.
    const vec3 gripR{0.05f, 1.26f, 0.40f}, gripL{0.02f, 1.28f, 0.66f};
    m.tube({0.23f, 1.47f, 0}, {0.20f, 1.23f, 0.20f}, 0.06f, 0.05f, 6, jacket, true);
    m.tube({0.20f, 1.23f, 0.20f}, gripR + vec3(0.02f, 0, -0.04f), 0.05f, 0.042f, 6, jacket, true);
    m.tube({-0.23f, 1.47f, 0}, {-0.17f, 1.24f, 0.24f}, 0.06f, 0.05f, 6, jacket, true);
    m.tube({-0.17f, 1.24f, 0.24f}, gripL + vec3(-0.03f, -0.01f, -0.05f), 0.05f, 0.042f, 6, jacket, true);
    m.blob(gripR, {0.04f, 0.045f, 0.05f}, 0.05f, skin);
    m.blob(gripL, {0.04f, 0.04f, 0.05f}, 0.05f, skin);
    // The rifle, grip in the right hand, along his line of sight.
    glm::mat4 at = glm::translate(glm::mat4(1.0f), gripR + vec3(-0.03f, 0.01f, 0.0f));
    m.append(makeSniperRifle(), glm::scale(at, vec3(0.85f)));
  }
  return m.finish();
}

}  // namespace bf::gfx
