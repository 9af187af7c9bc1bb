/*
 * Finds the topmost interface part under a pixel and turns a pointer's press, movement, release
 * and wheel into calls on that part. pointerTargetAt is the shared hit test: fingerReaches asks it
 * about a control's centre, buttonAt about buttons, and Pointer at the press and again at the
 * release. Between down and up, Pointer keeps references to the slider, the list and the waiting
 * press, so later events go to the parts first taken. Calls come as down, then moves, then up;
 * move and up do nothing while no press is held.
 */
#include "platform/window/pointer.h"

#include <algorithm>

#include "platform/ads/ads.h"
#include "platform/scene/engine.h"
#include "platform/input/input.h"
#include "platform/ui/ui_walk.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "platform/window/window.h"

namespace bf::gfx {

namespace {

glm::vec2 screenOf(const Engine& engine) {
  return {static_cast<float>(std::max(engine.screenWidth(), 1)),
          static_cast<float>(std::max(engine.screenHeight(), 1))};
}

ScrollRect* listAbove(const GameObject& o, glm::vec2 screen, glm::vec2 pixel, bool includeSelf) {
  for (const GameObject* p = includeSelf ? &o : o.parent(); p; p = p->parent()) {
    auto* list = p->getComponent<ScrollRect>();
    auto* rect = p->getComponent<UiRect>();
    if (list && list->enabled() && rect && rect->screenRect(screen).contains(pixel)) {
      return list;
    }
  }
  return nullptr;
}

}  // namespace

// Leaves clip untouched when it returns false. The object itself is skipped, so a list is not
// clipped by its own viewport here.
bool clipRectOf(const GameObject& object, glm::vec2 screen, Rect& clip) {
  bool any = false;
  for (const GameObject* p = object.parent(); p; p = p->parent()) {
    auto* list = p->getComponent<ScrollRect>();
    auto* rect = p->getComponent<UiRect>();
    if (!list || !list->enabled() || !rect) continue;
    Rect r = rect->screenRect(screen);
    if (!any) {
      clip = r;
      any = true;
    } else {
      clip.min = glm::max(clip.min, r.min);
      clip.max = glm::min(clip.max, r.max);
    }
  }
  // Viewports that do not overlap would leave max below min: spans of 0 to 100 and 150 to 200 give
  // min 150, max 100. Raising max to 150 makes the rectangle empty instead of inverted.
  if (any) clip.max = glm::max(clip.max, clip.min);
  return any;
}

// The walk goes in drawing order and each hit replaces the one before, so the one left at the end
// is the topmost.
PointerTarget pointerTargetAt(Engine& engine, glm::vec2 pixel) {
  PointerTarget hit;
  const GameObject* hitObject = nullptr;
  ScrollRect* lastList = nullptr;  // for a pixel over a list but no part of it
  glm::vec2 screen = screenOf(engine);
  walkUi(engine, [&](GameObject& o) {
    auto* rect = o.getComponent<UiRect>();
    if (!rect || !rect->screenRect(screen).contains(pixel)) return;
    Rect clip;
    if (clipRectOf(o, screen, clip) && !clip.contains(pixel)) return;  // scrolled out of view
    if (auto* list = o.getComponent<ScrollRect>(); list && list->enabled()) lastList = list;
    PointerTarget t;
    // No check of interactable here: a button that cannot be pressed still takes the pixel and so
    // shields what lies below it. pressNow asks later.
    if (auto* button = o.getComponent<Button>()) {
      t.kind = PointerTarget::Kind::Button;
      t.button = button;
    } else if (auto* toggle = o.getComponent<Toggle>()) {
      t.kind = PointerTarget::Kind::Toggle;
      t.toggle = toggle;
    } else if (auto* slider = o.getComponent<Slider>()) {
      t.kind = PointerTarget::Kind::Slider;
      t.slider = slider;
    } else if (auto* text = o.getComponent<RichText>(); text && text->enabled() && !text->linkAt(pixel).empty()) {
      t.kind = PointerTarget::Kind::Link;
      t.text = text;
      t.link = text->linkAt(pixel);
    } else {
      auto* image = o.getComponent<Image>();
      // A disabled or fully transparent picture, or no picture at all, lets the pixel through to
      // what was found before.
      if (!image || !image->enabled() || image->color.a <= 0.0f) return;
      // A picture inside a control is part of the control; any other covers what is below.
      t.kind = PointerTarget::Kind::Covered;
      // The nearest control above the picture wins: continue climbs on past plain parents, break
      // ends at the first control.
      for (GameObject* p = o.parent(); p; p = p->parent()) {
        if (auto* b = p->getComponent<Button>()) {
          t.kind = PointerTarget::Kind::Button;
          t.button = b;
        } else if (auto* tg = p->getComponent<Toggle>()) {
          t.kind = PointerTarget::Kind::Toggle;
          t.toggle = tg;
        } else if (auto* s = p->getComponent<Slider>()) {
          t.kind = PointerTarget::Kind::Slider;
          t.slider = s;
        } else {
          continue;
        }
        break;
      }
    }
    t.object = &o;
    hit = t;
    hitObject = &o;
  });
  // Taken from the part that was hit, so a dialog's picture over a list does not scroll that list.
  // lastList serves only when nothing was hit.
  hit.list = hitObject ? listAbove(*hitObject, screen, pixel, true) : lastList;
  return hit;
}

bool fingerReaches(Engine& engine, const Component& control, std::string& reason) {
  const GameObject& o = control.object();
  auto* rect = o.getComponent<UiRect>();
  if (!rect) return true;
  if (const ads::AdsService* ads = engine.services().find<ads::AdsService>(); ads && ads->fullScreen()) {
    reason = "a full-screen ad lies over " + o.path();
    return false;
  }
  Rect r = rect->screenRect(screenOf(engine));
  PointerTarget t = pointerTargetAt(engine, (r.min + r.max) * 0.5f);
  // A covering image carries no control pointer, so hit is null there and cannot equal the
  // control.
  const Component* hit = t.button ? static_cast<const Component*>(t.button)
                         : t.toggle ? static_cast<const Component*>(t.toggle)
                         : t.slider ? static_cast<const Component*>(t.slider)
                                    : static_cast<const Component*>(t.text);
  if (hit == &control) return true;
  reason = "a finger at the centre of " + o.path() + " would land on " +
           (t.object ? t.object->path() : std::string("nothing (it is out of view)"));
  return false;
}

void Pointer::pressNow(const PointerTarget& t) {
  std::string reason;
  switch (t.kind) {
    case PointerTarget::Kind::Button:
      if (t.button->object().activeInHierarchy() && t.button->interactable) t.button->press(reason);
      break;
    case PointerTarget::Kind::Toggle:
      t.toggle->press(reason);
      break;
    case PointerTarget::Kind::Link:
      if (t.text->isActiveAndEnabled()) t.text->clickLink(t.link);
      break;
    default:
      break;
  }
}

void Pointer::down(Engine& engine, glm::vec2 pixel) {
  held_ = true;
  if (InputActions* in = inputOf(engine)) in->setHeldControl(buttonAt(engine, pixel));
  downAt_ = pixel;
  list_ = {};
  slider_ = {};
  pending_ = {};
  PointerTarget t = pointerTargetAt(engine, pixel);
  if (t.kind == PointerTarget::Kind::Slider) {
    slider_ = t.slider->ref();
    t.slider->pointerAt(pixel);
    return;
  }
  if (t.list) {
    t.list->pointerDown(pixel);
    // Kept only if the list took up the drag; otherwise later moves do not reach it.
    if (t.list->dragging()) list_ = t.list->ref();
  }
  bool pressable = t.kind == PointerTarget::Kind::Button || t.kind == PointerTarget::Kind::Toggle ||
                   t.kind == PointerTarget::Kind::Link;
  if (!pressable) return;
  if (!t.list) {
    pressNow(t);
    return;
  }
  pending_ = t.button ? t.button->ref() : t.toggle ? t.toggle->ref() : t.text->ref();
  pendingLink_ = t.link;
}

void Pointer::move(Engine& engine, glm::vec2 pixel) {
  if (!held_) return;
  if (InputActions* in = inputOf(engine)) in->setHeldControl(buttonAt(engine, pixel));
  if (auto* s = dynamic_cast<Slider*>(slider_.get())) {
    s->pointerAt(pixel);
    return;
  }
  // Dropped for good: moving back does not restore the press. An offset of (6, 8) is exactly 10
  // pixels and keeps it; (6, 9) is about 10.8 and loses it.
  if (pending_ && glm::length(pixel - downAt_) > kDragSlop) pending_ = {};
  if (auto* list = dynamic_cast<ScrollRect*>(list_.get())) list->pointerMove(pixel);
}

void Pointer::up(Engine& engine, glm::vec2 pixel) {
  if (!held_) return;
  // The last position counts as a move first, so a release far from the press still cancels it and
  // still drags the list.
  move(engine, pixel);
  held_ = false;
  if (InputActions* in = inputOf(engine)) in->setHeldControl(nullptr);
  if (auto* list = dynamic_cast<ScrollRect*>(list_.get())) list->pointerUp(pixel);
  list_ = {};
  slider_ = {};
  Component* pending = pending_.get();
  pending_ = {};
  if (!pending) return;
  // Still the part under the finger when it lifts: the press counts.
  PointerTarget t = pointerTargetAt(engine, pixel);
  // Hit tested afresh, since the list may have moved or something may have opened on top since the
  // press.
  Component* now = t.button ? static_cast<Component*>(t.button)
                   : t.toggle ? static_cast<Component*>(t.toggle)
                              : static_cast<Component*>(t.text);
  if (now != pending) return;
  // Two links in one text share the same component, so the names must match too.
  if (t.kind == PointerTarget::Kind::Link && t.link != pendingLink_) return;
  pressNow(t);
}

void Pointer::wheel(Engine& engine, glm::vec2 pixel, float notches) {
  PointerTarget t = pointerTargetAt(engine, pixel);
  if (t.list) t.list->wheel(notches);
}

}  // namespace bf::gfx

namespace bf {

Button* buttonAt(Engine& engine, glm::vec2 pixel) {
  gfx::PointerTarget t = gfx::pointerTargetAt(engine, pixel);
  return t.kind == gfx::PointerTarget::Kind::Button ? t.button : nullptr;
}

}  // namespace bf
