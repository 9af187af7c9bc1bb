/*
 * Strips the player down to the gun chosen in the store when the rig starts, and sets game time
 * running again on request.
 */
#include "player/PlayerGunCheckPlayerScript.h"

#include "platform/scene/engine.h"
#include "state/GameConstants.h"

void PlayerGunCheckPlayerScript::OnAwake() {
  int equipped = GameConstants::getGunAssault();
  for (size_t i = 0; i < GunsUsed.size(); ++i) {
    // The list order must match the store's gun indices: with 2 equipped, only GunsUsed[2]
    // survives.
    if (static_cast<int>(i) == equipped) continue;
    if (bf::GameObject* gun = GunsUsed[i].get()) engine().destroy(gun);
  }
}

void PlayerGunCheckPlayerScript::ResetTimeScale() {
  engine().setTimeScale(1.0);
}
