/*
 * Runs the slowdown as a sequence: four game seconds at a tenth speed last about forty real ones.
 */
#include "shot/SlowMo.h"

#include "platform/scene/engine.h"

void SlowMo::onStart() {
  startSequence(slowMotion());
}

bf::Sequence SlowMo::slowMotion() {
  engine().log().info("SlowMo Called");
  engine().setTimeScale(0.1);
  co_await bf::waitSeconds(4.0);
  engine().setTimeScale(1.0);
}
