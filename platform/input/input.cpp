/*
 * Gathers what the mouse, keys, touch, drive protocol and controller feed in and holds it until
 * the player's update takes it. Motion adds up, trigger presses are counted, the scope keeps one
 * request, and named keys go in a list stamped with their frame. The take methods hand a value
 * over and reset it, so a second taker in the same frame finds nothing new. endFrame runs from the
 * frame loop's advance hook and drops what is left, while held movement and the held trigger carry
 * on. KeyShortcut reads the key list from the other side and turns a press into a button press.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/ads.h"
#include "platform/audio/audio.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/services/settings.h"
#include "platform/ui/ui.h"

namespace bf {

namespace {

// NaN needs its own test because std::clamp would let it through; infinities end at -1 or 1.
float clampUnit(float v) {
  return std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f);
}

}  // namespace

// The hook is registered under this pointer, which the destructor uses to remove it, so the engine
// has to outlive this object.
InputActions::InputActions(Engine& engine) : engine_(&engine) {
  engine.frameLoop().onAdvance(this, [this](double) { endFrame(); });
}

InputActions::~InputActions() { engine_->frameLoop().remove(this); }

float InputActions::lookSensitivity() const {
  const Settings* s = engine_->services().find<Settings>();
  // Written as !(v > 0.0) so that NaN falls back too. A value out of range gives the default, not
  // the nearest bound: 12 yields 0.12, not 10.
  double v = s ? s->getDouble("input.lookSensitivity", kDefaultSensitivity) : kDefaultSensitivity;
  // A setting of nothing or less would freeze the view; far past any mouse's use is a typo.
  if (!(v > 0.0) || v > 10.0) return kDefaultSensitivity;
  return static_cast<float>(v);
}

float InputActions::touchSensitivity() const {
  const Settings* s = engine_->services().find<Settings>();
  double v = s ? s->getDouble("input.touchSensitivity", kDefaultTouchSensitivity)
               : kDefaultTouchSensitivity;
  if (!(v > 0.0) || v > 10.0) return kDefaultTouchSensitivity;
  return static_cast<float>(v);
}

bool InputActions::invertLook() const {
  const Settings* s = engine_->services().find<Settings>();
  return s && s->getBool("input.invertLook", false);
}

void InputActions::addLook(glm::vec2 pixels) {
  // One NaN or infinity would spoil the whole sum until it is next cleared.
  if (!std::isfinite(pixels.x) || !std::isfinite(pixels.y)) return;
  look_ += pixels;
  if (pixels.x != 0.0f || pixels.y != 0.0f) used(Use::Look);
}

void InputActions::addTouchLook(glm::vec2 units) {
  if (!std::isfinite(units.x) || !std::isfinite(units.y)) return;
  touchLook_ += units;
  if (units.x != 0.0f || units.y != 0.0f) used(Use::Look);
}

void InputActions::setTouchMove(glm::vec2 forwardRight) {
  const glm::vec2 before = touchMove_;
  touchMove_ = {clampUnit(forwardRight.x), clampUnit(forwardRight.y)};
  // A walk counts only when the stick leaves rest: 0 to 0.5 counts one, 0.5 to 1 none.
  if (before == glm::vec2(0.0f) && touchMove_ != glm::vec2(0.0f)) used(Use::Walk);
}

void InputActions::setZoomLevel(int level) {
  // There is one scope request at a time, so a later one in the same frame replaces it. The level
  // is stored unchecked; the taker has to fit it to the levels there are.
  scope_ = Scope::Level;
  zoomLevel_ = level;
  used(Use::Zoom);
}

void InputActions::stepZoom(int steps) {
  if (steps == 0) return;
  // Only the sign matters: 3 steps ask for one level closer, just as 1 does.
  scope_ = steps > 0 ? Scope::Closer : Scope::Wider;
  used(Use::Zoom);
}

void InputActions::setFocus(bool focused) {
  // A repeated notice changes nothing, so one loss of focus gives one "focus" press. Regaining it
  // only lifts the mute.
  if (focused == focused_) return;
  focused_ = focused;
  if (AudioSystem* audio = findAudio(*engine_)) audio->mixer().setMuted(!focused);
  if (!focused) keys_.push_back({"focus", false, engine_->time().frameCount});
}

void InputActions::setMove(glm::vec2 forwardRight) {
  const glm::vec2 before = driveMove_;
  driveMove_ = {clampUnit(forwardRight.x), clampUnit(forwardRight.y)};
  if (before == glm::vec2(0.0f) && driveMove_ != glm::vec2(0.0f)) used(Use::Walk);
}

void InputActions::setMoveKey(char key, bool down) {
  const char order[4] = {'w', 'a', 's', 'd'};
  for (int i = 0; i < 4; ++i) {
    if (order[i] != key) continue;
    // A repeated down for a key already held is not a new walk.
    if (down && !keysHeld_[i]) used(Use::Walk);
    keysHeld_[i] = down;
  }
}

void InputActions::pressKey(std::string name) {
  // A full-screen ad lies over everything: the back key closes it, and nothing under it hears the
  // press (a phone's back key does the same).
  if (name == "back") {
    if (ads::AdsService* ads = engine_->services().find<ads::AdsService>(); ads && ads->fullScreen()) {
      ads->close();
      return;
    }
  }
  // A press that closed an ad has returned by now and is not counted. The "focus" key, pushed
  // straight into the list elsewhere, is not counted either.
  if (name == "pause" || name == "back") used(Use::Pause);
  // A press made between frames belongs to the next one; one made inside a frame (the window's
  // events, step 2) to that frame.
  keys_.push_back({std::move(name), false, engine_->time().frameCount});
}

bool InputActions::aimAt(glm::vec3 point) {
  PlayerView* view = activeView();
  if (!view || !view->AimAt(point)) return false;
  used(Use::Look);
  return true;
}

void InputActions::windowMouseButton(int button, bool down) {
  if (down) device_ = Device::MouseAndKeys;
  // The count and the held state are separate, so a click that goes down and up within one frame
  // still leaves a shot to take.
  if (button == 1) {
    if (down) pressFire();
    setFireHeld(down);
  } else if (button == 3 && down) {
    toggleScope();
  }
}

void InputActions::windowKey(std::string_view name, bool down, bool repeat) {
  if (down && !name.empty()) device_ = Device::MouseAndKeys;
  // Walk keys come before the test for releases and repeats, because a release has to reach
  // setMoveKey or the player would keep walking.
  if (name.size() == 1 && std::string_view("wasd").find(name[0]) != std::string_view::npos) {
    setMoveKey(name[0], down);
    return;
  }
  if (!down || repeat) return;
  if (name == "z") {
    toggleScope();
  } else if (name == "back" || name == "pause") {
    pressKey(std::string(name));
  }
}

void InputActions::windowWheel(float notches) {
  if (notches != 0.0f) device_ = Device::MouseAndKeys;
  if (notches > 0.0f) {
    scope_ = Scope::Closer;
    used(Use::Zoom);
  } else if (notches < 0.0f) {
    scope_ = Scope::Wider;
    used(Use::Zoom);
  }
}

glm::vec2 InputActions::takeLook(float scale) {
  glm::vec2 pixels = look_;
  look_ = glm::vec2(0.0f);
  const glm::vec2 touch = touchLook_;
  touchLook_ = glm::vec2(0.0f);
  // 100 pixels at 0.12 degrees a pixel make 12 degrees, and a scale of 0.5 leaves 6.
  glm::vec2 degrees = pixels * lookSensitivity() + touch * touchSensitivity();
  // The stick's look is in degrees already, and has the scope's scale in it.
  const glm::vec2 look = degrees * scale + padLook(scale);
  // Inverting last makes it apply to mouse, touch and stick alike.
  return {look.x, look.y * (invertLook() ? -1.0f : 1.0f)};
}

int InputActions::takeFire() {
  int n = fire_;
  fire_ = 0;
  return n;
}

InputActions::Scope InputActions::takeScope() {
  Scope s = scope_;
  scope_ = Scope::None;
  return s;
}

glm::vec2 InputActions::move() const {
  // Indices follow the w, a, s, d order of setMoveKey; opposite keys cancel out.
  float forward = (keysHeld_[0] ? 1.0f : 0.0f) - (keysHeld_[2] ? 1.0f : 0.0f);
  float right = (keysHeld_[3] ? 1.0f : 0.0f) - (keysHeld_[1] ? 1.0f : 0.0f);
  // The controller's left stick: y down is backwards.
  const glm::vec2 pad = stickResponse(padLeft_, 1.0f);
  // Clamping comes after the sum, so W with a full stick is still 1, and W against a drive move of
  // -1 is 0. Each part is clamped alone, so a diagonal can be longer than 1.
  return {clampUnit(driveMove_.x + touchMove_.x + forward - pad.y),
          clampUnit(driveMove_.y + touchMove_.y + right + pad.x)};
}

bool InputActions::keyPressed(std::string_view name) const {
  // Taken presses count too, so this can be true when takeKey no longer succeeds.
  return std::any_of(keys_.begin(), keys_.end(), [&](const Key& k) { return k.name == name; });
}

bool InputActions::takeKey(std::string_view name) {
  for (Key& k : keys_) {
    // Two presses of one key in a frame are two entries and can serve two takers.
    if (k.name == name && !k.taken) {
      k.taken = true;
      return true;
    }
  }
  return false;
}

void InputActions::addView(PlayerView& view) {
  // Removing first keeps a view in the list once and moves it to the back, where activeView looks.
  // The pointers are not owned: a view must be removed before it is destroyed.
  removeView(view);
  views_.push_back(&view);
}

void InputActions::removeView(PlayerView& view) {
  views_.erase(std::remove(views_.begin(), views_.end(), &view), views_.end());
}

PlayerView* InputActions::activeView() const {
  return views_.empty() ? nullptr : views_.back();
}

bool InputActions::wantsPointerCaptured() const {
  PlayerView* view = activeView();
  return view && engine_->time().timeScale > 0.0 && view->viewHunting();
}

void InputActions::endFrame() {
  long long frame = engine_->time().frameCount;
  // Presses of this frame (or older) have had their updates; the look and the trigger too.
  keys_.erase(
      std::remove_if(keys_.begin(), keys_.end(), [&](const Key& k) { return k.frame <= frame; }),
      keys_.end());
  look_ = glm::vec2(0.0f);
  touchLook_ = glm::vec2(0.0f);
  fire_ = 0;
  reload_ = false;
  scope_ = Scope::None;
  // A phone turned upright is covered by the "turn your phone" screen: for the game it is as if
  // the focus went, so a hunt pauses instead of running on behind the cover. Taken next frame.
  const bool portrait = engine_->screenHeight() > engine_->screenWidth();
  // Only the change to portrait presses the key; staying upright adds no more. It is pushed after
  // the clearing above, so the next frame's updates can see it.
  if (portrait && !portrait_) keys_.push_back({"focus", false, frame + 1});
  portrait_ = portrait;
}

InputActions* inputOf(const Engine& engine) { return engine.services().find<InputActions>(); }

void KeyShortcut::onUpdate() {
  InputActions* in = engine().services().need<InputActions>(engine().log(), [this] {
    return "KeyShortcut on " + object().path() + ": the engine has no input service, so no key presses anything";
  });
  if (!in) return;
  // Leaving here takes no key, so the press remains for other shortcuts.
  for (const Ref<GameObject>& b : blockedBy) {
    if (b && b->activeInHierarchy()) return;
  }
  for (const std::string& key : keys) {
    if (!in->keyPressed(key)) continue;
    for (const Ref<GameObject>& target : buttons) {
      GameObject* o = target.get();
      Button* button = o ? o->getComponent<Button>() : nullptr;
      if (!button || !o->activeInHierarchy() || !button->interactable || !button->enabled())
        continue;
      // The key is taken only once a pressable button is found, so a shortcut with none leaves it
      // to others. At most one button is pressed per update.
      if (!in->takeKey(key)) return;  // an earlier shortcut pressed something with it
      std::string reason;
      button->press(reason);
      return;
    }
  }
}

void registerInputTypes(Registry& registry) {
  registry.component<KeyShortcut>("KeyShortcut")
      .field("keys", &KeyShortcut::keys)
      .field("buttons", &KeyShortcut::buttons)
      .field("blockedBy", &KeyShortcut::blockedBy);
}

}  // namespace bf
