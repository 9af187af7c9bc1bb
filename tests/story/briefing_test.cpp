// The objective briefing: the panel at first activation, the objective typed after 2 s at one
// character and click every 0.09 s onto what the text already shows, then the player brought in
// and the briefing camera put away; skip stops the typing at its next step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "story/Level1ManagerScript.h"
#include "tests/story/story_scene.h"

namespace {

using story_test::frames;
using ::testing::HasSubstr;

// Builds the scene around one Level1ManagerScript. The objective goes through a JSON dump, so
// quotes or backslashes in it stay valid. The text starts as "> ", which lets a test tell
// appending from replacing. `extra` lands inside the script's own record after its last field, so
// it must begin with a comma, and a key given again there takes the place of the earlier one.
std::string briefingScene(const std::string& objective, const std::string& extra = "") {
  return R"({"name": "Briefing", "objects": [
    {"name": "Hunter", "active": false},
    {"name": "BriefingCamera", "components": [{"type": "Camera"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Objective", "active": false, "children": [
        {"name": "Text", "components": [{"type": "Text", "text": "> "}]}]}]},
    {"name": "Briefing", "active": false, "components": [
      {"type": "AudioSource", "playOnEnable": false},
      {"type": "Level1ManagerScript", "playerspawnpoint": "/Hunter", "ObjectiveMenu": "/Canvas/Objective",
       "ObjectiveText": "/Canvas/Objective/Text", "ObjectiveTextString": )" +
         nlohmann::json(objective).dump() + R"(, "GameSounds": ".", "clickSound": "LongTick",
       "extracamera": "/BriefingCamera")" +
         extra + R"(}]}]})";
}

class BriefingTest : public story_test::StoryScene {
 protected:
  // Leaves the scene one step after activation, the moment from which the tests count their
  // seconds. Its ASSERTs return only from this helper, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  void begin(const std::string& objective, const std::string& extra = "") {
    ASSERT_NO_FATAL_FAILURE(load(briefingScene(objective, extra)));
    EXPECT_FALSE(shown("/Canvas/Objective"));
    at("/Briefing")->setActive(true);
    EXPECT_FALSE(shown("/Canvas/Objective")) << "not before its first activation's start";
    step();  // start
    ASSERT_TRUE(shown("/Canvas/Objective"));
  }
  Level1ManagerScript& briefing() { return the<Level1ManagerScript>("/Briefing"); }
  std::string text() { return the<bf::Text>("/Canvas/Objective/Text").text; }
  // Being started takes both signs together: the hunter shown and the briefing camera hidden. Each
  // call also checks that `player` points at the hunter exactly when that holds, so the "not yet"
  // calls test the reference too.
  bool started() {
    bool in = shown("/Hunter") && !shown("/BriefingCamera");
    EXPECT_EQ(in, briefing().player.get() == at("/Hunter"))
        << "player refers to the spawn point once started";
    return in;
  }
};

TEST_F(BriefingTest, TypesTheObjectiveAfterTwoSecondsOntoTheTextThenStartsTheGame) {
  ASSERT_NO_FATAL_FAILURE(begin("Hunt 2"));
  EXPECT_TRUE(briefing().ObjectiveFinish);
  // The first character comes one typing interval after the lead-in, at 2.09 s and not at 2 s.
  // This stops one step short of it.
  step(frames(2.0 + 0.09) - 1);
  EXPECT_EQ(text(), "> ");
  const std::string objective = "Hunt 2";
  for (size_t k = 1; k <= objective.size(); ++k) {
    // The first character's wait is already spent above. For later ones this covers all but the
    // last frame, and the single step below must bring the character.
    if (k > 1) step(frames(0.09) - 1);
    // The 2 is the length of "> ". Before the second character, for example, 2 + 2 - 1 = 3
    // characters stand there: "> H".
    EXPECT_EQ(text().size(), 2 + k - 1) << "before character " << k;
    EXPECT_FALSE(started());
    step();
    EXPECT_EQ(text(), "> " + objective.substr(0, k)) << "nothing clears the text first";
    EXPECT_EQ(sounds(), static_cast<int>(k));
  }
  EXPECT_TRUE(started()) << "at once after the last character";
  run(5);
  EXPECT_EQ(text(), "> Hunt 2");
  EXPECT_EQ(sounds(), 6);
}

TEST_F(BriefingTest, AnEmptyObjectiveStartsTheGameTwoSecondsAfterActivation) {
  ASSERT_NO_FATAL_FAILURE(begin(""));
  // With nothing to type there is no 0.09 s wait either, so the game starts on the frame that ends
  // the lead-in.
  step(frames(2.0) - 1);
  EXPECT_FALSE(started());
  step();
  EXPECT_TRUE(started());
  EXPECT_EQ(text(), "> ");
  EXPECT_EQ(sounds(), 0);
}

TEST_F(BriefingTest, SkipStartsTheGameWithinOneStepAndTypesNoFurtherCharacter) {
  struct Case {
    const char* name;
    double skipAt;  // seconds after the start
    std::string typed;
  };
  // Characters fall at 2.09, 2.18 and 2.27 s. A skip at 2.31 s therefore finds "Fol", and one at
  // 2.18 s finds "Fo", just typed on that frame.
  const Case cases[] = {
      {"during the lead-in", 1.0, ""},
      {"between characters", 2.0 + 3 * 0.09 + 0.04, "Fol"},
      {"on the frame a character was typed", 2.0 + 2 * 0.09, "Fo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(begin("Follow the stag"));
    run(c.skipAt);
    ASSERT_EQ(text(), "> " + c.typed);
    briefing().SkipEverything();
    // The skip only leaves a request; the game starts when the typing next wakes, not inside the
    // call.
    EXPECT_FALSE(started());
    // The lead-in is not cut short; within the typing the next step is at most 0.09 s away.
    if (c.typed.empty()) run(2.0 - c.skipAt);
    step(frames(0.09));
    EXPECT_TRUE(started());
    run(3);
    EXPECT_EQ(text(), "> " + c.typed) << "no character after the skip";
    EXPECT_EQ(sounds(), static_cast<int>(c.typed.size()));
    // The next case builds the same paths in the same engine, so this case's objects must go
    // first. The list has to name every root of briefingScene.
    for (const char* root : {"/Hunter", "/BriefingCamera", "/Canvas", "/Briefing"})
      engine.destroy(at(root));
    step();
  }
}

TEST_F(BriefingTest, AnUnknownClickClipIsRefused) {
  // The scene already has a valid clickSound. The second one, given later in the same record, is
  // the one that is read and refused.
  std::string error = refusal(briefingScene("x", R"(, "clickSound": "Clack")"));
  EXPECT_THAT(error, HasSubstr("/Briefing"));
  EXPECT_THAT(error, HasSubstr("clickSound names the clip \"Clack\""));
}

}  // namespace
