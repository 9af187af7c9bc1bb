/*
 * One pass over each list filters by owner pointer, so a single call drops an owner's fixed-step
 * and advance hooks.
 */
#include "platform/scene/frame_loop.h"

#include <algorithm>

namespace bf {

void FrameLoop::remove(const void* owner) {
  auto mine = [owner](const Hook& h) { return h.owner == owner; };
  fixedSteps.erase(std::remove_if(fixedSteps.begin(), fixedSteps.end(), mine), fixedSteps.end());
  advances.erase(std::remove_if(advances.begin(), advances.end(), mine), advances.end());
}

}  // namespace bf
