// The libraries a game fills at start-up and the engine looks names up in: named meshes with their
// stand-ins and rigged parts, rigs with their clips and the meshes built for them. Each belongs to
// its registry: two registries share nothing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/animation/animation.h"
#include "platform/drawables/mesh.h"
#include "platform/scene/registry.h"

namespace {

using bf::gfx::MeshData;
using bf::gfx::MeshLibrary;

// A box `size` across standing on the ground at x, one mesh part of a rig.
MeshData box(float x, float size) {
  bf::gfx::MeshBuilder m;
  // The centre is raised by half the size so the bottom rests on y = 0: size 0.5 gives a centre at
  // 0.25 and a box from 0 to 0.5.
  m.box({x, size / 2, 0}, glm::vec3(size / 2), {1, 1, 1});
  return m.finish();
}

TEST(MeshLibraryTest, MeshesAreMadeOnceByNameWithTheirStandInsAndRiggedParts) {
  MeshLibrary meshes;
  int made = 0;
  meshes.add(
      "crate",
      [&] {
        ++made;
        return box(0, 1);
      },
      [] { return box(0, 0.5f); });
  // The part number becomes x, so the three boxes stand at 0, 1 and 2, and the far flag halves
  // their size.
  meshes.addRigged(
      "beast", {[](int part, bool far) { return box(static_cast<float>(part), far ? 0.5f : 1.0f); },
                3,
                true,
                "",
                {}});
  // Shares all but its second part with the beast.
  meshes.addRigged("calf", {[](int part, bool) { return box(static_cast<float>(part), 0.25f); },
                            3,
                            false,
                            "beast",
                            {1}});

  EXPECT_EQ(meshes.names(), (std::vector<std::string>{"beast", "calf", "crate"})) << "alphabetical";
  const MeshData* crate = meshes.mesh("crate");
  // Fatal, because the radius comparison below dereferences the pointer.
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(meshes.mesh("crate"), crate);
  EXPECT_EQ(made, 1) << "made once, then kept";
  ASSERT_NE(meshes.far("crate"), nullptr);
  EXPECT_LT(meshes.far("crate")->boundsRadius, crate->boundsRadius);
  EXPECT_EQ(meshes.parts("crate"), nullptr) << "not rigged";

  const auto* beast = meshes.parts("beast");
  ASSERT_TRUE(beast && beast->size() == 3);
  // Every part is the same kind of box, so three times the first part's vertex count is the count
  // of the whole.
  EXPECT_EQ(meshes.mesh("beast")->vertices.size(), 3 * (*beast)[0]->vertices.size())
      << "the whole is its parts joined";
  ASSERT_NE(meshes.farParts("beast"), nullptr);
  EXPECT_NE(meshes.farParts("beast"), beast);
  const auto* calf = meshes.parts("calf");
  ASSERT_TRUE(calf && calf->size() == 3);
  // Pointers are compared, so a shared part has to be the very same mesh object, not an equal
  // copy; only index 1 was listed as the calf's own.
  EXPECT_EQ((*calf)[0], (*beast)[0]) << "shared";
  EXPECT_NE((*calf)[1], (*beast)[1]) << "its own";
  EXPECT_EQ((*calf)[2], (*beast)[2]);
  EXPECT_EQ(meshes.farParts("calf"), nullptr) << "no stand-ins asked for";

  // An empty name, one in the wrong case and one never added all answer null without throwing,
  // unlike the faulty additions below.
  for (const char* unknown : {"", "Crate", "horse"}) {
    SCOPED_TRACE(unknown);
    EXPECT_FALSE(meshes.has(unknown));
    EXPECT_EQ(meshes.mesh(unknown), nullptr);
    EXPECT_EQ(meshes.far(unknown), nullptr);
    EXPECT_EQ(meshes.parts(unknown), nullptr);
  }
  EXPECT_THROW(meshes.add("crate", [] { return box(0, 1); }), std::logic_error);
  // The calf could name the beast because that was added first; "mare" has no entry to share with.
  EXPECT_THROW(
      meshes.addRigged("foal", {[](int, bool) { return box(0, 1); }, 1, false, "mare", {}}),
      std::logic_error)
      << "shares with a mesh not added";
}

TEST(RigLibraryTest, RigsAreLookedThroughInTheirOrderAndMeshesFindTheirRig) {
  bf::RigLibrary rigs;
  EXPECT_EQ(rigs.names(), std::vector<std::string>{"ui"}) << "the engine's own, always there";
  EXPECT_EQ(rigs.find("ui"), &bf::uiRig());
  // Both rigs have a "Walk" clip, so finding it by name alone shows which rig is searched first.
  bf::Rig dog{
      "dog",
      {{"body", {0, 0.5f, 0}}},
      {{"Walk", 1.0, bf::WrapMode::Loop, nullptr}, {"Sit", 2.0, bf::WrapMode::Once, nullptr}}};
  bf::Rig cat{
      "cat",
      {{"body", {0, 0.3f, 0}}},
      {{"Walk", 0.8, bf::WrapMode::Loop, nullptr}, {"Purr", 3.0, bf::WrapMode::Loop, nullptr}}};
  rigs.add(cat);
  // The second argument names the rig to go in front of, so dog precedes cat although it was added
  // later.
  rigs.add(dog, "cat");
  EXPECT_EQ(rigs.names(), (std::vector<std::string>{"ui", "dog", "cat"}));
  rigs.useForMesh("puppy", "dog");
  ASSERT_NE(rigs.find("dog"), nullptr);
  EXPECT_EQ(rigs.forMesh("puppy"), rigs.find("dog"));
  EXPECT_EQ(rigs.forMesh("dog"), nullptr) << "a mesh is named, not a rig";
  struct Case {
    const char* clip;
    const char* rig;  // whose clip is found by a machine without a rig; null: none
  };
  // "Walk" stops at dog, "Purr" goes on to cat, and "walk" finds nothing because case counts.
  const Case cases[] = {
      {"Walk", "dog"}, {"Purr", "cat"}, {"Pulse", "ui"}, {"walk", nullptr}, {"", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    const bf::Clip* found = rigs.clipOfAnyRig(c.clip);
    if (!c.rig) {
      EXPECT_EQ(found, nullptr);
      // Without a rig name there is nothing to look up, and the comparison below dereferences the
      // rig it finds.
      continue;
    }
    ASSERT_NE(found, nullptr);
    // Comparing addresses tells dog's "Walk" from cat's, which a comparison of names could not.
    EXPECT_EQ(found, bf::findClip(*rigs.find(c.rig), c.clip));
  }
  EXPECT_THROW(rigs.add(dog), std::logic_error) << "a second rig of a name";
  EXPECT_THROW(rigs.add(bf::Rig{"bird", {}, {}}, "horse"), std::logic_error) << "before no rig";
  EXPECT_THROW(rigs.useForMesh("kitten", "lion"), std::logic_error);
}

TEST(RegistryLibrariesTest, EachRegistryHasItsOwn) {
  bf::Registry a, b;
  a.library<MeshLibrary>().add("crate", [] { return box(0, 1); });
  // Repeated calls must return the same object, or the crate added through one call would be lost
  // to the next.
  EXPECT_EQ(&a.library<MeshLibrary>(), &a.library<MeshLibrary>());
  EXPECT_TRUE(a.library<MeshLibrary>().has("crate"));
  EXPECT_FALSE(b.library<MeshLibrary>().has("crate"));
}

}  // namespace
