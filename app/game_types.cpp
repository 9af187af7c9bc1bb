/*
 * Fills a registry by calling each module's registration function in a fixed order, and keeps one
 * such registry for the whole process, built on the first request.
 */
#include "app/game_types.h"

#include "actors/types.h"
#include "ads/types.h"
#include "content/register_content.h"
#include "level/types.h"
#include "menus/types.h"
#include "platform/scene/registry.h"
#include "player/types.h"
#include "shot/types.h"
#include "state/GameConstants.h"
#include "story/types.h"

namespace bf {

void registerGameTypes(Registry& registry) {
  registerPlatformTypes(registry);
  registerContent(registry);
  registerStateTypes(registry);
  registerLevelTypes(registry);
  registerPlayerTypes(registry);
  registerActorTypes(registry);
  registerShotTypes(registry);
  registerMenuTypes(registry);
  registerStoryTypes(registry);
  registerAdsTypes(registry);
}

Registry& gameRegistry() {
  // Allocated once and never deleted, so references to it stay valid even while other static
  // objects are destroyed at exit.
  static Registry* registry = [] {
    auto* r = new Registry();
    registerGameTypes(*r);
    return r;
  }();
  return *registry;
}

}  // namespace bf
