#pragma once
namespace bf {
class Registry;
void registerLevelTypes(Registry& registry);
}  // namespace bf
