#pragma once
// The d-pad's focus over the interface: the controls a finger could press now, and the one a
// press of the d-pad moves to from another. ControllerFocus lends these to the input layer, which
// keeps the focus and presses it (input.h); the program adds it after the input service.
#include <vector>

#include <glm/vec2.hpp>

#include "platform/input/input.h"

namespace bf {

class Engine;
class Component;

struct FocusPlace {
  Component* control;  // a Button, Toggle, Slider, or the RichText of a link
  glm::vec2 centre;    // of its drawn rectangle (a link's first box), in screen pixels
  int link = -1;       // the link's index in the rich text's markup
};

// The buttons, toggles and sliders a tap could reach now: shown, interactable, drawn, and the
// topmost part at their centre (not under a dialog or a full-screen ad), in drawing order; and
// the links of rich texts as the renderer last drew them (with no window, none).
std::vector<FocusPlace> focusPlaces(Engine& engine);

// The place nearest `from` in the direction (a unit step: right, left, up or down, y up): among
// those within 60 degrees of it, else among all that lie that way; distance along the direction,
// with sideways distance counting double so that a control straight ahead wins over a nearer one
// off to the side. Null when none lies that way.
const FocusPlace* focusToward(const std::vector<FocusPlace>& places, glm::vec2 from,
                              glm::vec2 direction);

// Where a focus starts when there is none: the place nearest the screen's centre.
const FocusPlace* focusStart(const std::vector<FocusPlace>& places, glm::vec2 screen);

// Where a focus on the control (and link) sits, and whether a tap there would reach it now.
bool focusReaches(Engine& engine, Component& control, int link, glm::vec2& centre);

// The engine's focus navigator, a service: sets itself as the input layer's navigator while it
// lives.
class ControllerFocus : public InputActions::FocusNavigator {
 public:
  explicit ControllerFocus(Engine& engine);
  ~ControllerFocus() override;
  ControllerFocus(const ControllerFocus&) = delete;
  ControllerFocus& operator=(const ControllerFocus&) = delete;

  bool reaches(Component& control, int link) override;
  bool next(Component* from, int fromLink, glm::vec2 direction, Component*& to, int& toLink) override;

 private:
  Engine& engine_;
};

}  // namespace bf
