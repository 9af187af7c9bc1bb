#include "platform/registry.h"
#include "platform/render.h"

namespace bf {

void registerRenderTypes(Registry& registry) {
  registry.component<MeshRenderer>("MeshRenderer")
      .field("mesh", &MeshRenderer::mesh)
      .field("color", &MeshRenderer::color);
}

}  // namespace bf
