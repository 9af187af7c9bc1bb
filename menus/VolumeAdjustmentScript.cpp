/*
 * Reads the stored volume on enabling and does not follow later changes.
 */
#include "menus/VolumeAdjustmentScript.h"

#include "platform/services/store.h"

void VolumeAdjustmentScript::onEnable() {
  if (ASSS) ASSS->volume = bf::Prefs::getFloat(SoundCheck ? "game Music" : "game Sound");
}
