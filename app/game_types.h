#pragma once
// The game's registry: the engine's types, the game's content (content/) and the game's own types,
// registered once. Program, the tests, the benchmarks and the fuzz targets all make engines with
// it.
namespace bf {

class Registry;

// Registers every engine type, the game's content and every game type into a registry.
void registerGameTypes(Registry& registry);

// The one registry of the game, made on first use.
Registry& gameRegistry();

}  // namespace bf
