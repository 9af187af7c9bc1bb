#pragma once
// The makers of the game's meshes, shared by the file that registers them (meshes.cpp) and the
// files that build the larger ones: animals and people (creature_meshes.cpp), guns and the bullet
// (gun_meshes.cpp). Not for use outside content/: ask the registry's MeshLibrary.
#include "platform/drawables/mesh.h"

namespace bf::gfx {

enum class DeerKind { Hind, Stag, Roe };

// One part of a rigged mesh, in the rig's part order (content/rigs.cpp), in the mesh's model
// space; `far` asks for the plainer stand-in of the same part.
MeshData deerPart(DeerKind kind, int part, bool far);
MeshData bearPart(int part, bool far);
MeshData hunterPart(int part);
int deerPartCount();
int bearPartCount();
constexpr int kHunterParts = 6;

MeshData makeSniperRifle();
MeshData makeAssaultRifle();
MeshData makeBullet();
MeshData makeTracer();

}  // namespace bf::gfx
