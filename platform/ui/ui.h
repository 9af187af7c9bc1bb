#pragma once
// User-interface parts. They hold state and layout and work without drawing; the renderer draws
// them. Layout is anchors against a reference resolution: a Canvas at the root scales its
// reference size to the screen, and every UiRect places itself inside its parent's rectangle.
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
  float matchWidthOrHeight = 0.5f;  // 0 width, 1 height, between: log-average
  int sortingOrder = 0;
  // Pixels per reference unit on a screen of that size.
  float scaleFor(glm::vec2 screen) const;
};

class UiRect : public Component {
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 anchoredPosition{0.0f};  // reference units from the anchors to the pivot
  glm::vec2 sizeDelta{100.0f, 100.0f};

  // The rectangle on a screen of the given size, in pixels.
  Rect screenRect(glm::vec2 screen) const;
  Rect screenRect() const;
  glm::vec2 pivotPosition() const;  // pixels, current screen
  // Moves the pivot to a pixel position (what setting a UI image's position does).
  void setPivotPosition(glm::vec2 pixels);
  float scale(glm::vec2 screen) const;  // of the canvas above

 private:
  Rect parentRect(glm::vec2 screen) const;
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
