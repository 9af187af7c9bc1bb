/*
 * Hands the end of the jump to GSM->StartParashoot; with no GSM it logs an error and starts
 * nothing.
 */
#include "story/animResponserScriptPlayer.h"

#include "platform/scene/engine.h"
#include "story/GameSceneManager.h"

void animResponserScriptPlayer::SceneFinish() {
  if (!GSM) {
    engine().log().error("animResponserScriptPlayer on " + object().path() +
                         ": GSM is not set, so the end of the jump starts no descent");
    return;
  }
  GSM->StartParashoot();
}
