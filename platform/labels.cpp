/*
 * Keeps one label list per engine, stamped with the frame it was filled in. The map holds only
 * weak pointers, and a hook in the engine holds the strong one, so Labels::of first prunes lists
 * whose engines are gone. Adding clears a stale list through freshen; current() changes nothing
 * and returns an empty list instead.
 */
#include "platform/labels.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/engine.h"

namespace bf {

namespace {

std::mutex gMutex;
std::map<const Engine*, std::weak_ptr<Labels>> gLists;

}  // namespace

Labels& Labels::of(Engine& engine) {
  std::lock_guard<std::mutex> lock(gMutex);
  std::erase_if(gLists, [](const auto& e) { return e.second.expired(); });
  if (auto live = gLists[&engine].lock()) return *live;
  auto list = std::make_shared<Labels>(engine);
  gLists[&engine] = list;
  // The hook does nothing but hold the list: hooks live as long as their engine, and so does it.
  engine.advanceHooks.push_back([list](double) {});
  return *list;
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
  // Flips y: on a screen 600 high, {20, 20, 300, 40} becomes min {20, 540} and max {320, 580}.
  l.rect.min = {r.x, h - (r.y + r.w)};
  l.rect.max = {r.x + r.z, h - r.y};
  l.text = std::move(text);
  l.fontSize = fontSize;
  l.color = color;
  l.alignment = std::move(alignment);
  add(std::move(l));
}

const std::vector<ImmediateLabel>& Labels::current() const {
  // Static because the function returns a reference.
  static const std::vector<ImmediateLabel> none;
  return frame_ == engine_->time().frameCount ? labels_ : none;
}

}  // namespace bf
