#include "platform/ui/labels.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/engine.h"

namespace bf {

Labels* Labels::of(Engine& engine) {
  return engine.services().need<Labels>(engine.log(), [] {
    return std::string("Labels: the engine has no labels service, so immediate labels are not shown");
  });
}

void Labels::freshen() {
  long long now = engine_->time().frameCount;
  if (frame_ != now) {
    labels_.clear();
    frame_ = now;
  }
}

void Labels::add(ImmediateLabel label) {
  freshen();
  labels_.push_back(std::move(label));
}

namespace {

// The safe area in pixels and the pixels of one GUI point: the interface's reference of 1280x720
// fitted inside it, as the canvases fit theirs, on a screen at least that large.
struct GuiSpace {
  glm::vec2 origin;  // the safe area's top-left, y up
  float scale;
  glm::vec2 size;  // in points
};

GuiSpace guiSpace(const Engine& engine) {
  const Engine::Insets& in = engine.safeArea();
  float w = static_cast<float>(engine.screenWidth() - in.left - in.right);
  float h = static_cast<float>(engine.screenHeight() - in.top - in.bottom);
  glm::vec2 origin{static_cast<float>(in.left), static_cast<float>(engine.screenHeight() - in.top)};
  if (w < 1.0f || h < 1.0f) {
    w = static_cast<float>(std::max(engine.screenWidth(), 1));
    h = static_cast<float>(std::max(engine.screenHeight(), 1));
    origin = {0.0f, h};
  }
  // Never below a pixel a point: a window smaller than the reference (a test's) keeps the pixels.
  const float scale = std::max(1.0f, std::min(w / 1280.0f, h / 720.0f));
  return {origin, scale, {w / scale, h / scale}};
}

}  // namespace

glm::vec2 guiSize(const Engine& engine) { return guiSpace(engine).size; }

void Labels::gui(glm::vec4 r, std::string text, int fontSize, glm::vec4 color, std::string alignment) {
  const GuiSpace g = guiSpace(*engine_);
  ImmediateLabel l;
  l.rect.min = {g.origin.x + r.x * g.scale, g.origin.y - (r.y + r.w) * g.scale};
  l.rect.max = {g.origin.x + (r.x + r.z) * g.scale, g.origin.y - r.y * g.scale};
  l.text = std::move(text);
  l.fontSize = std::max(1, static_cast<int>(std::lround(fontSize * g.scale)));
  l.color = color;
  l.alignment = std::move(alignment);
  add(std::move(l));
}

const std::vector<ImmediateLabel>& Labels::current() const {
  static const std::vector<ImmediateLabel> none;
  return frame_ == engine_->time().frameCount ? labels_ : none;
}

}  // namespace bf
