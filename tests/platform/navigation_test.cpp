// Navigation as the game relies on it: a level's mesh baked from its ground and obstacles, agents
// that walk around an obstacle to their destination and stand on the ground, destinations off the
// mesh snapped onto it, nothing moving at time scale 0, switched-off agents that ignore orders
// quietly, baked files that are missing or stale refused with their name, and the check that
// refuses points agents are sent to when they stand off their level's mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/scene/engine.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/drawables/drawables.h"
#include "platform/scene/scene_loader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/services.h"

namespace {

using bf::GameObject;
using bf::NavAgent;

class NavigationTest : public ::testing::Test {
 protected:
  NavigationTest() {
    bf::registerPhysicsTypes(registry);
    bf::registerNavigationTypes(registry);
    log.setEcho(false);
    bf::test::addWorldServices(engine);
    file = dir.path() / "level.navmesh";
    settings.cellSize = 0.3f;
    settings.tileSize = 64;
  }

  // A gentle 80 m square of ground with a wall across the middle (x = 0, z from -15 to 15),
  // built inactive so that nothing loads before the bake.
  GameObject* buildLevel(glm::vec3 at = {0, 0, 0}) {
    level = engine.createObject("Level");
    level->setActive(false);
    level->setPosition(at);
    GameObject* ground = engine.createObject("Ground", level);
    terrain = bf::addComponent<bf::Terrain>(*ground);
    terrain->size = 80.0f;
    terrain->resolution = 24;
    terrain->heightScale = 1.5f;
    terrain->rimHeight = 0.0f;
    terrain->flatCenter = {0.0f, 0.0f};
    terrain->flatRadius = 200.0f;
    wall = engine.createObject("Wall", level);
    wall->setLocalPosition({0, 1.5f, 0});
    auto* box = bf::addComponent<bf::BoxCollider>(*wall);
    box->size = {1, 4, 30};
    box->navObstacle = true;
    surface = bf::addComponent<bf::NavMeshSurface>(*level);
    surface->bakedFile = file.string();
    surface->settings = settings;
    return level;
  }
  void bake() {
    std::string error;
    ASSERT_TRUE(bf::bakeNavMesh(bf::gatherNavInputs(*level, settings), file, error)) << error;
  }
  NavAgent* agentAt(glm::vec3 p) {
    GameObject* o = engine.createObject("Deer");
    o->setPosition({p.x, terrain->heightAt(p.x, p.z), p.z});
    auto* a = bf::addComponent<NavAgent>(*o);
    a->speed = 5.0f;
    a->acceleration = 20.0f;
    a->radius = 0.4f;
    return a;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
  }
  std::string errors() {
    std::string out;
    for (const auto& l : log.take()) {
      if (l.level == bf::LogLevel::Error) out += l.text + "\n";
    }
    return out;
  }

  bf::test::TempDir dir;
  std::filesystem::path file;
  bf::NavBakeSettings settings;
  bf::Registry registry;
  bf::Log log;
  bf::Engine engine{registry, log};
  GameObject* level = nullptr;
  GameObject* wall = nullptr;
  bf::Terrain* terrain = nullptr;
  bf::NavMeshSurface* surface = nullptr;
};

class NavigationWallTest : public NavigationTest, public ::testing::WithParamInterface<float> {};

TEST_P(NavigationWallTest, AgentWalksAroundTheWallToItsDestinationOnTheGround) {
  const float yaw = GetParam();
  buildLevel();
  wall->setEulerAngles({0, yaw, 0});
  bake();
  level->setActive(true);
  ASSERT_TRUE(surface->loaded()) << surface->loadError();
  NavAgent* agent = agentAt({-10, 0, 2});
  GameObject& deer = agent->object();
  ASSERT_TRUE(agent->SetDestination({10, 0, 2}));
  EXPECT_TRUE(agent->pathPending());

  float widest = 0.0f;
  bool crossed = false;
  int steps = 0;
  for (; steps < 60 * 30 && (steps < 2 || agent->hasPath() || agent->pathPending()); ++steps) {
    frames(1);
    glm::vec3 p = deer.position();
    // In the wall's own frame: across it is x, along it z.
    float c = std::cos(glm::radians(yaw)), s = std::sin(glm::radians(yaw));
    glm::vec2 w{p.x * c - p.z * s, p.x * s + p.z * c};
    widest = std::max(widest, std::abs(w.y));
    if (std::abs(w.x) < 0.5f && std::abs(w.y) < 15.0f) crossed = true;
    // Standing on the drawn ground all the way.
    ASSERT_NEAR(p.y, terrain->heightAt(p.x, p.z), 1e-3f);
  }
  EXPECT_FALSE(agent->pathPending());
  EXPECT_FALSE(crossed) << "walked through the wall";
  EXPECT_GT(widest, 15.0f) << "went round the end of the wall";
  EXPECT_NEAR(deer.position().x, 10.0f, 0.3f);
  EXPECT_NEAR(deer.position().z, 2.0f, 0.3f);
  EXPECT_FALSE(agent->hasPath());
  EXPECT_EQ(agent->remainingDistance(), 0.0f);
  // Stands where it stopped.
  glm::vec3 end = deer.position();
  frames(30);
  EXPECT_LT(glm::length(deer.position() - end), 1e-3f);
  EXPECT_EQ(errors(), "");
}
INSTANTIATE_TEST_SUITE_P(Turned, NavigationWallTest, ::testing::Values(0.0f, 45.0f, -30.0f));

TEST_F(NavigationTest, StopsAtTheStoppingDistance) {
  buildLevel();
  bake();
  level->setActive(true);
  NavAgent* agent = agentAt({-30, 0, -20});
  agent->stoppingDistance = 3.0f;
  agent->acceleration = 4.0f;  // brakes well before the end
  ASSERT_TRUE(agent->SetDestination({-30, 0, -5}));
  frames(60 * 10);
  float left = glm::length(glm::vec2(agent->object().position().x + 30.0f, agent->object().position().z + 5.0f));
  EXPECT_NEAR(left, 3.0f, 0.3f);
  EXPECT_FALSE(agent->hasPath());
}

TEST_F(NavigationTest, DestinationOffTheMeshGoesToTheNearestPointOnIt) {
  buildLevel();
  bake();
  level->setActive(true);
  NavAgent* agent = agentAt({-20, 0, 0});
  // Far outside the ground: the nearest point is on the edge, at x ~ -40 + the agent radius.
  ASSERT_TRUE(agent->SetDestination({-300, 20, 0}));
  EXPECT_LT(agent->destination().x, -38.0f);
  EXPECT_GT(agent->destination().x, -40.5f);
  EXPECT_NEAR(agent->destination().z, 0.0f, 1.0f);
  frames(60 * 8);
  EXPECT_NEAR(agent->object().position().x, agent->destination().x, 0.3f);

  // Inside the wall: snapped beside it.
  ASSERT_TRUE(agent->SetDestination({0, 1, -5}));
  EXPECT_GT(std::abs(agent->destination().x), 0.5f);
  EXPECT_LT(std::abs(agent->destination().x), 1.5f);
}

TEST_F(NavigationTest, NothingMovesAtTimeScaleZero) {
  buildLevel();
  bake();
  level->setActive(true);
  NavAgent* agent = agentAt({-20, 0, -20});
  ASSERT_TRUE(agent->SetDestination({-20, 0, 10}));
  frames(30);
  glm::vec3 at = agent->object().position();
  ASSERT_GT(at.z, -19.0f);
  engine.setTimeScale(0.0);
  frames(1);
  at = agent->object().position();
  frames(60);
  EXPECT_EQ(agent->object().position(), at);
  engine.setTimeScale(0.5);
  frames(10);
  EXPECT_GT(agent->object().position().z, at.z);
}

TEST_F(NavigationTest, SwitchedOffAgentIgnoresOrdersQuietly) {
  buildLevel();
  bake();
  level->setActive(true);
  NavAgent* agent = agentAt({-20, 0, -20});
  ASSERT_TRUE(agent->SetDestination({-20, 0, 10}));
  frames(20);
  agent->setEnabled(false);
  glm::vec3 at = agent->object().position();
  log.take();
  for (int i = 0; i < 30; ++i) {
    // Game code does this every frame in some states.
    EXPECT_FALSE(agent->SetDestination({-20, 0, -35}));
    agent->speed = 7.0f;
    agent->acceleration = 2.0f;
    frames(1);
  }
  EXPECT_EQ(agent->object().position(), at);
  EXPECT_TRUE(log.take().empty());
  EXPECT_FALSE(agent->isOnNavMesh());

  // Back on: it stands where it was, without the old path.
  agent->setEnabled(true);
  frames(30);
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->hasPath());
  EXPECT_LT(glm::length(agent->object().position() - at), 0.05f);
}

TEST_F(NavigationTest, StoppedKeepsThePathAndResetDropsIt) {
  buildLevel();
  bake();
  level->setActive(true);
  NavAgent* agent = agentAt({-20, 0, -20});
  ASSERT_TRUE(agent->SetDestination({-20, 0, 10}));
  frames(30);
  agent->isStopped = true;
  frames(2);
  glm::vec3 at = agent->object().position();
  frames(30);
  EXPECT_EQ(agent->object().position(), at);
  EXPECT_TRUE(agent->hasPath());
  agent->isStopped = false;
  frames(60 * 8);
  EXPECT_NEAR(agent->object().position().z, 10.0f, 0.3f);

  ASSERT_TRUE(agent->SetDestination({-20, 0, -20}));
  frames(30);
  agent->ResetPath();
  EXPECT_FALSE(agent->hasPath());
  frames(2);
  at = agent->object().position();
  frames(30);
  EXPECT_EQ(agent->object().position(), at);
}

// Walkers ask for their destination every frame: asking again for the one it is going to keeps
// the path it has; a new one, or the same one after arriving or a reset, is planned.
TEST_F(NavigationTest, AskingAgainForTheSameDestinationKeepsThePath) {
  buildLevel();
  bake();
  level->setActive(true);
  NavAgent* agent = agentAt({-20, 0, -20});
  const glm::vec3 goal{-20, 0, 0};
  ASSERT_TRUE(agent->SetDestination(goal));
  const glm::vec3 snapped = agent->destination();
  frames(10);
  ASSERT_TRUE(agent->hasPath());
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(agent->SetDestination(goal));
    EXPECT_FALSE(agent->pathPending()) << "the same destination is not planned again";
    EXPECT_EQ(agent->destination(), snapped);
    frames(1);
  }
  ASSERT_TRUE(agent->SetDestination({-20, 0, 10}));
  EXPECT_TRUE(agent->pathPending()) << "another destination is";
  ASSERT_TRUE(agent->SetDestination(goal));
  EXPECT_TRUE(agent->pathPending()) << "and so is going back to the first";
  frames(60 * 6);
  EXPECT_FALSE(agent->hasPath()) << "arrived";
  const glm::vec3 arrived = agent->object().position();
  agent->object().setPosition(arrived + glm::vec3(0, 0, -8));  // put back by game code
  ASSERT_TRUE(agent->SetDestination(goal));
  frames(60 * 4);
  EXPECT_NEAR(agent->object().position().z, arrived.z, 0.3f) << "walks there again";
}

TEST_F(NavigationTest, SpeedAndAccelerationZeroStopAtOnce) {
  buildLevel();
  bake();
  level->setActive(true);
  NavAgent* agent = agentAt({-20, 0, -20});
  ASSERT_TRUE(agent->SetDestination({-20, 0, 10}));
  frames(40);
  agent->speed = 0.0f;
  agent->acceleration = 0.0f;
  frames(1);
  glm::vec3 at = agent->object().position();
  frames(30);
  EXPECT_EQ(agent->object().position(), at);
}

TEST_F(NavigationTest, TheDriveProtocolFieldsReadAndSetThroughTheRegistry) {
  buildLevel();
  bake();
  level->setActive(true);
  NavAgent* agent = agentAt({-20, 0, -20});
  const bf::TypeInfo* type = registry.find("NavAgent");
  ASSERT_TRUE(type);
  for (const char* f : {"speed", "acceleration", "destination", "stoppingDistance", "isStopped", "pathPending"}) {
    EXPECT_TRUE(type->field(f)) << f;
  }
  type->field("speed")->set(agent, bf::Value(6.5f));
  EXPECT_EQ(agent->speed, 6.5f);
  type->field("destination")->set(agent, bf::Value(glm::vec3(-20, 0, 0)));
  EXPECT_TRUE(agent->pathPending() || agent->hasPath());
  EXPECT_NEAR(type->field("destination")->get(agent).as<glm::vec3>()->z, 0.0f, 0.3f);
}

TEST_F(NavigationTest, MissingDamagedOrStaleFilesAreRefusedWithTheirName) {
  buildLevel();
  // Missing.
  level->setActive(true);
  EXPECT_FALSE(surface->loaded());
  std::string e = errors();
  EXPECT_NE(e.find(file.string()), std::string::npos) << e;
  EXPECT_NE(e.find("missing"), std::string::npos) << e;
  // Its agents stand still without complaint beyond the one line.
  NavAgent* agent = agentAt({-20, 0, -20});
  EXPECT_FALSE(agent->SetDestination({-20, 0, 10}));
  frames(10);
  EXPECT_EQ(errors(), "");

  // Damaged.
  level->setActive(false);
  std::ofstream(file, std::ios::binary) << "not a mesh at all, just some words";
  level->setActive(true);
  e = errors();
  EXPECT_NE(e.find(file.string()), std::string::npos) << e;
  EXPECT_NE(e.find("not a baked navigation mesh"), std::string::npos) << e;

  // Baked, then the level changed: stale.
  level->setActive(false);
  bake();
  wall->setLocalPosition({2, 1.5f, 0});
  level->setActive(true);
  EXPECT_FALSE(surface->loaded());
  e = errors();
  EXPECT_NE(e.find(file.string()), std::string::npos) << e;
  EXPECT_NE(e.find("stale"), std::string::npos) << e;

  // Put back as baked: it loads, and the agent finds the mesh.
  level->setActive(false);
  wall->setLocalPosition({0, 1.5f, 0});
  level->setActive(true);
  EXPECT_TRUE(surface->loaded()) << surface->loadError();
  EXPECT_EQ(errors(), "");
  frames(1);
  EXPECT_TRUE(agent->SetDestination({-20, 0, 10}));
}

TEST_F(NavigationTest, OtherGroundOrSettingsMakeAnotherHashAndPlaceDoesNot) {
  buildLevel();
  const bf::NavBakeInput base = bf::gatherNavInputs(*level, settings);
  EXPECT_GT(base.obstacles.size(), 0u);
  EXPECT_GT(base.triangles.size(), 0u);

  // The same level somewhere else in the world bakes the same mesh.
  level->setPosition({137.3f, 4.1f, -52.9f});
  EXPECT_EQ(bf::gatherNavInputs(*level, settings).hash(), base.hash());
  level->setPosition({0, 0, 0});

  terrain->seed = 2;
  EXPECT_NE(bf::gatherNavInputs(*level, settings).hash(), base.hash());
  terrain->seed = 1;
  bf::NavBakeSettings other = settings;
  other.agentRadius = 0.6f;
  EXPECT_NE(bf::gatherNavInputs(*level, other).hash(), base.hash());
  EXPECT_EQ(bf::gatherNavInputs(*level, settings).hash(), base.hash());
}

TEST_F(NavigationTest, LevelPlacedElsewhereLoadsItsBakeAndAgentsWalkIt) {
  buildLevel();
  bake();
  level->setPosition({200, 3, 100});
  level->setActive(true);
  ASSERT_TRUE(surface->loaded()) << surface->loadError();
  NavAgent* agent = agentAt({190, 0, 100});
  ASSERT_TRUE(agent->SetDestination({210, 0, 100}));
  frames(60 * 15);
  EXPECT_NEAR(agent->object().position().x, 210.0f, 0.3f);
  EXPECT_NEAR(agent->object().position().y, terrain->heightAt(210, 100), 1e-3f);
}

TEST_F(NavigationTest, PropScatterFootprintsAreObstacles) {
  buildLevel();
  GameObject* rocks = engine.createObject("Rocks", level);
  auto* scatter = bf::addComponent<bf::PropScatter>(*rocks);
  scatter->kind = "rock";
  scatter->count = 12;
  scatter->radius = 30.0f;
  auto* ferns = bf::addComponent<bf::PropScatter>(*engine.createObject("Ferns", level));
  ferns->kind = "bracken";
  ferns->count = 30;
  bf::NavBakeInput in = bf::gatherNavInputs(*level, settings);
  // The wall box and the rocks; bracken is walked through.
  ASSERT_EQ(in.obstacles.size(), 1u + scatter->placements().size());
  EXPECT_GT(scatter->placements().size(), 0u);
  EXPECT_TRUE(in.obstacles[1].cylinder);
  EXPECT_GT(in.obstacles[1].halfExtents.x, 0.5f);
}

// How far off the mesh a check says a point is: the number before " m across", or -1.
float acrossIn(const std::string& message) {
  size_t at = message.find(" m across");
  if (at == std::string::npos) return -1.0f;
  size_t from = message.rfind(' ', at - 1);
  return std::strtof(message.c_str() + from + 1, nullptr);
}

// Points agents are sent to, checked against their level's mesh: on it, too high above or too
// far below the ground, off its edge, in the wall's footprint, far away, and with a reach of the
// caller's.
TEST_F(NavigationTest, PointsOffTheirLevelsMeshAreNamedWithHowFarOff) {
  buildLevel();
  bake();
  struct Case {
    const char* name;
    glm::vec2 xz;
    float aboveGround;
    bf::NavMeshReach reach;
    const char* says;  // "" for on the mesh
    float across;      // about, when refused; -1: not said
  };
  const bf::NavMeshReach usual;
  const bf::NavMeshReach tall{1.5f, 40.0f, 40.0f};
  const bf::NavMeshReach tight{0.5f, 4.0f, 4.0f};
  const Case cases[] = {
      {"on the ground", {-20, -20}, 0.0f, usual, "", 0},
      {"a little above it", {-20, -20}, 2.5f, usual, "", 0},
      {"a little below it", {-20, -20}, -2.5f, usual, "", 0},
      {"too high above it", {-20, -20}, 6.5f, usual, "m above its nearest point", 0},
      {"too far below it", {-20, -20}, -6.5f, usual, "m below its nearest point", 0},
      {"high, within a tall reach", {-20, -20}, 30.0f, tall, "", 0},
      {"past the edge of the ground", {-44, 5}, 0.0f, usual, "off the navigation mesh", 4.5f},
      {"in the wall's footprint, within the usual reach", {0, 0}, 0.0f, usual, "", 0},
      {"in the wall's footprint, within a tight one",
       {0, 0},
       0.0f,
       tight,
       "off the navigation mesh",
       1.0f},
      {"far away", {2000, 0}, 0.0f, usual, "more than 600 m from the navigation mesh", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* point = engine.createObject("Point", level);
    point->setPosition({c.xz.x, terrain->heightAt(c.xz.x, c.xz.y) + c.aboveGround, c.xz.y});
    const std::string said = bf::offNavMesh(*point, c.reach);
    if (!*c.says) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find("/Level/Point"), std::string::npos) << said;
      EXPECT_NE(said.find(c.says), std::string::npos) << said;
      if (c.across > 0) {
        EXPECT_NEAR(acrossIn(said), c.across, 0.6f) << said;
      }
    }
    engine.destroy(point);
    frames(1);
  }
  EXPECT_FALSE(level->activeSelf()) << "measured without showing the level";
  EXPECT_EQ(errors(), "");
}

// A point is measured against the mesh of its own level, found up its ancestry, even where another
// level's mesh lies; without a mesh, or with a file that cannot say (missing, stale), it is not
// refused: the surface reports its file when it is enabled.
TEST_F(NavigationTest, PointsAreMeasuredAgainstTheirOwnLevelsMeshOnly) {
  buildLevel();
  bake();
  GameObject* first = level;
  GameObject* second = buildLevel({200, 0, 0});  // the same ground, baked the same, further east
  GameObject* onSecond = engine.createObject("Point", second);
  onSecond->setPosition({200, terrain->heightAt(200, 0), 0});
  EXPECT_EQ(bf::offNavMesh(*onSecond), "");
  GameObject* strayed = engine.createObject("Stray", first);
  strayed->setPosition({200, terrain->heightAt(200, 0), 0});
  std::string said = bf::offNavMesh(*strayed);
  EXPECT_NE(said.find("/Level/Stray"), std::string::npos) << said;
  EXPECT_GT(acrossIn(said), 150.0f) << said;

  GameObject* nowhere = engine.createObject("Nowhere");
  EXPECT_EQ(bf::offNavMesh(*nowhere), "") << "no mesh to be off";

  // A level whose file is missing, and one whose ground has changed since its bake.
  GameObject* unbaked = buildLevel({0, 0, 400});
  surface->bakedFile = (dir.path() / "none.navmesh").string();
  GameObject* changed = buildLevel({-400, 0, 0});
  terrain->seed = 7;
  for (GameObject* l : {unbaked, changed}) {
    GameObject* far = engine.createObject("Far", l);
    far->setLocalPosition({-300, 0, 0});
    EXPECT_EQ(bf::offNavMesh(*far), "") << l->position().x;
  }
  EXPECT_EQ(errors(), "") << "a check says nothing of files";
  unbaked->setActive(true);
  changed->setActive(true);
  const std::string shown = errors();
  EXPECT_NE(shown.find("missing"), std::string::npos) << shown;
  EXPECT_NE(shown.find("stale"), std::string::npos) << shown;
}

}  // namespace
