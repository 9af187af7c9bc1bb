#pragma once
// Slows the whole game to a tenth for four seconds of game time when it first becomes active.
#include "platform/scene/object.h"
#include "platform/scene/sequence.h"

class SlowMo : public bf::Component {
 protected:
  void onStart() override;

 private:
  bf::Sequence slowMotion();
};
