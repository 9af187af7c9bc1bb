#include "platform/ui/labels.h"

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

void Labels::gui(glm::vec4 r, std::string text, int fontSize, glm::vec4 color, std::string alignment) {
  // The immediate GUI's corner is the safe area's top-left: a score in the corner stays clear of
  // a cut-out.
  const Engine::Insets& in = engine_->safeArea();
  const float x = r.x + static_cast<float>(in.left);
  const float top = static_cast<float>(engine_->screenHeight() - in.top);
  ImmediateLabel l;
  l.rect.min = {x, top - (r.y + r.w)};
  l.rect.max = {x + r.z, top - r.y};
  l.text = std::move(text);
  l.fontSize = fontSize;
  l.color = color;
  l.alignment = std::move(alignment);
  add(std::move(l));
}

const std::vector<ImmediateLabel>& Labels::current() const {
  static const std::vector<ImmediateLabel> none;
  return frame_ == engine_->time().frameCount ? labels_ : none;
}

}  // namespace bf
