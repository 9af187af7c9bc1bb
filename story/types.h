#pragma once
namespace bf {
class Registry;
// The intro's manager and, later, the story's conversation parts.
void registerStoryTypes(Registry& registry);
}  // namespace bf
