/*
 * Carries a hunt from the loaded scene to its result. StartLevel shows the selected level and its
 * mode's controls; the level's controller later reports back through LevelCompleteActivator or
 * LevelFailActivator. Both consult levelendcheck, and the first to clear it decides the result.
 * Mode and level are looked up afresh from GameConstants on each call, so nothing is cached
 * between steps. Pausing and leaving also set the engine's time scale, which has to be back at 1
 * whenever play or another scene follows.
 */
#include "level/gameLevelManagerScript.h"

#include "ads/AdsPlugin.h"
#include "ads/MediationSettings.h"
#include "platform/scene/engine.h"
#include "platform/core/number_text.h"
#include "platform/player/shooter.h"
#include "state/GameConstants.h"

using bf::GameObject;

namespace {
void write(const bf::Ref<bf::Text>& t, std::string s) {
  if (t) t->text = std::move(s);
}
}  // namespace

void gameLevelManagerScript::onStart() {
  // HoldForLanding has an effect on this choice only if it was called earlier; after an unheld
  // start the level is already running.
  if (!heldForLanding) {
    StartLevel();
    return;
  }
  // Until the landing only the ground and the scenery of the level show.
  showModeControls(false);
  if (GameObject* level = selectedLevel(true)) level->setActive(true);
}

GameObject* gameLevelManagerScript::selectedLevel(bool logProblem) {
  int mode = GameConstants::modeSelected;
  // Any other mode gives null without a log, even when logProblem is true.
  if (mode != 0 && mode != 1) return nullptr;
  const auto& levels = mode == 0 ? leveObjSniper : leveObjAssault;
  int index = mode == 0 ? GameConstants::getSniperLevelSelected() : GameConstants::getAssaultLevelSelected();
  const char* name = mode == 0 ? "sniper" : "assault";
  // The selection is a zero-based index that may lie outside this scene's list, so it is tested
  // before the list is read.
  if (index < 0 || index >= static_cast<int>(levels.size())) {
    if (logProblem) {
      engine().log().error(std::string("The selected ") + name + " level " + std::to_string(index) +
                           " is not one of the " + std::to_string(levels.size()) + " levels of " +
                           (mode == 0 ? "leveObjSniper" : "leveObjAssault") + " on " + object().path());
    }
    return nullptr;
  }
  GameObject* level = levels[index].get();
  if (!level && logProblem) {
    engine().log().error(std::string("The ") + name + " level object " + std::to_string(index) + " of " +
                         object().path() + " is missing");
  }
  return level;
}

ModeController* gameLevelManagerScript::controller(bool logProblem) {
  GameObject* level = selectedLevel(logProblem);
  if (!level) return nullptr;
  auto* c = level->getComponent<ModeController>();
  if (!c && logProblem) engine().log().error("The level object " + level->path() + " has no level controller");
  return c;
}

// A missing level, controller, player or crosshair just leaves nothing to switch, and nothing is
// logged.
void gameLevelManagerScript::switchCrosshair(bool on) {
  ModeController* c = controller(false);
  GameObject* player = c ? c->playerObject() : nullptr;
  if (auto* crosshair = player ? player->getComponentInChildren<bf::Crosshair>() : nullptr) crosshair->setEnabled(on);
}

void gameLevelManagerScript::StartLevel() {
  GameConstants::setIndecators(0);
  int mode = GameConstants::modeSelected;
  if (mode != 0 && mode != 1) return;
  GameObject* level = selectedLevel(true);
  show(ActionCamera, mode == 0);
  if (level) level->setActive(true);
  showModeControls(true);
  // After an intro the level object was already activated by onStart and its controller declined
  // to begin, so the hunt has to be started by hand. The flag is cleared first, so that
  // holdingForLanding is already false while BeginLevel runs.
  if (heldForLanding) {
    heldForLanding = false;
    if (ModeController* c = controller(false)) c->BeginLevel();
  }
}

void gameLevelManagerScript::showModeControls(bool on) {
  const int mode = GameConstants::modeSelected;
  show(SniperController, on && mode == 0);
  show(AssaultController, on && mode == 1);
}

void gameLevelManagerScript::LevelCompleteActivator(bf::Ref<GameObject> point, float CoinsEarned, int EnemyObjective) {
  startSequence(completionSequence(CoinsEarned, EnemyObjective));
}

bf::Sequence gameLevelManagerScript::completionSequence(float CoinsEarned, int EnemyObjective) {
  // Even a zero wait suspends the sequence, so the ending is decided after this point and not in
  // the call that reported the last kill.
  co_await bf::waitSeconds(0);
  // A failure that came first has cleared the flag; then no reward is paid and no level is opened.
  if (!levelendcheck) co_return;
  levelendcheck = false;
  int mode = GameConstants::modeSelected;
  int selected = mode == 0 ? GameConstants::getSniperLevelSelected() : GameConstants::getAssaultLevelSelected();
  int progress = mode == 0 ? GameConstants::getSniperLevel() : GameConstants::getAssaultLevel();
  auto& log = engine().log();
  log.info("Level complete: mode " + std::to_string(mode) + " (stored ModeSelected " +
           std::to_string(GameConstants::getModeSelected()) + "), selected level " + std::to_string(selected));
  log.info("Progress: SniperLevel " + std::to_string(GameConstants::getSniperLevel()) + ", AssaultLevel " +
           std::to_string(GameConstants::getAssaultLevel()));

  write(LevelCompleteObjectiveText, "Deer Hunted " + std::to_string(EnemyObjective));
  write(LevelCompleteResultText, "Coins Earned " + bf::plainDecimal(CoinsEarned));
  write(LevelCompleteCoinsText, bf::plainDecimal(CoinsEarned));
  // Reward and progress are stored before the pause at the end, so they do not depend on the panel
  // being reached. The reward is also paid for a level won again.
  GameConstants::incrementCash(GameConstants::coinsFromReward(CoinsEarned));

  // The newest open level opens the next one. The stored selection is what was compared, so it is
  // also what advances: a hunt loaded straight into a level never moves the progress backwards.
  if (selected == progress) {
    if (mode == 0) GameConstants::setSniperLevel(selected + 1);
    if (mode == 1) GameConstants::setAssaultLevel(selected + 1);
  }

  if (mode == 1) {
    switchCrosshair(false);
  } else if (mode == 0) {
    ModeController* c = controller(false);
    if (GameObject* player = c ? c->playerObject() : nullptr) {
      // Switched off first, so the hunter is inactive whenever the destruction takes effect. A
      // failure only switches the hunter off.
      player->setActive(false);
      engine().destroy(player);
    }
  }
  co_await bf::waitSeconds(1.5);
  show(LevelComplete, true);
}

std::string gameLevelManagerScript::reasonSentence(const std::string& reason) {
  if (reason == kEscape) return "A deer escaped.";
  if (reason == kTime) return "The time ran out.";
  if (reason == kWounded) return "You were wounded too badly.";
  return {};
}

void gameLevelManagerScript::LevelFailActivator() { LevelFailActivator(std::string()); }

void gameLevelManagerScript::LevelFailActivator(const std::string& reason) {
  // Set even when the hunt has already ended, since it stands before the guard.
  GameConstants::setIndecators(1);
  if (!levelendcheck) return;
  levelendcheck = false;
  std::string sentence = reasonSentence(reason);
  // An empty reason is the caller's choice and stays silent; an unknown word is logged, and the
  // failure goes ahead without a sentence.
  if (sentence.empty() && !reason.empty()) {
    engine().log().error("gameLevelManagerScript on " + object().path() + ": \"" + reason +
                         "\" is no reason for a failure (escape, time or wounded); the failure "
                         "panel gives none");
  }
  // Keeps the reason's key, not its sentence, and only if the key is known, so failureReason never
  // returns an unknown word.
  failReason = sentence.empty() ? std::string() : reason;
  write(LevelFailReasonText, sentence);
  show(LevelFail, true);
  ModeController* c = controller(true);
  if (c) c->LevelFailDeactivateController();
  int mode = GameConstants::modeSelected;
  if (mode == 1) {
    switchCrosshair(false);
  } else if (mode == 0 && c) {
    if (GameObject* player = c->playerObject()) player->setActive(false);
  }
  // Without a controller the target is given as 0.
  write(LevelFailObjectiveText, " HUNT TARGET " + std::to_string(c ? c->enemyCount() : 0));
}

void gameLevelManagerScript::ActivatePause() {
  GameConstants::setIndecators(1);
  show(ActionCamera, false);
  show(LevelPause, true);
  // Any mode but 0 takes the assault branch here, in DeActivatePause and in leave.
  if (GameConstants::modeSelected != 0) {
    show(AssaultController, false);
    switchCrosshair(false);
  } else {
    ModeController* c = controller(false);
    GameObject* player = c ? c->playerObject() : nullptr;
    // The weapon put away here is brought back by DeActivatePause; the two methods have to stay
    // mirror images.
    if (auto* holder = player ? player->getComponentInChildren<bf::WeaponHolder>() : nullptr) holder->PutAwaySelected();
    show(SniperController, false);
  }
  engine().setTimeScale(0.0);
}

void gameLevelManagerScript::DeActivatePause() {
  GameConstants::setIndecators(0);
  show(LevelPause, false);
  if (GameConstants::modeSelected != 0) {
    show(AssaultController, true);
    switchCrosshair(true);
  } else {
    ModeController* c = controller(false);
    GameObject* player = c ? c->playerObject() : nullptr;
    if (auto* holder = player ? player->getComponentInChildren<bf::WeaponHolder>() : nullptr) holder->BringBackSelected();
    show(SniperController, true);
    // Only in this branch, because StartLevel shows the action camera in mode 0 alone.
    show(ActionCamera, true);
  }
  engine().setTimeScale(1.0);
}

void gameLevelManagerScript::leave(int buildIndex) {
  show(GameConstants::modeSelected != 0 ? AssaultController : SniperController, false);
  // A level left from the pause still has time scale 0, which would otherwise be carried into the
  // load.
  engine().setTimeScale(1.0);
  show(LoadingScreen, true);
  engine().loadScene(buildIndex);
}

void gameLevelManagerScript::HomeJump() { leave(1); }
void gameLevelManagerScript::LevelRestart() { leave(2); }

void gameLevelManagerScript::InGameInterstitialCall() {
  AdsPlugin* ads = AdsPlugin::Instance(engine());
  if (!ads) return;
  // The request comes before the show and names the same ad unit; without an ads object neither is
  // made.
  ads->requestInterstitialPreLoadAd(MediationSettings::rectangleAdUnitId);
  ads->showInterstitialPreLoadAd(MediationSettings::rectangleAdUnitId);
}
