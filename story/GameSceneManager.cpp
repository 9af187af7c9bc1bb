/*
 * Leads from scene load to the start of the level along one of two paths, chosen in onCreate by
 * GameConstants::levelSelected. Index 0 runs the story() sequence, which hands the conversation to
 * DCOS and gets activatePlayButton back at its end; any other index goes straight to
 * StartParashoot, as does the skip button. StartParashoot gives the mover this object to report
 * to, and parachootReached then starts the level that onCreate may have put on hold.
 */
#include "story/GameSceneManager.h"

#include "level/gameLevelManagerScript.h"
#include "platform/animation/animation.h"
#include "platform/scene/engine.h"
#include "state/GameConstants.h"
#include "story/DialogCreatorObjSecript.h"
#include "story/movetoApointScript.h"

void GameSceneManager::onCreate() {
  const int level = GameConstants::levelSelected;
  // Counted in 64 bits: the selection may be any int a damaged store held.
  if (LevelText) LevelText->text = "LEVEL " + std::to_string(static_cast<long long>(level) + 1);
  show(SkipButton, false);
  show(PlayButton, false);
  show(forLevel(LevelObjects, "LevelObjects"), true);
  // Only a descent that can land holds the level: without one, it starts as the scene loads.
  if (GLMS && canDescend()) GLMS->HoldForLanding();
  // An index outside the lists comes this way too: -1 shows "LEVEL 0", canDescend() is false so
  // nothing is held, and StartParashoot logs the missing start and goal.
  if (level != 0) {
    stopConversation();
    show(AeroPlane, false);
    StartParashoot();
  } else {
    // The handle is kept so that StartParashoot can stop the story between its waits.
    story_ = startSequence(story());
  }
}

bf::Sequence GameSceneManager::story() {
  co_await bf::waitSeconds(kSkipAfter);
  show(SkipButton, true);
  // The conversation starts 6 s after load, and its own lead-in puts the first row at about 8 s.
  co_await bf::waitSeconds(kConversationAfter);
  if (!DCOS) co_return;
  if (MC1.empty() || !MC1[0]) {
    engine().log().error("GameSceneManager on " + object().path() +
                         ": MC1 holds no conversation to play");
    co_return;
  }
  DCOS->StartConversation(MC1[0]->MC1, refAs<GameSceneManager>());
}

void GameSceneManager::stopConversation() {
  if (!DCOS) return;
  DCOS->setEnabled(false);
  // StartConversation tests whether its object is active, so hiding it is what turns away a later
  // start.
  DCOS->object().setActive(false);
}

void GameSceneManager::activatePlayButton() {
  show(SkipButton, false);
  show(PlayButton, true);
}

void GameSceneManager::PlayButtonEvent() {
  if (DCOS) DCOS->setEnabled(false);
  show(PlayButton, false);
  if (DCOS) DCOS->object().setActive(false);
  StartJump();
}

// Only sets the Animator's flag and returns; the descent is not started from here.
void GameSceneManager::StartJump() {
  auto* animator = ScenePlayer ? ScenePlayer->getComponent<bf::Animator>() : nullptr;
  if (!animator) {
    engine().log().error("GameSceneManager on " + object().path() +
                         ": ScenePlayer has no Animator, so the hunter cannot jump");
    return;
  }
  animator->SetBool("complete", true);
}

void GameSceneManager::SkipButtonEvent() {
  stopConversation();
  StartParashoot();
}

// With three entries, indices 0 to 2 can give an object; 3, -1 or an unset entry gives null.
bf::Ref<bf::GameObject> GameSceneManager::entryFor(const std::vector<bf::Ref<bf::GameObject>>& list) {
  const int level = GameConstants::levelSelected;
  if (level >= 0 && level < static_cast<int>(list.size()) && list[level]) return list[level];
  return {};
}

bf::Ref<bf::GameObject> GameSceneManager::forLevel(const std::vector<bf::Ref<bf::GameObject>>& list,
                                                   const char* field) {
  if (bf::Ref<bf::GameObject> entry = entryFor(list)) return entry;
  engine().log().error("GameSceneManager on " + object().path() + ": " + field +
                       " has no object for level " + std::to_string(GameConstants::levelSelected) +
                       " (it holds " + std::to_string(list.size()) + ")");
  return {};
}

// Asks through entryFor, not forLevel, so the question itself logs nothing; StartParashoot reports
// a missing start or goal once.
bool GameSceneManager::canDescend() const {
  return parashoot && parashoot->getComponent<movetoApointScript>() && entryFor(gameSpawners) &&
         entryFor(gameGoals);
}

void GameSceneManager::StartParashoot() {
  // The story is over once the hunter is on his way down: its skip button must not come back.
  if (story_.alive()) stopSequence(story_);
  show(SkipButton, false);
  show(PlayButton, false);
  if (!parashoot) {
    engine().log().error("GameSceneManager on " + object().path() +
                         ": parashoot is not set: there is no descent");
    return;
  }
  bf::Ref<bf::GameObject> start = forLevel(gameSpawners, "gameSpawners");
  bf::Ref<bf::GameObject> goal = forLevel(gameGoals, "gameGoals");
  if (auto* mover = parashoot->getComponent<movetoApointScript>()) {
    // Handed over before the parachute is activated, so the mover has its start and goal by the
    // time it is shown.
    mover->ObjectSetter(start, goal, refAs<GameSceneManager>());
  }
  engine().log().info("The parachute descent of level " +
                      std::to_string(static_cast<long long>(GameConstants::levelSelected) + 1) + " begins");
  // Reached even when the start, goal or mover is missing; onCreate found canDescend() false in
  // that case and did not hold the level.
  parashoot->setActive(true);
  show(AeroPlane, false);
}

void GameSceneManager::parachootReached() {
  engine().log().info("The parachute has landed: level " +
                      std::to_string(static_cast<long long>(GameConstants::levelSelected) + 1) + " starts");
  if (GLMS) GLMS->StartLevel();
  show(parashoot, false);
}

// Compares only the lengths of the lists. An unset entry, or a level past their end, shows up at
// run time as forLevel's error.
std::string GameSceneManager::validate(const GameSceneManager& g) {
  if (g.gameSpawners.size() != g.gameGoals.size())
    return "gameSpawners has " + std::to_string(g.gameSpawners.size()) +
           " start points and gameGoals " + std::to_string(g.gameGoals.size()) +
           " goals: each level needs one of each";
  if (g.parashoot && !g.parashoot->getComponent<movetoApointScript>())
    return "parashoot (" + g.parashoot->path() + ") has no movetoApointScript to fly it";
  if (g.ScenePlayer && !g.ScenePlayer->getComponent<bf::Animator>())
    return "ScenePlayer (" + g.ScenePlayer->path() + ") has no Animator to play the jump";
  return {};
}
