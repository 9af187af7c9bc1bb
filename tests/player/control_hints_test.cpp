// The control hints and the sniper's centre mark. In a small scene built here: each hint goes once
// its action is done, nothing shows or counts before the hunt's own view is on screen, what was
// learned is kept in the player's settings file, and scene data that cannot work is refused; the
// mark shows only over the unscoped hunter's view. In the real hunt scene: the hints come on the
// first level of each mode after the landing, never during the intro, and on no later level.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_types.h"
#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/input/input.h"
#include "platform/scene/registry.h"
#include "platform/services/settings.h"
#include "platform/player/shooter.h"
#include "platform/ui/ui.h"
#include "player/CentreMark.h"
#include "player/ControlHints.h"
#include "tests/support/game_state.h"
#include "tests/support/hunt.h"
#include "tests/support/temp_dir.h"

namespace {

using bf::GameObject;
using Strings = std::vector<std::string>;

// Each test builds its own small scene through build(), feeds input to the input service, and runs
// frames before it looks at the result. The hints are judged only by what is active, by the texts
// of their rows, and by what done() and the player's file say.
class ControlHintsTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so the log in state exists before the engine
  // that is given it, and the engine before the input service it owns.
  ControlHintsTest()
      : engine(bf::gameRegistry(), state.log),
        input(engine.services().add(std::make_unique<bf::InputActions>(engine))) {}

  // Input given between two calls is seen by the hints only when a frame runs, so each step of a
  // test ends with a call to this.
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
  }

  // The hunter's camera, an intro camera over it (on until the test takes it off), the level's
  // controls, a panel, and the hints of `actions` in their box.
  void build(const Strings& actions) {
    // The holder is inactive while its fields are filled, so the hints first become active with
    // every reference in place. The intro camera is still on when this returns, and a test that
    // wants hints on screen must turn it off and run a frame.
    GameObject* eyeObject = engine.createObject("Eye");
    eye = bf::addComponent<bf::Camera>(*eyeObject);
    intro = engine.createObject("Intro");
    bf::addComponent<bf::Camera>(*intro)->depth = 10;
    controls = engine.createObject("Controls");
    panel = engine.createObject("Panel");
    panel->setActive(false);
    GameObject* holder = engine.createObject("Hints");
    holder->setActive(false);
    hints = bf::addComponent<ControlHints>(*holder);
    box = engine.createObject("Box", holder);
    // A test may build twice to stand for a second run. Without this clearing, rows would keep the
    // first scene's texts and shown() would index past the end of the new actions.
    rows.clear();
    for (const std::string& a : actions) {
      rows.push_back(bf::addComponent<bf::Text>(*engine.createObject(a, box)));
      // Row i belongs to action i. The hints and shown() both rely on this pairing, so the two
      // lists must grow together.
      hints->rows.push_back(rows.back()->refAs<bf::Text>());
    }
    hints->actions = actions;
    hints->box = box->ref();
    hints->view = eye->refAs<bf::Camera>();
    hints->showWhile = {controls->ref()};
    hints->hideWhile = {panel->ref()};
    hints->pausePanel = panel->ref();
    holder->setActive(true);
    frames();
  }

  // The hints on screen, by action.
  Strings shown() const {
    Strings out;
    if (!box->activeInHierarchy()) return out;
    // The result follows the order of the actions given to build(), so tests can compare whole
    // lists and not just sets.
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i]->object().activeInHierarchy()) out.push_back(hints->actions[i]);
    }
    return out;
  }

  // Shipped settings with the hints' default, and the player's own file.
  void settings(const std::string& playerValues) {
    // The player's values are raw JSON text, so a test can also store a value of the wrong type.
    // Call this before build(), so that the hints start with these settings in place.
    dir.write("shipped/settings.json", R"({"input.lookSensitivity": 0.12, "input.hintsDone": []})");
    dir.write("player/settings.json", playerValues);
    reloadSettings();
  }
  void reloadSettings() {
    engine.services().replace(std::make_unique<bf::Settings>(bf::Settings::load(
        dir.path() / "shipped/settings.json", dir.path() / "player/settings.json", state.log)));
  }
  // Reads the file itself and not the settings service, so a value that was changed in memory but
  // not saved does not pass. Parsing throws if the file is missing or is no valid JSON, which
  // fails the test.
  nlohmann::json playerFile() const {
    std::ifstream f(dir.path() / "player/settings.json");
    return nlohmann::json::parse(f);
  }

  bf::test::GameState state;
  bf::Engine engine;
  // Refers to an object the engine owns, so it must stay declared after the engine.
  bf::InputActions& input;
  bf::test::TempDir dir;
  // This and the pointers below are null until build() has run, and the engine owns what they
  // point to. A second build() points them at the new scene.
  bf::Camera* eye = nullptr;
  GameObject* intro = nullptr;
  GameObject* controls = nullptr;
  GameObject* panel = nullptr;
  GameObject* box = nullptr;
  ControlHints* hints = nullptr;
  std::vector<bf::Text*> rows;
};

TEST_F(ControlHintsTest, EachHintNamesTheMouseAndKeysAndGoesOnceItsActionIsDone) {
  struct Case {
    const char* action;
    const char* words;
    void (*doIt)(bf::InputActions&);
  };
  // The order matters: the cases run one after another on one scene, and the scope comes before
  // the zoom because the zoom hint is shown only once the scope is learned.
  const Case cases[] = {
      {"look", "Move the mouse to look", [](bf::InputActions& in) { in.windowMouseMotion(4, -2); }},
      {"scope", "Right button or Z: scope",
       [](bf::InputActions& in) { in.windowKey("z", true, false); }},
      {"zoom", "Wheel: zoom", [](bf::InputActions& in) { in.windowWheel(-1); }},
      {"fire", "Left button: fire", [](bf::InputActions& in) { in.windowMouseButton(1, true); }},
      {"walk", "W A S D: walk", [](bf::InputActions& in) { in.windowKey("a", true, false); }},
      {"pause", "Esc: pause", [](bf::InputActions& in) { in.windowKey("back", true, false); }},
  };
  Strings all;
  for (const Case& c : cases) all.push_back(c.action);
  build(all);
  intro->setActive(false);
  frames();
  // All six rows are checked, the zoom's too, so a row has its words even while it is hidden.
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rows[i]->text, cases[i].words) << cases[i].action;
  EXPECT_EQ(shown(), (Strings{"look", "scope", "fire", "walk", "pause"}))
      << "zoom waits for the scope";

  // What moves nothing teaches nothing.
  input.addLook({0, 0});
  input.windowKey("w", false, false);
  input.windowKey("z", true, true);
  frames();
  EXPECT_EQ(shown().size(), 5u);

  // Holds what is still to be learned. What should be on screen is this list without the zoom
  // while the scope is in it: after the look that is scope, fire, walk and pause, and after the
  // scope it is zoom, fire, walk and pause.
  Strings left = all;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    c.doIt(input);
    frames();
    left.erase(std::find(left.begin(), left.end(), c.action));
    Strings expected = left;
    if (std::find(left.begin(), left.end(), "scope") != left.end())
      expected.erase(std::find(expected.begin(), expected.end(), "zoom"));
    EXPECT_EQ(shown(), expected);
    EXPECT_TRUE(hints->done(c.action));
  }
  EXPECT_FALSE(box->activeSelf()) << "nothing left to show";
}

TEST_F(ControlHintsTest, WithAControllerInUseTheHintsNameItsControlsAndItTeachesThem) {
  struct Case {
    const char* action;
    const char* words;
    void (*doIt)(bf::InputActions&);
  };
  const Case cases[] = {
      {"look", "Right stick: look", [](bf::InputActions& in) { in.controllerAxis("rightx", -0.8f); }},
      {"scope", "Left trigger: scope",
       [](bf::InputActions& in) { in.controllerAxis("lefttrigger", 1.0f); }},
      {"zoom", "Shoulder buttons: zoom",
       [](bf::InputActions& in) { in.controllerButton("rightshoulder", true); }},
      {"fire", "Right trigger: fire",
       [](bf::InputActions& in) { in.controllerAxis("righttrigger", 1.0f); }},
      {"walk", "Left stick: walk", [](bf::InputActions& in) { in.controllerAxis("lefty", -1.0f); }},
      {"pause", "Start: pause", [](bf::InputActions& in) { in.controllerButton("start", true); }},
  };
  Strings all;
  for (const Case& c : cases) all.push_back(c.action);
  build(all);
  intro->setActive(false);
  input.controllerPlugged(true);
  frames();
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rows[i]->text, cases[i].words) << cases[i].action;
  // The mouse taken up again: its words come back.
  input.windowMouseMotion(3, 0);
  // The motion also teaches the look, as in the test above, so the first row is hidden by now. Its
  // text still follows the device.
  frames();
  EXPECT_EQ(rows[0]->text, "Move the mouse to look");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    c.doIt(input);
    frames();
    EXPECT_TRUE(hints->done(c.action));
  }
  EXPECT_FALSE(box->activeSelf());
}

TEST_F(ControlHintsTest, TheHintsNameTheDeviceInUseAndFollowItWhenItChanges) {
  build({"look", "fire"});
  intro->setActive(false);
  frames();
  EXPECT_EQ(rows[0]->text, "Move the mouse to look");
  input.setDevice(bf::InputActions::Device::Touch);  // a finger came down (the touch input says so)
  frames();
  EXPECT_EQ(rows[0]->text, "Drag to look");
  EXPECT_EQ(rows[1]->text, "Tap the fire button");
  // Walking is not among the two actions built here, so this press changes the device without
  // teaching either hint.
  input.windowKey("w", true, false);
  frames();
  EXPECT_EQ(rows[1]->text, "Left button: fire") << "the keys again: the mouse's words again";
}

TEST_F(ControlHintsTest, NothingShowsOrCountsUntilTheHuntsOwnViewIsOnScreen) {
  build({"look", "fire", "pause"});
  EXPECT_EQ(shown(), Strings{}) << "an intro camera is on screen";
  // Three actions are done while the intro camera is on screen, and a frame passes before it goes.
  // All three hints must still come up afterwards.
  input.pressFire();
  input.windowMouseMotion(5, 0);
  input.pressKey("pause");
  frames();
  intro->setActive(false);
  frames();
  EXPECT_EQ(shown(), (Strings{"look", "fire", "pause"}))
      << "what was done before counts for nothing";

  // The controls are the object in showWhile, so hiding them hides the hints without teaching
  // anything: all three are back once the controls are.
  controls->setActive(false);
  frames();
  EXPECT_EQ(shown(), Strings{}) << "the level's controls are hidden: the level is not running";
  controls->setActive(true);
  frames();
  EXPECT_EQ(shown().size(), 3u);

  // The panel hides the hints; what the player does meanwhile counts, and pausing by the panel's
  // own control teaches the pause as the key does.
  panel->setActive(true);
  // One frame with the panel up teaches two things: the shot counts although the hints are hidden,
  // and the panel, which is also the pausePanel, counts as the pause with no key pressed. Of the
  // three hints only the look is left.
  input.pressFire();
  frames();
  EXPECT_EQ(shown(), Strings{});
  panel->setActive(false);
  frames();
  EXPECT_EQ(shown(), Strings{"look"});
}

TEST_F(ControlHintsTest, WhatWasLearnedIsKeptInThePlayersSettingsAndNeverShownAgain) {
  settings(R"({"input.lookSensitivity": 0.3, "input.hintsDone": ["dance"]})");
  build({"look", "fire", "pause"});
  intro->setActive(false);
  frames();
  // The shot and the pause fall in separate frames, so the order in which they are learned, and so
  // their order in the file, is fixed.
  input.pressFire();
  frames();
  input.windowKey("back", true, false);
  frames();
  EXPECT_EQ(shown(), Strings{"look"});
  // Read while the hunt still runs: what is learned must be on disk within a frame, not only at
  // the end.
  const nlohmann::json file = playerFile();
  EXPECT_EQ(file["input.hintsDone"], nlohmann::json({"dance", "fire", "pause"}))
      << "in the order learned, an unknown name kept";
  EXPECT_EQ(file["input.lookSensitivity"], 0.3) << "the player's other settings stay";

  // The next run reads them: only the look is left.
  reloadSettings();
  build({"look", "fire", "pause"});
  intro->setActive(false);
  frames();
  EXPECT_EQ(shown(), Strings{"look"});
  // The message is evaluated only when the check fails, so front() is not reached on an empty
  // list.
  EXPECT_TRUE(state.errors().empty()) << state.errors().front();
}

TEST_F(ControlHintsTest, AStoredValueThatIsNoListIsLeftAsThePlayerHasIt) {
  settings(R"({"input.hintsDone": 5})");
  // Emptied here so that the errors counted at the end are the hints' own.
  state.log.take();  // the settings' own line about the value
  build({"look", "fire"});
  intro->setActive(false);
  frames();
  EXPECT_EQ(shown(), (Strings{"look", "fire"}));
  input.pressFire();
  frames();
  // A second action is learned so that a complaint made once for each hint would show up as two
  // errors.
  input.windowMouseMotion(1, 1);
  frames();
  EXPECT_EQ(shown(), Strings{}) << "learned for this run all the same";
  EXPECT_EQ(playerFile()["input.hintsDone"], 5);
  const Strings errors = state.errors();
  ASSERT_EQ(errors.size(), 1u) << "one line, not one a hint";
  EXPECT_NE(errors[0].find("input.hintsDone"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("settings.json"), std::string::npos) << errors[0];
}

TEST_F(ControlHintsTest, SceneDataThatCannotWorkIsRefusedWithWhatIsWrong) {
  build({"look", "fire"});
  struct Case {
    const char* name;
    void (*spoil)(ControlHints&);
    const char* says;
  };
  const Case cases[] = {
      {"fewer rows", [](ControlHints& h) { h.rows.pop_back(); },
       "actions names 2 actions and rows holds 1"},
      {"unknown action", [](ControlHints& h) { h.actions[1] = "jump"; }, "actions[1] is \"jump\""},
      {"repeated action", [](ControlHints& h) { h.actions[1] = "look"; },
       "actions[1] repeats \"look\""},
      {"missing row", [](ControlHints& h) { h.rows[0] = {}; }, "rows[0] is not set"},
      {"no box", [](ControlHints& h) { h.box = {}; }, "box is not set"},
      {"no view", [](ControlHints& h) { h.view = {}; }, "view is not set"},
  };
  // The unspoilt data must pass first; only then does a refusal below come from the one thing its
  // case changed.
  EXPECT_EQ(ControlHints::validate(*hints), "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh component for each case, so one case's damage does not reach the next. It belongs to
    // no object and runs no frame; validate() looks at its fields alone.
    ControlHints spoilt;
    spoilt.actions = hints->actions;
    spoilt.rows = hints->rows;
    spoilt.box = hints->box;
    spoilt.view = hints->view;
    c.spoil(spoilt);
    // Searches for the words within the message, so validate() may say more around them.
    EXPECT_NE(ControlHints::validate(spoilt).find(c.says), std::string::npos)
        << ControlHints::validate(spoilt);
  }
}

TEST_F(ControlHintsTest, TheCentreMarkShowsOnlyOverTheUnscopedHuntersView) {
  // The hints play no part here; this is called for the eye, the intro camera and the panel.
  build({"look"});
  auto* scope = bf::addComponent<bf::SniperScope>(eye->object());
  GameObject* holder = engine.createObject("CentreMark");
  holder->setActive(false);
  auto* centre = bf::addComponent<CentreMark>(*holder);
  // The mark is a child of the component's object and not that object itself, so hiding the mark
  // leaves the component active and able to show it again.
  GameObject* mark = engine.createObject("Mark", holder);
  centre->mark = mark->ref();
  centre->view = eye->refAs<bf::Camera>();
  centre->scope = scope->refAs<bf::SniperScope>();
  centre->hideWhile = {panel->ref()};
  holder->setActive(true);
  frames();
  EXPECT_FALSE(mark->activeSelf()) << "the intro is on screen";
  intro->setActive(false);
  frames();
  EXPECT_TRUE(mark->activeSelf());
  scope->SetZoom(true);
  frames();
  EXPECT_FALSE(mark->activeSelf()) << "the scope has its own reticle";
  scope->SetZoom(false);
  frames();
  EXPECT_TRUE(mark->activeSelf());
  panel->setActive(true);
  frames();
  EXPECT_FALSE(mark->activeSelf()) << "a panel shows";
  EXPECT_EQ(CentreMark::validate(*centre), "");
  // Done last, because no frame may run with the mark unset after this.
  centre->mark = {};
  EXPECT_NE(CentreMark::validate(*centre).find("mark is not set"), std::string::npos);
}

// --- the real hunt scene ---------------------------------------------------------------------

class HuntHintsTest : public bf::test::HuntTest {
 protected:

  // Waits for the parachute to appear and then for it to go, since a wait for its absence alone
  // would end at once when the descent has not begun. Each wait gives up after 40 seconds' worth
  // of frames without failing, so a landing that never comes shows in the caller's checks. The
  // last frame lets the hints and the mark react.
  void land() {
    for (int f = 0; f < 40 * bf::test::kFps && !shown("/Parashoot"); ++f) frames(1);
    for (int f = 0; f < 40 * bf::test::kFps && shown("/Parashoot"); ++f) frames(1);
    frames(1);
  }
};

TEST_F(HuntHintsTest, TheFirstLevelOfEachModeExplainsItsControlsOnceLanded) {
  const std::string sniperBox = "/ControlHints/Sniper/Box",
                    assaultBox = "/ControlHints/Assault/Box";
  const std::string mark = "/SniperPlayer/Camera/HUD/CentreMark/Mark";
  // Stops the test if the scene fails to load, before the lines below look for its objects.
  ASSERT_NO_FATAL_FAILURE(loadHunt(0));
  seconds(2.5);
  EXPECT_FALSE(shown(sniperBox)) << "the story plays";
  EXPECT_FALSE(shown(mark));
  press("/AeroPlane/StoryCanvas/SkipButton");
  seconds(2);
  ASSERT_TRUE(shown("/Parashoot"));
  EXPECT_FALSE(shown(sniperBox)) << "the hunter comes down";
  EXPECT_FALSE(shown(mark));
  land();
  EXPECT_TRUE(shown(sniperBox));
  EXPECT_FALSE(shown(assaultBox));
  EXPECT_TRUE(shown(mark));
  EXPECT_EQ(text(sniperBox + "/Look"), "Move the mouse to look");
  EXPECT_TRUE(shown(sniperBox + "/Fire"));
  EXPECT_FALSE(shown(sniperBox + "/Zoom")) << "after the scope";
  // Pauses through the manager and not by a key, so the pause hint has to be learned from the
  // panel.
  manager().ActivatePause();
  frames(1);
  EXPECT_FALSE(shown(sniperBox));
  EXPECT_FALSE(shown(mark));
  manager().DeActivatePause();
  frames(1);
  EXPECT_TRUE(shown(sniperBox));
  EXPECT_FALSE(shown(sniperBox + "/Pause")) << "pausing taught it";

  ASSERT_NO_FATAL_FAILURE(loadHunt(1));
  land();
  EXPECT_FALSE(shown(sniperBox)) << "the second level explains nothing";
  EXPECT_TRUE(shown(mark));

  // The third argument picks the other mode, whose hints are in the assault box.
  ASSERT_NO_FATAL_FAILURE(loadHunt(0, {}, 1));
  seconds(2.5);
  press("/AeroPlane/StoryCanvas/SkipButton");
  land();
  EXPECT_TRUE(shown(assaultBox));
  EXPECT_FALSE(shown(sniperBox));
  EXPECT_EQ(text(assaultBox + "/Walk"), "W A S D: walk");
}

}  // namespace
