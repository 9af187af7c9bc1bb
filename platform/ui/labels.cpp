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
  const float h = static_cast<float>(engine_->screenHeight());
  ImmediateLabel l;
  l.rect.min = {r.x, h - (r.y + r.w)};
  l.rect.max = {r.x + r.z, h - r.y};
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
