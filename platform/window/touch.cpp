/*
 * Turns finger events into game input and interface presses. TouchInput checks each event in post,
 * queues it, and drains the queue in a call handed to the engine; claim then picks one owner for a
 * new finger (an ad, an on-screen control, the pointer or nobody), which keeps it until it lifts.
 * TouchControl translates its fingers into calls on the input layer, and TouchControls shows or
 * hides its children as play allows. posted_ holds the fingers as of the last accepted event,
 * fingers_ as of the last one carried out, so the two differ while events wait.
 */
#include "platform/window/touch.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/ads.h"
#include "platform/scene/value.h"
#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_walk.h"
#include "platform/window/window.h"

namespace bf {

namespace {

constexpr const char* kKinds[] = {"look", "stick", "fire", "scope", "zoom", "reload"};

glm::vec2 screenOf(const Engine& engine) {
  return {static_cast<float>(std::max(engine.screenWidth(), 1)),
          static_cast<float>(std::max(engine.screenHeight(), 1))};
}

// Shows a picture of a control at a pixel, or back at the place the scene gave it.
void placeAt(GameObject* o, const glm::vec2* pixel, glm::vec2 rest) {
  if (!o) return;
  auto* rect = o->getComponent<UiRect>();
  if (!rect) return;
  if (pixel) {
    rect->setPivotPosition(*pixel);
  } else {
    rect->anchoredPosition = rest;
  }
}

}  // namespace

// --- TouchControl ---------------------------------------------------------------------------

InputActions* TouchControl::input() const { return inputOf(engine()); }

// Turns pixels into the interface's own units, so that a thumb's travel counts the same at
// different scales: at scale 2, 10 pixels are 5 units. Without a rectangle, or with a scale of 0,
// one pixel counts as one unit.
float TouchControl::unitsPerPixel() const {
  auto* rect = getComponent<UiRect>();
  float s = rect ? rect->scale(screenOf(engine())) : 1.0f;
  return s > 0.0f ? 1.0f / s : 1.0f;
}

void TouchControl::onStart() {
  // Where the stick's pictures rest while no thumb holds it.
  if (GameObject* b = base.get(); b && b->getComponent<UiRect>())
    baseRest_ = b->getComponent<UiRect>()->anchoredPosition;
  if (GameObject* k = knob.get(); k && k->getComponent<UiRect>())
    knobRest_ = k->getComponent<UiRect>()->anchoredPosition;
}

// A control disabled under a finger would otherwise leave fire held or the stick pushed.
void TouchControl::onDisable() { release(); }

void TouchControl::release() {
  if (fingers_.empty()) return;
  fingers_.clear();
  InputActions* in = input();
  if (kind == "fire" && in) in->setFireHeld(false);
  if (kind == "stick") {
    push_ = glm::vec2(0.0f);
    if (in) in->setTouchMove(push_);
    placeAt(base.get(), nullptr, baseRest_);
    placeAt(knob.get(), nullptr, knobRest_);
  }
}

// False means the finger was not taken: there is no input layer, or the control already has as
// many fingers as it accepts, which is two at the most.
bool TouchControl::fingerDown(int id, glm::vec2 pixel) {
  InputActions* in = input();
  if (!in) return false;
  if (!fingers_.empty()) {
    if (!takesSecondFinger() || fingers_.size() >= 2) return false;
    fingers_.push_back({id, pixel});
    pinchFrom_ = glm::distance(fingers_[0].at, fingers_[1].at) * unitsPerPixel();
    return true;
  }
  fingers_.push_back({id, pixel});
  downAt_ = pixel;
  if (kind == "fire") {
    in->pressFire();
    in->setFireHeld(true);
  } else if (kind == "scope") {
    in->toggleScope();
  } else if (kind == "stick") {
    placeAt(base.get(), &pixel, baseRest_);
    placeAt(knob.get(), &pixel, knobRest_);
  } else if (kind == "zoom") {
    fingerMove(id, pixel);
  } else if (kind == "reload") {
    in->pressReload();
  }
  return true;
}

void TouchControl::fingerMove(int id, glm::vec2 pixel) {
  auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; });
  InputActions* in = input();
  if (it == fingers_.end() || !in) return;
  const glm::vec2 from = it->at;
  it->at = pixel;
  const float u = unitsPerPixel();
  if (kind == "look") {
    if (fingers_.size() == 1) {
      // y up on the screen; the look's y is down, as the mouse's.
      in->addTouchLook({(pixel.x - from.x) * u, -(pixel.y - from.y) * u});
      return;
    }
    PlayerView* view = in->activeView();
    if (!view || view->viewZoomLevel() == 0) return;  // a pinch zooms only a scoped view
    const float d = glm::distance(fingers_[0].at, fingers_[1].at) * u;
    // One step per event at most. The baseline moves by one step and not to d, so leftover travel
    // counts towards the next: with a step of 40, say, and a baseline of 200, d = 250 zooms once
    // and leaves 10 over.
    if (d - pinchFrom_ >= kPinchStep) {
      in->stepZoom(1);
      pinchFrom_ += kPinchStep;
    } else if (pinchFrom_ - d >= kPinchStep) {
      // Never out of the scope: the widest level is as far as a pinch goes.
      if (view->viewZoomLevel() > 1) in->stepZoom(-1);
      // Moved even when the widest level allowed no zoom, so spreading the fingers again zooms in
      // after one step instead of first making up the whole pinch.
      pinchFrom_ -= kPinchStep;
    }
  } else if (kind == "stick") {
    glm::vec2 off = (pixel - downAt_) * u;
    const float r = radius > 0.0f ? radius : 1.0f;
    // Cuts the push to the rim and keeps its direction: with radius 100, (300, 400) is 500 long
    // and becomes (60, 80), a push of (0.6, 0.8).
    if (glm::length(off) > r) off *= r / glm::length(off);
    push_ = off / r;
    // The input layer gets the upward part first and the sideways part second.
    in->setTouchMove({push_.y, push_.x});
    const glm::vec2 knobAt = downAt_ + off / u;
    placeAt(knob.get(), &knobAt, knobRest_);
  } else if (kind == "zoom") {
    PlayerView* view = in->activeView();
    auto* rect = getComponent<UiRect>();
    if (!view || !rect || view->viewZoomLevels() == 0) return;
    const Rect r = rect->screenRect(screenOf(engine()));
    const float h = std::max(r.size().y, 1.0f);
    const float t = std::clamp((pixel.y - r.min.y) / h, 0.0f, 1.0f);
    const int n = view->viewZoomLevels();
    // Levels run from 1 at the bottom to n at the top, so a drag here cannot leave the scope. With
    // 4 levels, halfway up gives lround(1.5) = 2, so level 3.
    const int level = 1 + static_cast<int>(std::lround(t * static_cast<float>(n - 1)));
    if (level != view->viewZoomLevel()) in->setZoomLevel(level);
  }
}

void TouchControl::fingerUp(int id) {
  auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; });
  if (it == fingers_.end()) return;
  if (fingers_.size() == 1) {
    release();
    return;
  }
  // The finger left behind goes on as a single one from its last position, so the look does not
  // jump.
  fingers_.erase(it);
}

void TouchControl::placeZoomKnob(int level, int levels) {
  GameObject* k = knob.get();
  auto* rect = getComponent<UiRect>();
  auto* knobRect = k ? k->getComponent<UiRect>() : nullptr;
  if (!knobRect || !rect || levels < 1) return;
  // The reverse of the zoom case in fingerMove: level 3 of 4 sits 2/3 of the way up. A level of 0
  // is placed as 1, and a lone level goes in the middle, which also avoids dividing by 0.
  const float t = levels > 1 ? static_cast<float>(std::clamp(level, 1, levels) - 1) / (levels - 1) : 0.5f;
  const Rect r = rect->screenRect(screenOf(engine()));
  const glm::vec2 at{(r.min.x + r.max.x) * 0.5f, r.min.y + t * r.size().y};
  knobRect->setPivotPosition(at);
}

// --- TouchControls --------------------------------------------------------------------------

bool TouchControls::showing() const {
  for (const Ref<GameObject>& o : hideWhile) {
    if (o && o->activeInHierarchy()) return false;
  }
  if (const auto* ads = engine().services().find<ads::AdsService>(); ads && ads->fullScreen()) return false;
  // Before the hunt begins (the intro's camera has the screen) and after it ends, no controls.
  const InputActions* in = inputOf(engine());
  PlayerView* view = in ? in->activeView() : nullptr;
  if (!view || !view->viewHunting()) return false;
  return !player || view->viewObject().root() == player.get();
}

void TouchControls::place() {
  const bool shown = showing();
  const InputActions* in = inputOf(engine());
  PlayerView* view = in ? in->activeView() : nullptr;
  const int level = view ? view->viewZoomLevel() : 0;
  for (const auto& child : object().children()) {
    auto* control = child->getComponent<TouchControl>();
    const bool want = shown && (!control || !control->scopedOnly || level > 0);
    if (child->activeSelf() != want) child->setActive(want);
    // view cannot be null here: want needs shown, and showing is false without an active view.
    if (want && control && control->kind == "zoom") control->placeZoomKnob(level, view->viewZoomLevels());
  }
}

// --- TouchInput -----------------------------------------------------------------------------

TouchInput::TouchInput(Engine& engine) : engine_(&engine) {}

TouchInput::~TouchInput() { *alive_ = false; }

bool TouchInput::isDown(int id) const {
  return std::any_of(posted_.begin(), posted_.end(), [&](const Posted& p) { return p.id == id; });
}

// Checked against posted_ and not fingers_, so a down and its up can both be accepted before
// either is carried out. On false, why is set and nothing is queued.
bool TouchInput::post(const FingerEvent& e, std::string& why) {
  const glm::vec2 screen = screenOf(*engine_);
  const bool down = isDown(e.id);
  if (e.kind == FingerEvent::Kind::Down && down) {
    why = "finger " + std::to_string(e.id) + " is already down";
    return false;
  }
  if (e.kind != FingerEvent::Kind::Down && !down) {
    why = "finger " + std::to_string(e.id) + " is not down";
    return false;
  }
  // Written as a negated range test so that NaN is refused too. A lift is exempt because its pixel
  // is replaced below by the finger's last place.
  if (e.kind != FingerEvent::Kind::Up &&
      !(e.pixel.x >= 0.0f && e.pixel.y >= 0.0f && e.pixel.x < screen.x && e.pixel.y < screen.y)) {
    why = "(" + formatFloat(e.pixel.x) + ", " + formatFloat(e.pixel.y) + ") is off the screen (" +
          std::to_string(engine_->screenWidth()) + "x" + std::to_string(engine_->screenHeight()) + ")";
    return false;
  }
  auto it = std::find_if(posted_.begin(), posted_.end(), [&](const Posted& p) { return p.id == e.id; });
  FingerEvent queued = e;
  if (e.kind == FingerEvent::Kind::Down) {
    posted_.push_back({e.id, e.pixel});
  } else if (e.kind == FingerEvent::Kind::Move) {
    it->at = e.pixel;
  } else {
    queued.pixel = it->at;
    posted_.erase(it);
  }
  queue_.push_back(queued);
  // Only the event that finds the queue empty asks for a drain; those after it are taken in the
  // same run.
  if (queue_.size() == 1) {
    // The call may run after this object is gone; the weak pointer then no longer locks and drain
    // is skipped.
    std::weak_ptr<bool> alive = alive_;
    engine_->post([this, alive] {
      if (alive.lock()) drain();
    });
  }
  return true;
}

void TouchInput::drain() {
  std::vector<FingerEvent> events;
  // Swapped out first, so an event posted by a handler goes into a fresh queue with its own drain
  // and does not disturb this loop.
  events.swap(queue_);
  for (const FingerEvent& e : events) take(e);
}

TouchControl* TouchInput::controlAt(glm::vec2 pixel, const gfx::PointerTarget& under) const {
  TouchControl* hit = nullptr;
  const glm::vec2 screen = screenOf(*engine_);
  gfx::walkUi(*engine_, [&](GameObject& o) {
    auto* control = o.getComponent<TouchControl>();
    auto* rect = o.getComponent<UiRect>();
    if (!control || !rect || !control->enabled() || !rect->screenRect(screen).contains(pixel)) return;
    const GameObject* group = o.parent();
    // Controls in a TouchControls group go by showing alone, and pictures over them are ignored. A
    // control outside one gives way to a covering picture, unless that picture is the control's
    // own or lies inside it.
    const auto* controls = group ? group->getComponent<TouchControls>() : nullptr;
    if (controls && !controls->showing()) return;
    if (!controls && under.kind == gfx::PointerTarget::Kind::Covered) {
      bool own = false;
      for (const GameObject* p = under.object; p && !own; p = p->parent()) own = p == &o;
      if (!own) return;  // a panel lies over it
    }
    hit = control;
  });
  return hit;
}

TouchControl* TouchInput::controlOf(int id) const {
  for (const Finger& f : fingers_) {
    if (f.id == id && f.owner == Owner::Control) return dynamic_cast<TouchControl*>(f.control.get());
  }
  return nullptr;
}

TouchInput::Finger TouchInput::claim(const FingerEvent& e) {
  if (InputActions* in = inputOf(*engine_)) in->setDevice(InputActions::Device::Touch);
  Finger f{e.id, Owner::Nothing, {}};
  if (pressAdAt(*engine_, e.pixel)) {
    f.owner = Owner::Ad;
    return f;
  }
  using Kind = gfx::PointerTarget::Kind;
  const gfx::PointerTarget t = gfx::pointerTargetAt(*engine_, e.pixel);
  const bool interfaceControl =
      t.kind == Kind::Button || t.kind == Kind::Toggle || t.kind == Kind::Slider || t.kind == Kind::Link;
  if (!interfaceControl) {
    if (TouchControl* c = controlAt(e.pixel, t)) {
      // A control that refuses the finger still ends the search: the finger belongs to nobody and
      // does not reach a list underneath.
      if (c->fingerDown(e.id, e.pixel)) {
        f.owner = Owner::Control;
        f.control = c->ref();
      }
      return f;
    }
  }
  // The interface's controls and lists (a drag may start between rows), one finger at a time as
  // the mouse.
  if ((interfaceControl || t.list) && pointerFinger_ < 0) {
    f.owner = Owner::Pointer;
    pointerFinger_ = e.id;
    pointer_.down(*engine_, e.pixel);
  }
  return f;
}

void TouchInput::take(const FingerEvent& e) {
  auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == e.id; });
  if (e.kind == FingerEvent::Kind::Down) {
    if (it == fingers_.end()) fingers_.push_back(claim(e));
    return;
  }
  if (it == fingers_.end()) return;
  // Copied because erase ends the iterator, and the owner is still needed to pass the lift on.
  Finger f = *it;
  if (e.kind == FingerEvent::Kind::Up) fingers_.erase(it);
  switch (f.owner) {
    case Owner::Pointer:
      if (e.kind == FingerEvent::Kind::Move) {
        pointer_.move(*engine_, e.pixel);
      } else {
        pointer_.up(*engine_, e.pixel);
        pointerFinger_ = -1;
      }
      break;
    case Owner::Control:
      if (auto* c = dynamic_cast<TouchControl*>(f.control.get())) {
        if (e.kind == FingerEvent::Kind::Move) {
          // Moves stop while the control is inactive, but the lift is passed on regardless;
          // fingerUp ignores a finger that release has already cleared.
          if (c->isActiveAndEnabled()) c->fingerMove(e.id, e.pixel);
        } else {
          c->fingerUp(e.id);
        }
      }
      break;
    case Owner::Ad:
    case Owner::Nothing:
      break;
  }
}

TouchInput* touchOf(const Engine& engine) { return engine.services().find<TouchInput>(); }

void registerTouchTypes(Registry& registry) {
  auto control = registry.component<TouchControl>("TouchControl");
  control.field("kind", &TouchControl::kind)
                      .field("knob", &TouchControl::knob)
                      .field("base", &TouchControl::base)
                      .field("radius", &TouchControl::radius)
                      .field("scopedOnly", &TouchControl::scopedOnly);
  control.info().validate = [](const Component& c) -> std::string {
    const auto& t = static_cast<const TouchControl&>(c);
    if (std::find(std::begin(kKinds), std::end(kKinds), t.kind) == std::end(kKinds))
      return "kind " + jsonQuote(t.kind) + " is none of look, stick, fire, scope, zoom, reload";
    // The negated test catches NaN as well as 0 and below; isfinite catches infinity.
    if (!(t.radius > 0.0f) || !std::isfinite(t.radius))
      return "radius " + formatFloat(t.radius) + " must be above 0";
    return {};
  };
  registry.component<TouchControls>("TouchControls")
      .field("hideWhile", &TouchControls::hideWhile)
      .field("player", &TouchControls::player);
}

}  // namespace bf
