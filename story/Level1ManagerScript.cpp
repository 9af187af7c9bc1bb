/*
 * Types the objective in a sequence and then brings in the player. ObjectiveFinish links the skip
 * control to the typing: true lets it go on, and SkipEverything clears it. Each way out of
 * typing() goes through StartGame.
 */
#include "story/Level1ManagerScript.h"

#include "platform/scene/engine.h"
#include "story/typewriter.h"

void Level1ManagerScript::onStart() {
  ActivateObjectiveScene();
}

void Level1ManagerScript::ActivateObjectiveScene() {
  if (ObjectiveMenu) ObjectiveMenu->setActive(true);
  // Set before the sequence starts, or an earlier skip would end the new run at its first
  // character.
  ObjectiveFinish = true;
  startSequence(typing(ObjectiveTextString));
}

bf::Sequence Level1ManagerScript::typing(std::string objective) {
  co_await bf::waitSeconds(kLeadIn);
  if (objective.empty()) {
    StartGame();
    co_return;
  }
  for (size_t at = 0; at < objective.size();) {
    co_await bf::waitSeconds(kCharacterWait);
    // Tested only after a wait, so a skip during the lead-in takes effect 0.09 s after those 2 s
    // are over.
    if (!ObjectiveFinish) {
      StartGame();
      co_return;
    }
    const size_t n = story::characterLength(objective, at);
    if (ObjectiveText) ObjectiveText->text.append(objective, at, n);
    at += n;
    if (GameSounds && !clickSound.empty()) GameSounds->PlayOneShot(clickSound);
  }
  StartGame();
}

void Level1ManagerScript::SkipEverything() {
  ObjectiveFinish = false;
}

void Level1ManagerScript::StartGame() {
  player = playerspawnpoint;
  if (playerspawnpoint) playerspawnpoint->setActive(true);
  if (extracamera) extracamera->setActive(false);
}

std::string Level1ManagerScript::validate(const Level1ManagerScript& b) {
  if (b.clickSound.empty()) return {};
  if (!story::clipKnown(b, b.clickSound))
    return "clickSound names the clip \"" + b.clickSound + "\", which the game does not have";
  return {};
}
