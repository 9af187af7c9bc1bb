#pragma once
namespace bf {
class Registry;
// The intro, the story conversation with its records and rows, the objective briefing, and the
// hunter's jump handing over to the intro.
void registerStoryTypes(Registry& registry);
}  // namespace bf
