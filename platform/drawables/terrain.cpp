// The ground's height field and the placement of scattered props: CPU only, no drawing.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/portable_random.h"
#include "platform/scene/engine.h"
#include "platform/drawables/noise.h"
#include "platform/drawables/drawables.h"

namespace bf {

namespace {

class KeyHash {
 public:
  template <class T>
  KeyHash& add(const T& v) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    for (unsigned char b : bytes) h_ = (h_ ^ b) * 0x100000001b3ULL;
    return *this;
  }
  KeyHash& add(const std::string& s) {
    for (unsigned char b : s) h_ = (h_ ^ b) * 0x100000001b3ULL;
    return add(s.size());
  }
  uint64_t value() const { return h_ | 1; }  // never 0

 private:
  uint64_t h_ = 0xcbf29ce484222325ULL;
};

int clampedResolution(int r) {
  return std::clamp(r, 4, 400);
}

// Wall segments are this long at scale 1 (the "wall" mesh is built to match).
constexpr float kWallLength = 4.0f;

// Cells are about 0.45 of the average size in the middle and 2.1 times it at the edges.
constexpr float kWarp = 0.45f;
// Rise of a lake's banks per metre out from its floor, at most.
constexpr float kLakeBankSlope = 0.5f;

float warp(float u) {
  return kWarp * u + (1.0f - kWarp) * u * u * u;
}
// warp is a cubic a u^3 + b u with a, b > 0, so it has one real root for any t: Cardano's formula,
// in double so that it lands on the grid lines warp() puts out.
float unwarp(float t) {
  t = std::clamp(t, -1.0f, 1.0f);
  const double a = 1.0 - kWarp, p = kWarp / a, q = -static_cast<double>(t) / a;
  const double r = std::sqrt(q * q / 4.0 + p * p * p / 27.0);
  const double u = std::cbrt(-q / 2.0 + r) + std::cbrt(-q / 2.0 - r);
  return std::clamp(static_cast<float>(u), -1.0f, 1.0f);
}

float localCoord(const Terrain& t, int i) {
  int res = clampedResolution(t.resolution);
  return std::max(t.size, 1.0f) * 0.5f * warp(-1.0f + 2.0f * static_cast<float>(i) / res);
}

glm::vec3 originOf(const Terrain& t) {
  return t.gameObject() ? t.object().position() : glm::vec3(0.0f);
}

}  // namespace

// --- Terrain ---------------------------------------------------------------------------------

int Terrain::gridSize() const {
  return clampedResolution(resolution) + 1;
}

float Terrain::gridX(int i) const {
  return originOf(*this).x + localCoord(*this, i);
}
float Terrain::gridZ(int j) const {
  return originOf(*this).z + localCoord(*this, j);
}

uint64_t Terrain::shapeKey() const {
  KeyHash k;
  k.add(seed).add(size).add(resolution).add(heightScale).add(noiseScale).add(rimHeight);
  k.add(flatCenter).add(flatRadius).add(waterLevel).add(lakeCenter).add(lakeRadius);
  k.add(gameObject() ? object().position() : glm::vec3(0.0f));
  return k.value();
}

bool Terrain::hasWater() const {
  const auto& h = heightGrid();
  float base = gameObject() ? object().position().y : 0.0f;
  return std::any_of(h.begin(), h.end(), [&](float y) { return y < base + waterLevel; });
}

void Terrain::rebuild() const {
  const int n = gridSize();
  const float half = std::max(size, 1.0f) * 0.5f;
  const float base = originOf(*this).y;
  const float feature = std::max(noiseScale, 1.0f);
  heights_.assign(static_cast<size_t>(n) * n, 0.0f);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      glm::vec2 p{localCoord(*this, i), localCoord(*this, j)};
      float h = heightScale * gfx::fbm(seed, p / feature, 4);
      // Gentle where the player starts and the deer graze.
      float d = glm::length(p - flatCenter);
      float open = gfx::smoothstep(flatRadius * 0.5f, flatRadius * 1.5f, d);
      h *= 0.12f + 0.88f * open;
      h += (std::max(h, waterLevel + 1.2f) - h) * (1.0f - open);  // and dry
      // Fells rising towards the edges frame the view.
      float edge = std::max(std::abs(p.x), std::abs(p.y)) / half;
      float rise = gfx::smoothstep(0.35f, 1.0f, edge);
      h += rimHeight * rise * rise * (0.65f + 0.35f * gfx::fbm(seed + 7, p / (feature * 0.7f), 3));
      if (lakeRadius > 0.0f) {
        float dl = glm::length(p - lakeCenter);
        float dip = 1.0f - gfx::smoothstep(lakeRadius * 0.55f, lakeRadius * 1.15f, dl);
        const float bottom = waterLevel - 2.5f;
        h += (bottom - h) * dip;
        // Where the lake lies in higher ground its banks slope up at most about 1 in 2, rather
        // than standing as a cliff round the water.
        h = std::min(h, bottom + kLakeBankSlope * std::max(dl - lakeRadius * 0.55f, 0.0f));
      }
      heights_[static_cast<size_t>(j) * n + i] = base + h;
    }
  }
}

Terrain::Shape Terrain::shape() const {
  return {seed,       size,      resolution, heightScale, noiseScale, rimHeight,
          flatCenter, flatRadius, waterLevel, lakeCenter, lakeRadius,
          gameObject() ? object().position() : glm::vec3(0.0f)};
}

const std::vector<float>& Terrain::heightGrid() const {
  // Asked for every agent every frame: compare the fields, which is cheaper than hashing them.
  Shape now = shape();
  if (!built_ || !(now == builtShape_)) {
    rebuild();
    builtShape_ = now;
    built_ = true;
  }
  return heights_;
}

float Terrain::heightAt(float x, float z) const {
  const auto& h = heightGrid();
  const int n = gridSize();
  const int res = n - 1;
  const glm::vec3 o = originOf(*this);
  const float half = std::max(size, 1.0f) * 0.5f;
  auto cellOf = [&](float local, int& index, float& frac) {
    float g = (unwarp(local / half) + 1.0f) * 0.5f * res;
    index = std::clamp(static_cast<int>(g), 0, res - 1);
    float a = localCoord(*this, index), b = localCoord(*this, index + 1);
    frac = std::clamp((local - a) / (b - a), 0.0f, 1.0f);
  };
  int i = 0, j = 0;
  float fx = 0.0f, fz = 0.0f;
  cellOf(x - o.x, i, fx);
  cellOf(z - o.z, j, fz);
  auto at = [&](int a, int b) { return h[static_cast<size_t>(b) * n + a]; };
  // The same split as the drawn mesh: each cell cut from (i, j) to (i + 1, j + 1).
  float h00 = at(i, j), h11 = at(i + 1, j + 1);
  if (fx >= fz) {
    float h10 = at(i + 1, j);
    return h00 + (h10 - h00) * fx + (h11 - h10) * fz;
  }
  float h01 = at(i, j + 1);
  return h00 + (h11 - h01) * fx + (h01 - h00) * fz;
}

// --- PropScatter -----------------------------------------------------------------------------

const Terrain* PropScatter::ground() const {
  if (!gameObject()) return nullptr;
  // The nearest ground: that of the smallest enclosing subtree that has one. Going straight to the
  // top would give every level of a scene the first level's ground.
  for (GameObject* p = &object(); p; p = p->parent()) {
    if (auto* t = p->getComponentInChildren<Terrain>()) return t;
  }
  return object().engine().findObjectOfType<Terrain>();
}

const std::vector<glm::mat4>& PropScatter::placements() const {
  const Terrain* terrain = ground();
  glm::vec3 origin = gameObject() ? object().position() : glm::vec3(0.0f);
  KeyHash k;
  k.add(kind)
      .add(count)
      .add(seed)
      .add(layout)
      .add(center)
      .add(radius)
      .add(innerRadius)
      .add(clearCenter)
      .add(clearFrom);
  k.add(clearRadius)
      .add(lineStart)
      .add(lineEnd)
      .add(minScale)
      .add(maxScale)
      .add(maxSlope)
      .add(origin);
  k.add(terrain ? terrain->shapeKey() : 0ULL);
  uint64_t key = k.value();
  if (built_ && key == builtKey_) return placements_;
  built_ = true;
  builtKey_ = key;
  placements_.clear();

  auto groundAt = [&](float x, float z) { return terrain ? terrain->heightAt(x, z) : origin.y; };
  auto wet = [&](float x, float z) {
    if (!terrain) return false;
    float level =
        (terrain->gameObject() ? terrain->object().position().y : 0.0f) + terrain->waterLevel;
    return groundAt(x, z) < level + 0.25f;
  };
  auto inside = [&](float x, float z) {
    if (!terrain) return true;
    int last = terrain->gridSize() - 1;
    return x > terrain->gridX(0) + 1.0f && z > terrain->gridZ(0) + 1.0f &&
           x < terrain->gridX(last) - 1.0f && z < terrain->gridZ(last) - 1.0f;
  };
  auto place = [&](glm::vec2 p, float yaw, float scale) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), {p.x, groundAt(p.x, p.y), p.y});
    m = glm::rotate(m, yaw, {0.0f, 1.0f, 0.0f});
    placements_.push_back(glm::scale(m, glm::vec3(scale)));
  };

  gfx::Rng rng(static_cast<uint64_t>(seed) * 7919ULL + stableStringHash(kind));
  glm::vec2 base{origin.x, origin.z};
  glm::vec2 clearA = base + clearFrom, clearB = base + clearCenter;
  auto inClearing = [&](glm::vec2 p) {
    glm::vec2 ab = clearB - clearA;
    float t = glm::dot(ab, ab) > 0.0f
                  ? std::clamp(glm::dot(p - clearA, ab) / glm::dot(ab, ab), 0.0f, 1.0f)
                  : 0.0f;
    return glm::length(p - (clearA + ab * t)) < clearRadius;
  };
  if (layout == "line") {
    glm::vec2 a = base + lineStart, b = base + lineEnd;
    float len = glm::length(b - a);
    float scale = std::max(0.05f, (minScale + maxScale) * 0.5f);
    float step = kWallLength * scale;
    if (len < 1e-3f) return placements_;
    glm::vec2 dir = (b - a) / len;
    float yaw = std::atan2(dir.x, dir.y);
    int segments = static_cast<int>(len / step);
    if (count > 0) segments = std::min(segments, count);
    for (int s = 0; s < segments; ++s) {
      glm::vec2 p = a + dir * (step * (s + 0.5f));
      if (!inside(p.x, p.y) || wet(p.x, p.y) || (clearRadius > 0.0f && inClearing(p))) continue;
      place(p, yaw + rng.range(-0.03f, 0.03f), scale);
    }
    return placements_;
  }

  glm::vec2 c = base + center;
  float r0 = std::clamp(innerRadius, 0.0f, radius);
  int wanted = std::max(count, 0);
  for (int attempt = 0; attempt < wanted * 12 && static_cast<int>(placements_.size()) < wanted;
       ++attempt) {
    float u = rng.uniform(), a = rng.uniform() * 6.2831853f;
    float r = std::sqrt(r0 * r0 + (radius * radius - r0 * r0) * u);
    glm::vec2 p = c + r * glm::vec2(std::cos(a), std::sin(a));
    float yaw = rng.uniform() * 6.2831853f;
    float scale = rng.range(minScale, maxScale);
    if (clearRadius > 0.0f && inClearing(p)) continue;
    if (!inside(p.x, p.y) || wet(p.x, p.y)) continue;
    float dx = groundAt(p.x + 1.0f, p.y) - groundAt(p.x - 1.0f, p.y);
    float dz = groundAt(p.x, p.y + 1.0f) - groundAt(p.x, p.y - 1.0f);
    if (std::sqrt(dx * dx + dz * dz) * 0.5f > maxSlope) continue;
    place(p, yaw, scale);
  }
  return placements_;
}

}  // namespace bf
