// Scene data of the living hunt checked at load: deer without their companions are refused,
// walking nodes that lack what their kind needs are named once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/game_types.h"
#include "app/program.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_loader.h"

namespace {

using ::testing::HasSubstr;

// Builds small scene documents against the real scene library and game registry, without running a
// frame.
class DeerSceneTest : public ::testing::Test {
 protected:
  DeerSceneTest() : engine(bf::gameRegistry(), log), real(bf::defaultScenesDir(), bf::gameRegistry()) {
    log.setEcho(false);
  }
  bool build(const std::string& doc, std::string& error) {
    // The built objects are owned here and go when build returns, so no case sees those of
    // another.
    std::vector<std::unique_ptr<bf::GameObject>> roots;
    return real.buildDocument(engine, bf::Json::parse(doc), "probe.json", roots, error);
  }
  // Error lines since the last call: take hands over the log's lines and leaves it empty, which
  // lets each case count its own.
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const auto& l : log.take()) {
      if (l.level == bf::LogLevel::Error) out.push_back(l.text);
    }
    return out;
  }
  bf::Log log;
  bf::Engine engine;
  bf::SceneLibrary real;
};

TEST_F(DeerSceneTest, DeerWithoutItsCompanionsIsRefusedNamingWhatIsMissing) {
  std::string error;
  EXPECT_FALSE(build(R"({"objects": [{"name": "Lone", "components": [
      {"type": "DearAiScript"}, {"type": "walkingStateScript"}, {"type": "NavAgent"}]}]})",
                     error));
  EXPECT_THAT(error, HasSubstr("/Lone"));
  // One text holds all three names in this order; walkingStateScript, which the object does have,
  // must not be among them.
  EXPECT_THAT(error, HasSubstr("DamageManager, Animation, enemyNaviagtorScript"));
  EXPECT_THAT(error, ::testing::Not(HasSubstr("walkingStateScript")));

  EXPECT_TRUE(build(R"({"objects": [{"template": "Deer", "name": "Whole"}]})", error)) << error;
}

TEST_F(DeerSceneTest, NodeLackingWhatItsKindNeedsIsNamedOnceAndStillLoads) {
  struct Case {
    int kind;
    const char* links;
    const char* lacks;  // "" when the node has what it needs
  };
  // Kinds 3 and 10 need both neighbours and name the pair even when just one is missing; kinds 4,
  // 9 and 0 need no link.
  const Case cases[] = {
      {1, R"("PreviousNode": "/B")", "NextNode"},
      {2, R"("NextNode": "/B")", "PreviousNode"},
      {3, R"("NextNode": "/B")", "NextNode and PreviousNode"},
      {5, R"("NextNode": "/B", "PreviousNode": "/B")", "Civilian"},
      {7, "", "PreviousNode"},
      {10, R"("PreviousNode": "/B")", "NextNode and PreviousNode"},
      {4, "", ""},
      {9, "", ""},
      {0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // For kind 1 the node reads "State": 1, "PreviousNode": "/B"; a case without links adds no
    // comma, which would break the JSON.
    std::string links = *c.links ? std::string(", ") + c.links : "";
    std::string doc = R"({"objects": [{"name": "B"}, {"name": "N", "components": [
        {"type": "CivilianWalkingNodeScript", "State": )" + std::to_string(c.kind) + links + "}]}]}";
    std::string error;
    EXPECT_TRUE(build(doc, error)) << error;
    std::vector<std::string> lines = errors();
    if (*c.lacks) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_THAT(lines[0], HasSubstr("/N"));
      EXPECT_THAT(lines[0], HasSubstr(std::string("without ") + c.lacks));
    } else {
      // lines[0] is read only when the check fails, and then the list has a line.
      EXPECT_TRUE(lines.empty()) << lines[0];
    }
  }
}

}  // namespace
