#pragma once
namespace bf {
class Registry;
void registerMenuTypes(Registry& registry);
}  // namespace bf
