#pragma once
// The game's content: its tags, the meshes of its animals, people, guns and props with their rigs
// and clips, and its sounds, all made in code. Registered at start-up into the libraries of the
// registry the engine is made with, where the engine's parts look them up by name.
namespace bf {

class Registry;

void registerContent(Registry& registry);

// Its parts: the meshes (gfx::MeshLibrary), the rigs and their clips (RigLibrary), the sounds
// (SoundLibrary).
void registerMeshes(Registry& registry);
void registerRigs(Registry& registry);
void registerSounds(Registry& registry);

}  // namespace bf
