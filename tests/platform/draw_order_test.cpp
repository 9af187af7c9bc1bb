// What the renderer draws, without a window: the engine's list of live drawables follows their
// components switching on and off, and the renderer's copy reads in scene order however they came
// on, after a move in the hierarchy too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/drawables/drawables.h"

namespace bf {
namespace {

class DrawOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerPlatformTypes(registry);
    log.setEcho(false);
    engine = std::make_unique<Engine>(registry, log);
  }

  // Each drawable as OBJECT:Type, in the renderer's order.
  std::vector<std::string> drawn() {
    std::vector<std::string> out;
    for (const Drawable* d : order.of(*engine)) {
      const char* type = d->drawableType() == Drawable::Type::Mesh    ? "Mesh"
                         : d->drawableType() == Drawable::Type::Props ? "Props"
                                                                      : "Ground";
      out.push_back(d->object().name() + ":" + type);
    }
    return out;
  }

  using Names = std::vector<std::string>;
  Registry registry;
  Log log;
  std::unique_ptr<Engine> engine;
  DrawOrder order;
};

TEST_F(DrawOrderTest, LiveDrawablesReadInSceneOrderWhateverOrderTheyCameOn) {
  GameObject* level = engine->createObject("Level");
  GameObject* ground = engine->createObject("Ground", level);
  GameObject* herd = engine->createObject("Herd");
  GameObject* deer = engine->createObject("Deer", herd);
  // Switched on against scene order: the last object first, a child before its parent.
  addComponent<MeshRenderer>(*deer);
  addComponent<PropScatter>(*herd);
  auto* herdMesh = addComponent<MeshRenderer>(*herd);
  addComponent<Terrain>(*ground);
  auto* levelMesh = addComponent<MeshRenderer>(*level);
  EXPECT_EQ(drawn(),
            (Names{"Level:Mesh", "Ground:Ground", "Herd:Props", "Herd:Mesh", "Deer:Mesh"}));

  levelMesh->setEnabled(false);
  herd->setActive(false);
  EXPECT_EQ(drawn(), (Names{"Ground:Ground"}))
      << "a disabled one and an inactive subtree are left out";
  EXPECT_EQ(engine->liveDrawables.size(), 1u);
  herd->setActive(true);
  levelMesh->setEnabled(true);
  EXPECT_EQ(drawn(), (Names{"Level:Mesh", "Ground:Ground", "Herd:Props", "Herd:Mesh", "Deer:Mesh"}))
      << "back in their places";

  // A move in the hierarchy, with nothing switched on or off.
  deer->setParent(level);
  EXPECT_EQ(drawn(),
            (Names{"Level:Mesh", "Ground:Ground", "Deer:Mesh", "Herd:Props", "Herd:Mesh"}));

  engine->destroy(herdMesh);
  engine->destroy(ground);
  engine->frame(1.0 / 60.0);
  EXPECT_EQ(drawn(), (Names{"Level:Mesh", "Deer:Mesh", "Herd:Props"})) << "destroyed ones are gone";
  EXPECT_EQ(engine->liveDrawables.size(), 3u);
}

}  // namespace
}  // namespace bf
