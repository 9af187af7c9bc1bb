// The menus' user-interface parts through the drive protocol of the game's program: scrolling,
// toggles, sliders and links as a script reaches them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/drive.h"
#include "app/program.h"
#include "tests/support/game_state.h"
#include "tests/support/temp_dir.h"

namespace {

using ::testing::HasSubstr;

// The argument is the inside of a JSON array: objects separated by commas, without the brackets.
// An empty string gives a canvas with no children.
std::string canvas(const std::string& children) {
  return R"({"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
             "children": [)" +
         children + "]}";
}

// --- through the drive protocol -----------------------------------------------------------------

class WidgetDriveTest : public ::testing::Test {
 protected:
  // Builds a one-scene game in a temporary directory, starts it under the drive protocol and runs
  // one step, so a test's first line already meets a scene that has had a frame.
  void SetUp() override {
    // The game constants outlive a single test, so they are reset here and again in TearDown to
    // keep one test from colouring the next.
    bf::test::resetGameConstants();
    dir.write("build.json", R"({"scenes": [{"name": "Widgets", "file": "widgets.json"}]})");
    // Six rows of 100 units stack to 600 in a list 300 high, which leaves 300 units of overflow.
    // The scrolling test's expected positions all divide by that 300.
    std::string rows;
    for (int i = 0; i < 6; ++i) {
      rows += std::string(i ? "," : "") + R"({"name": "R)" + std::to_string(i) +
              R"(", "components": [{"type": "UiRect", "sizeDelta": [100, 100]}]})";
    }
    // The layout carries the cases: Sheet comes after Under at the same position and so covers it,
    // Hidden starts inactive, and Volume passes its value on to Mirror, whose wider range of 100
    // shows the number unchanged.
    dir.write("widgets.json", R"({"objects": [)" + canvas(R"(
      {"name": "List", "components": [{"type": "UiRect", "sizeDelta": [400, 300]},
        {"type": "ScrollRect", "content": "./Content", "scrollSensitivity": 30}],
       "children": [{"name": "Content", "components": [
         {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]},
         {"type": "VerticalLayoutGroup", "spacing": 0}], "children": [)" + rows + R"(]}]},
      {"name": "Music", "components": [{"type": "UiRect", "anchoredPosition": [-400, 200]}, {"type": "Toggle",
        "onTurnedOn": [{"call": "/Canvas/Panel.SetActive", "args": [true]}],
        "onTurnedOff": [{"call": "/Canvas/Panel.SetActive", "args": [false]}]}]},
      {"name": "Panel", "components": [{"type": "UiRect"}]},
      {"name": "Volume", "components": [{"type": "UiRect"}, {"type": "Slider", "maxValue": 10, "value": 10,
        "wholeNumbers": true, "onValueChanged": [{"call": "/Canvas/Mirror:Slider.setValue"}]}]},
      {"name": "Mirror", "components": [{"type": "UiRect"}, {"type": "Slider", "maxValue": 100, "value": 100}]},
      {"name": "Terms", "components": [{"type": "UiRect"},
        {"type": "RichText", "text": "<link=\"terms\">Terms</link> and <link=\"privacy\">privacy</link>"}]},
      {"name": "Hidden", "active": false, "components": [{"type": "UiRect"}, {"type": "Toggle"}]},
      {"name": "Under", "components": [{"type": "UiRect", "anchoredPosition": [400, 200]}, {"type": "Toggle"}]},
      {"name": "Sheet", "components": [{"type": "UiRect", "anchoredPosition": [400, 200], "sizeDelta": [300, 300]},
        {"type": "Image"}]})") + "]}");
    bf::ProgramOptions options;
    options.drive = true;
    options.memoryStore = true;
    options.scenesDir = dir.path();
    std::string error;
    program = bf::Program::create(options, error);
    ASSERT_NE(program, nullptr) << error;
    program->log.setEcho(false);
    ASSERT_TRUE(program->loadStartScene(error)) << error;
    drive = std::make_unique<bf::Drive>(*program, options.frameStep);
    ASSERT_EQ(ask("step"), "ok");
  }
  void TearDown() override {
    // The drive was built on a reference to the program, so it has to go first.
    drive.reset();
    program.reset();
    bf::test::resetGameConstants();
  }
  // A line that gets no answer becomes a visible text, so a comparison fails with a readable
  // message instead of an exception.
  std::string ask(const std::string& line) { return drive->handle(line).value_or("(no answer)"); }
  // The vertical normalized position of the list, read back as a number.
  double listY() {
    // The answer holds the pair x,y. Parsing starts after the comma and std::stod stops at the
    // first character that is no part of a number. Without a comma the result is -1, which matches
    // no expected position.
    std::string a = ask("get /Canvas/List:ScrollRect.normalizedPosition");
    size_t comma = a.find(',');
    EXPECT_NE(comma, std::string::npos) << a;
    return comma == std::string::npos ? -1.0 : std::stod(a.substr(comma + 1));
  }

  // Members are destroyed in reverse order, so even without TearDown the drive goes before the
  // program and the program before its directory.
  bf::test::TempDir dir;
  std::unique_ptr<bf::Program> program;
  std::unique_ptr<bf::Drive> drive;
};

TEST_F(WidgetDriveTest, TapFlipsAToggleAsAPlayerWouldAndRefusesWhereAPlayerCouldNot) {
  // The toggle starts on, so the first tap turns it off and its onTurnedOff binding hides Panel;
  // the second tap brings both back.
  EXPECT_EQ(ask("tap /Canvas/Music"), "ok");
  EXPECT_EQ(ask("get /Canvas/Music:Toggle.isOn"), "ok false");
  EXPECT_EQ(ask("get /Canvas/Panel.active"), "ok false");
  EXPECT_EQ(ask("tap /Canvas/Music"), "ok");
  EXPECT_EQ(ask("get /Canvas/Panel.active"), "ok true");
  EXPECT_EQ(ask("tap /Canvas/Hidden"), "error /Canvas/Hidden is not active in the hierarchy");
  EXPECT_EQ(ask("set /Canvas/Music:Toggle.interactable false"), "ok");
  EXPECT_EQ(ask("tap /Canvas/Music"), "error the toggle of /Canvas/Music is not interactable");
  // The refused tap changed nothing: the value is still the one left by the second tap.
  EXPECT_EQ(ask("get /Canvas/Music:Toggle.isOn"), "ok true");
  // Panel is active again by now, so the refusal is about the missing button and not about
  // visibility.
  EXPECT_EQ(ask("tap /Canvas/Panel"), "error /Canvas/Panel has no button");
  // A picture drawn over the control's centre takes the finger, as it would a player's.
  EXPECT_EQ(ask("tap /Canvas/Under"),
            "error a finger at the centre of /Canvas/Under would land on /Canvas/Sheet");
  EXPECT_EQ(ask("get /Canvas/Under:Toggle.isOn"), "ok true");
  EXPECT_EQ(ask("set /Canvas/Sheet.active false"), "ok");
  EXPECT_EQ(ask("tap /Canvas/Under"), "ok");
  // The operation, unlike a press, needs no interactable control.
  EXPECT_EQ(ask("call /Canvas/Music:Toggle.setIsOn false"), "ok");
  // Setting the value by operation runs the onTurnedOff binding just as a tap does, so Panel is
  // hidden again.
  EXPECT_EQ(ask("get /Canvas/Panel.active"), "ok false");
}

TEST_F(WidgetDriveTest, SlideSetsASliderAsAPlayerWouldAndItsBindingGetsTheValue) {
  // The slider takes whole numbers, so 6.6 becomes 7, and the answer reports the value reached
  // rather than the one asked for.
  EXPECT_EQ(ask("slide /Canvas/Volume 6.6"), "ok 7");
  EXPECT_EQ(ask("get /Canvas/Mirror:Slider.value"), "ok 7");
  // A value below the range is held at its lower end, here 0, and the binding passes on that held
  // value.
  EXPECT_EQ(ask("slide /Canvas/Volume -4"), "ok 0");
  EXPECT_EQ(ask("get /Canvas/Mirror:Slider.value"), "ok 0");
  struct Case {
    const char* line;
    const char* answer;
  };
  // Each line is refused for a different reason: too few or too many words, no number, a number
  // that fits a double but not a float, an object without a slider, and no object at all.
  const std::vector<Case> refusals = {
      {"slide /Canvas/Volume", "error usage: slide EXPR VALUE"},
      {"slide /Canvas/Volume 1 2", "error usage: slide EXPR VALUE"},
      {"slide /Canvas/Volume loud", "error \"loud\" is not a number"},
      {"slide /Canvas/Volume 1e50", "error \"1e50\" is out of the float range (-3.4028235e+38 to 3.4028235e+38)"},
      {"slide /Canvas/Panel 1", "error /Canvas/Panel has no slider"},
      {"slide /Nowhere 1", "error no object \"/Nowhere\""},
  };
  for (const Case& c : refusals) EXPECT_EQ(ask(c.line), c.answer) << c.line;
  EXPECT_EQ(ask("set /Canvas/Volume:Slider.interactable false"), "ok");
  EXPECT_EQ(ask("slide /Canvas/Volume 3"), "error the slider of /Canvas/Volume is not interactable");
  // Still the 0 set by the slide to -4, so neither the refused lines nor the slide on a locked
  // control moved it.
  EXPECT_EQ(ask("get /Canvas/Volume:Slider.value"), "ok 0");
}

TEST_F(WidgetDriveTest, DragAndWheelScrollTheListLikeAFingerAndAWheel) {
  EXPECT_NEAR(listY(), 1.0, 1e-6);
  EXPECT_EQ(ask("drag /Canvas/List 0 150"), "ok");  // up by 150 of the list's 300 of overflow
  // Position 1 is the top and 0 the bottom: 1 - 150/300 = 0.5.
  EXPECT_NEAR(listY(), 0.5, 1e-6);
  EXPECT_EQ(ask("wheel /Canvas/List 1"), "ok");  // a notch towards the top: 30 units
  // One notch is the scrollSensitivity of 30 units, so 0.5 + 30/300 = 0.6.
  EXPECT_NEAR(listY(), 0.6, 1e-6);
  EXPECT_EQ(ask("drag /Canvas/List 0 5000"), "ok");
  // Just 180 units remained below, so the far longer drag ends at the bottom and not beyond it.
  EXPECT_NEAR(listY(), 0.0, 1e-6);
  EXPECT_EQ(ask("call /Canvas/List:ScrollRect.setNormalizedPosition [0,1]"), "ok");
  EXPECT_NEAR(listY(), 1.0, 1e-6);
  EXPECT_EQ(ask("call /Canvas/List:ScrollRect.scrollBy [0,60]"), "ok");
  // A positive y in scrollBy moves towards the bottom: 1 - 60/300 = 0.8.
  EXPECT_NEAR(listY(), 0.8, 1e-6);
  EXPECT_EQ(ask("drag /Canvas/List 0"), "error usage: drag EXPR DX DY");
  EXPECT_EQ(ask("wheel /Canvas/Panel 1"), "error /Canvas/Panel has no scroll list");
  EXPECT_EQ(ask("set /Canvas/List:ScrollRect.enabled false"), "ok");
  EXPECT_EQ(ask("wheel /Canvas/List 1"), "error the scroll list of /Canvas/List is disabled");
  // The short drag line and the wheel on a disabled list left the position alone.
  EXPECT_NEAR(listY(), 0.8, 1e-6);
}

TEST_F(WidgetDriveTest, LinkPressesANamedLinkOfTheText) {
  EXPECT_EQ(ask("link /Canvas/Terms privacy"), "ok");
  // A link name may be given bare or in quotes.
  EXPECT_EQ(ask("link /Canvas/Terms \"terms\""), "ok");
  // Names are matched by case, and the refusal lists the links the text does have.
  EXPECT_EQ(ask("link /Canvas/Terms Privacy"),
            "error the text of /Canvas/Terms has no link \"Privacy\" (it has \"terms\", \"privacy\")");
  EXPECT_EQ(ask("link /Canvas/Panel terms"), "error /Canvas/Panel has no rich text");
  EXPECT_EQ(ask("get /Canvas/Terms:RichText.links"), R"(ok ["terms","privacy"])");
  EXPECT_EQ(ask("call /Canvas/Terms:RichText.clickLink \"terms\""), "ok true");
  // An unknown name is an ordinary false from the operation, where the link command answers with
  // an error.
  EXPECT_EQ(ask("call /Canvas/Terms:RichText.clickLink \"nope\""), "ok false");
  // Hiding the canvas is enough: a child of an inactive parent counts as inactive too.
  EXPECT_EQ(ask("set /Canvas.active false"), "ok");
  EXPECT_EQ(ask("link /Canvas/Terms terms"), "error /Canvas/Terms is not active in the hierarchy");
}

}  // namespace
