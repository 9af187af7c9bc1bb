// The intro in the real hunt scene: every level's descent lands the hunter on the ground at the
// level's start point, the first level's story plays its conversation and jump, and the other
// levels' briefings type their objective and are done before the hunter lands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/scene/camera.h"
#include "platform/drawables/drawables.h"
#include "story/DialogCreatorObjSecript.h"
#include "story/GameSceneManager.h"
#include "level/HuntLevelScript.h"
#include "story/Level1ManagerScript.h"
#include "tests/support/hunt.h"

namespace {

using bf::GameObject;
using bf::test::kFps;

constexpr float kHang = 1.75f;  // the parachute's harness above the hunter's boots

class HuntIntroTest : public bf::test::HuntTest {
 protected:
  GameSceneManager& intro() { return *at("/Intro")->getComponent<GameSceneManager>(); }
  GameObject& parachute() { return *at("/Parashoot"); }
  const GameObject* camera() { return &bf::Camera::active(engine)->object(); }
  // Frames until the condition holds, at most `seconds` of game time; -1 when it never does.
  int until(const std::function<bool()>& holds, double seconds) {
    for (int f = 0; f <= seconds * kFps; ++f) {
      if (holds()) return f;
      frames(1);
    }
    return -1;
  }
  // Runs the descent to its landing; where the parachute was on its last frame.
  glm::vec3 descend() {
    glm::vec3 last = parachute().position();
    for (int f = 0; f < 30 * kFps && parachute().activeSelf(); ++f) {
      last = parachute().position();
      frames(1);
    }
    EXPECT_FALSE(parachute().activeSelf()) << "no landing within 30 s";
    return last;
  }
  // Error lines other than the one of a hunt loaded without the consent scene's ad manager.
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const std::string& e : state.errors()) {
      if (e.rfind("AdsPlugin:", 0) != 0) out.push_back(e);
    }
    return out;
  }
  void leave() {
    engine.loadScene(0);
    frames(1);
  }
};

TEST_F(HuntIntroTest, EveryLevelsDescentLandsTheHunterOnTheGroundAtItsStartPoint) {
  for (int k = 0; k < bf::test::kSniperLevels; ++k) {
    SCOPED_TRACE("level index " + std::to_string(k));
    ASSERT_NO_FATAL_FAILURE(loadHunt(k, {}, 0, false));
    EXPECT_EQ(intro().LevelText->text, "LEVEL " + std::to_string(k + 1));
    EXPECT_TRUE(shown("/IntroScenery/Level" + std::to_string(k + 1)));
    if (k == 0) {
      EXPECT_FALSE(parachute().activeSelf());
      seconds(2);
      press("/AeroPlane/StoryCanvas/SkipButton");
    }
    ASSERT_TRUE(parachute().activeSelf());
    // The later levels open on their briefing's view; the first follows the parachute.
    EXPECT_EQ(camera(), at(k == 0 ? "/Parashoot/DescentCamera"
                                  : "/IntroScenery/Level" + std::to_string(k + 1) +
                                        "/Briefing/BriefingCamera"));
    const glm::vec3 start = at(levelPath() + "/StartPoint")->position();
    const float ground = engine.findObjectOfType<bf::Terrain>()->heightAt(start.x, start.z);
    const glm::vec3 landed = descend();
    EXPECT_NEAR(landed.x, start.x, 0.6f);
    EXPECT_NEAR(landed.z, start.z, 0.6f);
    EXPECT_NEAR(landed.y - kHang, ground, 0.6f) << "the boots on the ground";
    EXPECT_EQ(camera(), at("/SniperPlayer/Camera")) << "the hunter's own view once landed";
    EXPECT_TRUE(shown(levelPath()));
    EXPECT_THAT(errors(), ::testing::IsEmpty());
    leave();
  }
}

TEST_F(HuntIntroTest, TheFirstLevelsStoryPlaysItsConversationThenTheJumpStartsTheDescent) {
  ASSERT_NO_FATAL_FAILURE(loadHunt(0, {}, 0, false));
  EXPECT_EQ(camera(), at("/AeroPlane/StoryCamera"));
  ASSERT_GE(until([&] { return shown("/AeroPlane/StoryCanvas/PlayButton"); }, 60), 0);
  EXPECT_FALSE(shown("/AeroPlane/StoryCanvas/SkipButton"));

  const auto& messages = intro().MC1.at(0)->MC1;
  const auto& rows = at("/AeroPlane/StoryCanvas/Conversation/Content")->children();
  ASSERT_EQ(rows.size(), messages.size());
  EXPECT_GE(messages.size(), 2u);
  std::set<std::string> speakers;
  for (size_t i = 0; i < rows.size(); ++i) {
    const MessageClass& m = *messages[i];
    speakers.insert(m.name);
    auto* row = rows[i]->getComponent<messageRowSetterScript>();
    EXPECT_EQ(rows[i]->name(), m.MessageNumber == 1 ? "MessageRowRight" : "MessageRowLeft");
    EXPECT_EQ(row->GetNameText()->text, m.name);
    EXPECT_EQ(row->GetMessageText()->text, m.Message);
  }
  EXPECT_EQ(speakers.size(), 2u) << "two speakers";

  press("/AeroPlane/StoryCanvas/PlayButton");
  const int jump = until([&] { return parachute().activeSelf(); }, 3);
  EXPECT_GT(jump, kFps * 0.9) << "the hunter's jump plays first";
  EXPECT_NE(jump, -1);
  EXPECT_FALSE(shown("/AeroPlane"));
  EXPECT_EQ(camera(), at("/Parashoot/DescentCamera"));
  descend();
  EXPECT_EQ(camera(), at("/SniperPlayer/Camera"));
  EXPECT_THAT(errors(), ::testing::IsEmpty());
}

TEST_F(HuntIntroTest, EachLaterLevelTypesItsObjectiveAndIsDoneBeforeTheLanding) {
  for (int k = 1; k < bf::test::kSniperLevels; ++k) {
    SCOPED_TRACE("level index " + std::to_string(k));
    ASSERT_NO_FATAL_FAILURE(loadHunt(k, {}, 0, false));
    const std::string briefing = "/IntroScenery/Level" + std::to_string(k + 1) + "/Briefing";
    auto& script = *at(briefing)->getComponent<Level1ManagerScript>();
    const std::string objective = "Hunt " + std::to_string(level().enemycount) + " deer in " +
                                  std::to_string(level().LevelTimer) + " seconds.";
    EXPECT_EQ(camera(), at(briefing + "/BriefingCamera"));
    EXPECT_TRUE(shown(briefing + "/BriefingCamera/ObjectiveCanvas"));
    descend();
    EXPECT_FALSE(shown(briefing + "/BriefingCamera"))
        << "the briefing ended while the hunter came down";
    EXPECT_EQ(script.ObjectiveText->text, script.ObjectiveTextString);
    EXPECT_EQ(script.ObjectiveTextString, objective);
    leave();
  }
}

// The story and the descent leave the level alone: no deer, no clock, no markers and no controls
// until the hunter lands, and then the level starts once, with its whole clock.
TEST_F(HuntIntroTest, TheLevelBeginsWhenTheHunterLandsWithTheWholeClock) {
  struct Case {
    int mode;
    int level;
    double waitBeforeSkip;  // seconds on the story's screens before skipping (level index 0)
  };
  for (const Case c : {Case{0, 0, 70}, Case{0, 3, 0}, Case{1, 0, 70}, Case{1, 5, 0}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + ", level index " + std::to_string(c.level));
    ASSERT_NO_FATAL_FAILURE(loadHunt(c.level, {}, c.mode, false));
    const bool sniper = c.mode == 0;
    const std::string path = (sniper ? "/Levels/SniperLevels/Sniper" : "/Levels/AssaultLevels/Assault") +
                             std::to_string(c.level + 1);
    auto& hunt = *at(path)->getComponent<HuntLevelScript>();
    const int clock = hunt.LevelTimer;
    auto held = [&](const char* when) {
      SCOPED_TRACE(when);
      EXPECT_TRUE(shown(path)) << "the level's ground shows";
      EXPECT_FALSE(hunt.hasBegun());
      EXPECT_EQ(hunt.spawned(), 0) << "no deer before the landing";
      EXPECT_EQ(hunt.LevelTimer, clock) << "the clock waits for the landing";
      EXPECT_FALSE(shown(path + "/ControlCanvas"));
      EXPECT_FALSE(shown("/Canvas/SniperController"));
      EXPECT_FALSE(shown("/Canvas/AssaultController"));
      EXPECT_FALSE(shown(sniper ? "/SniperPlayer" : "/AssaultPlayer"));
      EXPECT_FALSE(shown("/Canvas/LevelFail"));
      EXPECT_EQ(engine.findObjectOfType<DearAiScript>(), nullptr);
    };
    held("at load");
    if (c.level == 0) {
      seconds(c.waitBeforeSkip);
      held("on the story's screens");
      const bool jump = shown("/AeroPlane/StoryCanvas/PlayButton");
      press(jump ? "/AeroPlane/StoryCanvas/PlayButton" : "/AeroPlane/StoryCanvas/SkipButton");
      seconds(2);  // the jump
    }
    seconds(3);
    held("during the descent");
    descend();
    EXPECT_TRUE(hunt.hasBegun());
    EXPECT_EQ(hunt.LevelTimer, clock) << "the hunter lands with the whole clock";
    EXPECT_TRUE(shown(path + "/ControlCanvas"));
    EXPECT_EQ(shown("/Canvas/SniperController"), sniper) << "each mode shows its own controls only";
    EXPECT_EQ(shown("/Canvas/AssaultController"), !sniper);
    seconds(1.05);
    EXPECT_EQ(hunt.LevelTimer, clock - 1);
    manager().ActivatePause();
    manager().DeActivatePause();
    EXPECT_EQ(shown("/Canvas/SniperController"), sniper) << "after a pause too";
    EXPECT_EQ(shown("/Canvas/AssaultController"), !sniper);
    // A second landing call (a second descent) starts nothing again.
    intro().parachootReached();
    seconds(1);
    EXPECT_EQ(hunt.LevelTimer, clock - 2);
    EXPECT_THAT(errors(), ::testing::IsEmpty());
    leave();
  }
}

}  // namespace
