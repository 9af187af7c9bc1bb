#pragma once
namespace bf {
class Registry;
// Deer, indicators and the walking-state companion. The level types must be registered first.
void registerActorTypes(Registry& registry);
}  // namespace bf
