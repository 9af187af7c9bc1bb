#pragma once
// Short hints of the controls on a mode's first level: one row an action, in the words of the
// device in use, each shown until the player has done it once. What he has done is kept in his
// settings file ("input.hintsDone", a list of action names), so a hint learned once never comes
// back, on this level or any other.
//
// The hints wait for the level proper: they show only while the view is drawn through the
// player's own camera (not the intro's story and descent cameras, nor the bullet camera), while
// every object of showWhile is shown and none of hideWhile. Until they first show, nothing the
// player does counts.
//
// Scene data:
//   actions     the actions hinted, in the order shown: look, scope, zoom, fire, walk, pause
//               (zoom waits until the scope hint is done: the wheel means little unscoped)
//   rows        one text per action, in the same order; a row goes once its action is done
//   box         shown while any row is, and the hints may show
//   view        the player's camera
//   showWhile   the level's controls (the level runs)
//   hideWhile   the pause and end panels, a popup
//   pausePanel  the pause panel: pausing by its on-screen control teaches the pause too
#include <string>
#include <vector>

#include "platform/scene/camera.h"
#include "platform/input/input.h"
#include "platform/scene/object.h"
#include "platform/ui/ui.h"

class ControlHints : public bf::Component {
 public:
  static constexpr const char* kSettingsKey = "input.hintsDone";

  std::vector<std::string> actions;
  std::vector<bf::Ref<bf::Text>> rows;
  bf::Ref<bf::GameObject> box;
  bf::Ref<bf::Camera> view;
  std::vector<bf::Ref<bf::GameObject>> showWhile;
  std::vector<bf::Ref<bf::GameObject>> hideWhile;
  bf::Ref<bf::GameObject> pausePanel;

  // The hint of an action for a device; empty for an action that is not one of the six.
  static std::string words(bf::InputActions::Device device, const std::string& action);
  // Whether the player has done the action (this run, or remembered from an earlier one).
  bool done(const std::string& action) const;

  static std::string validate(const ControlHints& hints);

 protected:
  void onStart() override;
  void onLateUpdate() override;

 private:
  bool mayShow() const;
  void learn(size_t row);
  void place(bool show);

  std::vector<bool> done_;
  long long seen_[bf::InputActions::kUses] = {};
  bool started_ = false;
  bool saveRefused_ = false;  // the stored value is not a list: it is left as the player has it
};
