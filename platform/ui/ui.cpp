#include "platform/ui/ui.h"

#include <cmath>

#include "platform/scene/engine.h"
#include "platform/scene/registry.h"

namespace bf {

float Canvas::scaleFor(glm::vec2 screen) const {
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
  float lw = std::log2(screen.x / referenceResolution.x);
  float lh = std::log2(screen.y / referenceResolution.y);
  return std::exp2(lw + (lh - lw) * matchWidthOrHeight);
}

static glm::vec2 screenOf(const Component& c) {
  return {static_cast<float>(c.engine().screenWidth()), static_cast<float>(c.engine().screenHeight())};
}

float UiRect::scale(glm::vec2 screen) const {
  for (GameObject* o = gameObject(); o; o = o->parent()) {
    if (auto* canvas = o->getComponent<Canvas>()) return canvas->scaleFor(screen);
  }
  return 1.0f;
}

Rect UiRect::parentRect(glm::vec2 screen) const {
  GameObject* p = object().parent();
  if (p && !p->getComponent<Canvas>()) {
    if (auto* r = p->getComponent<UiRect>()) return r->screenRect(screen);
  }
  return {{0.0f, 0.0f}, screen};
}

Rect UiRect::screenRect(glm::vec2 screen) const {
  if (object().getComponent<Canvas>()) return {{0.0f, 0.0f}, screen};
  Rect p = parentRect(screen);
  float s = scale(screen);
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
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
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
