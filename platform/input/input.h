#pragma once
// Input as game actions. The devices (the window's mouse and keys, the drive protocol's `input`
// commands) feed one InputActions per engine; the player's rig takes the actions in its update:
//
//   look    mouse motion in pixels, turned to degrees by the player's look sensitivity (settings
//           "input.lookSensitivity", degrees a pixel, and "input.invertLook"); or an absolute aim
//           at a world point, which turns the active player's view at once
//   fire    presses of the trigger
//   scope   presses that toggle the sniper scope, or an explicit in or out
//   move    forward and right, each -1 to 1, held until changed (keys W A S D, or the drive's move)
//   keys    named presses ("pause", "back"): KeyShortcut components press the on-screen control
//           they stand for
//   held    the interface control under a held pointer, for the interface to draw pressed
//   focus   the interface control a game controller's d-pad has moved to, which A presses
//
// Beside the actions the layer counts what the player has done with each kind of them, and knows
// the device he did it with, so that hints can name that device's controls and go once done.
//
// Presses belong to the frame after they were made: what no one took by the end of that frame's
// updates is dropped (the navigation step of the frame), so a press never fires a later rig. Held
// movement stays until it is changed.
//
// The active player is the view (PlayerView) that became live last and is still live: in the
// hunt, the rig of the running level's mode.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/object.h"

namespace bf {

class Engine;
class Registry;
class Gun;
class Camera;

// What the input layer needs of a player's view: it turns, and it may be asked to look at a point.
class PlayerView {
 public:
  virtual ~PlayerView() = default;
  // Turns the view so that the gun's aim (or the camera) points at the world point; false when it
  // cannot turn (no camera).
  virtual bool AimAt(glm::vec3 point) = 0;
  virtual GameObject& viewObject() = 0;
  // The gun the view fires, or null.
  virtual Gun* viewGun() = 0;
  // Whether the player is hunting now: the pointer is captured only then.
  virtual bool viewHunting() const = 0;
  // The scope's level (0: not scoped) and how many levels it has (0: no scope), for the touch
  // zoom control.
  virtual int viewZoomLevel() const { return 0; }
  virtual int viewZoomLevels() const { return 0; }
};

// The engine's input layer, a service of the engine (services.h): it ends each frame's presses in
// the frame's step 8 (its hook in the frame loop).
class InputActions {
 public:
  explicit InputActions(Engine& engine);
  ~InputActions();
  InputActions(const InputActions&) = delete;
  InputActions& operator=(const InputActions&) = delete;

  // What the player can do, as hints name it.
  enum class Use { Look, Scope, Zoom, Fire, Walk, Pause };
  static constexpr int kUses = 6;
  // The devices whose controls a hint names.
  enum class Device { MouseAndKeys, Touch, Controller };

  // --- settings ---
  static constexpr float kDefaultSensitivity = 0.12f;  // degrees a pixel
  float lookSensitivity() const;
  bool invertLook() const;
  // Degrees a reference unit of a finger's drag (a 720-unit-tall screen), "input.touchSensitivity".
  static constexpr float kDefaultTouchSensitivity = 0.16f;
  float touchSensitivity() const;

  // --- devices ---
  // Mouse motion in window pixels, x right and y down.
  void addLook(glm::vec2 pixels);
  // --- touch (platform/window/touch.h routes the fingers here) ---
  // A finger's drag over the look area in reference units, x right and y down.
  void addTouchLook(glm::vec2 units);
  // The touch stick, forward and right, each -1 to 1; zero when the thumb lifts.
  void setTouchMove(glm::vec2 forwardRight);
  // The scope's level chosen on the zoom control (1 the widest), or a step closer (+) or wider (-).
  void setZoomLevel(int level);
  void stepZoom(int steps);
  void setDevice(Device device) { device_ = device; }
  // The window or the app lost or regained the focus: lost presses the key "focus" (the hunt's
  // shortcut pauses with it) and mutes the sound until the focus is back.
  void setFocus(bool focused);
  bool focused() const { return focused_; }
  void pressFire() {
    ++fire_;
    used(Use::Fire);
  }
  // The trigger held down (an automatic gun fires while it is).
  void setFireHeld(bool held) { fireHeld_ = held; }
  // A reload asked for (the touch read-out of the ammunition).
  void pressReload() { reload_ = true; }
  void toggleScope() {
    scope_ = Scope::Toggle;
    used(Use::Scope);
  }
  void setScope(bool on) {
    scope_ = on ? Scope::In : Scope::Out;
    used(Use::Scope);
  }
  // The drive's held movement, each part clamped to -1..1.
  void setMove(glm::vec2 forwardRight);
  // A movement key held or let go: 'w', 'a', 's', 'd'.
  void setMoveKey(char key, bool down);
  // A named press for the next frame's takers; "back" while a full-screen ad is on screen closes
  // the ad instead.
  void pressKey(std::string name);
  // Turns the active player's view at a point now; false when there is no active player.
  bool aimAt(glm::vec3 point);
  // The interface's control under the held pointer (a mouse button or a finger down), which the
  // interface draws pressed; null when the pointer is up or over no control. The window's
  // pointer sets it as the pointer goes down, moves and lifts.
  void setHeldControl(Component* control) { held_ = control ? control->ref() : Ref<Component>{}; }
  Component* heldControl() const { return held_.get(); }

  // --- the window's mouse and keys, as the interface left them: one table of what they mean ---
  // Motion of the captured pointer, in window pixels (x right, y down).
  // Each of them makes the mouse and keys the device in use again (the hints name them).
  void windowMouseMotion(float dx, float dy) {
    if (dx != 0.0f || dy != 0.0f) device_ = Device::MouseAndKeys;
    addLook({dx, dy});
  }
  // Buttons: 1 left (the trigger, held for an automatic gun), 3 right (the scope).
  void windowMouseButton(int button, bool down);
  // Keys by their lower-case names: "w" "a" "s" "d" walk, "z" the scope, "back" (Escape) and
  // "pause" are pressed as keys. A key held down repeats nothing.
  void windowKey(std::string_view name, bool down, bool repeat);
  // The wheel of the captured pointer, in notches (up positive): the scope a level closer (up)
  // or wider (down), out of it past the widest.
  void windowWheel(float notches);

  // --- the game controller (controller.cpp) ---
  // Buttons and axes go by SDL's names for them, which the window hands over as they come and the
  // drive protocol's `controller` rows use too. Sticks run -1 to 1 with y down, triggers 0 to 1.
  //   left stick walks, right stick looks (dead zone and response curve, "input.controllerSensitivity"
  //   degrees a second at full tilt), right trigger fires (held for an automatic gun), left trigger
  //   scopes while held, shoulders step the zoom, start pauses, b goes back; in the menus the d-pad
  //   moves the focus and a presses the focused control.
  static constexpr float kDefaultControllerSensitivity = 120.0f;  // degrees a second
  static constexpr float kStickDeadZone = 0.15f;  // of the stick's travel, about its centre
  float controllerSensitivity() const;
  // A stick's deflection after its dead zone, 0 inside it, rising from there to 1 at the rim;
  // `curve` shapes it (1 straight, 2 squared: finer small turns).
  static glm::vec2 stickResponse(glm::vec2 stick, float curve);
  // A controller plugged in (or removed: its held sticks, triggers and buttons let go). Either,
  // while a hunter hunts, pauses the hunt.
  void controllerPlugged(bool in);
  bool controllerConnected() const { return controllers_ > 0; }
  // False when no button or axis has that name; the value is clamped to the axis's range.
  bool controllerButton(std::string_view name, bool down);
  bool controllerAxis(std::string_view name, float value);
  // The control the d-pad's focus is on, null when none: shown (and pressed by a) only while the
  // controller is the device in use and a tap could reach it. A link of a rich text is focused as
  // the text and the link's index (focusedLink, else -1).
  Component* focusedControl() const;
  int focusedLink() const { return focusedControl() ? focusLink_ : -1; }
  void setFocus(Component* control, int link = -1) {
    focus_ = control ? control->ref() : Ref<Component>{};
    focusLink_ = link;
  }
  // Whether a control can hold the focus: a shown, enabled and interactable Button, Toggle or
  // Slider, or a shown RichText (for its links).
  static bool focusable(const Component& control);
  // What knows where the interface's controls are drawn and what a finger reaches: it finds the
  // focus's next place. The window layer lends one (window/focus.h, ControllerFocus); without one
  // the d-pad moves no focus.
  class FocusNavigator {
   public:
    virtual ~FocusNavigator() = default;
    // Whether a tap could reach the control (a rich text's link: its index, else -1) now.
    virtual bool reaches(Component& control, int link) = 0;
    // The place the direction leads to from `from`, or where a focus starts (from null); false
    // when there is none that way.
    virtual bool next(Component* from, int fromLink, glm::vec2 direction, Component*& to,
                      int& toLink) = 0;
  };
  void setFocusNavigator(FocusNavigator* navigator) { navigator_ = navigator; }

  // --- what the player has done ---
  // How many times the player has done it since the layer was made: a look that moved, a scope
  // press (in, out or toggled), a zoom step, a trigger press, a walk started, a pause or back key.
  long long uses(Use use) const { return uses_[static_cast<int>(use)]; }
  // The device of the player's last action.
  Device device() const { return device_; }

  // --- the rig's side ---
  // Look since the last take, in degrees: x turns right, y looks down (sensitivity, invert and the
  // given scale applied).
  glm::vec2 takeLook(float scale = 1.0f);
  // Trigger presses since the last take.
  int takeFire();
  bool fireHeld() const { return fireHeld_; }
  bool takeReload() {
    const bool r = reload_;
    reload_ = false;
    return r;
  }
  // In and Out: into the scope's first level and out of it; Closer and Wider: a level at a time.
  enum class Scope { None, Toggle, In, Out, Closer, Wider, Level };
  Scope takeScope();
  // The level a Scope::Level asks for.
  int zoomLevelAsked() const { return zoomLevel_; }
  // Forward and right, each -1 to 1: the drive's and the keys' together.
  glm::vec2 move() const;
  // Whether the key was pressed for this frame (any number of readers).
  bool keyPressed(std::string_view name) const;
  // The first taker of a press gets true; later ones of the same frame false.
  bool takeKey(std::string_view name);

  // --- the active player ---
  void addView(PlayerView& view);
  void removeView(PlayerView& view);
  PlayerView* activeView() const;
  // The window captures the pointer while this holds: a player hunts, and the game runs.
  bool wantsPointerCaptured() const;

  // Drops the frame's presses that no one took. The engine's navigation-step hook runs it.
  void endFrame();

 private:
  struct Key {
    std::string name;
    bool taken = false;
    long long frame = 0;  // the frame it belongs to
  };
  Engine* engine_;
  glm::vec2 look_{0.0f};
  int fire_ = 0;
  bool fireHeld_ = false;
  bool reload_ = false;
  Scope scope_ = Scope::None;
  glm::vec2 driveMove_{0.0f};
  glm::vec2 touchMove_{0.0f};
  glm::vec2 touchLook_{0.0f};  // reference units
  int zoomLevel_ = 0;
  bool focused_ = true;
  bool portrait_ = false;  // the screen was taller than wide at the last frame's end
  bool keysHeld_[4] = {false, false, false, false};  // w a s d
  std::vector<Key> keys_;
  std::vector<PlayerView*> views_;
  long long uses_[kUses] = {};
  Device device_ = Device::MouseAndKeys;
  Ref<Component> held_;
  // The controller's state.
  int controllers_ = 0;
  glm::vec2 padLeft_{0.0f}, padRight_{0.0f};
  float padTriggers_[2] = {0.0f, 0.0f};  // left, right
  bool padFire_ = false, padScope_ = false;
  long long padLookFrame_ = -1;  // the frame whose stick look was taken
  Ref<Component> focus_;
  int focusLink_ = -1;
  FocusNavigator* navigator_ = nullptr;

  void used(Use use) { ++uses_[static_cast<int>(use)]; }
  void padTrigger(int which, float value);
  void padDpad(glm::vec2 direction);
  void padPress();
  void showFocus();
  void padReleaseAll();
  glm::vec2 padLook(float scale);
};

// The engine's input layer; null when the engine has none.
InputActions* inputOf(const Engine& engine);

// Presses an on-screen control when one of its keys is pressed: the first of `buttons` that can be
// pressed now (shown, interactable), as a tap on it would. A key is taken by the first shortcut
// that presses something with it.
//   keys     names of keys ("back", "pause")
//   buttons  objects with a Button, tried in order
//   blockedBy  while any of these is shown the keys press nothing (the end-of-level panels:
//              Escape there must not pause a finished hunt)
class KeyShortcut : public Component {
 public:
  std::vector<std::string> keys;
  std::vector<Ref<GameObject>> buttons;
  std::vector<Ref<GameObject>> blockedBy;

 protected:
  void onUpdate() override;
};

void registerInputTypes(Registry& registry);

}  // namespace bf
