/*
 * Passes one registry through ten registration functions in a fixed sequence, so that a single
 * call fills it with the types that code such as runBindings later finds by name.
 */
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/scene_tools.h"
#include "platform/shooter.h"
#include "platform/ui.h"
#include "platform/ui_widgets.h"

namespace bf {

void registerPlatformTypes(Registry& registry) {
  registerUiTypes(registry);
  registerUiWidgetTypes(registry);
  registerCameraTypes(registry);
  registerShooterTypes(registry);
  registerRenderTypes(registry);
  registerSceneTools(registry);
  registerPhysicsTypes(registry);
  registerNavigationTypes(registry);
  registerAnimationTypes(registry);
  registerAudioTypes(registry);
}

}  // namespace bf
