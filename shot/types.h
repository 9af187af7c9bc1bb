#pragma once
namespace bf {
class Registry;
// Registers the shot's components and hands the shooter kit the game's side of it: the run-away
// call on every bullet strike, the weapon tables and the equipped guns of the store.
void registerShotTypes(Registry& registry);
}  // namespace bf
