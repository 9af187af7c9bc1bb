// The navigation of a real level: its baked mesh on its own rolling ground.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <glm/geometric.hpp>

#include "content/register_content.h"
#include "platform/navigation/navigation.h"
#include "platform/drawables/drawables.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_loader.h"
#include "tests/support/services.h"

namespace {

using bf::GameObject;
using bf::NavAgent;

// Under the rolling ground of a real level, a point at height 0 is nearest to the ground straight
// above it. Detour's answer for a small search box there can be a point of a large sloping polygon
// far to one side, whose bounds touch the box; the agent must not be sent there.
TEST(NavigationLevelTest, DestinationUnderTheGroundGoesStraightUpOntoIt) {
  bf::Registry registry;
  bf::registerPlatformTypes(registry);
  bf::registerContent(registry);
  bf::Log log;
  log.setEcho(false);
  bf::Engine engine(registry, log);
  bf::test::addWorldServices(engine);
  bf::SceneLibrary library(std::filesystem::path(BF_SOURCE_DIR) / "scenes", registry);
  engine.setSceneLibrary(&library);
  GameObject* look = engine.instantiate(bf::TemplateRef{"Look1"}, nullptr);
  ASSERT_NE(look, nullptr);
  auto* surface = look->getComponent<bf::NavMeshSurface>();
  ASSERT_TRUE(surface && surface->loaded()) << (surface ? surface->loadError() : "no surface");
  auto* terrain = look->getComponentInChildren<bf::Terrain>();
  GameObject* deer = engine.createObject("Deer");
  deer->setPosition({0, terrain->heightAt(0, 30), 30});
  auto* agent = bf::addComponent<NavAgent>(*deer);
  struct Case {
    float x, z;
  };
  // Found where the first box's answer lay 6 to 10 m further off than the ground above.
  const Case cases[] = {{-67, 66}, {150, 66}, {150, 73}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.z));
    const float ground = terrain->heightAt(c.x, c.z);
    ASSERT_GT(ground, 4.5f) << "the case needs ground above the first search box";
    ASSERT_TRUE(agent->SetDestination({c.x, 0.0f, c.z}));
    const glm::vec3 to = agent->destination();
    EXPECT_LT(glm::length(glm::vec2(to.x - c.x, to.z - c.z)), 0.5f);
    EXPECT_NEAR(to.y, ground, 0.5f);
  }
}

}  // namespace
