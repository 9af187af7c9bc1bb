#pragma once
// Fingers on the screen. The window's touch events and the drive protocol's `touch` rows both
// hand them to TouchInput::post, which checks them and queues them for the frame's events step
// (step 2, through the main-thread queue). Each finger, as it comes down, is given for its whole
// life to what lies under it:
//   - a full-screen ad, or a banner, takes it (the ad's close, a banner's tap);
//   - a control of the interface (a button, toggle, slider, link or scrolling list) goes to the
//     interface's pointer, one finger at a time, as the mouse's press would;
//   - else the topmost shown touch control whose rectangle holds the point (TouchControl) holds
//     it until it lifts; a finger on nothing is dropped.
// Several fingers are down at once: the thumb on the stick walks while the other looks or fires.
//
// The touch controls, by kind (component TouchControl, field `kind`):
//   look    a drag turns the view (settings "input.touchSensitivity"); a second finger on it
//           while scoped pinches the zoom a level closer or wider each kPinchStep units
//   stick   where the thumb comes down, the stick's ring (`base`) appears and its knob follows
//           the thumb within `radius`: forward and right as far as it is pushed
//   fire    the trigger, held while the finger is down (an automatic gun fires on)
//   scope   a press turns the scope in or out
//   zoom    a slider of the scope's levels: the finger's height along it picks the level (the
//           knob shows it); shown only while scoped
//   reload  a press reloads the gun (the ammunition read-out)
// TouchControls, on the object above a mode's controls, shows them while its player hunts and
// hides them while a panel or a full-screen ad shows; a hidden control lets go what its fingers
// held (the trigger, the stick).
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/scene/object.h"
#include "platform/window/pointer.h"

namespace bf {

class Engine;
class Registry;
class InputActions;

struct FingerEvent {
  enum class Kind { Down, Move, Up };
  Kind kind = Kind::Down;
  int id = 0;
  glm::vec2 pixel{0.0f};  // x right, y up from the lower-left corner
};

class TouchControl : public Component {
 public:
  static constexpr float kPinchStep = 60.0f;  // reference units of a pinch a zoom level takes
  std::string kind = "look";
  Ref<GameObject> knob;
  Ref<GameObject> base;
  float radius = 80.0f;  // reference units
  bool scopedOnly = false;

  // False when it takes no more fingers (one holds it already, and it is no look area).
  bool fingerDown(int id, glm::vec2 pixel);
  void fingerMove(int id, glm::vec2 pixel);
  void fingerUp(int id);
  // Whether it takes another finger while one holds it (the look area, for a pinch).
  bool takesSecondFinger() const { return kind == "look"; }
  bool held() const { return !fingers_.empty(); }
  // The stick's push, forward and right, -1 to 1 each.
  glm::vec2 push() const { return push_; }
  // The zoom slider's knob at the scope's level of its levels.
  void placeZoomKnob(int level, int levels);

 protected:
  void onStart() override;
  void onDisable() override;

 private:
  struct Finger {
    int id;
    glm::vec2 at;
  };
  InputActions* input() const;
  float unitsPerPixel() const;
  void release();
  std::vector<Finger> fingers_;
  glm::vec2 downAt_{0.0f};
  glm::vec2 push_{0.0f};
  glm::vec2 baseRest_{0.0f};
  glm::vec2 knobRest_{0.0f};
  float pinchFrom_ = 0.0f;  // the fingers' distance where the last zoom step was taken
};

class TouchControls : public Component {
 public:
  std::vector<Ref<GameObject>> hideWhile;
  Ref<GameObject> player;  // the rig whose controls these are; unset: any

  // Whether the controls show now: the player's view hunts, and no panel of hideWhile or
  // full-screen ad shows.
  bool showing() const;

 protected:
  void onStart() override { place(); }
  void onUpdate() override { place(); }

 private:
  void place();
};

class TouchInput {
 public:
  explicit TouchInput(Engine& engine);
  ~TouchInput();
  TouchInput(const TouchInput&) = delete;
  TouchInput& operator=(const TouchInput&) = delete;

  // Checks and queues the event: false, with why, for a finger that is already down (Down), one
  // that is not (Move, Up), or a point off the screen (Down, Move). A finger lifts where it last
  // was: an Up's own point is not read (the drive's `touch up` has none).
  bool post(const FingerEvent& event, std::string& why);
  // Whether the finger is down, counting what is queued.
  bool isDown(int id) const;
  // Fingers down now, as the frame has taken them.
  int fingersHeld() const { return static_cast<int>(fingers_.size()); }
  // What holds the finger now: the touch control, or null (an ad, the interface, nothing).
  TouchControl* controlOf(int id) const;

 private:
  enum class Owner { Nothing, Ad, Pointer, Control };
  struct Finger {
    int id;
    Owner owner;
    Ref<Component> control;
  };
  void drain();
  void take(const FingerEvent& e);
  // Who a finger coming down belongs to, for its life.
  Finger claim(const FingerEvent& e);
  // The topmost touch control that a finger at the pixel reaches: a control of a group that
  // shows, or one on its own that nothing covers (`under` is what the interface has there).
  TouchControl* controlAt(glm::vec2 pixel, const gfx::PointerTarget& under) const;

  Engine* engine_;
  std::vector<FingerEvent> queue_;
  struct Posted {
    int id;
    glm::vec2 at;
  };
  std::vector<Posted> posted_;  // fingers down, queued events counted, and where they are
  std::vector<Finger> fingers_;
  gfx::Pointer pointer_;
  int pointerFinger_ = -1;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The engine's touch input; null when the engine has none.
TouchInput* touchOf(const Engine& engine);

void registerTouchTypes(Registry& registry);

}  // namespace bf
