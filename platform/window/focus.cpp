// The d-pad's focus over the interface: where controls are drawn and what a finger reaches.
#include "platform/window/focus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <glm/geometric.hpp>

#include "platform/scene/engine.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_walk.h"
#include "platform/ui/ui_widgets.h"
#include "platform/window/pointer.h"

namespace bf {

namespace {
// At least 1 pixel each way, so a screen that reports 0x0 still has a size to lay rectangles out
// in.
glm::vec2 screenOf(const Engine& engine) {
  return {static_cast<float>(std::max(engine.screenWidth(), 1)),
          static_cast<float>(std::max(engine.screenHeight(), 1))};
}
}  // namespace

// Links and whole controls take different tests: a link needs a box from the last drawing and a
// hit test at that box's middle, a control needs a rectangle and fingerReaches. The centre may be
// written even when the answer is false, so callers read it only after true.
bool focusReaches(Engine& engine, Component& control, int link, glm::vec2& centre) {
  if (!InputActions::focusable(control)) return false;
  if (auto* rich = dynamic_cast<RichText*>(&control)) {
    const auto& names = rich->markup().links;
    if (link < 0 || link >= static_cast<int>(names.size())) return false;
    const auto box = std::find_if(rich->drawnLinks.begin(), rich->drawnLinks.end(),
                                  [&](const RichText::LinkBox& b) { return b.link == link; });
    if (box == rich->drawnLinks.end()) return false;
    centre = (box->rect.min + box->rect.max) * 0.5f;
    // A link under another part, or scrolled out of its list, fails here, since the hit test then
    // gives a different target. Links are compared by name.
    const gfx::PointerTarget t = gfx::pointerTargetAt(engine, centre);
    return t.kind == gfx::PointerTarget::Kind::Link && t.text == rich && t.link == names[link];
  }
  std::string reason;
  auto* ui = control.object().getComponent<UiRect>();
  if (!ui || !gfx::fingerReaches(engine, control, reason)) return false;
  const Rect r = ui->screenRect(screenOf(engine));
  centre = (r.min + r.max) * 0.5f;
  // A rectangle with no width or height offers nothing to press, whatever lies at its centre.
  return r.size().x > 0.0f && r.size().y > 0.0f;
}

std::vector<FocusPlace> focusPlaces(Engine& engine) {
  std::vector<FocusPlace> out;
  gfx::walkUi(engine, [&](GameObject& o) {
    if (auto* rich = o.getComponent<RichText>()) {
      for (int link = 0; link < static_cast<int>(rich->markup().links.size()); ++link) {
        glm::vec2 centre;
        if (focusReaches(engine, *rich, link, centre)) out.push_back({rich, centre, link});
      }
    }
    Component* control = o.getComponent<Button>();
    if (!control) control = o.getComponent<Toggle>();
    if (!control) control = o.getComponent<Slider>();
    glm::vec2 centre;
    if (control && focusReaches(engine, *control, -1, centre)) out.push_back({control, centre});
  });
  return out;
}

// The score is the distance along plus twice the distance across, and the lowest wins. Going right
// from (100, 100), a control at (150, 100) scores 50 and one at (130, 115) scores 30 + 2 * 15 =
// 60, so the farther one straight ahead is taken. The result points into places and lasts only as
// long as that vector does.
const FocusPlace* focusToward(const std::vector<FocusPlace>& places, glm::vec2 from,
                              glm::vec2 direction) {
  // Within 60 degrees of the direction first: a press down does not go to a control level with
  // this one far to the side. Only when none lies there, anything that way at all.
  constexpr float kCone = 1.7320508f;  // tan 60 degrees
  const glm::vec2 side{-direction.y, direction.x};
  for (bool cone : {true, false}) {
    const FocusPlace* best = nullptr;
    float bestScore = std::numeric_limits<float>::infinity();
    for (const FocusPlace& p : places) {
      const glm::vec2 d = p.centre - from;
      const float along = glm::dot(d, direction);
      const float across = std::abs(glm::dot(d, side));
      if (along <= 0.5f) continue;  // itself, or not that way
      if (cone && across > along * kCone) continue;
      const float score = along + 2.0f * across;
      // Strictly less, so of two equal scores the earlier in the list stays.
      if (score < bestScore) {
        bestScore = score;
        best = &p;
      }
    }
    if (best) return best;
  }
  return nullptr;
}

const FocusPlace* focusStart(const std::vector<FocusPlace>& places, glm::vec2 screen) {
  const FocusPlace* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const FocusPlace& p : places) {
    const float d = glm::length(p.centre - screen * 0.5f);
    if (d < bestDistance) {
      bestDistance = d;
      best = &p;
    }
  }
  return best;
}

ControllerFocus::ControllerFocus(Engine& engine) : engine_(engine) {
  if (InputActions* in = inputOf(engine)) in->setFocusNavigator(this);
}

// Looks the input layer up again, as it may be gone by now; clearing the navigator keeps it from
// calling a destroyed object.
ControllerFocus::~ControllerFocus() {
  if (InputActions* in = inputOf(engine_)) in->setFocusNavigator(nullptr);
}

bool ControllerFocus::reaches(Component& control, int link) {
  glm::vec2 centre;
  return focusReaches(engine_, control, link, centre);
}

// With no focus yet it picks a start; a focus that can no longer be reached gives false instead of
// a jump elsewhere. On false, to and toLink are left as they were.
bool ControllerFocus::next(Component* from, int fromLink, glm::vec2 direction, Component*& to,
                           int& toLink) {
  const std::vector<FocusPlace> places = focusPlaces(engine_);
  const FocusPlace* found = nullptr;
  glm::vec2 at;
  if (!from) {
    found = focusStart(places, screenOf(engine_));
  } else if (focusReaches(engine_, *from, fromLink, at)) {
    found = focusToward(places, at, direction);
  }
  if (!found) return false;
  to = found->control;
  toLink = found->link;
  return true;
}

}  // namespace bf
