#include "platform/render/pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace bf::gfx {

namespace {

using Shade = std::function<glm::vec4(glm::vec2)>;  // at a point in pixels from the top-left

// Paints with 4x4 supersampling; colour is kept straight (not premultiplied) and stays white
// where the picture is transparent, so that filtering does not darken the edges.
Picture paint(std::string name, int w, int h, int border, const Shade& shade) {
  Picture p{std::move(name), w, h, border, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      glm::vec4 acc(0.0f);
      float alpha = 0.0f;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          glm::vec4 c = shade({x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f});
          acc += glm::vec4(glm::vec3(c) * c.a, c.a);
          alpha += c.a;
        }
      }
      glm::vec3 rgb = alpha > 0.0f ? glm::vec3(acc) / alpha : glm::vec3(1.0f);
      uint8_t* out = &p.rgba[(static_cast<size_t>(y) * w + x) * 4];
      for (int i = 0; i < 3; ++i)
        out[i] = static_cast<uint8_t>(std::clamp(rgb[i], 0.0f, 1.0f) * 255.0f + 0.5f);
      out[3] = static_cast<uint8_t>(std::clamp(acc.a / 16.0f, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  }
  return p;
}

// Signed distance to a rounded box centred at c with half size h and corner radius r.
float roundedBox(glm::vec2 p, glm::vec2 c, glm::vec2 h, float r) {
  glm::vec2 q = glm::abs(p - c) - h + glm::vec2(r);
  return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float segment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  glm::vec2 pa = p - a, ba = b - a;
  float t = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * t);
}

// Inside the triangle abc (either winding).
bool inTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  auto side = [](glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
  };
  float d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
  bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

glm::vec4 grey(float v, float a = 1.0f) {
  return {v, v, v, a};
}

Picture arrow(std::string name, int turns) {
  return paint(std::move(name), 64, 64, 0, [turns](glm::vec2 p) {
    glm::vec2 q = p - glm::vec2(32.0f);
    for (int i = 0; i < turns; ++i) q = {q.y, -q.x};  // a quarter turn each
    q += glm::vec2(32.0f);
    bool head = inTriangle(q, {34, 8}, {60, 32}, {34, 56});
    bool shaft = q.x >= 6 && q.x <= 36 && q.y >= 24 && q.y <= 40;
    return (head || shaft) ? grey(1.0f) : grey(1.0f, 0.0f);
  });
}

std::vector<Picture> paintAll() {
  std::vector<Picture> out;
  out.push_back(paint("panel", 64, 64, 18, [](glm::vec2 p) {
    float d = roundedBox(p, {32, 32}, {31, 31}, 14);
    if (d > 0) return grey(1.0f, 0.0f);
    return d > -2.5f ? grey(0.72f) : grey(1.0f);
  }));
  out.push_back(paint("button", 64, 64, 22, [](glm::vec2 p) {
    float d = roundedBox(p, {32, 32}, {31, 31}, 18);
    if (d > 0) return grey(1.0f, 0.0f);
    if (d > -2.5f) return grey(0.62f);
    return grey(1.0f - 0.16f * (p.y / 64.0f));  // lit from above
  }));
  out.push_back(paint("marker", 64, 64, 0, [](glm::vec2 p) {
    glm::vec2 c{32, 24};
    float d = glm::length(p - c);
    bool body = d < 20.0f || inTriangle(p, {15, 32}, {49, 32}, {32, 62});
    if (!body) return grey(1.0f, 0.0f);
    if (d < 8.0f) return grey(0.25f);
    return grey(1.0f);
  }));
  out.push_back(arrow("arrow", 0));
  out.push_back(arrow("arrow_down", 1));
  out.push_back(arrow("arrow_left", 2));
  out.push_back(arrow("arrow_up", 3));
  out.push_back(paint("crosshair", 64, 64, 0, [](glm::vec2 p) {
    glm::vec2 c{32, 32};
    float r = glm::length(p - c);
    float ink =
        std::min({std::abs(r - 18.0f) - 1.2f, segment(p, {32, 2}, {32, 20}) - 1.2f,
                  segment(p, {32, 44}, {32, 62}) - 1.2f, segment(p, {2, 32}, {20, 32}) - 1.2f,
                  segment(p, {44, 32}, {62, 32}) - 1.2f, r - 1.8f});
    if (ink < 0) return grey(1.0f);
    if (ink < 1.5f) return grey(0.0f, 0.6f);  // dark edge: readable on snow and sky
    return grey(1.0f, 0.0f);
  }));
  out.push_back(paint("scope", 256, 256, 0, [](glm::vec2 p) {
    glm::vec2 c{128, 128};
    float r = glm::length(p - c);
    if (r > 124.0f) return grey(0.0f);
    float line = std::min(std::abs(p.x - 128.0f), std::abs(p.y - 128.0f));
    bool thick = line < 2.5f && r > 40.0f;
    bool thin = line < 0.6f;
    if (thick || thin) return grey(0.0f);
    // Darkening towards the rim, as through glass.
    float shade = std::clamp((r - 100.0f) / 24.0f, 0.0f, 1.0f);
    return grey(0.0f, shade * 0.8f);
  }));
  out.push_back(paint("circle", 64, 64, 0, [](glm::vec2 p) {
    return glm::length(p - glm::vec2(32.0f)) < 31.0f ? grey(1.0f) : grey(1.0f, 0.0f);
  }));
  out.push_back(paint("ring", 64, 64, 0, [](glm::vec2 p) {
    return std::abs(glm::length(p - glm::vec2(32.0f)) - 27.0f) < 4.0f ? grey(1.0f)
                                                                      : grey(1.0f, 0.0f);
  }));
  // A card: a rounded panel lit from above with a soft shadow under it, for menu panels.
  out.push_back(paint("card", 96, 96, 34, [](glm::vec2 p) {
    float d = roundedBox(p, {48, 45}, {44, 41}, 22);
    if (d <= 0.0f) {
      if (d > -2.0f) return grey(0.80f);
      return grey(1.0f - 0.10f * (p.y / 96.0f));
    }
    float shadow = roundedBox(p, {48, 49}, {44, 41}, 22);
    return grey(0.0f, std::clamp(1.0f - shadow / 4.0f, 0.0f, 1.0f) * 0.35f);
  }));
  // A bar with round ends (a slider's groove and fill): nine-sliced with the border at half its
  // height, the ends stay round at any length.
  out.push_back(paint("pill", 64, 32, 15, [](glm::vec2 p) {
    return roundedBox(p, {32, 16}, {31.5f, 15.5f}, 15.5f) <= 0.0f ? grey(1.0f) : grey(1.0f, 0.0f);
  }));
  // A slider's knob: a white disc with a grey rim and a shadow below.
  out.push_back(paint("knob", 64, 64, 0, [](glm::vec2 p) {
    float r = glm::length(p - glm::vec2(32.0f, 30.0f));
    if (r < 25.0f) return grey(1.0f - 0.08f * std::clamp((p.y - 8.0f) / 44.0f, 0.0f, 1.0f));
    if (r < 27.5f) return grey(0.70f);
    float shadow = glm::length(p - glm::vec2(32.0f, 34.0f)) - 27.5f;
    return grey(0.0f, std::clamp(1.0f - shadow / 4.0f, 0.0f, 1.0f) * 0.4f);
  }));
  // A toggle's box, its rim (drawn over the box when off) and its check mark.
  out.push_back(paint("checkbox", 64, 64, 0, [](glm::vec2 p) {
    return roundedBox(p, {32, 32}, {30, 30}, 12) <= 0.0f ? grey(1.0f) : grey(1.0f, 0.0f);
  }));
  out.push_back(paint("checkbox_rim", 64, 64, 0, [](glm::vec2 p) {
    float d = roundedBox(p, {32, 32}, {30, 30}, 12);
    return d <= 0.0f && d > -4.0f ? grey(1.0f) : grey(1.0f, 0.0f);
  }));
  out.push_back(paint("check", 64, 64, 0, [](glm::vec2 p) {
    float d = std::min(segment(p, {12, 34}, {26, 48}), segment(p, {26, 48}, {52, 16}));
    return d < 5.5f ? grey(1.0f) : grey(1.0f, 0.0f);
  }));
  out.push_back(
      paint("gradient", 8, 64, 0, [](glm::vec2 p) { return grey(1.0f, 1.0f - p.y / 64.0f); }));
  out.push_back(paint("vignette", 128, 128, 0, [](glm::vec2 p) {
    float r = glm::length((p - glm::vec2(64.0f)) / 64.0f);
    return grey(0.0f, std::clamp((r - 0.55f) / 0.6f, 0.0f, 1.0f) * 0.85f);
  }));
  return out;
}

}  // namespace

const std::vector<Picture>& pictures() {
  static const std::vector<Picture> all = paintAll();
  return all;
}

}  // namespace bf::gfx
