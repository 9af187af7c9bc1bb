// The story conversation: one row a message on its speaker's side, typed a character at a time
// with a tick each after a 2 s lead-in with a chime, and the intro called back 2 s after the end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "story/DialogCreatorObjSecript.h"
#include "story/GameSceneManager.h"
#include "tests/story/story_scene.h"

namespace {

using story_test::frames;
using ::testing::HasSubstr;

// One message of the test conversation. A side of 1 puts its row on the right, and any other
// number puts it on the left.
struct Line {
  std::string text;
  std::string name;
  int side;
};

// The conversation player in a canvas, an intro it calls back (kept inactive so that it plays no
// story of its own) and the conversation's records.
std::string conversationScene(const std::vector<Line>& lines, const std::string& playerExtra = "") {
  // Messages become children M0, M1 and so on of "Talk", and the list refers to them as "./M0",
  // "./M1". The order of these references is the order of the conversation.
  nlohmann::json messages = nlohmann::json::array(), refs = nlohmann::json::array();
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string name = "M" + std::to_string(i);
    // The extra pair of braces around the component makes an array holding one object. Without it
    // the JSON library would read the pairs as a plain object, and "components" would not be a
    // list.
    messages.push_back({{"name", name},
                        {"components",
                         {{{"type", "MessageClass"},
                           {"Message", lines[i].text},
                           {"name", lines[i].name},
                           {"MessageNumber", lines[i].side}}}}});
    refs.push_back("./" + name);
  }
  nlohmann::json talk = {{"name", "Talk"},
                         {"components", {{{"type", "MessageClassList"}, {"MC1", refs}}}},
                         {"children", messages}};
  // Skip starts shown and Play hidden, so the intro's callback is visible as the two changing
  // places. `playerExtra` closes the player's record: it must begin with a comma, and a key
  // repeated there overrides the one above.
  return R"({"name": "Conversation", "objects": [
    {"name": "Intro", "active": false, "components": [
      {"type": "GameSceneManager", "SkipButton": "/Canvas/Skip", "PlayButton": "/Canvas/Play"}]},
    )" + talk.dump() +
         R"(,
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Skip"}, {"name": "Play", "active": false},
      {"name": "Chat", "components": [
        {"type": "AudioSource", "playOnEnable": false},
        {"type": "DialogCreatorObjSecript", "RightMessageObj": {"template": "RowRight"},
         "LeftMessageObj": {"template": "RowLeft"}, "contentToSetTo": "./Content",
         "char1": "pilot", "char2": "hunter", "Message": "LongChime", "Text": "LongTick")" +
         playerExtra + R"(}],
       "children": [{"name": "Content", "children": [{"name": "Header"}]}]}]}]})";
}

class ConversationTest : public story_test::StoryScene {
 protected:
  DialogCreatorObjSecript& player() { return the<DialogCreatorObjSecript>("/Canvas/Chat"); }
  GameSceneManager& intro() { return the<GameSceneManager>("/Intro"); }
  // Hands the player the list held by "Talk" and a reference to the intro to call back. The tests'
  // seconds count from this call.
  void start() {
    player().StartConversation(the<MessageClassList>("/Talk").MC1,
                               intro().refAs<GameSceneManager>());
  }

  // The rows in the list, after the content's own first child.
  std::vector<bf::GameObject*> rows() {
    std::vector<bf::GameObject*> out;
    // Starts at 1 because child 0 is the "Header" that was in the content before any row.
    const auto& children = at("/Canvas/Chat/Content")->children();
    for (size_t i = 1; i < children.size(); ++i) out.push_back(children[i].get());
    return out;
  }
  // Needs a row whose template carries a messageRowSetterScript. A row that doesn't exist yet
  // makes at() throw, which fails the test instead of reading past the end.
  std::string typed(size_t row) {
    return rows().at(row)->getComponent<messageRowSetterScript>()->Message->text;
  }
  // Both halves are needed: showing Play while leaving Skip in place would not count as the
  // finished callback.
  bool playOffered() { return shown("/Canvas/Play") && !shown("/Canvas/Skip"); }
};

TEST_F(ConversationTest, EachMessageBecomesARowOnItsSpeakersSideWithThatSidesPortrait) {
  // The sides 2 and -1 show that the test is for exactly 1, not for a nonzero or positive number.
  const std::vector<Line> lines = {{"Drop zone ahead.", "Pilot", 1},
                                   {"Ready.", "Hunter", 0},
                                   {"Good luck.", "Pilot", 1},
                                   {"Side 2 counts as the left.", "Hunter", 2},
                                   {"So does -1.", "Hunter", -1}};
  ASSERT_NO_FATAL_FAILURE(load(conversationScene(lines)));
  start();
  // Ample time: the 69 characters take about 5.5 s, and five lead-ins and the final wait take 12 s
  // more.
  run(60);

  const auto r = rows();
  ASSERT_EQ(r.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].text);
    const bool right = lines[i].side == 1;
    EXPECT_EQ(r[i]->name(), right ? "RowRight" : "RowLeft");
    EXPECT_TRUE(r[i]->activeSelf()) << "the copy of the inactive template is shown";
    auto* setter = r[i]->getComponent<messageRowSetterScript>();
    EXPECT_EQ(setter->GetNameText()->text, lines[i].name);
    // The portrait follows the side, not the speaker's name: the right shows char2, "hunter", even
    // on the rows named Pilot here.
    EXPECT_EQ(setter->Character->picture, right ? "hunter" : "pilot");
    EXPECT_EQ(setter->GetMessageText()->text, lines[i].text)
        << "the template's text was emptied first";
  }
  EXPECT_EQ(at("/Canvas/Chat/Content")->children().front()->name(), "Header")
      << "rows go after what is there";
  EXPECT_TRUE(playOffered());
}

TEST_F(ConversationTest, TypesACharacterEvery80msWithATickAndOffersPlayTwoSecondsAfterTheLast) {
  ASSERT_NO_FATAL_FAILURE(
      load(conversationScene({{"0123456789", "Pilot", 1}, {"ab", "Hunter", 0}})));
  start();
  // Unlike the briefing, the first character comes with the row itself at the end of the lead-in,
  // without an interval of its own.
  step(frames(2.0) - 1);
  EXPECT_TRUE(rows().empty()) << "the 2 s lead-in";
  EXPECT_EQ(sounds(), 0);
  step();
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(typed(0), "0");
  EXPECT_EQ(sounds(), 2) << "the chime of the new message and the first tick";
  // After k characters there have been k ticks and one chime, hence 1 + k. The tenth character
  // brings the count to 11, the base for the second message below.
  for (int k = 2; k <= 10; ++k) {
    step(frames(0.08) - 1);
    EXPECT_EQ(typed(0).size(), static_cast<size_t>(k - 1)) << "before character " << k;
    step();
    EXPECT_EQ(typed(0), std::string("0123456789").substr(0, k));
    EXPECT_EQ(sounds(), 1 + k);
  }
  // The last character's own wait, then the next message's lead-in.
  step(frames(0.08) + frames(2.0) - 1);
  EXPECT_EQ(rows().size(), 1u);
  step();
  ASSERT_EQ(rows().size(), 2u);
  // The second row adds its own chime and its first tick to the 11 sounds so far.
  EXPECT_EQ(sounds(), 11 + 2);
  step(frames(0.08));
  EXPECT_EQ(typed(1), "ab");
  EXPECT_EQ(sounds(), 11 + 3) << "ten ticks for ten characters, two for two";

  // The end repeats the spacing between messages: the last character's 0.08 s, then 2 s, with the
  // callback in place of a new row.
  step(frames(0.08) + frames(2.0) - 1);
  EXPECT_FALSE(playOffered());
  step();
  EXPECT_TRUE(playOffered()) << "2 s after the last character's 0.08 s wait";
}

TEST_F(ConversationTest, EmptyListsAndEmptyMessagesOnlyWait) {
  struct Case {
    const char* name;
    std::vector<Line> lines;
    double callbackAfter;  // seconds from the start to the play button
    size_t rows;
  };
  // An empty list waits once, 2 s, and calls back. In the second case the empty row comes at 2 s
  // and types nothing, so it adds no 0.08 s. "a" comes at 4 s, its own wait ends at 4.08 s, and
  // the final 2 s give 6.08.
  const Case cases[] = {
      {"no messages: a single lead-in", {}, 2.0, 0},
      {"an empty message: an empty row, then the next lead-in",
       {{"", "Pilot", 1}, {"a", "Hunter", 0}},
       6.08,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(load(conversationScene(c.lines)));
    start();
    step(frames(c.callbackAfter) - 1);
    EXPECT_FALSE(playOffered());
    step();
    EXPECT_TRUE(playOffered());
    EXPECT_EQ(rows().size(), c.rows);
    // typed(0) would throw in the case without rows.
    if (c.rows > 0) {
      EXPECT_EQ(typed(0), "");
    }
    // Clears this case's roots and steps once, so that the next case's paths can't find the old
    // objects.
    for (const char* root : {"/Intro", "/Talk", "/Canvas"}) engine.destroy(at(root));
    step();
  }
}

TEST_F(ConversationTest, HidingThePlayerEndsTheConversationWhereItIsWithoutTheCallback) {
  ASSERT_NO_FATAL_FAILURE(
      load(conversationScene({{"Hold on to your hat.", "Pilot", 1}, {"Next.", "Hunter", 0}})));
  start();
  // The first character is there at 2 s and each 0.08 s adds one, so four intervals give five
  // characters, "Hold " with its space.
  run(2.0 + 0.08 * 4);
  const std::string sofar = typed(0);
  ASSERT_EQ(sofar, "Hold ");
  player().setEnabled(false);
  at("/Canvas/Chat")->setActive(false);
  // Left running, the conversation would have called back 8 s after its start, so 30 s more shows
  // that it has stopped and is not merely late.
  run(30);
  EXPECT_EQ(typed(0), sofar) << "the row stays as it was";
  EXPECT_EQ(rows().size(), 1u);
  EXPECT_FALSE(shown("/Canvas/Play"));
  EXPECT_TRUE(shown("/Canvas/Skip"));
}

TEST_F(ConversationTest, AStartOnAHiddenPlayerBeginsNothingAndIsNoError) {
  ASSERT_NO_FATAL_FAILURE(load(conversationScene({{"Too late.", "Pilot", 1}})));
  // The player is hidden before the start, so the typing can't begin. The list is stored even so,
  // which the size of MC shows below.
  at("/Canvas/Chat")->setActive(false);
  start();
  run(20);
  EXPECT_TRUE(rows().empty());
  EXPECT_FALSE(shown("/Canvas/Play"));
  EXPECT_EQ(player().MC.size(), 1u) << "the list is taken all the same";
  EXPECT_THAT(state.errors(), ::testing::IsEmpty());
}

TEST_F(ConversationTest, ACharacterIsAWholeUtf8Sequence) {
  ASSERT_NO_FATAL_FAILURE(load(conversationScene({{"Mòr €", "Ailsa", 0}})));
  start();
  run(2.0);
  // The text is 8 bytes but 5 characters: "ò" takes two bytes and "€" three. Typing by bytes would
  // show broken sequences and tick 8 times. The first reading is taken at 2 s, and the four after
  // it are one interval apart.
  std::vector<std::string> steps = {typed(0)};
  for (int i = 0; i < 4; ++i) {
    run(0.08);
    steps.push_back(typed(0));
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"M", "Mò", "Mòr", "Mòr ", "Mòr €"}));
  EXPECT_EQ(sounds(), 1 + 5);
}

TEST_F(ConversationTest, ARowTemplateWithoutItsSetterIsNamedAndTheConversationGoesOn) {
  // The template has to be in the library before the scene that names it is loaded. It has no
  // component at all, so the player finds a row but no setter to write through.
  library.addTemplate("Bare",
                      nlohmann::ordered_json::parse(R"({"name": "Bare", "active": false})"));
  ASSERT_NO_FATAL_FAILURE(load(
      conversationScene({{"abc", "Pilot", 0}}, R"(, "LeftMessageObj": {"template": "Bare"})")));
  start();
  // The time of a normal three-letter message: the lead-in, three waits of 0.08 s, and the final 2
  // s. The missing setter must not shorten it.
  run(2.0 + 0.24 + 2.0);
  EXPECT_TRUE(playOffered());
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_TRUE(rows()[0]->activeSelf());
  EXPECT_EQ(sounds(), 1 + 3) << "the ticks keep the timing";
  // One error for the row, not one for each of its three characters.
  ASSERT_EQ(state.errors().size(), 1u);
  EXPECT_THAT(state.errors()[0], HasSubstr("\"Bare\" has no messageRowSetterScript"));
}

TEST_F(ConversationTest, SceneDataWithoutRowTemplatesOrWithAnUnknownClipIsRefused) {
  struct Case {
    const char* extra;
    const char* message;
  };
  // The first two cases load the same data and check two parts of one message, the component's
  // type and the field's name. Each extra replaces a valid value given earlier in the record.
  const Case cases[] = {
      {R"(, "RightMessageObj": null)", "DialogCreatorObjSecript"},
      {R"(, "RightMessageObj": null)", "RightMessageObj is not set"},
      {R"(, "LeftMessageObj": null)", "LeftMessageObj is not set"},
      {R"(, "Text": "Typewriter")", "Text names the clip \"Typewriter\""},
      {R"(, "Message": "Bell")", "Message names the clip \"Bell\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    // Refusal happens at load, before any conversation starts. The message must lead a scene's
    // author to the file, the object and the field.
    std::string error = refusal(conversationScene({{"a", "Pilot", 0}}, c.extra));
    EXPECT_THAT(error, HasSubstr("story.json"));
    EXPECT_THAT(error, HasSubstr("/Canvas/Chat"));
    EXPECT_THAT(error, HasSubstr(c.message));
  }
}

}  // namespace
