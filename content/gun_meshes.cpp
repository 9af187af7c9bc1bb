// The guns and the bullet. Each gun has its origin at the grip, the barrel along +z and its sights
// up; metres.
#include <cmath>

#include <glm/geometric.hpp>

#include "content/mesh_makers.h"

namespace bf::gfx {

namespace {

using glm::vec3;
using Ring = MeshBuilder::Ring;

// A block tapering from one end to the other along a line, its faces square to `up` (receivers,
// magazines, grips): half width w and half height h at each end.
void slab(MeshBuilder& m, vec3 from, vec3 to, float w0, float h0, float w1, float h1, vec3 color,
          vec3 upHint = vec3(0, 1, 0)) {
  vec3 axis = glm::normalize(to - from);
  vec3 side = glm::normalize(glm::cross(upHint, axis));
  vec3 up = glm::cross(axis, side);
  auto corner = [&](vec3 c, float w, float h, int i) {
    return c + side * ((i & 1) ? w : -w) + up * ((i & 2) ? h : -h);
  };
  vec3 a[4], b[4];
  for (int i = 0; i < 4; ++i) {
    a[i] = corner(from, w0, h0, i);
    b[i] = corner(to, w1, h1, i);
  }
  m.quad(a[2], a[3], b[3], b[2], color * 1.06f);  // top
  m.quad(a[0], b[0], b[1], a[1], color * 0.9f);   // bottom
  m.quad(a[1], b[1], b[3], a[3], color);          // right
  m.quad(a[0], a[2], b[2], b[0], color);          // left
  m.quad(a[0], a[1], a[3], a[2], color * 0.95f);  // back end
  m.quad(b[0], b[2], b[3], b[1], color * 0.95f);  // front end
}

// A round part along z (barrels, tubes, the scope) through rings of (z, radius), at height y.
void turned(MeshBuilder& m, float y, std::initializer_list<std::pair<float, float>> rings, int sides,
            vec3 color, float x = 0.0f) {
  std::vector<Ring> r;
  for (const auto& [z, radius] : rings) r.push_back({{x, y, z}, {radius, 0, 0}, {0, radius, 0}});
  m.loft(r, sides, color, true, true);
}

}  // namespace

// A bolt-action sniper rifle: a wooden stock with a cheek piece and a pistol grip, the receiver
// and its bolt with the handle out to the right, a long barrel with a muzzle brake, and a scope
// on two mounts with its turrets.
MeshData makeSniperRifle() {
  MeshBuilder m(31);
  const vec3 wood(0.45f, 0.27f, 0.13f), metal(0.15f, 0.16f, 0.17f), black(0.07f, 0.07f, 0.08f),
      lens(0.22f, 0.42f, 0.55f), pad(0.05f, 0.05f, 0.05f);
  // The stock, from the butt to the wrist, its comb raised into a cheek piece.
  m.loft({{{0, -0.065f, -0.42f}, {0.022f, 0, 0}, {0, 0.075f, 0}},
          {{0, -0.05f, -0.30f}, {0.024f, 0, 0}, {0, 0.062f, 0}},
          {{0, -0.03f, -0.16f}, {0.021f, 0, 0}, {0, 0.042f, 0}},
          {{0, -0.005f, -0.06f}, {0.019f, 0, 0}, {0, 0.028f, 0}}},
         6, wood, false, true);
  m.loft({{{0, -0.065f, -0.435f}, {0.023f, 0, 0}, {0, 0.077f, 0}},
          {{0, -0.065f, -0.418f}, {0.023f, 0, 0}, {0, 0.077f, 0}}},
         6, pad, true, false);  // butt pad
  slab(m, {0, 0.018f, -0.33f}, {0, 0.022f, -0.13f}, 0.018f, 0.012f, 0.016f, 0.008f, wood * 1.05f);
  slab(m, {0, -0.015f, -0.075f}, {0, -0.11f, -0.11f}, 0.016f, 0.02f, 0.017f, 0.022f, wood * 0.95f,
       vec3(0, 0, 1));  // pistol grip
  // Fore-end under the barrel.
  m.loft({{{0, -0.012f, -0.02f}, {0.023f, 0, 0}, {0, 0.032f, 0}},
          {{0, -0.012f, 0.20f}, {0.024f, 0, 0}, {0, 0.03f, 0}},
          {{0, -0.008f, 0.36f}, {0.019f, 0, 0}, {0, 0.022f, 0}}},
         6, wood, false, true);
  // Receiver, bolt shroud and bolt handle with its knob.
  turned(m, 0.03f, {{-0.07f, 0.019f}, {0.16f, 0.019f}}, 8, metal);
  turned(m, 0.03f, {{-0.10f, 0.012f}, {-0.07f, 0.015f}}, 6, metal * 0.9f);
  m.tube({0.012f, 0.036f, -0.025f}, {0.062f, 0.006f, -0.04f}, 0.006f, 0.005f, 5, metal, false);
  m.blob({0.066f, 0.003f, -0.042f}, {0.012f, 0.012f, 0.012f}, 0.0f, metal * 1.2f, 0.0f);
  // Trigger and its guard.
  m.beam({0, -0.012f, -0.045f}, {0, -0.05f, -0.04f}, 0.006f, metal);
  m.beam({0, -0.05f, -0.04f}, {0, -0.05f, 0.03f}, 0.006f, metal);
  m.beam({0, -0.05f, 0.03f}, {0, -0.012f, 0.035f}, 0.006f, metal);
  m.beam({0, -0.012f, -0.005f}, {0, -0.038f, -0.012f}, 0.003f, metal * 1.3f);
  // Barrel, tapering, and the muzzle brake.
  turned(m, 0.033f, {{0.16f, 0.012f}, {0.50f, 0.010f}, {0.76f, 0.0085f}}, 6, metal);
  turned(m, 0.033f, {{0.755f, 0.0125f}, {0.80f, 0.0125f}}, 6, black);
  // The scope: eyepiece, tube, objective bell, lenses; two mounts; the turrets.
  turned(m, 0.098f,
         {{-0.125f, 0.021f}, {-0.09f, 0.021f}, {-0.06f, 0.016f}, {0.20f, 0.016f}, {0.255f, 0.027f},
          {0.295f, 0.027f}},
         10, black);
  turned(m, 0.098f, {{0.295f, 0.023f}, {0.297f, 0.023f}}, 10, lens);
  turned(m, 0.098f, {{-0.127f, 0.017f}, {-0.125f, 0.017f}}, 10, lens * 0.5f);
  for (float z : {-0.02f, 0.13f}) {
    slab(m, {0, 0.045f, z}, {0, 0.085f, z}, 0.012f, 0.01f, 0.012f, 0.01f, metal, vec3(0, 0, 1));
    turned(m, 0.098f, {{z - 0.011f, 0.019f}, {z + 0.011f, 0.019f}}, 10, metal);
  }
  m.tube({0, 0.11f, 0.07f}, {0, 0.133f, 0.07f}, 0.012f, 0.012f, 8, black * 1.4f, true);
  m.tube({0.014f, 0.098f, 0.07f}, {0.036f, 0.098f, 0.07f}, 0.011f, 0.011f, 8, black * 1.4f, true);
  return m.finish();
}

// A modern assault rifle: a squared receiver with its carrying handle, a pistol grip, a curved
// magazine, a round handguard, the front sight and the flash hider, and a stock on its tube.
MeshData makeAssaultRifle() {
  MeshBuilder m(37);
  const vec3 black(0.10f, 0.10f, 0.11f), grey(0.19f, 0.19f, 0.20f), mag(0.15f, 0.14f, 0.13f),
      metal(0.24f, 0.25f, 0.26f);
  // Upper and lower receiver, the magazine well under them.
  slab(m, {0, 0.035f, -0.11f}, {0, 0.035f, 0.13f}, 0.022f, 0.026f, 0.022f, 0.026f, grey);
  slab(m, {0, -0.012f, -0.07f}, {0, -0.012f, 0.07f}, 0.02f, 0.022f, 0.02f, 0.022f, black);
  slab(m, {0, -0.03f, 0.03f}, {0, -0.05f, 0.075f}, 0.017f, 0.02f, 0.017f, 0.02f, black, vec3(0, 0, 1));
  // Carrying handle with the rear sight, and the charging handle behind it.
  slab(m, {0, 0.082f, -0.09f}, {0, 0.082f, 0.05f}, 0.008f, 0.008f, 0.008f, 0.008f, grey);
  for (float z : {-0.08f, 0.04f}) slab(m, {0, 0.06f, z}, {0, 0.08f, z}, 0.008f, 0.01f, 0.008f, 0.01f, grey, vec3(0, 0, 1));
  slab(m, {0, 0.06f, -0.13f}, {0, 0.06f, -0.11f}, 0.012f, 0.006f, 0.012f, 0.006f, black);
  // The curved magazine, down and forward.
  slab(m, {0, -0.05f, 0.052f}, {0, -0.12f, 0.07f}, 0.014f, 0.024f, 0.014f, 0.025f, mag, vec3(0, 0, 1));
  slab(m, {0, -0.12f, 0.07f}, {0, -0.19f, 0.105f}, 0.014f, 0.025f, 0.014f, 0.026f, mag, vec3(0, 0, 1));
  slab(m, {0, -0.19f, 0.105f}, {0, -0.24f, 0.14f}, 0.014f, 0.026f, 0.015f, 0.026f, mag * 0.9f,
       vec3(0, 0, 1));
  // Pistol grip, trigger and guard.
  slab(m, {0, -0.025f, -0.055f}, {0, -0.125f, -0.085f}, 0.016f, 0.02f, 0.016f, 0.022f, black,
       vec3(0, 0, 1));
  m.beam({0, -0.035f, -0.03f}, {0, -0.035f, 0.025f}, 0.005f, black);
  m.beam({0, -0.012f, 0.0f}, {0, -0.03f, -0.008f}, 0.003f, metal);
  // Stock: the buffer tube and the stock sliding on it, with its butt.
  turned(m, 0.03f, {{-0.30f, 0.013f}, {-0.11f, 0.013f}}, 6, black);
  slab(m, {0, 0.0f, -0.36f}, {0, 0.02f, -0.20f}, 0.02f, 0.055f, 0.018f, 0.025f, grey);
  slab(m, {0, -0.002f, -0.375f}, {0, -0.002f, -0.36f}, 0.022f, 0.06f, 0.022f, 0.06f, black);
  // Handguard, barrel, front sight and flash hider.
  turned(m, 0.03f, {{0.13f, 0.024f}, {0.36f, 0.022f}}, 8, grey);
  turned(m, 0.03f, {{0.36f, 0.009f}, {0.52f, 0.0085f}}, 6, metal);
  slab(m, {0, 0.04f, 0.37f}, {0, 0.09f, 0.375f}, 0.005f, 0.004f, 0.003f, 0.004f, black, vec3(0, 0, 1));
  m.tube({0, 0.03f, 0.365f}, {0, 0.03f, 0.385f}, 0.014f, 0.014f, 6, black, true);
  turned(m, 0.03f, {{0.50f, 0.011f}, {0.555f, 0.011f}}, 6, black);
  return m.finish();
}

// A rifle bullet in flight, drawn twice its size so the bullet camera can see it: a copper
// jacket with a pointed nose and a flat base, along +z with its middle on the object.
MeshData makeBullet() {
  MeshBuilder m(131);
  m.setColorJitter(0.0f);
  const vec3 copper(0.80f, 0.50f, 0.26f), tip(0.92f, 0.68f, 0.40f), base(0.45f, 0.30f, 0.18f);
  m.loft({{{0, 0, -0.032f}, {0.0150f, 0, 0}, {0, 0.0150f, 0}},
          {{0, 0, 0.004f}, {0.0156f, 0, 0}, {0, 0.0156f, 0}},
          {{0, 0, 0.020f}, {0.0136f, 0, 0}, {0, 0.0136f, 0}},
          {{0, 0, 0.032f}, {0.0095f, 0, 0}, {0, 0.0095f, 0}}},
         8, copper, true, false);
  m.tube({0, 0, 0.032f}, {0, 0, 0.044f}, 0.0095f, 0.0f, 8, tip, false);
  m.tube({0, 0, -0.0325f}, {0, 0, -0.0322f}, 0.0152f, 0.0152f, 8, base, true);
  return m.finish();
}

// The bullet's trail: a short streak behind it, thinning to nothing, drawn faint.
MeshData makeTracer() {
  MeshBuilder m(137);
  m.setColorJitter(0.0f);
  m.tube({0, 0, 0.0f}, {0, 0, -0.45f}, 0.006f, 0.0f, 5, {1.0f, 0.92f, 0.75f}, false);
  return m.finish();
}

}  // namespace bf::gfx
