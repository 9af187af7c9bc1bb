/*
 * Carries out the `input` and `controller` drive commands by turning a line's words into calls on
 * the engine's InputActions service. Both functions decode the sub-command, have checkWords test
 * the line against its form, then validate the remaining words before they act. Each path returns
 * one answer, "ok" (with a value for `controller focus`) or an error. A refusal found by these
 * checks comes before the input call, so it leaves the input state as it was.
 */
#include "app/drive_input.h"

#include <cmath>

#include "app/drive.h"
#include "platform/scene/engine.h"
#include "platform/reflection/expr.h"
#include "platform/player/first_person.h"
#include "platform/input/input.h"
#include "platform/player/shooter.h"
#include "platform/scene/value.h"

namespace bf {

namespace {

std::string err(const std::string& m) {
  return "error " + m;
}

// The platform's named keys and controls.
constexpr const char* kKeys[] = {"back", "pause"};

// A finite number that fits a float; `what` names it in the error.
bool number(const std::string& word, float& out, std::string& error) {
  // Parsed as a double first, so that a value such as 1e39, which a double holds but a float does
  // not, is refused here instead of reaching the cast below, where it would be undefined
  // behaviour.
  double d = 0.0;
  NumberText n = readReal(word, d);
  if (n == NumberText::OutOfRange || (n == NumberText::Ok && std::abs(d) > 3.4028234663852886e38)) {
    error = outOfFloatRange(jsonQuote(word));
    return false;
  }
  if (n != NumberText::Ok) {
    error = jsonQuote(word) + " is not a number";
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

// Gives an empty string and sets `view` when a player is active; otherwise the text is a finished
// error answer, which callers return without passing it through err again.
std::string needsView(InputActions& in, PlayerView*& view) {
  view = in.activeView();
  return view ? "" : err("no player is active (no player view is live in the loaded scenes)");
}

}  // namespace

std::string driveInputCommand(Engine& engine, Expressions& expressions,
                              const std::vector<std::string>& w) {
  std::string sub, error;
  if (w.size() < 2) return usageError("input");
  if (!wordText(w[1], sub, error)) return err(error);
  InputActions& in = engine.services().get<InputActions>();
  // Has to come before the branches, which index w[2] and beyond without looking at the size
  // again.
  if (auto e = checkWords(w, "input", sub); !e.empty()) return e;
  PlayerView* view = nullptr;

  if (sub == "aim") {
    GameObject* target = nullptr;
    if (!expressions.object(w[2], target, error)) return err(error);
    if (!aimActivePlayerAt(in, *target, error)) return err(error);
    return "ok";
  }
  if (sub == "aimat") {
    glm::vec3 p;
    // The coordinates are w[2] to w[4]. They are read before the view is looked up, so a bad
    // number is reported even when no player is active.
    for (int i = 0; i < 3; ++i) {
      if (!number(w[2 + i], p[i], error)) return err(error);
    }
    if (auto e = needsView(in, view); !e.empty()) return e;
    if (!in.aimAt(p))
      return err("the view of " + view->viewObject().path() + " cannot turn to that point");
    return "ok";
  }
  if (sub == "fire") {
    if (auto e = needsView(in, view); !e.empty()) return e;
    if (!view->viewGun()) return err(view->viewObject().path() + " has no gun to fire");
    in.pressFire();
    return "ok";
  }
  if (sub == "zoom") {
    std::string v;
    if (!wordText(w[2], v, error)) return err(error);
    if (v != "on" && v != "off") return err(jsonQuote(v) + " is neither on nor off");
    if (auto e = needsView(in, view); !e.empty()) return e;
    // The search starts at the root of the view's object, not at the object itself, so the scope
    // need not be below the view.
    if (!scopeOf(*view->viewObject().root()))
      return err(view->viewObject().path() + " has no scope");
    in.setScope(v == "on");
    return "ok";
  }
  if (sub == "move") {
    glm::vec2 m;
    for (int i = 0; i < 2; ++i) {
      if (!number(w[2 + i], m[i], error)) return err(error);
      // Both ends are allowed: 1 passes and 1.01 is refused. Each word is checked as it is read,
      // so the first bad one is the one named.
      if (m[i] < -1.0f || m[i] > 1.0f)
        return err(jsonQuote(w[2 + i]) + " is out of the movement range (-1 to 1)");
    }
    // Like fire, aim and zoom: a movement with no one to move is refused, not held for later.
    if (auto e = needsView(in, view); !e.empty()) return e;
    in.setMove(m);
    return "ok";
  }
  if (sub == "key") {
    std::string name;
    if (!wordText(w[2], name, error)) return err(error);
    // Only a name found in kKeys reaches pressKey; a new key has to be added there and to the
    // error text below.
    for (const char* k : kKeys) {
      if (name == k) {
        in.pressKey(name);
        return "ok";
      }
    }
    return err("no key " + jsonQuote(name) + " (the keys are back and pause)");
  }
  return unknownSubCommand("input", sub);
}

std::string driveControllerCommand(Engine& engine, const std::vector<std::string>& w) {
  std::string sub, error;
  if (w.size() < 2) return usageError("controller");
  if (!wordText(w[1], sub, error)) return err(error);
  if (auto e = checkWords(w, "controller", sub); !e.empty()) return e;
  InputActions& in = engine.services().get<InputActions>();
  if (sub == "connect" || sub == "disconnect") {
    const bool plug = sub == "connect";
    // One test covers both refusals: connect while connected (true == true) and disconnect while
    // not connected (false == false).
    if (plug == in.controllerConnected())
      return err(plug ? "a controller is connected already" : "no controller is connected");
    in.controllerPlugged(plug);
    return "ok";
  }
  if (sub == "focus") {
    // Where the d-pad's focus is shown: the object of the focused control, or null.
    const Component* focused = in.focusedControl();
    return "ok " + (focused ? jsonQuote(focused->object().path()) : std::string("null"));
  }
  std::string name;
  if (!wordText(w[2], name, error)) return err(error);
  // Applies to `button` and `axis` alone, since `connect`, `disconnect` and `focus` have returned
  // by now.
  if (!in.controllerConnected())
    return err("no controller is connected (controller connect plugs one in)");
  if (sub == "button") {
    std::string state;
    if (!wordText(w[3], state, error)) return err(error);
    if (state != "down" && state != "up") return err(jsonQuote(state) + " is neither down nor up");
    // The button names are not checked here: a false result is taken to mean an unknown name.
    if (!in.controllerButton(name, state == "down"))
      return err("no controller button " + jsonQuote(name) +
                 " (a, b, x, y, start, back, dpup, dpdown, dpleft, dpright, leftshoulder, "
                 "rightshoulder)");
    return "ok";
  }
  // axis
  float value = 0.0f;
  if (!number(w[3], value, error)) return err(error);
  // The kind of axis decides the lower bound below: -0.5 is accepted for leftx but refused for
  // lefttrigger, which starts at 0.
  const bool trigger = name == "lefttrigger" || name == "righttrigger";
  const bool stick = name == "leftx" || name == "lefty" || name == "rightx" || name == "righty";
  if (!trigger && !stick)
    return err("no controller axis " + jsonQuote(name) +
               " (leftx, lefty, rightx, righty, lefttrigger, righttrigger)");
  if (value < (trigger ? 0.0f : -1.0f) || value > 1.0f)
    return err(jsonQuote(w[3]) + " is out of the range of " + name +
               (trigger ? " (0 to 1)" : " (-1 to 1)"));
  in.controllerAxis(name, value);
  return "ok";
}

}  // namespace bf
