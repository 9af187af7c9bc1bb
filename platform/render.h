#pragma once
// What the renderer draws: scene objects that carry a MeshRenderer are drawn with the named
// procedural mesh (flat-shaded, vertex colours) tinted by colour.
#include <string>

#include <glm/vec4.hpp>

#include "platform/object.h"

namespace bf {

class Registry;

class MeshRenderer : public Component {
 public:
  std::string mesh;       // a procedural mesh name: "deer", "hunter_sniper", "rifle", "pine", ...
  glm::vec4 color{1.0f};  // tint multiplied with the vertex colours
};

// Registers MeshRenderer and the renderer's other scene components.
void registerRenderTypes(Registry& registry);

}  // namespace bf
