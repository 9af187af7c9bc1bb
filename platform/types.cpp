#include "platform/camera.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/scene_tools.h"
#include "platform/shooter.h"
#include "platform/ui.h"

namespace bf {

void registerPlatformTypes(Registry& registry) {
  registerUiTypes(registry);
  registerCameraTypes(registry);
  registerShooterTypes(registry);
  registerRenderTypes(registry);
  registerSceneTools(registry);
}

}  // namespace bf
