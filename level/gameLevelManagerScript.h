#pragma once
// The hunt as a whole: shows the selected level, pauses and resumes, runs the completion that
// pays the reward and opens the next level, shows the failure, and leaves the level.
#include <string>
#include <vector>

#include "level/ModeController.h"
#include "platform/scene/object.h"
#include "platform/scene/sequence.h"
#include "platform/ui/ui.h"

class gameLevelManagerScript : public bf::Component {
 public:
  std::vector<bf::Ref<bf::GameObject>> leveObjSniper;
  std::vector<bf::Ref<bf::GameObject>> leveObjAssault;
  std::vector<bf::Ref<bf::GameObject>> levelObjectActivate;
  bf::Ref<bf::Text> LevelCompleteObjectiveText;
  bf::Ref<bf::Text> LevelCompleteResultText;
  bf::Ref<bf::Text> LevelCompleteCoinsText;
  bf::Ref<bf::Text> LevelFailObjectiveText;
  bf::Ref<bf::GameObject> LevelComplete;
  bf::Ref<bf::GameObject> LevelFail;
  bf::Ref<bf::GameObject> LevelPause;
  bf::Ref<bf::GameObject> ActionCamera;
  bf::Ref<bf::GameObject> LoadingScreen;
  bf::Ref<bf::GameObject> AssaultController;
  bf::Ref<bf::GameObject> SniperController;
  // The failure panel's line that says why the level failed.
  bf::Ref<bf::Text> LevelFailReasonText;

  static constexpr const char* kEscape = "escape";    // a deer reached a fail node
  static constexpr const char* kTime = "time";        // the clock ran out
  static constexpr const char* kWounded = "wounded";  // the hunter's health ran out

  // The player's sentence for a reason; empty for any other word.
  static std::string reasonSentence(const std::string& reason);

  void StartLevel();
  // The intro holds the level from the scene's load until the parachute lands: the level's
  // ground shows, but no deer, clock or controls until StartLevel runs at the landing.
  void HoldForLanding() { heldForLanding = true; }
  bool holdingForLanding() const { return heldForLanding; }
  // Why the level failed, set before the failure panel shows: one of the reasons above, or ""
  // while the level has not failed (or failed without a reason).
  const std::string& failureReason() const { return failReason; }
  void LevelCompleteActivator(bf::Ref<bf::GameObject> point, float CoinsEarned, int EnemyObjective);
  // A failure with no reason to give (a caller outside the three failures of the hunt).
  void LevelFailActivator();
  void LevelFailActivator(const std::string& reason);
  void ActivatePause();
  void DeActivatePause();
  void HomeJump();
  void LevelRestart();
  // An in-game interstitial with its loading overlay, if the ad manager lets one through.
  void InGameInterstitialCall();

  static void registerType(bf::Registry& registry);  // in level/register_types.cpp

 protected:
  void onStart() override;

 private:
  bool levelendcheck = true;
  bool heldForLanding = false;
  std::string failReason;

  bf::Sequence completionSequence(float CoinsEarned, int EnemyObjective);
  // The level object of the selected mode and level, and its controller; null (logged) when the
  // selection is not one of the mode's levels.
  bf::GameObject* selectedLevel(bool logProblem);
  ModeController* controller(bool logProblem);
  void switchCrosshair(bool on);
  void showModeControls(bool on);
  void leave(int buildIndex);
};
