/*
 * Shows a box of control hints, worded for the input device in use, and drops each hint once the
 * player has performed its action. onStart marks the hints that the settings list as learned. Each
 * late update then compares the input service's use counts with those of the update before, passes
 * new uses to learn and refreshes the rows through place. actions, rows and done_ run in parallel,
 * so one index means the same hint in each. Once no hint is left to learn, the component disables
 * itself.
 */
#include "player/ControlHints.h"

#include <algorithm>

#include "platform/scene/engine.h"
#include "platform/services/settings.h"
#include "player/HuntView.h"

using bf::InputActions;

namespace {

struct Action {
  const char* name;
  InputActions::Use use;
};
// The names a scene may put in actions. words and the message in validate spell out the same six,
// so a new one has to be added in all three places.
constexpr Action kActions[] = {
    {"look", InputActions::Use::Look}, {"scope", InputActions::Use::Scope},
    {"zoom", InputActions::Use::Zoom}, {"fire", InputActions::Use::Fire},
    {"walk", InputActions::Use::Walk}, {"pause", InputActions::Use::Pause}};

const Action* actionNamed(const std::string& name) {
  for (const Action& a : kActions) {
    if (name == a.name) return &a;
  }
  return nullptr;
}

}  // namespace

// Empty for a pair it has no line for; place would then show a blank row.
std::string ControlHints::words(InputActions::Device device, const std::string& action) {
  switch (device) {
    case InputActions::Device::MouseAndKeys:
      if (action == "look") return "Move the mouse to look";
      if (action == "scope") return "Right button or Z: scope";
      if (action == "zoom") return "Wheel: zoom";
      if (action == "fire") return "Left button: fire";
      if (action == "walk") return "W A S D: walk";
      if (action == "pause") return "Esc: pause";
      break;
    case InputActions::Device::Touch:
      if (action == "look") return "Drag to look";
      if (action == "scope") return "Tap the scope button";
      if (action == "zoom") return "Slide or pinch: zoom";
      if (action == "fire") return "Tap the fire button";
      if (action == "walk") return "Left thumb: walk";
      if (action == "pause") return "II or back: pause";
      break;
    case InputActions::Device::Controller:
      if (action == "look") return "Right stick: look";
      if (action == "scope") return "Left trigger: scope";
      if (action == "zoom") return "Shoulder buttons: zoom";
      if (action == "fire") return "Right trigger: fire";
      if (action == "walk") return "Left stick: walk";
      if (action == "pause") return "Start: pause";
      break;
  }
  return {};
}

// False for a name that is not among the actions, and also before onStart has sized done_.
bool ControlHints::done(const std::string& action) const {
  for (size_t i = 0; i < actions.size() && i < done_.size(); ++i) {
    if (actions[i] == action) return done_[i];
  }
  return false;
}

void ControlHints::onStart() {
  // Sized to actions here, as onLateUpdate takes a difference in size to mean that onStart has not
  // run.
  done_.assign(actions.size(), false);
  if (const bf::Settings* settings = engine().services().find<bf::Settings>()) {
    const bf::Settings::Json* learned = settings->find(kSettingsKey);
    if (learned && learned->is_array()) {
      for (const auto& name : *learned) {
        if (!name.is_string()) continue;
        for (size_t i = 0; i < actions.size(); ++i) {
          if (actions[i] == name.get<std::string>()) done_[i] = true;
        }
      }
    }
  }
  // Prepares the rows but keeps the box hidden until a late update finds that it may show.
  place(false);
}

// An unset entry in showWhile counts as not showing and keeps the box hidden; an empty list sets
// no condition.
bool ControlHints::mayShow() const {
  if (!huntViewShows(engine(), view.get(), hideWhile)) return false;
  return std::all_of(showWhile.begin(), showWhile.end(),
                     [](const bf::Ref<bf::GameObject>& o) { return o && o->activeInHierarchy(); });
}

void ControlHints::onLateUpdate() {
  if (done_.size() != actions.size()) return;  // not started
  InputActions* in = engine().services().need<InputActions>(engine().log(), [this] {
    return "ControlHints on " + object().path() + ": the engine has no input service, so no hint is learned";
  });
  if (!in) return;
  InputActions& input = *in;
  const bool may = mayShow();
  if (!started_ && may) {
    // What the player did before the level proper (in the aeroplane, on the way down) counts
    // for nothing.
    started_ = true;
    for (int u = 0; u < InputActions::kUses; ++u)
      seen_[u] = input.uses(static_cast<InputActions::Use>(u));
  }
  // Runs even while the box is hidden, so an action performed then still counts. If fire stood at
  // 3 uses in the last update and stands at 4 now, its hint is learned.
  if (started_) {
    for (size_t i = 0; i < actions.size(); ++i) {
      const Action* a = actionNamed(actions[i]);
      if (!a || done_[i]) continue;
      bool did = input.uses(a->use) > seen_[static_cast<int>(a->use)];
      // An open pause panel counts too, whether or not the input service counted a use of pause.
      if (a->use == InputActions::Use::Pause && pausePanel && pausePanel->activeInHierarchy())
        did = true;
      if (did) learn(i);
    }
    for (int u = 0; u < InputActions::kUses; ++u)
      seen_[u] = input.uses(static_cast<InputActions::Use>(u));
  }
  // Comes after the learning step, so a hint learned in this update disappears in the same one.
  place(may);
  // Every hint learned: the box is hidden for good and nothing is left to watch each frame.
  if (std::all_of(done_.begin(), done_.end(), [](bool d) { return d; })) setEnabled(false);
}

// done_ is set before any saving, so the hint goes away for this run even when there are no
// settings or saving was refused.
void ControlHints::learn(size_t i) {
  done_[i] = true;
  bf::Settings* settings = engine().services().find<bf::Settings>();
  if (!settings || saveRefused_) return;
  bf::Settings::Json list = bf::Settings::Json::array();
  const auto& mine = settings->playerValues();
  if (auto it = mine.find(kSettingsKey); it != mine.end()) {
    if (!it->is_array()) {
      // The player's own value is kept as it is; the hints are just not remembered this time.
      saveRefused_ = true;
      engine().log().error(std::string("ControlHints on ") + object().path() + ": " + kSettingsKey +
                           " in " + settings->playerFile().string() + " is a " + it->type_name() +
                           ", not a list of action names, so the hints learned now are not saved");
      return;
    }
    // The new name is added to a copy of the stored list, so the names already there are kept.
    list = *it;
  }
  for (const auto& name : list) {
    if (name.is_string() && name.get<std::string>() == actions[i]) return;
  }
  list.push_back(actions[i]);
  settings->set(kSettingsKey, std::move(list));  // a failed write is logged by the settings
}

void ControlHints::place(bool may) {
  const InputActions* input = bf::inputOf(engine());
  const InputActions::Device device = input ? input->device() : InputActions::Device::MouseAndKeys;
  const bool scopeHinted = std::find(actions.begin(), actions.end(), "scope") != actions.end();
  bool any = false;
  for (size_t i = 0; i < rows.size() && i < actions.size(); ++i) {
    bf::Text* row = rows[i].get();
    if (!row) continue;
    // With both scope and zoom listed, the zoom row stays hidden until scope is learned; without a
    // scope hint it does not wait.
    const bool waitsForScope = actions[i] == "zoom" && scopeHinted && !done("scope");
    const bool show = i < done_.size() && !done_[i] && !waitsForScope;
    std::string line = words(device, actions[i]);
    if (row->text != line) row->text = std::move(line);
    row->object().setActive(show);
    any = any || show;
  }
  if (box) box->setActive(may && any);
}

std::string ControlHints::validate(const ControlHints& h) {
  // Checked first, because the loop below indexes rows by positions in actions.
  if (h.actions.size() != h.rows.size())
    return "actions names " + std::to_string(h.actions.size()) + " actions and rows holds " +
           std::to_string(h.rows.size()) + " texts: each action needs its row";
  for (size_t i = 0; i < h.actions.size(); ++i) {
    const std::string at = "actions[" + std::to_string(i) + "]";
    // onLateUpdate skips an unknown name, so no use could teach it and its hint would stay.
    if (!actionNamed(h.actions[i]))
      return at + " is \"" + h.actions[i] +
             "\", which is none of look, scope, zoom, fire, walk and pause";
    for (size_t j = 0; j < i; ++j) {
      if (h.actions[j] == h.actions[i])
        return at + " repeats \"" + h.actions[i] + "\" of actions[" + std::to_string(j) + "]";
    }
    if (!h.rows[i])
      return "rows[" + std::to_string(i) + "] is not set: the " + h.actions[i] +
             " hint has no text";
  }
  if (!h.box) return "box is not set: the hints have nothing to show them in";
  if (!h.view) return "view is not set: the hints cannot tell when the hunt is on screen";
  return {};
}
