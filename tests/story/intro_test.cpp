// The intro: the caption and the level's objects at load, the story on the first level (skip,
// conversation, play, the jump whose end starts the descent), the descent at once on the others,
// and the landing that starts the level once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/animation/animation.h"
#include "state/GameConstants.h"
#include "story/DialogCreatorObjSecript.h"
#include "story/GameSceneManager.h"
#include "story/movetoApointScript.h"
#include "tests/story/story_scene.h"

namespace {

using story_test::frames;
using ::testing::HasSubstr;

// Each per-level list in the scene has this many entries, so valid levels are 0 to 3 and kLevels
// itself is the first index outside them.
constexpr int kLevels = 4;

// Four levels. Level k starts its descent at (10k, 100, 0), turned 30k degrees, and flies straight
// down to a goal 40.25 below, so it moves on 21 frames and lands on the 22nd. The conversation has
// two messages of 4 characters.
std::string introScene(const std::string& introExtra = "") {
  std::string points, spawners, goals, scenery, levels;
  for (int k = 0; k < kLevels; ++k) {
    std::string n = std::to_string(k), x = std::to_string(10 * k);
    points += R"({"name": "S)" + n + R"(", "position": [)" + x + R"(, 100, 0], "rotation": [0, )" +
              std::to_string(30 * k) + R"(, 0]}, {"name": "G)" + n + R"(", "position": [)" + x +
              R"(, 59.75, 0]},)";
    spawners += std::string(k ? "," : "") + "\"/Points/S" + n + "\"";
    goals += std::string(k ? "," : "") + "\"/Points/G" + n + "\"";
    scenery += std::string(k ? "," : "") + R"({"name": "L)" + n + R"(", "active": false})";
    levels += std::string(k ? "," : "") + "\"/Scenery/L" + n + "\"";
  }
  // Each point pair ends with a comma, so the last one is dropped here. The other lists put the
  // comma before every entry but the first and need no such step.
  points.pop_back();
  // introExtra lands inside the GameSceneManager's own object, after its last field, so it must be
  // empty or start with a comma. It may repeat a key already given above it; the refusal test
  // counts on the later value being the one used.
  return R"({"name": "Intro", "objects": [
    {"name": "GameManager", "components": [{"type": "gameLevelManagerScript", "leveObjSniper": ["/Level"]}]},
    {"name": "Level", "active": false},
    {"name": "Points", "children": [)" +
         points + R"(]},
    {"name": "Scenery", "children": [)" +
         scenery + R"(]},
    {"name": "Parachute", "active": false, "components": [{"type": "movetoApointScript"}]},
    {"name": "AeroPlane", "children": [
      {"name": "Hunter", "components": [
        {"type": "Animator", "rig": "human", "parameters": ["bool complete"], "states": ["Sit = Idle", "Jump"],
         "transitions": ["Sit -> Jump when complete over 0.1"], "events": ["Jump at 1 call SceneFinish"]},
        {"type": "animResponserScriptPlayer", "GSM": "/Intro"}]}]},
    {"name": "Talk", "components": [{"type": "MessageClassList", "MC1": ["./M0", "./M1"]}], "children": [
      {"name": "M0", "components": [{"type": "MessageClass", "Message": "Jump", "name": "Pilot", "MessageNumber": 0}]},
      {"name": "M1", "components": [{"type": "MessageClass", "Message": "Aye!", "name": "Hunter", "MessageNumber": 1}]}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Caption", "components": [{"type": "Text", "text": "?"}]},
      {"name": "Skip", "components": [{"type": "Button", "onClick": [{"call": "GameSceneManager.SkipButtonEvent"}]}]},
      {"name": "Play", "components": [{"type": "Button", "onClick": [{"call": "GameSceneManager.PlayButtonEvent"}]}]},
      {"name": "Chat", "components": [
        {"type": "DialogCreatorObjSecript", "RightMessageObj": {"template": "RowRight"},
         "LeftMessageObj": {"template": "RowLeft"}, "contentToSetTo": "./Content"}],
       "children": [{"name": "Content"}]}]},
    {"name": "Intro", "components": [{"type": "GameSceneManager", "parashoot": "/Parachute",
      "AeroPlane": "/AeroPlane", "gameSpawners": [)" +
         spawners + R"(], "gameGoals": [)" + goals + R"(],
      "SkipButton": "/Canvas/Skip", "PlayButton": "/Canvas/Play", "ScenePlayer": "/AeroPlane/Hunter",
      "LevelObjects": [)" +
         levels + R"(], "MC1": ["/Talk"], "DCOS": "/Canvas/Chat",
      "GLMS": "/GameManager", "LevelText": "/Canvas/Caption")" +
         introExtra + R"(}]}]})";
}

// The story's moments, in seconds from the load: the skip button, the conversation's first row,
// and the play button (2 s lead-in and 4 characters of 0.08 s for each message, then 2 s).
constexpr double kSkipShown = 2.0;
// The skip button's 2 s plus the 4 s wait that follows it.
constexpr double kConversation = 6.0;
// A message's row appears only after its 2 s lead-in, so the first comes at 8 s.
constexpr double kFirstRow = kConversation + 2.0;
// Each message takes 2.32 s, so the two end at 10.64 s and play shows at 12.64 s, which is frame
// 1264.
constexpr double kPlayShown = kConversation + 2 * (2.0 + 4 * 0.08) + 2.0;

class IntroTest : public story_test::StoryScene {
 protected:
  void loadLevel(int level, const std::string& introExtra = "") {
    // Set before the load, because loading creates and enables the components at once and the
    // intro acts on the selected level there.
    GameConstants::levelSelected = level;
    // The level manager's list holds the single object /Level, so its own selection stays 0
    // whichever level the intro is given.
    state.store.setInt("SniperLevelSelected", 0);
    ASSERT_NO_FATAL_FAILURE(load(introScene(introExtra)));
  }
  GameSceneManager& intro() { return the<GameSceneManager>("/Intro"); }
  bf::GameObject& parachute() { return *at("/Parachute"); }
  void tap(const std::string& path) {
    std::string reason;
    ASSERT_TRUE(the<bf::Button>(path).press(reason)) << reason;
  }
  size_t rows() { return at("/Canvas/Chat/Content")->children().size(); }
  // Both are required: the chat object hidden and its script disabled.
  bool chatOff() {
    return !shown("/Canvas/Chat") && !the<DialogCreatorObjSecript>("/Canvas/Chat").enabled();
  }
  // Level starts: one a landing (each writes the indicator switch 0); the level manager holds the
  // level at its own start.
  int levelStarts() {
    int n = 0;
    // Each comparison adds 0 or 1. The record also holds other writes, such as loadLevel's own, so
    // the key is matched as well. It grows until cleared, which is why tests that load several
    // times clear it between cases.
    for (const auto& w : state.store.writes) n += w.key == "IndecatorsBC" && w.value == 0;
    return n;
  }
  // The descent has begun from level k's start point, with its rotation.
  void expectDescentFrom(int k) {
    ASSERT_TRUE(parachute().activeSelf());
    EXPECT_FALSE(shown("/AeroPlane"));
    EXPECT_FALSE(shown("/Canvas/Skip"));
    EXPECT_FALSE(shown("/Canvas/Play"));
    auto& mover = *parachute().getComponent<movetoApointScript>();
    // Compares object identity, so another point at the same position would not pass.
    EXPECT_EQ(mover.spawnpoint.get(), at("/Points/S" + std::to_string(k)));
    EXPECT_EQ(mover.MoveToPoints.get(), at("/Points/G" + std::to_string(k)));
    EXPECT_EQ(mover.GSM.get(), &intro());
  }
};

TEST_F(IntroTest, LoadWritesTheCaptionAndShowsOnlyTheLevelsObjects) {
  // One level of each kind: 0 plays the story, 3 goes straight to the descent. They are also the
  // first and last entries of the lists.
  for (int level : {0, 3}) {
    SCOPED_TRACE(level);
    ASSERT_NO_FATAL_FAILURE(loadLevel(level));
    EXPECT_EQ(the<bf::Text>("/Canvas/Caption").text, "LEVEL " + std::to_string(level + 1));
    for (int k = 0; k < kLevels; ++k)
      EXPECT_EQ(shown("/Scenery/L" + std::to_string(k)), k == level) << k;
    EXPECT_FALSE(shown("/Canvas/Skip"));
    EXPECT_FALSE(shown("/Canvas/Play"));
    // The engine and store outlive each pass, so every root of the scene is destroyed, a frame is
    // run and the recorded writes are cleared. Otherwise the next load would meet objects with the
    // same paths and old writes.
    for (const char* root : {"/GameManager", "/Level", "/Points", "/Scenery", "/Parachute",
                             "/AeroPlane", "/Talk", "/Canvas", "/Intro"})
      engine.destroy(at(root));
    step();
    state.store.writes.clear();
  }
}

TEST_F(IntroTest, OtherLevelsDescendAtOnceAndNeverPlayTheStory) {
  ASSERT_NO_FATAL_FAILURE(loadLevel(3));
  expectDescentFrom(3);
  EXPECT_TRUE(chatOff());
  // No frame has run yet, so the parachute must have been placed during the load itself.
  EXPECT_EQ(parachute().position(), glm::vec3(30, 100, 0))
      << "placed at the start point when first shown";
  // Level k is turned 30k degrees, so level 3 gives 90.
  EXPECT_NEAR(parachute().eulerAngles().y, 90.0f, 1e-3);
  // Runs 1 s past the moment play would show in the story, 1364 frames, and looks after each one,
  // so a button shown even briefly is caught.
  for (int f = 0; f < frames(kPlayShown + 1); ++f) {
    step();
    ASSERT_FALSE(shown("/Canvas/Skip")) << "frame " << f;
    ASSERT_FALSE(shown("/Canvas/Play")) << "frame " << f;
  }
  EXPECT_EQ(rows(), 0u);
  EXPECT_THAT(state.errors(), ::testing::IsEmpty());
}

TEST_F(IntroTest, TheFirstLevelPlaysTheStoryAndWaitsForPlay) {
  ASSERT_NO_FATAL_FAILURE(loadLevel(0));
  EXPECT_TRUE(shown("/AeroPlane"));
  // Each moment is pinned to its exact frame: one step short the thing must be absent, one step
  // later present. Here that is frames 199 and 200, then 799 and 800 for the first row, and 1263
  // and 1264 for play.
  step(frames(kSkipShown) - 1);
  EXPECT_FALSE(shown("/Canvas/Skip"));
  step();
  EXPECT_TRUE(shown("/Canvas/Skip")) << "2 s after the load";
  step(frames(kFirstRow) - frames(kSkipShown) - 1);
  EXPECT_EQ(rows(), 0u);
  step();
  EXPECT_EQ(rows(), 1u) << "the conversation began 4 s after the skip button";
  step(frames(kPlayShown) - frames(kFirstRow) - 1);
  EXPECT_FALSE(shown("/Canvas/Play"));
  step();
  EXPECT_TRUE(shown("/Canvas/Play"));
  EXPECT_FALSE(shown("/Canvas/Skip"));
  // Half a minute of waiting, to show that no timer starts the descent when play is left alone.
  run(30);
  EXPECT_FALSE(parachute().activeSelf()) << "no descent before play";
  EXPECT_TRUE(shown("/AeroPlane"));
  EXPECT_EQ(levelStarts(), 0) << "the level waits for the landing";
  EXPECT_THAT(state.errors(), ::testing::IsEmpty());
}

TEST_F(IntroTest, PlayMakesTheHunterJumpAndTheJumpsEndStartsTheDescent) {
  ASSERT_NO_FATAL_FAILURE(loadLevel(0));
  step(frames(kPlayShown));
  ASSERT_TRUE(shown("/Canvas/Play"));
  tap("/Canvas/Play");
  EXPECT_FALSE(shown("/Canvas/Play"));
  EXPECT_TRUE(chatOff());
  auto& hunter = the<bf::Animator>("/AeroPlane/Hunter");
  // This parameter drives the Animator's transition from Sit to Jump.
  EXPECT_TRUE(hunter.GetBool("complete"));
  // The two runs bracket the event at 1 in the Jump state: it has not fired after 0.9 s and has
  // after 1.1 s. The second run must stay short, since the descent lands on its 22nd frame, 0.22 s
  // after it starts, and the parachute would then be inactive again.
  run(0.9);
  EXPECT_EQ(hunter.currentState(), "Jump");
  EXPECT_FALSE(parachute().activeSelf()) << "the jump is still under way";
  EXPECT_TRUE(shown("/AeroPlane"));
  run(0.2);
  expectDescentFrom(0);
  EXPECT_THAT(state.errors(), ::testing::IsEmpty());
}

TEST_F(IntroTest, SkipGoesStraightToTheDescentAtEachPointOfTheStory) {
  struct Case {
    const char* name;
    double at;  // seconds after the load
    size_t rowsLeft;
  };
  // The cases follow the timeline: the first row comes at 8 s and is typed until 8.32 s, the
  // second comes at 10.32 s and is typed until 10.64 s. So a skip at 9.32 s leaves one row, and
  // one at 10.54 s, during the second message's typing, leaves two.
  const Case cases[] = {
      {"as soon as it shows", kSkipShown, 0},
      {"in the 4 s wait", kConversation - 0.5, 0},
      {"just before the conversation", kConversation - story_test::kFrame, 0},
      {"while the first message is typed", kFirstRow + 0.1, 1},
      {"in the lead-in of the second message", kFirstRow + 0.32 + 1.0, 1},
      {"while the last message is typed", kPlayShown - 2.1, 2},
      {"after the last message, before play shows", kPlayShown - 0.5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(loadLevel(0));
    run(c.at);
    ASSERT_TRUE(shown("/Canvas/Skip"));
    tap("/Canvas/Skip");
    expectDescentFrom(0);
    EXPECT_TRUE(chatOff());
    // Longer than the whole story, so any wait still pending after the skip would have run out and
    // shown its row or button. The landing falls within this time too.
    run(kPlayShown + 5);
    EXPECT_EQ(rows(), c.rowsLeft) << "the conversation stopped where it was";
    EXPECT_FALSE(shown("/Canvas/Play")) << "play is never offered";
    EXPECT_FALSE(shown("/Canvas/Skip"));
    EXPECT_FALSE(parachute().activeSelf()) << "landed";
    EXPECT_EQ(levelStarts(), 1) << "the landing, and only the landing, starts the level";
    EXPECT_THAT(state.errors(), ::testing::IsEmpty());
    for (const char* root : {"/GameManager", "/Level", "/Points", "/Scenery", "/Parachute",
                             "/AeroPlane", "/Talk", "/Canvas", "/Intro"})
      engine.destroy(at(root));
    step();
    state.store.writes.clear();
  }
}

TEST_F(IntroTest, ADescentStartedBeforeTheSkipButtonKeepsTheStorysControlsAway) {
  ASSERT_NO_FATAL_FAILURE(loadLevel(0));
  // Stops during the first 2 s wait, so the skip button is still due when the descent begins.
  run(1);
  intro().StartParashoot();
  expectDescentFrom(0);
  run(kPlayShown + 2);
  EXPECT_FALSE(shown("/Canvas/Skip")) << "the story's skip button would fly down with the hunter";
  EXPECT_FALSE(shown("/Canvas/Play"));
  EXPECT_EQ(rows(), 0u);
}

TEST_F(IntroTest, TheLandingStartsTheLevelOnceAndPutsTheParachuteAway) {
  // Any level but the first descends at once, so frames can be counted from the load.
  ASSERT_NO_FATAL_FAILURE(loadLevel(2));
  // The parachute moves half a unit a frame whatever the frame's length, and arrives within 30 of
  // its goal. After 21 frames it has gone 10.5 of the 40.25, leaving 29.75, and the next frame
  // reports the arrival.
  for (int f = 1; f <= 21; ++f) {
    step();
    ASSERT_TRUE(parachute().activeSelf()) << "arrived early, on frame " << f;
  }
  EXPECT_NEAR(parachute().position().y, 100.0f - 21 * 0.5f, 1e-3);
  EXPECT_EQ(levelStarts(), 0) << "the level must wait for the landing";
  EXPECT_TRUE(shown("/Level")) << "its ground shows during the descent";
  // A second start of the descent while it is under way (the skip's and the jump's both) does not
  // make a second landing.
  intro().StartParashoot();
  // This is the 22nd frame. Had the second start sent the parachute back to its start point, it
  // would still be flying here.
  step();
  EXPECT_FALSE(parachute().activeSelf());
  EXPECT_EQ(levelStarts(), 1);
  EXPECT_TRUE(shown("/Level")) << "the level manager shows the selected level";
  // Leaves time for a late second landing to show up in the count.
  run(5);
  EXPECT_EQ(levelStarts(), 1);
}

TEST_F(IntroTest, ALevelOutsideThePerLevelListsIsNamedInTheLog) {
  ASSERT_NO_FATAL_FAILURE(loadLevel(kLevels));
  EXPECT_EQ(the<bf::Text>("/Canvas/Caption").text, "LEVEL 5");
  const auto errors = state.errors();
  // Fatal on a mismatch, because the lines below index the first three errors.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_THAT(errors[0], HasSubstr("LevelObjects has no object for level 4 (it holds 4)"));
  EXPECT_THAT(errors[1], HasSubstr("gameSpawners has no object for level 4"));
  EXPECT_THAT(errors[2], HasSubstr("gameGoals has no object for level 4"));
  run(2);  // nothing to fly to: the parachute waits and nothing breaks
  EXPECT_EQ(levelStarts(), 1);
}

TEST_F(IntroTest, SceneDataThatCannotMakeAnIntroIsRefused) {
  struct Case {
    const char* extra;
    const char* message;
  };
  // Each case replaces one field of a valid scene. /Level exists but carries no mover, and
  // /AeroPlane has no Animator of its own because that sits on its child Hunter.
  const Case cases[] = {
      {R"(, "gameGoals": ["/Points/G0"])", "gameSpawners has 4 start points and gameGoals 1 goals"},
      {R"(, "parashoot": "/Level")", "parashoot (/Level) has no movetoApointScript"},
      {R"(, "ScenePlayer": "/AeroPlane")", "ScenePlayer (/AeroPlane) has no Animator"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    // The document is only built, never attached to the engine, so the cases need no clearing up
    // between them.
    std::string error = refusal(introScene(c.extra));
    // The message must name the object at fault as well as the reason.
    EXPECT_THAT(error, HasSubstr("/Intro"));
    EXPECT_THAT(error, HasSubstr(c.message));
  }
}

}  // namespace
