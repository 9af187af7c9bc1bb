#pragma once
// Gives one audio source the stored volume each time it is enabled: "game Music" for a music
// source (SoundCheck true), "game Sound" for a sound effect.
#include "platform/audio/audio.h"
#include "platform/scene/object.h"

class VolumeAdjustmentScript : public bf::Component {
 public:
  bf::Ref<bf::AudioSource> ASSS;
  bool SoundCheck = true;

 protected:
  void onEnable() override;
};
