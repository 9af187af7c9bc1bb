// What sets the two modes' level controllers apart beyond the hunt itself: their fields as the
// scene and the drive protocol see them, their checks of a level's data at load (players, spawn
// points and walking nodes that must stand on the level's navigation mesh), and the assault
// player's ammunition component switched on after every spawn run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "actors/types.h"
#include "level/assaultLevelPlayerScript.h"
#include "level/sniperLevelScript.h"
#include "level/types.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_loader.h"
#include "state/GameConstants.h"
#include "tests/level/mode_hunt.h"
#include "tests/support/game_state.h"
#include "tests/support/services.h"

namespace {

using bf::GameObject;
using bf::Json;
using ::testing::AllOf;
using ::testing::HasSubstr;

// One registered field as the tests compare it: its name and whether it may be set from outside.
// Equality takes both, so a field that is right by name but wrongly writable fails too.
struct Field {
  std::string name;
  bool settable;
  bool operator==(const Field&) const = default;
  // GoogleTest finds this by argument lookup and uses it in failure messages, where a mismatch
  // then reads as names instead of raw bytes.
  friend void PrintTo(const Field& f, std::ostream* os) {
    *os << f.name << (f.settable ? "" : " (private)");
  }
};

std::vector<Field> fieldsOf(const char* type) {
  std::vector<Field> out;
  const bf::TypeInfo* info = bf::gameRegistry().find(type);
  if (!info) return out;
  for (const bf::FieldInfo& f : info->fields) out.push_back({f.name, f.settable});
  return out;
}

TEST(LevelControllerTypes, FieldsInTheirModesOrderWithThePrivateOnesReadOnly) {
  const std::vector<Field> sniper = {{"playersniper", true},
                                     {"gameSpawners", true},
                                     {"EnemySpawnpoint", true},
                                     {"gorillaEnemy", true},
                                     {"enemycount", true},
                                     {"counter", false},
                                     {"counter1", false},
                                     {"LevelTimer", true},
                                     {"timerText", true},
                                     {"GLMS", true},
                                     {"spawnMax", true},
                                     {"spawnmin", true},
                                     {"WaveEnemySpawnerCheck", true},
                                     {"OnActive", true},
                                     {"OnscreenImage", true},
                                     {"OffScreenImage", true},
                                     {"parentOfIndicators", true},
                                     {"cameraPPP", true},
                                     {"controlCanvas", true},
                                     {"levelStarted", false},
                                     {"LevelCompleteCoins", true},
                                     {"LevelEnemyCounterText", true},
                                     {"enemystatecheck", false},
                                     {"RunAwayNode", true},
                                     {"nodeCounter", false}};
  const std::vector<Field> assault = {{"playerassault", true},
                                      {"gameSpawners", true},
                                      {"EnemySpawnpoint", true},
                                      {"gorillaEnemy", true},
                                      {"enemycount", true},
                                      {"counter", false},
                                      {"counter1", false},
                                      {"LevelTimer", true},
                                      {"timerText", true},
                                      {"GLMS", true},
                                      {"spawnMax", true},
                                      {"spawnmin", true},
                                      {"WaveEnemySpawnerCheck", true},
                                      {"OnActive", true},
                                      {"OnscreenImage", true},
                                      {"OffScreenImage", true},
                                      {"parentOfIndicators", true},
                                      {"cameraPPP", true},
                                      {"controlCanvas", true},
                                      {"levelStarted", false},
                                      {"LevelEnemyCounterText", true},
                                      {"enemystatecheck", false},
                                      {"LevelCompleteCoins", true},
                                      {"nodeCounter", false},
                                      {"RunAwayNode", true}};
  EXPECT_EQ(fieldsOf("sniperLevelScript"), sniper);
  EXPECT_EQ(fieldsOf("assaultLevelPlayerScript"), assault);
  for (const char* type : {"sniperLevelScript", "assaultLevelPlayerScript"}) {
    SCOPED_TRACE(type);
    const bf::TypeInfo* info = bf::gameRegistry().find(type);
    ASSERT_NE(info, nullptr);
    for (const char* op :
         {"levelEnemyHit", "LevelComplete", "LevelFail", "LevelFailDeactivateController"}) {
      EXPECT_NE(info->operation(op, 0), nullptr) << op;
    }
    EXPECT_TRUE(info->validate);
  }
  // Defaults as created.
  assaultLevelPlayerScript a;
  EXPECT_EQ(a.LevelTimer, 100);
  EXPECT_EQ(a.spawnMax, 10);
  EXPECT_EQ(a.spawnmin, 5);
  EXPECT_TRUE(a.speedUpPending());
  EXPECT_FALSE(a.WaveEnemySpawnerCheck);
}

// A level of either mode as scene data, checked as the loader checks every scene.
class LevelDataTest : public ::testing::TestWithParam<int> {
 protected:
  LevelDataTest()
      : engine(bf::gameRegistry(), log),
        library(bf::defaultScenesDir(), bf::gameRegistry()) {
    log.setEcho(false);
    bf::test::addWorldServices(engine);
  }
  bool sniper() const { return GetParam() == 0; }
  const char* controller() const {
    return sniper() ? "sniperLevelScript" : "assaultLevelPlayerScript";
  }
  const char* playerField() const { return sniper() ? "playersniper" : "playerassault"; }
  const char* nodeType() const {
    return sniper() ? "CivilianWalkingNodeScript" : "civilianwalkingNodeAssaultScript";
  }

  // A level on the first look's ground (its baked mesh) with one spawn point and one walking node
  // where the case puts them, and the controller's fields the case gives.
  Json levelDoc(const std::string& fields, glm::vec3 spawn, glm::vec3 node,
                bool ground = true) const {
    // `fields` is the inside of a JSON object without its braces, so an empty string gives a
    // controller with none of the case's fields. The skeleton is read by position further down:
    // object 2 is Levels, its first child the level, and that level's children are the spawn point
    // and then the nodes.
    Json doc = Json::parse(R"({"objects": [
      {"name": "GameManager", "components": [{"type": "gameLevelManagerScript"}]},
      {"name": "Player"},
      {"name": "Levels", "children": [{"name": "L1", "children": [
        {"name": "Spawn0"},
        {"name": "Nodes", "children": [{"name": "N0", "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [3, 80, 3]}, {"State": 9}]}]}]}]}]})");
    // A reference into `doc`, so what is written through it lands in the returned document.
    Json& level = doc["objects"][2]["children"][0];
    Json comp = Json::parse("{" + fields + "}");
    // Set after the case's fields are parsed, so the type, the player and the manager are those
    // given here even if a case names them too.
    comp["type"] = controller();
    comp[playerField()] = "/Player";
    comp["GLMS"] = "/GameManager";
    level["components"] = Json::array({comp});
    level["children"][0]["position"] = {spawn.x, spawn.y, spawn.z};
    Json& n = level["children"][1]["children"][0];
    n["position"] = {node.x, node.y, node.z};
    // The node's second component is written above with its State alone and gets its type here,
    // because the type depends on the mode.
    n["components"][1]["type"] = nodeType();
    // Added last: growing the children may move them, and `n` refers into one. Without this
    // template the level has no baked mesh.
    if (ground)
      level["children"].push_back(Json::parse(R"({"template": "Look1", "name": "Look"})"));
    return doc;
  }
  // Returns the loader's message for a document that must be refused. If it is accepted, a failure
  // is recorded and the caller's text match goes on with whatever `error` holds. Objects built on
  // the way are owned by `roots` and end with the call.
  std::string refusal(const Json& doc) {
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string error;
    EXPECT_FALSE(library.buildDocument(engine, doc, "probe.json", roots, error)) << "accepted";
    return error;
  }
  // Used where the document must load; the caller prints `error` when it does not.
  bool builds(const Json& doc, std::string& error) {
    std::vector<std::unique_ptr<GameObject>> roots;
    return library.buildDocument(engine, doc, "probe.json", roots, error);
  }

  // Initialised in this order, and the engine takes the log, so the log must stay in front of it.
  bf::Log log;
  bf::Engine engine;
  bf::SceneLibrary library;
};

TEST_P(LevelDataTest, LevelDataIsRefusedNamingTheFieldOrThePoint) {
  const glm::vec3 onGround{-12, 0, 38};  // the first sniper level's first spawn point
  struct Case {
    const char* name;
    std::string fields;
    glm::vec3 spawn, node;
    std::string says;
  };
  const std::string deer =
      R"("enemycount": 2, "EnemySpawnpoint": ["./Spawn0"], "gorillaEnemy": [{"template": "Deer"}])";
  const std::vector<Case> cases = {
      {"deer but no spawn points", R"("enemycount": 2, "gorillaEnemy": [{"template": "Deer"}])",
       onGround, onGround, "EnemySpawnpoint is empty"},
      {"deer but no templates", R"("enemycount": 2, "EnemySpawnpoint": ["./Spawn0"])", onGround,
       onGround, "gorillaEnemy is empty"},
      {"a negative deer count", R"("enemycount": -1)", onGround, onGround,
       "enemycount is negative (-1)"},
      {"pauses the wrong way round", R"("spawnmin": 8, "spawnMax": 6)", onGround, onGround,
       "spawnmin (8) is above spawnMax (6)"},
      {"a spawn point in the fells beyond the ground",
       deer,
       {300, 0, 38},
       onGround,
       "EnemySpawnpoint[0] /Levels/L1/Spawn0 is off the navigation mesh"},
      {"a spawn point far above the ground",
       deer,
       {-12, 30, 38},
       onGround,
       "EnemySpawnpoint[0] /Levels/L1/Spawn0 is off the navigation mesh: 0.0 m across and"},
      {"a walking node beyond the ground",
       deer,
       onGround,
       {300, 0, 38},
       std::string(nodeType()) + ": /Levels/L1/Nodes/N0 is off the navigation mesh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(refusal(levelDoc(c.fields, c.spawn, c.node)),
                AllOf(HasSubstr("probe.json"), HasSubstr("/Levels/L1"), HasSubstr(c.says)));
  }

  Json noPlayer = levelDoc("", onGround, onGround);
  noPlayer["objects"][2]["children"][0]["components"][0].erase(playerField());
  EXPECT_THAT(refusal(noPlayer), HasSubstr(std::string(playerField()) + " is not set"));

  std::string error;
  EXPECT_TRUE(builds(levelDoc(deer, onGround, onGround), error)) << error;
  // A node's trigger reaches 40 m up and down: one at height 0 under a fell 30 m up is on it.
  EXPECT_TRUE(builds(levelDoc(deer, onGround, {-67, -25, 66}), error)) << error;
  // Without a mesh there is nothing to stand off.
  EXPECT_TRUE(builds(levelDoc(deer, {300, 0, 38}, {300, 0, 38}, false), error)) << error;
}
// Where fleeing deer go and where the hunter stands: a run-away point in a fail node's trigger, or
// one whose way from a spawn point or a node crosses it, would lose the level on the first shot;
// a start point off the ground puts the hunter's eye in the grass or the air.
TEST_P(LevelDataTest, RunAwayPointAndStartPointAreCheckedAgainstFailNodesAndTheGround) {
  struct Case {
    const char* name;
    glm::vec3 failNode, runAway, start;
    std::string says;  // "" when the level builds
  };
  const glm::vec3 spawn{-12, 0, 38};  // on the first look's open ground, as its ground of height 0
  const glm::vec3 aside{26, 0, 40}, open{-30, 0, 62}, onGround{0, 0, 0};
  const std::vector<Case> cases = {
      {"clear of the fail node", aside, open, onGround, ""},
      {"inside the fail node's trigger", {-29, 0, 61}, open, onGround,
       "RunAwayNode (/Levels/L1/RunAway) lies inside the trigger of the fail node /Levels/L1/Nodes/Fail"},
      {"beyond the fail node from the spawn point", {-12, 0, 52}, {-12, 0, 66}, onGround,
       "the way from /Levels/L1/Spawn0 to RunAwayNode (/Levels/L1/RunAway) crosses the trigger of the fail "
       "node /Levels/L1/Nodes/Fail"},
      {"beyond the fail node from a walking node", {14, 0, 52}, {14, 0, 70}, onGround,
       "the way from /Levels/L1/Nodes/Walk to RunAwayNode (/Levels/L1/RunAway) crosses the trigger of the "
       "fail node /Levels/L1/Nodes/Fail"},
      {"off the ground's mesh", aside, {300, 0, 38}, onGround,
       "RunAwayNode /Levels/L1/RunAway is off the navigation mesh"},
      {"a start point in the air", aside, open, {0, 2, 0},
       "gameSpawners (/Levels/L1/Start) stands at height 2.00 where its ground is at 0.00"},
      {"a start point under the ground", aside, open, {0, -0.5f, 0},
       "gameSpawners (/Levels/L1/Start) stands at height -0.50 where its ground is at 0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json doc = levelDoc(R"("enemycount": 1, "EnemySpawnpoint": ["./Spawn0"], "gorillaEnemy": [{"template": "Deer"}],
                          "RunAwayNode": "./RunAway", "gameSpawners": "./Start")",
                        spawn, {14, 0, 38});
    Json& level = doc["objects"][2]["children"][0];
    auto at = [](glm::vec3 p) { return Json::array({p.x, p.y, p.z}); };
    level["children"].push_back({{"name", "RunAway"}, {"position", at(c.runAway)}});
    level["children"].push_back({{"name", "Start"}, {"position", at(c.start)}});
    Json& nodes = level["children"][1]["children"];
    nodes[0]["name"] = "Walk";
    Json fail = nodes[0];
    fail["name"] = "Fail";
    fail["position"] = at(c.failNode);
    fail["components"][1]["State"] = 8;
    nodes.push_back(fail);
    std::string error;
    if (c.says.empty()) {
      EXPECT_TRUE(builds(doc, error)) << error;
    } else {
      EXPECT_THAT(refusal(doc), AllOf(HasSubstr("probe.json"), HasSubstr(c.says)));
    }
  }
}
INSTANTIATE_TEST_SUITE_P(BothModes, LevelDataTest, ::testing::Values(0, 1), bf::test::modeName);

// The assault player's ammunition component: switched on at the end of every spawn run, with a deer
// or without, in the hunt.
class AssaultAmmunitionTest : public bf::test::ModeHuntTest {
 protected:
  bf::Component* ammunition() const {
    const bf::TypeInfo* type =
        bf::gameRegistry().find(assaultLevelPlayerScript::kAmmunitionType);
    GameObject* player = at(playerPath());
    return type && player ? player->componentOfType(*type) : nullptr;
  }
};

TEST_P(AssaultAmmunitionTest, SwitchedOnAtTheEndOfEverySpawnRun) {
  struct Case {
    const char* name;
    int deer;
  };
  const Case cases[] = {{"a level without deer", 0}, {"a level of two deer", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(loadHunt(0, [&](HuntLevelScript& l) {
      l.enemycount = c.deer;
      l.spawnmin = l.spawnMax = 2;
      l.WaveEnemySpawnerCheck = true;  // every pause 2 s
    }));
    bf::Component* ammo = ammunition();
    ASSERT_NE(ammo, nullptr) << "the assault player carries it";
    // Runs: one per deer and the last, which spawns nothing.
    for (int run = 0; run <= c.deer; ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      ammo->setEnabled(false);
      frames(2 * kFps - 1);
      EXPECT_FALSE(ammo->enabled());
      frames(1);
      EXPECT_TRUE(ammo->enabled());
      EXPECT_EQ(level().spawned(), std::min(run + 1, c.deer));
    }
    ammo->setEnabled(false);
    seconds(5);
    EXPECT_FALSE(ammo->enabled()) << "no run after the last";
  }
}
INSTANTIATE_TEST_SUITE_P(Assault, AssaultAmmunitionTest, ::testing::Values(1), bf::test::modeName);

// The spawn pauses on a level of its own, built in code: the mode's controller, a player and one
// spawn point, and the mode's deer standing still where they are copied. The same table as the
// hunt had, at a small part of the hunt scene's cost.
class SpawnPauseTest : public ::testing::TestWithParam<int> {
 protected:
  SpawnPauseTest() : engine(bf::gameRegistry(), state.log), library(bf::defaultScenesDir(), bf::gameRegistry()) {
    engine.setSceneLibrary(&library);
    bf::test::addWorldServices(engine);
    engine.random().seed(1);
    // The mode's deer, standing still: its agent switched off.
    Json deer = Json::parse(R"({"name": "StandIn", "components": [{"type": "NavAgent", "enabled": false}]})");
    deer["template"] = sniper() ? "Deer" : "AssaultDeer";
    library.addTemplate("StandIn", deer);
  }
  bool sniper() const { return GetParam() == 0; }

  // A level of the mode with the pauses and deer count given, started in the first frame.
  HuntLevelScript& start(int spawnmin, int spawnMax, int deer) {
    GameObject* player = engine.createObject("Player");
    GameObject* levelObject = engine.createObject("Level");
    levelObject->setActive(false);
    GameObject* point = engine.createObject("Spawn0", levelObject);
    HuntLevelScript* level = sniper() ? static_cast<HuntLevelScript*>(bf::addComponent<sniperLevelScript>(*levelObject))
                                      : bf::addComponent<assaultLevelPlayerScript>(*levelObject);
    if (auto* s = dynamic_cast<sniperLevelScript*>(level)) s->playersniper = player->ref();
    if (auto* a = dynamic_cast<assaultLevelPlayerScript*>(level)) a->playerassault = player->ref();
    level->EnemySpawnpoint = {point->ref()};
    level->gorillaEnemy = {bf::TemplateRef{"StandIn"}};
    level->OnscreenImage = bf::TemplateRef{"OnScreenMarker"};
    level->OffScreenImage = bf::TemplateRef{"OffScreenMarker"};
    level->parentOfIndicators = engine.createObject("Indicators", levelObject)->ref();
    level->spawnmin = spawnmin;
    level->spawnMax = spawnMax;
    level->enemycount = deer;
    level->LevelTimer = 100000;
    levelObject->setActive(true);
    engine.frame(1.0 / kFps);  // the level starts
    frame_ = 0;
    return *level;
  }
  // Runs `frames` frames, noting the frame (from the level's start) of each deer copied; a copy
  // is taken away once counted, so that the frames stay cheap however many have come.
  void run(int frames, std::vector<int>& copied) {
    const bf::TypeInfo* deer = engine.registry().find(sniper() ? "DearAiScript" : "DearAiAssaultScript");
    for (int i = 0; i < frames; ++i) {
      engine.frame(1.0 / kFps);
      ++frame_;
      for (bf::Component* d : engine.componentsOfType(*deer)) {
        copied.push_back(frame_);
        engine.destroy(d->gameObject());
      }
    }
  }
  int frame_ = 0;

  static constexpr int kFps = 60;
  bf::test::GameState state;
  bf::Engine engine;
  bf::SceneLibrary library;
};

TEST_P(SpawnPauseTest, SpawnPausesAreWholeSecondsInTheirRange) {
  struct Case {
    const char* name;
    int spawnmin;
    int spawnMax;
    int deer;
    int lowest;   // expected shortest pause seen
    int longest;  // expected longest pause seen
  };
  const Case cases[] = {
      {"defaults, both ends reached", 5, 10, 40, 5, 9},
      {"equal bounds give exactly that pause", 3, 3, 4, 3, 3},
      {"a one-second range", 2, 3, 4, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HuntLevelScript& level = start(c.spawnmin, c.spawnMax, c.deer);
    std::vector<int> spawns;
    run(c.deer * c.spawnMax * kFps, spawns);
    ASSERT_EQ(static_cast<int>(spawns.size()), c.deer);
    std::vector<int> pauses;
    int last = 0;
    for (int frame : spawns) {
      const int frames = frame - last;
      last = frame;
      EXPECT_EQ(frames % kFps, 0) << "pause of " << frames << " frames";
      pauses.push_back(frames / kFps);
    }
    EXPECT_EQ(*std::min_element(pauses.begin(), pauses.end()), c.lowest);
    EXPECT_EQ(*std::max_element(pauses.begin(), pauses.end()), c.longest);
    // No more deer come, however long the level runs.
    run(60 * kFps, spawns);
    EXPECT_EQ(static_cast<int>(spawns.size()), c.deer);
    EXPECT_EQ(level.spawned(), c.deer);
    EXPECT_THAT(state.errors(), ::testing::IsEmpty());
    engine.destroy(level.gameObject());
    engine.destroy(engine.findByPath("/Player"));
    engine.frame(1.0 / kFps);
  }
}
INSTANTIATE_TEST_SUITE_P(BothModes, SpawnPauseTest, ::testing::Values(0, 1), bf::test::modeName);

// Has no behaviour. It is registered under the ammunition type's name, so the level can find that
// type and the test can watch its enabled flag.
class AmmunitionStandIn : public bf::Component {};

// Without the component's type registered, or with the component elsewhere than on the player,
// the end of a run switches nothing on and says nothing.
TEST(AssaultAmmunitionElsewhereTest, NothingIsSwitchedOnAndNothingIsSaid) {
  struct Case {
    const char* name;
    bool registered;
  };
  const Case cases[] = {{"type not registered", false}, {"on a child of the player", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bf::test::GameState state;
    bf::Registry registry;  // the level's types, and the player's only when the case has them
    bf::registerPlatformTypes(registry);
    bf::registerLevelTypes(registry);
    bf::registerActorTypes(registry);
    if (c.registered)
      registry.component<AmmunitionStandIn>(assaultLevelPlayerScript::kAmmunitionType);
    bf::Engine engine(registry, state.log);
    bf::test::addWorldServices(engine);
    GameObject* player = engine.createObject("Player");
    GameObject* hand = engine.createObject("Hand", player);
    bf::Component* elsewhere = nullptr;
    if (c.registered) {
      const bf::TypeInfo* type = registry.find(assaultLevelPlayerScript::kAmmunitionType);
      elsewhere = hand->addComponent(type->create(), type);
      elsewhere->setEnabled(false);
    }
    GameObject* levelObject = engine.createObject("Level");
    levelObject->setActive(false);
    auto* l = bf::addComponent<assaultLevelPlayerScript>(*levelObject);
    l->playerassault = player->ref();
    l->spawnmin = l->spawnMax = 1;
    levelObject->setActive(true);
    engine.frame(1.0 / 60);  // the level starts
    player->setActive(false);
    for (int i = 0; i < 60; ++i) engine.frame(1.0 / 60);
    EXPECT_TRUE(player->activeSelf()) << "the run came to its end";
    if (elsewhere) {
      EXPECT_FALSE(elsewhere->enabled());
    }
    EXPECT_THAT(state.errors(), ::testing::IsEmpty());
  }
}

}  // namespace
