// The game controller's part of the input layer: its sticks, triggers and buttons as game
// actions, and the d-pad's focus, moved by the navigator the window layer lends (window/focus.h).
#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/services/settings.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"

namespace bf {

namespace {

// Past this a trigger is pulled; below the lower one it is let go again, so that a trigger held
// near the point does not flicker.
constexpr float kTriggerDown = 0.5f;
constexpr float kTriggerUp = 0.35f;
// The look's response: squared, for fine aim near the centre and full speed at the rim.
constexpr float kLookCurve = 2.0f;
// A slider's step under the d-pad, of its range.
constexpr float kSliderStep = 0.05f;

enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
struct AxisName {
  const char* name;
  PadAxis axis;
};
constexpr AxisName kAxes[] = {{"leftx", PadAxis::LeftX},           {"lefty", PadAxis::LeftY},
                              {"rightx", PadAxis::RightX},         {"righty", PadAxis::RightY},
                              {"lefttrigger", PadAxis::LeftTrigger}, {"righttrigger", PadAxis::RightTrigger}};

constexpr const char* kButtons[] = {"a",  "b",      "x",      "y",      "start",
                                    "back", "dpup", "dpdown", "dpleft", "dpright",
                                    "leftshoulder", "rightshoulder"};

float finiteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

bool InputActions::focusable(const Component& c) {
  if (!c.enabled() || !c.object().activeInHierarchy()) return false;
  if (dynamic_cast<const RichText*>(&c)) return true;
  if (auto* b = dynamic_cast<const Button*>(&c)) return b->interactable;
  if (auto* t = dynamic_cast<const Toggle*>(&c)) return t->interactable;
  if (auto* s = dynamic_cast<const Slider*>(&c)) return s->interactable;
  return false;
}

float InputActions::controllerSensitivity() const {
  const Settings* s = engine_->services().find<Settings>();
  double v = s ? s->getDouble("input.controllerSensitivity", kDefaultControllerSensitivity)
               : kDefaultControllerSensitivity;
  // The settings pass over a value outside 10 to 720; without settings the default holds.
  if (!(v >= 10.0) || v > 720.0) return kDefaultControllerSensitivity;
  return static_cast<float>(v);
}

glm::vec2 InputActions::stickResponse(glm::vec2 stick, float curve) {
  stick = {finiteOr0(stick.x), finiteOr0(stick.y)};
  const float tilt = glm::length(stick);
  // Radial: a stick pushed along a diagonal keeps its direction as it leaves the dead zone.
  if (tilt <= kStickDeadZone) return glm::vec2(0.0f);
  const float past = std::min((tilt - kStickDeadZone) / (1.0f - kStickDeadZone), 1.0f);
  return stick / tilt * std::pow(past, curve);
}

void InputActions::controllerPlugged(bool in) {
  if (in) {
    ++controllers_;
    device_ = Device::Controller;
  } else if (controllers_ > 0) {
    --controllers_;
    padReleaseAll();
  }
  // A controller that comes or goes while the hunter hunts must not leave him walking or firing
  // while the player reaches for it: the hunt waits on its pause panel.
  if (wantsPointerCaptured()) pressKey("pause");
}

void InputActions::padReleaseAll() {
  padLeft_ = padRight_ = glm::vec2(0.0f);
  padTrigger(0, 0.0f);
  padTrigger(1, 0.0f);
}

bool InputActions::controllerAxis(std::string_view name, float value) {
  const AxisName* a = std::find_if(std::begin(kAxes), std::end(kAxes),
                                   [&](const AxisName& n) { return name == n.name; });
  if (a == std::end(kAxes)) return false;
  value = finiteOr0(value);
  device_ = Device::Controller;
  const glm::vec2 walkBefore = stickResponse(padLeft_, 1.0f);
  const glm::vec2 lookBefore = stickResponse(padRight_, kLookCurve);
  switch (a->axis) {
    case PadAxis::LeftX: padLeft_.x = std::clamp(value, -1.0f, 1.0f); break;
    case PadAxis::LeftY: padLeft_.y = std::clamp(value, -1.0f, 1.0f); break;
    case PadAxis::RightX: padRight_.x = std::clamp(value, -1.0f, 1.0f); break;
    case PadAxis::RightY: padRight_.y = std::clamp(value, -1.0f, 1.0f); break;
    case PadAxis::LeftTrigger: padTrigger(0, std::clamp(value, 0.0f, 1.0f)); break;
    case PadAxis::RightTrigger: padTrigger(1, std::clamp(value, 0.0f, 1.0f)); break;
  }
  if (walkBefore == glm::vec2(0.0f) && stickResponse(padLeft_, 1.0f) != glm::vec2(0.0f))
    used(Use::Walk);
  if (lookBefore == glm::vec2(0.0f) && stickResponse(padRight_, kLookCurve) != glm::vec2(0.0f))
    used(Use::Look);
  return true;
}

void InputActions::padTrigger(int which, float value) {
  padTriggers_[which] = value;
  bool& held = which == 0 ? padScope_ : padFire_;
  const bool now = held ? value > kTriggerUp : value >= kTriggerDown;
  if (now == held) return;
  held = now;
  if (which == 1) {
    if (now) pressFire();
    setFireHeld(now);
  } else {
    setScope(now);
  }
}

bool InputActions::controllerButton(std::string_view name, bool down) {
  if (std::find(std::begin(kButtons), std::end(kButtons), name) == std::end(kButtons)) return false;
  // A focus not on screen (none yet, or hidden while the mouse was in use) is only shown by the
  // first press: nothing moves or is pressed that the player has not seen.
  const bool focusShown = focusedControl() != nullptr;
  device_ = Device::Controller;
  const bool dpad = name.starts_with("dp") || name == "a";
  if (down && dpad && !focusShown && !wantsPointerCaptured()) {
    showFocus();
    return true;
  }
  if (!down) return true;
  if (name == "start") {
    pressKey("pause");
  } else if (name == "b") {
    pressKey("back");
  } else if (name == "a") {
    padPress();
  } else if (name == "leftshoulder" || name == "rightshoulder") {
    scope_ = name == "rightshoulder" ? Scope::Closer : Scope::Wider;
    used(Use::Zoom);
  } else if (name == "dpup") {
    padDpad({0, 1});
  } else if (name == "dpdown") {
    padDpad({0, -1});
  } else if (name == "dpleft") {
    padDpad({-1, 0});
  } else if (name == "dpright") {
    padDpad({1, 0});
  }
  return true;
}

glm::vec2 InputActions::padLook(float scale) {
  // Once a frame: the stick is held, not a motion that is used up.
  const long long frame = engine_->time().frameCount;
  if (padLookFrame_ == frame) return glm::vec2(0.0f);
  padLookFrame_ = frame;
  const glm::vec2 r = stickResponse(padRight_, kLookCurve);
  if (r == glm::vec2(0.0f)) return r;
  const float k = controllerSensitivity() * static_cast<float>(engine_->time().unscaledDeltaTime) * scale;
  return {r.x * k, r.y * k};
}

Component* InputActions::focusedControl() const {
  Component* c = focus_.get();
  if (!c || !navigator_ || device_ != Device::Controller || wantsPointerCaptured()) return nullptr;
  return focusable(*c) && navigator_->reaches(*c, focusLink_) ? c : nullptr;
}

void InputActions::padDpad(glm::vec2 direction) {
  // While the hunter hunts the d-pad has nothing to move over: the hunt is played with the sticks.
  if (wantsPointerCaptured()) return;
  Component* current = focusedControl();
  if (!current) return;
  // A focused slider takes left and right as its value.
  if (auto* slider = dynamic_cast<Slider*>(current); slider && direction.y == 0.0f) {
    const float step = (slider->maxValue - slider->minValue) * kSliderStep;
    std::string reason;
    slider->slideTo(slider->value + direction.x * (slider->wholeNumbers ? std::max(step, 1.0f) : step),
                    reason);
    return;
  }
  Component* to = nullptr;
  int link = -1;
  if (navigator_->next(current, focusLink_, direction, to, link)) setFocus(to, link);
}

void InputActions::showFocus() {
  if (focusedControl() || !navigator_) return;  // the one it had is still there
  Component* to = nullptr;
  int link = -1;
  navigator_->next(nullptr, -1, glm::vec2(0.0f), to, link);
  setFocus(to, link);
}

void InputActions::padPress() {
  if (wantsPointerCaptured()) return;
  Component* c = focusedControl();
  if (!c) return;
  std::string reason;
  if (auto* b = dynamic_cast<Button*>(c)) {
    b->press(reason);
  } else if (auto* t = dynamic_cast<Toggle*>(c)) {
    t->press(reason);
  } else if (auto* rich = dynamic_cast<RichText*>(c)) {
    const auto& links = rich->markup().links;
    if (focusLink_ >= 0 && focusLink_ < static_cast<int>(links.size())) rich->clickLink(links[focusLink_]);
  }
}

}  // namespace bf
