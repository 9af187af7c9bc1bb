#pragma once
// User-interface parts. They hold state and layout and work without drawing; the renderer draws
// them. Layout is anchors against a reference resolution: a Canvas at the root fits its reference
// size inside the screen's safe area (the screen less the platform's insets), and every UiRect
// places itself inside its parent's rectangle, the canvas's being that safe area. A backdrop that
// fills its canvas is drawn out to the screen's edges all the same.
//
// Screen coordinates are pixels, x to the right and y upwards from the lower-left corner. A UI
// object's position (GameObject::position is not used for UI) is its pivot in those pixels.
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/binding.h"
#include "platform/scene/object.h"
#include "platform/scene/value.h"

namespace bf {

class Registry;

struct Rect {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  glm::vec2 size() const { return max - min; }
  bool contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class Canvas : public Component {
 public:
  glm::vec2 referenceResolution{1280.0f, 720.0f};
  int sortingOrder = 0;
  // Pixels per reference unit on a screen of that size: the largest that fits the reference
  // rectangle inside the safe area, so that on the wide phone screens texts and controls are
  // sized by the screen's height, and on a squarer screen (4:3) by its width.
  float scaleFor(glm::vec2 screen) const;
  // The screen less the engine's safe-area insets (never less than a pixel each way).
  Rect safeRect(glm::vec2 screen) const;
};

class UiRect : public Component {
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 anchoredPosition{0.0f};  // reference units from the anchors to the pivot
  glm::vec2 sizeDelta{100.0f, 100.0f};

  // The rectangle on a screen of the given size, in pixels, as drawn: a backdrop (an image, no
  // text or control) stretched across its canvas reaches the screen's edges that way, and the
  // way across it wherever it meets the safe area's edge (a letterbox bar, a header).
  Rect screenRect(glm::vec2 screen) const;
  Rect screenRect() const;
  // The rectangle its children are laid out in: the drawn one short of a backdrop's bleed.
  Rect layoutRect(glm::vec2 screen) const;
  glm::vec2 pivotPosition() const;  // pixels, current screen
  // Moves the pivot to a pixel position (what setting a UI image's position does).
  void setPivotPosition(glm::vec2 pixels);
  float scale(glm::vec2 screen) const;  // of the canvas above
  // The rectangle it is laid out in: its parent's layout rectangle, or the canvas's safe area.
  Rect parentRect(glm::vec2 screen) const;

 private:
  // Stretched over the whole canvas along that axis (0 x, 1 y), through parents that are.
  bool spansCanvas(int axis) const;
};

class Text : public Component {
 public:
  std::string text;
  int fontSize = 32;
  glm::vec4 color{1.0f};
  std::string alignment = "center";  // left, center, right (horizontal; vertically centred)
};

class Image : public Component {
 public:
  std::string picture;  // name of a generated picture; empty draws a plain rectangle
  glm::vec4 color{1.0f};
  float fillAmount = 1.0f;           // 0..1, cuts the image from its fill origin
  std::string fillMethod = "none";   // none, horizontal, vertical, radial
};

class Button : public Component {
 public:
  bool interactable = true;
  std::vector<Binding> onClick;
  // Runs the bound operations as a press of the control does; false (with a reason) when the
  // control cannot be pressed now.
  bool press(std::string& reason);
};

// Immediate labels drawn this frame (score pop-ups and the like); cleared after rendering.
struct ImmediateLabel {
  Rect rect;
  std::string text;
  int fontSize = 24;
  glm::vec4 color{1.0f};
  std::string alignment = "center";
};

// Pixel position of a UI object's pivot, or its world position when it is no UI object.
glm::vec3 uiPosition(const GameObject& object);
void setUiPosition(GameObject& object, glm::vec3 pixels);

void registerUiTypes(Registry& registry);

}  // namespace bf
