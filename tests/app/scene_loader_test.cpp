// The scene loader's checks on the game's own types and scenes: a broken scene is refused whole,
// with one message that names the file, the object path and the field; every shipped scene and
// template loads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "actors/DearAiScript.h"
#include "app/program.h"
#include "level/gameLevelManagerScript.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/ui.h"
#include "tests/support/scene_probe.h"
#include "tests/support/temp_dir.h"

namespace {

using bf::GameObject;
using bf::Json;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The cases share what SceneProbe provides: build returns the roots of a scene given as text,
// refusal returns the message for one that must not load, and real holds the templates, so a
// template added to it in a test can be named in a scene built afterwards.
class SceneLoaderTest : public bf::test::SceneProbe {
 protected:
  // The game's registry is needed because the scenes name script types such as sniperLevelScript,
  // and the shipped scenes folder because they start from templates such as Deer that no case
  // defines.
  SceneLoaderTest() : SceneProbe(bf::gameRegistry(), bf::defaultScenesDir()) {}
};

// A hunt skeleton: a level manager, a player and one sniper level whose component fields the
// case fills in.
std::string withLevel(const std::string& levelFields, const std::string& extraRoots = "") {
  // Both arguments are spliced in after a finished JSON value, so each must be empty or begin with
  // a comma. levelFields lands inside the sniperLevelScript component of /Levels/L1; extraRoots
  // lands after the Levels object, as further roots. With no extra roots the scene has three.
  return R"({"objects": [
    {"name": "GameManager", "components": [{"type": "gameLevelManagerScript"}]},
    {"name": "Player"},
    {"name": "Levels", "children": [{"name": "L1", "children": [{"name": "Spawn0"}],
      "components": [{"type": "sniperLevelScript", "playersniper": "/Player", "GLMS": "/GameManager")" +
         levelFields + "}]}]}" + extraRoots + "]}";
}

// Each scene is meant to break one rule only, so that the message can be tied to that rule.
TEST_F(SceneLoaderTest, RefusalsNameTheFileTheObjectAndTheField) {
  struct Case {
    const char* name;
    std::string doc;
    // Built from the names in the scene: an instance of a template goes by its own name, hence
    // /A/R for the one called R.
    std::string path;
    // Not always a field: it is the component type when the type is unknown or the component as a
    // whole fails its check, and "template" when the template is missing.
    std::string field;
    // A fragment of the message, not the whole of it, so the wording around it can change freely.
    std::string problem;
  };
  // Several cases put a good entry before the bad one (Deer then Elk, ./Spawn0 then ./Spawn9,
  // ActivatePause then Explode), so checking just the first entry of a list would not pass. In the
  // last case the empty EnemySpawnpoint has to replace the template's list, and the level has to
  // be checked after that replacement, or the missing spawn points would go unnoticed.
  const std::vector<Case> cases = {
      {"unknown component type", R"({"objects": [{"name": "A", "children": [{"name": "B",
         "components": [{"type": "SniperLevelScript"}]}]}]})",
       "/A/B", "SniperLevelScript", "unknown component type"},
      {"unknown field", withLevel(R"(, "enemyCount": 2)"), "/Levels/L1",
       "sniperLevelScript.enemyCount", "unknown field"},
      {"a field naming a template that does not exist",
       withLevel(R"(, "gorillaEnemy": [{"template": "Deer"}, {"template": "Elk"}])"), "/Levels/L1",
       "sniperLevelScript.gorillaEnemy", "no template \"Elk\""},
      {"private field", withLevel(R"(, "counter": 2)"), "/Levels/L1", "sniperLevelScript.counter",
       "private"},
      {"string for an integer", withLevel(R"(, "LevelTimer": "soon")"), "/Levels/L1",
       "sniperLevelScript.LevelTimer", R"(expected an integer, got string "soon")"},
      {"fraction for an integer", withLevel(R"(, "enemycount": 2.5)"), "/Levels/L1",
       "sniperLevelScript.enemycount", "integer"},
      {"list for an object", withLevel(R"(, "controlCanvas": ["/Player"])"), "/Levels/L1",
       "sniperLevelScript.controlCanvas", "expected"},
      {"scene path to nothing", withLevel(R"(, "RunAwayNode": "/Levels/Nowhere")"), "/Levels/L1",
       "sniperLevelScript.RunAwayNode", "/Levels/Nowhere"},
      {"relative path to nothing", withLevel(R"(, "EnemySpawnpoint": ["./Spawn0", "./Spawn9"])"),
       "/Levels/L1", "sniperLevelScript.EnemySpawnpoint", "./Spawn9"},
      {"object without the component", withLevel(R"(, "timerText": "/Player")"), "/Levels/L1",
       "sniperLevelScript.timerText", "/Player has no Text"},
      {"binding to an unknown operation",
       withLevel("", R"(, {"name": "Pause", "components": [{"type": "Button",
          "onClick": [{"call": "gameLevelManagerScript.ActivatePause"}, {"call": "gameLevelManagerScript.Explode"}]}]})"),
       "/Pause", "Button.onClick", "Explode"},
      {"binding to an unknown class-wide operation", R"({"objects": [{"name": "Buy", "components": [
         {"type": "Button", "onClick": [{"call": "GameConstants.setCoins", "args": [5]}]}]}]})",
       "/Buy", "Button.onClick", "setCoins"},
      {"binding argument of the wrong type", R"({"objects": [{"name": "Buy", "components": [
         {"type": "Button", "onClick": [{"call": "GameConstants.setCash", "args": ["lots"]}]}]}]})",
       "/Buy", "Button.onClick", "argument 1"},
      {"SetActive without its flag", R"({"objects": [{"name": "Panel"}, {"name": "Open", "components": [
         {"type": "Button", "onClick": [{"call": "/Panel.SetActive", "args": ["yes"]}]}]}]})",
       "/Open", "Button.onClick", "true or false"},
      {"SetActive of no object", R"({"objects": [{"name": "Open", "components": [
         {"type": "Button", "onClick": [{"call": "/Panel.SetActive", "args": [true]}]}]}]})",
       "/Open", "Button.onClick", "/Panel"},
      {"template that does not exist", R"({"objects": [{"name": "A", "children": [
         {"template": "Reindeer", "name": "R"}]}]})",
       "/A/R", "template", "Reindeer"},
      {"sniper level with deer but no spawn points",
       withLevel(R"(, "enemycount": 2, "gorillaEnemy": [{"template": "Deer"}])"), "/Levels/L1",
       "sniperLevelScript", "EnemySpawnpoint"},
      {"sniper level with deer but no deer templates",
       withLevel(R"(, "enemycount": 2, "EnemySpawnpoint": ["./Spawn0"])"), "/Levels/L1",
       "sniperLevelScript", "gorillaEnemy"},
      {"scene level made from the level template, spawn points taken away",
       R"({"objects": [
         {"name": "GameManager", "components": [{"type": "gameLevelManagerScript"}]},
         {"name": "Player"},
         {"name": "Levels", "children": [{"template": "SniperLevel", "name": "Sniper9", "components": [
           {"type": "sniperLevelScript", "playersniper": "/Player", "GLMS": "/GameManager",
            "EnemySpawnpoint": []}]}]}]})",
       "/Levels/Sniper9", "sniperLevelScript", "EnemySpawnpoint"},
  };
  for (const Case& c : cases) {
    // All cases share one expectation, so a failure could not be told apart without the name.
    SCOPED_TRACE(c.name);
    std::string error = refusal(c.doc);
    // EXPECT rather than ASSERT lets the remaining cases run after one fails.
    EXPECT_THAT(error, AllOf(HasSubstr("probe.json"), HasSubstr(c.path), HasSubstr(c.field),
                             HasSubstr(c.problem)));
  }
}

// The counterpart of the two refusals for deer without spawn points or templates: with enemycount
// 0 both lists may be left out.
TEST_F(SceneLoaderTest, LevelWithoutDeerNeedsNoSpawnPoints) {
  auto roots = build(withLevel(R"(, "enemycount": 0)"));
  ASSERT_EQ(roots.size(), 3u);
  // One deer with two templates to choose from is accepted, so the template list may be longer
  // than the count.
  auto roots2 = build(withLevel(R"(, "enemycount": 1, "EnemySpawnpoint": ["./Spawn0"],
    "gorillaEnemy": [{"template": "Deer"}, {"template": "Stag"}])"));
  EXPECT_EQ(roots2.size(), 3u);
}

TEST_F(SceneLoaderTest, TemplateHeldInMemoryMayStartFromAnother) {
  real.addTemplate(
      "Fawn", Json::parse(R"({"template": "Deer", "name": "Fawn", "scale": [0.6, 0.6, 0.6]})"));
  auto roots = build(R"({"objects": [{"template": "Fawn", "name": "F"}]})");
  ASSERT_EQ(roots.size(), 1u);
  // Fawn's own JSON lists no components, so the script can only have come from Deer.
  EXPECT_NE(roots[0]->getComponent<DearAiScript>(), nullptr);
  // Exact comparison works here because 0.6 read from JSON narrows to the same float as 0.6f.
  EXPECT_EQ(roots[0]->localScale(), glm::vec3(0.6f));
  std::string error;
  // Building straight from the template, without a scene, must follow the same chain back to Deer.
  auto copy = real.buildTemplate(engine, "Fawn", error);
  ASSERT_TRUE(copy) << error;
  EXPECT_NE(copy->getComponent<DearAiScript>(), nullptr);
  EXPECT_NE(copy->findChild("Body"), nullptr);

  // A template that contains itself is accepted when added; the refusal must come when a scene
  // uses it, instead of endless nesting.
  real.addTemplate("Loop", Json::parse(R"({"name": "Loop", "children": [{"template": "Loop"}]})"));
  EXPECT_THAT(refusal(R"({"objects": [{"template": "Loop", "name": "L"}]})"),
              AllOf(HasSubstr("probe.json"), HasSubstr("/L"), HasSubstr("Loop")));
}

TEST_F(SceneLoaderTest, ComponentReferencesSurviveAShortLivedRegistry) {
  // Engine tests build registries of their own; the global one must still resolve its types after.
  const bf::TypeInfo* text = bf::gameRegistry().find("Text");
  {
    bf::Registry local;
    bf::registerPlatformTypes(local);
    // Shows that the local registration really moved the shared pointer; otherwise the check after
    // the block would prove nothing.
    EXPECT_NE(bf::TypeOf<bf::Text>::info, text);
  }
  // Leaving the block destroyed the local registry, which must put the earlier type back.
  EXPECT_EQ(bf::TypeOf<bf::Text>::info, text);
  // The manager refers to /Coins, which is listed after it, so references must be resolved once
  // all the objects exist.
  auto roots = build(R"({"objects": [
    {"name": "GameManager", "components": [{"type": "gameLevelManagerScript", "LevelCompleteCoinsText": "/Coins"}]},
    {"name": "Coins", "components": [{"type": "Text"}]}]})");
  ASSERT_EQ(roots.size(), 2u);
  auto* manager = roots[0]->getComponent<gameLevelManagerScript>();
  EXPECT_EQ(manager->LevelCompleteCoinsText.get(), roots[1]->getComponent<bf::Text>());
  // The same scene without the Text component: the message must still know the type's name.
  EXPECT_THAT(refusal(R"({"objects": [
    {"name": "GameManager", "components": [{"type": "gameLevelManagerScript", "LevelCompleteCoinsText": "/Coins"}]},
    {"name": "Coins"}]})"),
              HasSubstr("/Coins has no Text"));
}

// A field that holds a handle to an interface (registered with interfaceType, no type of its own)
// takes any component that implements it, and refuses an object without one by the interface's
// name. The interface goes with the registry that knew it.
TEST_F(SceneLoaderTest, EverySceneAndTemplateOfTheGameLoads) {
  std::string error;
  // The later checks depend on the build list, so the test stops here if it cannot be read.
  ASSERT_TRUE(real.loadBuildList(error)) << error;
  EXPECT_EQ(real.sceneCount(), 3);
  // Indexes start at 0, so this is the last of the three scenes.
  EXPECT_EQ(real.indexOf("GamePlay Brackenfell"), 2);
  // Comparing the whole result with empty prints every reported problem at once on failure.
  EXPECT_THAT(real.checkAll(engine), IsEmpty());
}

}  // namespace
