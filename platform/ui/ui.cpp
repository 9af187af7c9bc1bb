/*
 * Turns anchors, pivots and offsets in reference units into pixel rectangles, and runs the presses
 * of buttons. A rectangle asks its parent for that one's layout rectangle, up to a canvas, whose
 * safe area ends the recursion, and multiplies its own units by the scale of the nearest canvas.
 * screenRect starts from layoutRect and widens backdrops; children build on layoutRect, so the
 * widening never shifts them. Nothing is cached, so a changed field or screen size shows in the
 * next call.
 */
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/ui/ui_widgets.h"

namespace bf {

Rect Canvas::safeRect(glm::vec2 screen) const {
  const Engine::Insets& in = engine().safeArea();
  Rect r{{static_cast<float>(in.left), static_cast<float>(in.bottom)},
         {screen.x - static_cast<float>(in.right), screen.y - static_cast<float>(in.top)}};
  // Insets that leave no room (a screen made smaller after they were set) give way.
  if (r.max.x - r.min.x < 1.0f) r.min.x = 0.0f, r.max.x = screen.x;
  if (r.max.y - r.min.y < 1.0f) r.min.y = 0.0f, r.max.y = screen.y;
  return r;
}

float Canvas::scaleFor(glm::vec2 screen) const {
  // A reference without a size gives one pixel per unit instead of a division by zero. Otherwise
  // the tighter side decides: 1280 by 720 on a bare 2400 by 1080 screen gives min(1.875, 1.5) =
  // 1.5.
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
  const glm::vec2 safe = safeRect(screen).size();
  return std::min(safe.x / referenceResolution.x, safe.y / referenceResolution.y);
}

static glm::vec2 screenOf(const Component& c) {
  return {static_cast<float>(c.engine().screenWidth()), static_cast<float>(c.engine().screenHeight())};
}

float UiRect::scale(glm::vec2 screen) const {
  // The search starts at the object itself, so a rectangle on the canvas's own object takes that
  // canvas's scale.
  for (GameObject* o = gameObject(); o; o = o->parent()) {
    if (auto* canvas = o->getComponent<Canvas>()) return canvas->scaleFor(screen);
  }
  return 1.0f;
}

Rect UiRect::parentRect(glm::vec2 screen) const {
  GameObject* p = object().parent();
  if (!p) return {{0.0f, 0.0f}, screen};
  // The canvas is asked before a UiRect on the same object: that UiRect's layout is the whole
  // screen, but the children belong in the safe area.
  if (auto* canvas = p->getComponent<Canvas>()) return canvas->safeRect(screen);
  if (auto* r = p->getComponent<UiRect>()) return r->layoutRect(screen);
  // A parent without a rectangle stands for the whole canvas: the safe area of the one above.
  for (GameObject* o = p->parent(); o; o = o->parent())
    if (auto* canvas = o->getComponent<Canvas>()) return canvas->safeRect(screen);
  return {{0.0f, 0.0f}, screen};
}

bool UiRect::spansCanvas(int axis) const {
  // The comparisons are exact, so an offset of a fraction of a unit is enough to make it an
  // ordinary rectangle. One parent on the way up that does not span ends the answer as false.
  if (anchorMin[axis] != 0.0f || anchorMax[axis] != 1.0f || sizeDelta[axis] != 0.0f || anchoredPosition[axis] != 0.0f)
    return false;
  GameObject* p = object().parent();
  if (!p) return false;
  if (p->getComponent<Canvas>()) return true;
  auto* r = p->getComponent<UiRect>();
  return r && r->spansCanvas(axis);
}

Rect UiRect::screenRect(glm::vec2 screen) const {
  Rect r = layoutRect(screen);
  const GameObject& o = object();
  // Only plain backdrops reach under the insets: an image, never a text or a control.
  if (!o.getComponent<Image>() || o.getComponent<Canvas>() || o.getComponent<Text>() || o.getComponent<RichText>() || o.getComponent<Button>() ||
      o.getComponent<Toggle>() || o.getComponent<Slider>() || o.getComponent<ScrollRect>())
    return r;
  const bool spans[2] = {spansCanvas(0), spansCanvas(1)};
  // An image that spans neither way is left alone, even where it happens to touch the safe area's
  // edge.
  if (!spans[0] && !spans[1]) return r;
  Rect safe = r;
  for (GameObject* p = o.parent(); p; p = p->parent())
    if (auto* canvas = p->getComponent<Canvas>()) {
      safe = canvas->safeRect(screen);
      break;
    }
  for (int axis = 0; axis < 2; ++axis) {
    // Across the canvas: out to both edges. The other way, a bar (a letterbox, a header) that
    // meets the safe area's edge goes on to the screen's.
    if (spans[axis] || std::abs(r.min[axis] - safe.min[axis]) < 0.5f) r.min[axis] = 0.0f;
    if (spans[axis] || std::abs(r.max[axis] - safe.max[axis]) < 0.5f) r.max[axis] = screen[axis];
  }
  return r;
}

Rect UiRect::layoutRect(glm::vec2 screen) const {
  if (object().getComponent<Canvas>()) return {{0.0f, 0.0f}, screen};
  Rect p = parentRect(screen);
  float s = scale(screen);
  // For example, with a parent from 0 to 1920, scale 1.5, both anchors and the pivot at 1,
  // position -20 and size 100: the anchors meet at 1920, the size is 150, the pivot stands at
  // 1890, and the rectangle runs from 1740 to 1890.
  glm::vec2 amin = p.min + anchorMin * p.size();
  glm::vec2 amax = p.min + anchorMax * p.size();
  glm::vec2 size = (amax - amin) + sizeDelta * s;
  glm::vec2 pivotPos = amin + (amax - amin) * pivot + anchoredPosition * s;
  Rect r;
  r.min = pivotPos - size * pivot;
  r.max = r.min + size;
  return r;
}

Rect UiRect::screenRect() const { return screenRect(screenOf(*this)); }

glm::vec2 UiRect::pivotPosition() const {
  Rect r = screenRect();
  return r.min + r.size() * pivot;
}

void UiRect::setPivotPosition(glm::vec2 pixels) {
  glm::vec2 screen = screenOf(*this);
  float s = scale(screen);
  if (s <= 0.0f) return;
  // The move is relative, in reference units: 30 pixels to the right at scale 1.5 add 20. The
  // anchors stay as they are.
  anchoredPosition += (pixels - pivotPosition()) / s;
}

glm::vec3 uiPosition(const GameObject& object) {
  if (auto* r = object.getComponent<UiRect>()) {
    glm::vec2 p = r->pivotPosition();
    return {p.x, p.y, 0.0f};
  }
  return object.position();
}

void setUiPosition(GameObject& object, glm::vec3 pixels) {
  if (auto* r = object.getComponent<UiRect>()) {
    r->setPivotPosition({pixels.x, pixels.y});
    return;
  }
  object.setPosition(pixels);
}

bool Button::press(std::string& reason) {
  // The checks run before any binding, and the first that fails gives the reason, so a refused
  // press has no effect.
  if (!object().activeInHierarchy()) {
    reason = object().path() + " is not active in the hierarchy";
    return false;
  }
  if (!interactable) {
    reason = "the button of " + object().path() + " is not interactable";
    return false;
  }
  if (!enabled()) {
    reason = "the button of " + object().path() + " is disabled";
    return false;
  }
  runBindings(*this, onClick, Value(), "Button");
  return true;
}

void registerUiTypes(Registry& registry) {
  registry.component<Canvas>("Canvas")
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("sortingOrder", &Canvas::sortingOrder);
  registry.component<UiRect>("UiRect")
      .field("anchorMin", &UiRect::anchorMin)
      .field("anchorMax", &UiRect::anchorMax)
      .field("pivot", &UiRect::pivot)
      .field("anchoredPosition", &UiRect::anchoredPosition)
      .field("sizeDelta", &UiRect::sizeDelta);
  registry.component<Text>("Text")
      .field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("color", &Text::color)
      .field("alignment", &Text::alignment);
  registry.component<Image>("Image")
      .field("picture", &Image::picture)
      .field("color", &Image::color)
      .field("fillAmount", &Image::fillAmount)
      .field("fillMethod", &Image::fillMethod);
  auto button = registry.component<Button>("Button").field("interactable", &Button::interactable);
  // Filled in by hand since a list of bindings is read as descriptions and cannot be set; the
  // bindings function hands out the button's own list, not a copy.
  FieldInfo onClick;
  onClick.name = "onClick";
  onClick.type = {FieldKind::Bindings};
  onClick.settable = false;
  onClick.bindings = [](Component* c) { return &static_cast<Button*>(c)->onClick; };
  onClick.get = [](Component* c) {
    ValueList out;
    for (const auto& b : static_cast<Button*>(c)->onClick) out.push_back(b.describe());
    return Value(out);
  };
  button.info().fields.push_back(std::move(onClick));
}

}  // namespace bf
