#pragma once
namespace bf {
class Registry;
// The first-person framework's and the input layer's types, then the player's own components.
void registerPlayerTypes(Registry& registry);
}  // namespace bf
