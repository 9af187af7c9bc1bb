#include "content/register_content.h"

#include "platform/scene/registry.h"

namespace bf {

void registerContent(Registry& registry) {
  // The tags the game's scenes and code look objects up by.
  for (const char* tag : {"Deer", "Enemy", "Node", "Ground"}) registry.declareTag(tag);
  registerMeshes(registry);
  registerRigs(registry);
  registerSounds(registry);
}

}  // namespace bf
