/*
 * Passes one registry through the registration functions of the platform's modules, from UI to
 * audio, so that a single call enters their types.
 */
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/scene/camera.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/drawables/drawables.h"
#include "platform/scene/scene_tools.h"
#include "platform/player/shooter.h"
#include "platform/ui/ui.h"
#include "platform/ui/turn_phone.h"
#include "platform/ui/ui_widgets.h"

namespace bf {

// The registry is filled in place and nothing is returned; a new module takes part only once its
// own register function is called here.
void registerPlatformTypes(Registry& registry) {
  registerUiTypes(registry);
  registerUiWidgetTypes(registry);
  registerTurnPhoneTypes(registry);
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
