#pragma once
// Whether the hunt's own view is what the player sees: the view is drawn through the player's
// camera (not an intro camera, not the bullet camera) and none of the given objects (the pause and
// end panels, a popup) is shown. The hints and the centre mark show only then.
#include <vector>

#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/object.h"

inline bool huntViewShows(const bf::Engine& engine, const bf::Camera* view,
                          const std::vector<bf::Ref<bf::GameObject>>& hideWhile) {
  if (!view || bf::Camera::active(engine) != view) return false;
  for (const auto& o : hideWhile) {
    if (o && o->activeInHierarchy()) return false;
  }
  return true;
}
