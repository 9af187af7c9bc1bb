#pragma once
// The player's pointer over the interface (mouse, or a finger through the mouse events SDL makes
// of touches): what lies under it, and a press, drag, release or wheel turn handed to the part
// that takes it. Buttons and toggles outside scrolling lists act on the press, as before; inside
// a list they act on the release unless the finger dragged the list meanwhile, so that a drag
// that starts on a row does not press it.
#include <string>

#include <glm/vec2.hpp>

#include "platform/core/handle.h"
#include "platform/ui/ui.h"

namespace bf {
class Engine;
class Component;
class Button;
class Toggle;
class Slider;
class RichText;
class ScrollRect;
}  // namespace bf

namespace bf::gfx {

struct PointerTarget {
  enum class Kind { None, Button, Toggle, Slider, Link, Covered };
  Kind kind = Kind::None;
  Button* button = nullptr;
  Toggle* toggle = nullptr;
  Slider* slider = nullptr;
  RichText* text = nullptr;
  std::string link;
  // The innermost enabled scrolling list whose viewport holds the pixel and the target.
  ScrollRect* list = nullptr;
  // The topmost object under the pixel that took it (a control's own picture, a covering image).
  const GameObject* object = nullptr;
};

// The topmost part under the pixel (origin lower-left), among objects active in the hierarchy and
// inside the viewports of the lists that hold them. A drawn image that belongs to no control
// covers what lies under it.
PointerTarget pointerTargetAt(Engine& engine, glm::vec2 pixel);

// Whether a player's finger put down at the centre of the control's rectangle would press that
// control: false, with what it would land on instead, when a full-screen ad or another part of
// the interface (an open dialog and the dimmed screen behind it) lies over that point. Banners
// do not count: they are laid out clear of controls. A control without a rectangle has no
// place on screen to check and passes.
bool fingerReaches(Engine& engine, const Component& control, std::string& reason);

// The rectangle a part is drawn inside: the intersection of the viewports of the enabled lists
// above it; false when no list is above it.
bool clipRectOf(const GameObject& object, glm::vec2 screen, Rect& clip);

class Pointer {
 public:
  // Pixels a finger may move before a press inside a list becomes a drag of the list.
  static constexpr float kDragSlop = 10.0f;

  void down(Engine& engine, glm::vec2 pixel);
  void move(Engine& engine, glm::vec2 pixel);
  void up(Engine& engine, glm::vec2 pixel);
  void wheel(Engine& engine, glm::vec2 pixel, float notches);
  bool held() const { return held_; }

 private:
  void pressNow(const PointerTarget& target);
  bool held_ = false;
  glm::vec2 downAt_{0.0f};
  Ref<Component> list_;     // the list being dragged
  Ref<Component> slider_;   // the slider being slid
  Ref<Component> pending_;  // a button, toggle or rich text pressed inside a list, until release
  std::string pendingLink_;
};

}  // namespace bf::gfx
