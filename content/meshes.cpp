// The game's meshes other than its animals, people and guns: the walkers of the levels, the
// parachute and the aeroplane, the props of the ground (trees, rocks, bracken, heather, walls)
// with their plainer stand-ins, the marker and the puff of a strike. Each mesh is registered by
// name in the registry's mesh library.
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "content/mesh_makers.h"
#include "content/register_content.h"
#include "platform/drawables/mesh.h"
#include "platform/drawables/noise.h"
#include "platform/scene/registry.h"

namespace bf::gfx {

namespace {

using glm::vec3;

// Passes its arguments to MeshBuilder::tube in the same order and adds defaults for the last two.
// A call that sets phase must spell out caps as well.
void tube(MeshBuilder& m, glm::vec3 from, glm::vec3 to, float r0, float r1, int sides,
          glm::vec3 color, bool caps = true, float phase = 0.0f) {
  m.tube(from, to, r0, r1, sides, color, caps, phase);
}

// A walker of the level, built in the parts of the human rig: body (hips, coat, pack), head,
// left and right arm, left and right leg.
MeshData civilianPart(int part) {
  // Each part comes from a builder of its own, numbered from 71 for the body to 96 for part 5 in
  // steps of 5.
  MeshBuilder m(71 + 5 * static_cast<uint32_t>(part));
  const vec3 boots(0.18f, 0.14f, 0.11f), trousers(0.24f, 0.26f, 0.30f), coat(0.55f, 0.22f, 0.16f);
  const vec3 skin(0.86f, 0.66f, 0.52f), hair(0.30f, 0.22f, 0.14f), scarf(0.85f, 0.75f, 0.30f);
  // The parts are modelled where they sit on the standing figure, not around their own joints: the
  // head is at y 1.72, the boots at 0.06. The default branch builds both legs, 4 and 5, so a
  // number out of range would come out as a right leg.
  switch (part) {
    case 0:
      m.box({0, 1.0f, 0}, {0.18f, 0.09f, 0.11f}, trousers);
      tube(m, {0, 1.02f, 0}, {0, 1.50f, 0}, 0.22f, 0.24f, 6, coat, true, 0.52f);
      // The scarf spans 1.46 to 1.54 and so wraps the coat's top edge at 1.50; move one and the
      // other has to follow.
      tube(m, {0, 1.46f, 0}, {0, 1.54f, 0}, 0.15f, 0.12f, 6, scarf, true, 0.52f);
      break;
    case 1:
      tube(m, {0, 1.52f, 0}, {0, 1.60f, 0}, 0.07f, 0.07f, 5, skin, false);  // neck
      m.blob({0, 1.72f, 0.01f}, {0.11f, 0.13f, 0.12f}, 0.04f, skin);
      m.blob({0, 1.79f, -0.02f}, {0.115f, 0.07f, 0.11f}, 0.03f, hair);
      break;
    case 2:
    case 3: {
      // One set of coordinates serves both arms: the left, part 2, takes negative x. The legs do
      // the same with part 4.
      float sx = part == 2 ? -1.0f : 1.0f;
      m.beam({sx * 0.25f, 1.47f, 0}, {sx * 0.28f, 1.17f, 0}, 0.055f, coat);
      // The forearm starts at the very point where the upper arm ends, (0.28, 1.17), so the elbow
      // stays closed. Change the two lines together.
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
// Must match the cases of civilianPart, 0 to 5; registerMeshes hands it over as the rig's part
// count.
constexpr int kCivilianParts = 6;

// The origin lies just under the harness, where the lines gather, with the canopy's crown 6 m
// above it.
MeshData makeParachute() {
  MeshBuilder m(41);
  const vec3 a(0.92f, 0.45f, 0.12f), b(0.94f, 0.92f, 0.86f), line(0.75f, 0.75f, 0.72f);
  const int cells = 9;
  const float span = 7.0f, depth = 2.6f, top = 6.0f;
  // A point on rib i, on an arc that droops to both sides. The outermost ribs stand at 1.05
  // radians: x is sin(1.05) * 3.5, about 3.04, and y is 6 - 0.50 * 2.6, about 4.69. The canopy is
  // therefore about 6.1 m wide, less than span, which only scales the arc.
  auto canopy = [&](int i, float z) {
    // Nine cells have ten ribs, so i runs from 0 to cells inclusive. The cast comes before the
    // division, which would otherwise drop the fraction.
    float t = static_cast<float>(i) / cells * 2.0f - 1.0f;  // -1..1 across
    float ang = t * 1.05f;
    return vec3(std::sin(ang) * span * 0.5f, top - (1.0f - std::cos(ang)) * 2.6f, z);
  };
  for (int i = 0; i < cells; ++i) {
    // With an odd number of cells the two outermost get the same colour, a.
    vec3 c = (i % 2) ? b : a;
    vec3 f0 = canopy(i, depth * 0.5f), f1 = canopy(i + 1, depth * 0.5f);
    vec3 r0 = canopy(i, -depth * 0.5f), r1 = canopy(i + 1, -depth * 0.5f);
    vec3 bulge(0, 0.18f, 0);
    // The ridge along the middle of each cell is lifted by the bulge. Neighbours compute their
    // shared rib from the same i, so their edges meet without a gap.
    vec3 m0 = (f0 + r0) * 0.5f + bulge, m1 = (f1 + r1) * 0.5f + bulge;
    m.quad(f0, f1, m1, m0, c);
    m.quad(m0, m1, r1, r0, c * 0.95f);
    m.quad(f0, f1, f1 - vec3(0, 0.3f, 0), f0 - vec3(0, 0.3f, 0), c * 0.8f);  // leading edge
  }
  // A step of 3 hits ribs 0, 3, 6 and 9, both outer edges included, and gives eight lines. Another
  // cell count keeps a line at the far edge only if it is a multiple of 3.
  for (int i = 0; i <= cells; i += 3) {
    m.beam(canopy(i, depth * 0.3f) - vec3(0, 0.3f, 0), {0, 0.3f, 0.05f}, 0.01f, line);
    m.beam(canopy(i, -depth * 0.3f) - vec3(0, 0.3f, 0), {0, 0.3f, -0.05f}, 0.01f, line);
  }
  m.box({0, 0.2f, 0}, {0.18f, 0.12f, 0.08f}, vec3(0.2f, 0.2f, 0.2f));  // harness
  return m.finish();
}

MeshData makeAeroplane() {
  MeshBuilder m(53);
  const vec3 white(0.90f, 0.90f, 0.88f), red(0.72f, 0.14f, 0.12f), glass(0.16f, 0.22f, 0.30f),
      dark(0.15f, 0.15f, 0.16f);
  tube(m, {0, 1.6f, -5.0f}, {0, 1.6f, 3.2f}, 0.35f, 0.85f, 8, white, true, 0.39f);  // fuselage
  // Starts with the radius, side count and phase with which the fuselage ends at z 3.2, so the two
  // rings coincide and the colour changes without a step.
  tube(m, {0, 1.6f, 3.2f}, {0, 1.6f, 4.4f}, 0.85f, 0.45f, 8, red, true, 0.39f);     // nose
  tube(m, {0, 1.6f, 4.4f}, {0, 1.6f, 4.7f}, 0.3f, 0.0f, 8, dark, false, 0.39f);     // spinner
  m.box({0, 2.3f, 2.6f}, {0.6f, 0.2f, 0.5f}, glass);                                // cockpit
  for (int i = 0; i < 3; ++i) {                                                     // propeller
    float t = 6.2831853f * i / 3.0f;
    // The blades start on the axis, inside the spinner, which runs from 4.4 to 4.7. The lowest
    // tips are at 1.6 - 0.87 * 1.3, about 0.47 above the origin's level.
    m.beam({0, 1.6f, 4.55f}, {std::cos(t) * 1.3f, 1.6f + std::sin(t) * 1.3f, 4.55f}, 0.04f, dark);
  }
  for (float sx : {-1.0f, 1.0f}) {
    vec3 root0{sx * 0.5f, 2.5f, 2.4f}, root1{sx * 0.5f, 2.5f, 0.6f};
    vec3 tip0{sx * 6.2f, 2.7f, 1.8f}, tip1{sx * 6.2f, 2.7f, 0.8f};
    m.quad(root0, tip0, tip1, root1, white);
    // The upper skin lies 0.12 above the lower at the root and 0.06 at the tip, where the red quad
    // closes that same 0.06.
    m.quad(root0 + vec3(0, 0.12f, 0), tip0 + vec3(0, 0.06f, 0), tip1 + vec3(0, 0.06f, 0),
           root1 + vec3(0, 0.12f, 0), white);
    m.quad(tip0, tip1, tip1 + vec3(0, 0.06f, 0), tip0 + vec3(0, 0.06f, 0), red);
    m.beam({sx * 0.7f, 1.2f, 1.8f}, {sx * 2.6f, 2.5f, 1.6f}, 0.05f, white * 0.9f);  // strut
    m.quad({sx * 0.2f, 1.7f, -4.4f}, {sx * 2.4f, 1.75f, -4.8f}, {sx * 2.4f, 1.75f, -5.3f},
           {sx * 0.2f, 1.7f, -5.2f}, red);
    m.beam({sx * 0.6f, 0.9f, 2.0f}, {sx * 1.1f, 0.25f, 2.0f}, 0.04f, dark);
    // The wheel's axis runs along x. A radius of 0.24 around height 0.25 brings the tyre down to y
    // 0.01, so the aeroplane stands on its origin plane.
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
  // The trunk begins 0.3 below the origin, to stay rooted where the ground dips. Its top at 2.6 is
  // hidden inside the lowest cone, so it needs no caps.
  tube(m, {0, -0.3f, 0}, {0, 2.6f, 0}, 0.24f, 0.14f, 5, bark, false);
  // One row for each cone: height of its base, radius there, length up to the point. The first
  // goes from 1.4 to 4.6 and the second starts at 2.9, so each cone hides the tip of the one
  // below. makePineFar holds a copy of this table; change both.
  const float h[4][3] = {
      {1.4f, 2.3f, 3.2f}, {2.9f, 1.85f, 2.8f}, {4.4f, 1.4f, 2.5f}, {5.8f, 0.9f, 2.3f}};
  for (int i = 0; i < 4; ++i) {
    // The tiers get lighter upwards, from 0.9 to 1.11 of the needle colour.
    vec3 c = needles * (0.9f + 0.07f * i);
    tube(m, {0, h[i][0], 0}, {0, h[i][0] + h[i][2], 0}, h[i][1], 0.0f, 7, c, true, 0.4f * i);
  }
  return m.finish();
}

MeshData makeBirch() {
  MeshBuilder m(71);
  const vec3 bark(0.88f, 0.87f, 0.82f), mark(0.16f, 0.15f, 0.14f), leaves(0.52f, 0.64f, 0.24f);
  vec3 p{0, -0.3f, 0};
  const float lean[6] = {0.0f, 0.05f, 0.08f, 0.06f, 0.02f, -0.02f};
  for (int i = 0; i < 6; ++i) {
    // Each piece starts where the last one ended, and its r1 is the next one's r0, so the bent
    // trunk has no steps. Six pieces of 0.95 from -0.3 bring the top to 5.4, inside the crown.
    vec3 q = p + vec3(lean[i], 0.95f, lean[i] * 0.5f);
    float r0 = 0.17f - i * 0.02f, r1 = r0 - 0.02f;
    tube(m, p, q, r0, r1, 5, (i % 2) ? bark : bark * 0.97f, false);
    // Dark bands at the upper ends of pieces 1 to 4, at heights 1.6, 2.55, 3.5 and 4.45, a little
    // wider than the trunk there.
    if (i > 0 && i < 5) tube(m, q - vec3(0, 0.12f, 0), q, r1 + 0.006f, r1 + 0.006f, 5, mark, false);
    p = q;
  }
  m.beam({0.2f, 3.2f, 0.1f}, {1.1f, 4.2f, 0.3f}, 0.035f, bark);
  m.beam({0.25f, 3.8f, 0.1f}, {-0.7f, 4.7f, -0.2f}, 0.03f, bark);
  m.blob2({0.2f, 5.6f, 0.1f}, {1.5f, 1.8f, 1.5f}, 0.18f, leaves, 0.1f);
  // The two smaller clumps of leaves enclose the ends of the two branches above; move a branch and
  // its clump together.
  m.blob({1.2f, 4.5f, 0.4f}, {1.0f, 1.0f, 0.9f}, 0.2f, leaves * 1.08f, 0.1f);
  m.blob({-0.8f, 4.9f, -0.3f}, {0.95f, 1.0f, 0.9f}, 0.2f, leaves * 0.94f, 0.1f);
  return m.finish();
}

MeshData makeRock() {
  MeshBuilder m(83);
  // The centre is at 0.35 with a half height of 0.85, so the lower part of the stone lies below
  // the origin, bedded in the ground.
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
    float a = 6.2831853f * f / fronds + 0.35f * std::sin(f * 2.3f);
    float reach = 0.8f + 0.2f * std::sin(f * 1.3f);
    // side is dir turned a quarter circle in the horizontal plane, so the blade's width lies level
    // across the frond.
    vec3 dir(std::cos(a), 0, std::sin(a)), side(-dir.z, 0, dir.x);
    vec3 col = glm::mix(green, rust, 0.5f + 0.5f * std::sin(f * 1.9f + 0.5f));
    vec3 root = dir * 0.05f, base = dir * 0.12f * reach + vec3(0, 0.42f, 0);
    m.quad(root - side * 0.015f, root + side * 0.015f, base + side * 0.012f, base - side * 0.012f,
           stem);
    // The arch rises to 0.74 and droops to 0.5 at the tip. For f = 0 reach is 0.8, so the points
    // lie 0.096, 0.304, 0.528 and 0.76 out from the root.
    const vec3 path[4] = {base, dir * 0.38f * reach + vec3(0, 0.74f, 0),
                          dir * 0.66f * reach + vec3(0, 0.72f, 0),
                          dir * 0.95f * reach + vec3(0, 0.5f, 0)};
    const float width[4] = {0.12f, 0.26f, 0.18f, 0.0f};
    for (int s = 0; s < 3; ++s) {
      vec3 p0 = path[s], p1 = path[s + 1];
      float w0 = width[s], w1 = width[s + 1];
      vec3 c = col * (0.92f + 0.06f * s);
      // The last width is 0, where a quad would have two corners in one place; the tip is a
      // triangle instead.
      if (w1 > 0.0f) {
        m.quad(p0 - side * w0, p0 + side * w0, p1 + side * w1, p1 - side * w1, c);
      } else {
        m.tri(p0 - side * w0, p0 + side * w0, p1, c);
      }
      // Teeth along both edges: the pinnae.
      vec3 mid = (p0 + p1) * 0.5f, along = (p1 - p0) * 0.25f;
      // Half width at the middle of the segment. The teeth stick out 0.08 beyond it: in the second
      // segment (0.26 + 0.18) / 2 + 0.08 gives 0.30, the widest reach of the frond.
      float wm = (w0 + w1) * 0.5f;
      for (float sx : {-1.0f, 1.0f}) {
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
  m.blob({0, 0.12f, 0}, {0.65f, 0.32f, 0.6f}, 0.3f, purple, 0.14f);
  m.blob({0.45f, 0.08f, 0.25f}, {0.35f, 0.22f, 0.35f}, 0.3f, purple * 1.1f, 0.14f);
  m.blob({-0.35f, 0.05f, -0.3f}, {0.4f, 0.2f, 0.35f}, 0.3f, glm::mix(purple, woody, 0.5f), 0.14f);
  return m.finish();
}

MeshData makeWall() {
  MeshBuilder m(113);
  const vec3 stone(0.54f, 0.53f, 0.49f);
  m.setColorJitter(0.0f);
  // A 4 m run along z: each battered face laid in courses of stones of their own shade, a touch
  // in or out, and rough coping stones along the top.
  const float len = 2.0f, bottom = -0.5f, top = 1.0f;
  // The seed is fixed, so the wall draws the same sequence each time. Every stone and then the
  // coping take from this one sequence: an extra draw anywhere changes all that comes after it.
  gfx::Rng rng(5);
  // Half thickness of the wall at height y: 0.36 at the foot, 0.24 at the top.
  auto faceX = [&](float y) { return 0.36f - 0.12f * (y - bottom) / (top - bottom); };
  const float courses[5] = {bottom, 0.1f, 0.42f, 0.72f, top};
  for (float sx : {-1.0f, 1.0f}) {
    for (int c = 0; c < 4; ++c) {
      float y0 = courses[c], y1 = courses[c + 1];
      float z = -len;
      float first = (c % 2) ? 0.45f : 0.8f;  // staggered joints
      while (z < len - 1e-3f) {
        // z equals -len exactly for the first stone alone, as it was just set to that. The last
        // stone is cut off at len, and the tolerance in the loop's test prevents a sliver after
        // it.
        float z1 = std::min(len, z + (z == -len ? first : rng.range(0.65f, 1.0f)));
        // The same offset is used at both heights, so a stone keeps the slope of the face. Even
        // one set back by 0.015 stays in front of the hearting: 0.345 against 0.33 at the foot,
        // 0.225 against 0.21 at the top.
        float out = rng.range(-0.015f, 0.03f);
        vec3 col = stone * rng.range(0.78f, 1.12f) * vec3(1.0f, 1.0f, rng.range(0.94f, 1.04f));
        float x0 = sx * (faceX(y0) + out), x1 = sx * (faceX(y1) + out);
        // Mirroring x reverses the winding, so the other face lists its corners the opposite way
        // round to keep facing outwards.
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
  m.quad({0.33f, bottom, -len}, {0.21f, top, -len}, {0.21f, top, len}, {0.33f, bottom, len},
         stone * 0.45f);
  for (int k = 0; k < 5; ++k) {
    // Stones sit at -1.6, -0.8, 0, 0.8 and 1.6. Their half length is at most 0.38, so neighbours
    // never touch and the end ones stop at 1.98, within the run.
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
    // The same cones as in makePine with 5 sides for 7 and no caps.
    tube(m, {0, h[i][0], 0}, {0, h[i][0] + h[i][2], 0}, h[i][1], 0.0f, 5, c, false, 0.4f * i);
  }
  return m.finish();
}

MeshData makeWallFar() {
  MeshBuilder m(113);
  const vec3 stone(0.54f, 0.53f, 0.49f);
  m.setColorJitter(0.0f);
  const float len = 2.0f, bottom = -0.5f, top = 1.0f;
  // Each face is a single quad through the foot and top widths that faceX gives in makeWall. Its
  // shade, 0.95, is the middle of the stones' range of 0.78 to 1.12, so the wall keeps its average
  // tone. Without joints it needs no hearting.
  m.quad({0.36f, bottom, -len}, {0.24f, top, -len}, {0.24f, top, len}, {0.36f, bottom, len},
         stone * 0.95f);
  m.quad({-0.36f, bottom, -len}, {-0.36f, bottom, len}, {-0.24f, top, len}, {-0.24f, top, -len},
         stone * 0.95f);
  m.box({0, top + 0.1f, 0}, {0.22f, 0.11f, len - 0.06f}, stone * 0.92f);
  return m.finish();
}

MeshData makeBirchFar() {
  MeshBuilder m(71);
  const vec3 bark(0.88f, 0.87f, 0.82f), leaves(0.52f, 0.64f, 0.24f);
  // One straight tube replaces the six leaning pieces, up to the same height of 5.4; bands and
  // branches are left out.
  tube(m, {0, -0.3f, 0}, {0.12f, 5.4f, 0.1f}, 0.17f, 0.06f, 4, bark, false);
  // The three clumps keep the places, sizes and colours they have in makeBirch, which builds this
  // largest one with blob2.
  m.blob({0.2f, 5.6f, 0.1f}, {1.5f, 1.8f, 1.5f}, 0.18f, leaves, 0.1f);
  m.blob({1.2f, 4.5f, 0.4f}, {1.0f, 1.0f, 0.9f}, 0.2f, leaves * 1.08f, 0.1f);
  m.blob({-0.8f, 4.9f, -0.3f}, {0.95f, 1.0f, 0.9f}, 0.2f, leaves * 0.94f, 0.1f);
  return m.finish();
}

MeshData makeRockFar() {
  MeshBuilder m(83);
  // Differs from makeRock only in using blob for the large stone; sizes and colours must stay
  // equal in both.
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
    // The second point of the path in makeBracken; the tip below is its last. The half width of
    // 0.3 used here equals the widest reach of the teeth there, so the outline holds without them.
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
  // One clump for the three of makeHeather, moved 0.05 along x: it covers -0.8 to 0.9, where the
  // three together cover -0.75 to 0.8.
  m.blob({0.05f, 0.1f, 0}, {0.85f, 0.32f, 0.75f}, 0.3f, purple, 0.14f);
  return m.finish();
}

MeshData makeMarker() {
  MeshBuilder m(127);
  const vec3 orange(1.0f, 0.55f, 0.08f), yellow(1.0f, 0.86f, 0.2f);
  m.setColorJitter(0.0f);
  // A cone standing on its point, which is the origin, so the marker is placed by the spot it
  // points at.
  tube(m, {0, 0.7f, 0}, {0, 0.0f, 0}, 0.32f, 0.0f, 6, orange, true);
  tube(m, {0, 0.7f, 0}, {0, 0.86f, 0}, 0.32f, 0.22f, 6, yellow, true);
  return m.finish();
}

// Where a bullet strikes: a burst of round clumps about a unit across, tinted by its user (dust
// or blood), that the hit effect grows and shrinks.
MeshData makePuff() {
  MeshBuilder m(137);
  m.blob2({0, 0, 0}, {0.5f, 0.45f, 0.5f}, 0.18f, {1, 1, 1}, 0.08f);
  const glm::vec3 around[] = {{0.45f, 0.15f, 0.1f}, {-0.4f, 0.2f, -0.15f}, {0.1f, 0.35f, 0.4f}, {-0.1f, 0.3f, -0.45f}};
  for (const glm::vec3& c : around) m.blob(c, {0.22f, 0.2f, 0.22f}, 0.2f, {0.9f, 0.9f, 0.9f}, 0.1f);
  return m.finish();
}

}  // namespace

}  // namespace bf::gfx

namespace bf {

void registerMeshes(Registry& registry) {
  using namespace gfx;
  MeshLibrary& meshes = registry.library<MeshLibrary>();
  auto deer = [](DeerKind kind) {
    // kind is captured by value because the returned function outlives this call; a reference
    // would dangle.
    return [kind](int i, bool far) { return deerPart(kind, i, far); };
  };
  meshes.addRigged("deer", {deer(DeerKind::Hind), deerPartCount(), true, "", {}});
  // A stag has its own neck and head, a roe its own head; the rest is the hind's.
  meshes.addRigged("stag", {deer(DeerKind::Stag), deerPartCount(), true, "deer", {1, 2}});
  meshes.addRigged("roe", {deer(DeerKind::Roe), deerPartCount(), true, "deer", {2}});
  meshes.addRigged("bear", {bearPart, bearPartCount(), true, "", {}});
  // civilianPart has a single form, so the lambda drops the far flag and the entry's third value
  // is false; the deer and the bear, whose makers take the flag, have true. The hunter is handled
  // like the civilian.
  meshes.addRigged("civilian",
                   {[](int i, bool) { return civilianPart(i); }, kCivilianParts, false, "", {}});
  meshes.addRigged("hunter_sniper",
                   {[](int i, bool) { return hunterPart(i); }, kHunterParts, false, "", {}});
  meshes.add("rifle", makeSniperRifle);
  meshes.add("assault_rifle", makeAssaultRifle);
  meshes.add("bullet", makeBullet);
  meshes.add("tracer", makeTracer);
  meshes.add("parachute", makeParachute);
  meshes.add("aeroplane", makeAeroplane);
  meshes.add("pine", makePine, makePineFar);
  meshes.add("birch", makeBirch, makeBirchFar);
  meshes.add("rock", makeRock, makeRockFar);
  meshes.add("bracken", makeBracken, makeBrackenFar);
  meshes.add("heather", makeHeather, makeHeatherFar);
  meshes.add("wall", makeWall, makeWallFar);
  meshes.add("marker", makeMarker);
  meshes.add("puff", makePuff);
}

}  // namespace bf
