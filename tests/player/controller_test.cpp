// The game controller through the input layer: the sticks' dead zone and response, the look and
// the walk they give, triggers, shoulders and buttons as actions, a plug or an unplug pausing a
// hunt, and the d-pad's focus moving over a small interface.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "platform/window/focus.h"
#include "platform/input/input.h"
#include "platform/player/first_person.h"
#include "platform/player/shooter.h"
#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/services/settings.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "tests/support/game_state.h"
#include "tests/support/services.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr double kFrame = 1.0 / 60;
using Scope = bf::InputActions::Scope;

class ControllerTest : public ::testing::Test {
 protected:
  ControllerTest()
      : engine(bf::gameRegistry(), state.log),
        input(bf::test::addWorldServices(engine).get<bf::InputActions>()) {}

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }

  // A rig that looks (a view, its camera, a gun).
  bf::ShooterInput* rig() {
    bf::GameObject* root = engine.createObject("Rig");
    root->setActive(false);
    auto* view = bf::addComponent<bf::ShooterInput>(*root);
    bf::GameObject* cam = engine.createObject("Camera", root);
    cam->setLocalPosition({0, 1.6f, 0});
    bf::addComponent<bf::Camera>(*cam);
    gun = bf::addComponent<bf::Gun>(*engine.createObject("Gun", cam));
    gun->useActionCamera = false;
    gun->magazine = gun->ammo = 50;
    root->setActive(true);
    return view;
  }

  void settings(const std::string& playerValues) {
    dir.write("shipped/settings.json", R"({"input.controllerSensitivity": 120})");
    dir.write("player/settings.json", playerValues);
    engine.services().replace(std::make_unique<bf::Settings>(bf::Settings::load(
        dir.path() / "shipped/settings.json", dir.path() / "player/settings.json", state.log)));
  }

  bf::test::GameState state;
  bf::Engine engine;
  bf::InputActions& input;
  bf::Gun* gun = nullptr;
  bf::test::TempDir dir;
};

TEST(StickResponse, DeadZoneThenTheCurveUpToTheRimKeepingTheDirection) {
  struct Case {
    glm::vec2 stick;
    float curve;
    glm::vec2 want;
  };
  const float mid = bf::InputActions::kStickDeadZone + (1.0f - bf::InputActions::kStickDeadZone) * 0.5f;
  const Case cases[] = {
      {{0.0f, 0.0f}, 2.0f, {0.0f, 0.0f}},
      {{0.1f, -0.1f}, 2.0f, {0.0f, 0.0f}},   // a worn stick resting off centre
      {{0.15f, 0.0f}, 1.0f, {0.0f, 0.0f}},   // the dead zone's edge
      {{mid, 0.0f}, 1.0f, {0.5f, 0.0f}},     // half way past it, straight
      {{mid, 0.0f}, 2.0f, {0.25f, 0.0f}},    // squared: finer near the centre
      {{0.0f, -1.0f}, 2.0f, {0.0f, -1.0f}},  // the rim is full speed
      {{0.6f, 0.8f}, 2.0f, {0.6f, 0.8f}},    // a diagonal at the rim keeps its direction
      {{1.0f, 1.0f}, 1.0f, {0.70710678f, 0.70710678f}},  // a square gate's corner is still full
      {{NAN, 1.0f}, 1.0f, {0.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    const glm::vec2 got = bf::InputActions::stickResponse(c.stick, c.curve);
    EXPECT_NEAR(got.x, c.want.x, 1e-5f) << c.stick.x << "," << c.stick.y << " curve " << c.curve;
    EXPECT_NEAR(got.y, c.want.y, 1e-5f) << c.stick.x << "," << c.stick.y << " curve " << c.curve;
  }
}

TEST_F(ControllerTest, TheRightStickTurnsTheViewByTheSettingsDegreesASecond) {
  struct Case {
    const char* player;
    float degreesASecond;
  };
  const Case cases[] = {
      {"{}", 120.0f},
      {R"({"input.controllerSensitivity": 45})", 45.0f},
      {R"({"input.controllerSensitivity": 5000})", 120.0f},  // out of range: the shipped value
      {R"({"input.controllerSensitivity": "fast"})", 120.0f},
  };
  bf::ShooterInput* view = rig();
  input.controllerPlugged(true);
  for (const Case& c : cases) {
    settings(c.player);
    frames(1);
    const float yaw = view->yawDegrees();
    ASSERT_TRUE(input.controllerAxis("rightx", 1.0f));
    frames(60);
    ASSERT_TRUE(input.controllerAxis("rightx", 0.0f));
    frames(1);
    EXPECT_NEAR(std::remainder(view->yawDegrees() - yaw, 360.0f), c.degreesASecond, 0.01f) << c.player;
  }
  // Down on the stick looks down, inverted up; the dead zone turns nothing.
  settings(R"({"input.controllerSensitivity": 60, "input.invertLook": true})");
  const float pitch = view->pitchDegrees(), yaw = view->yawDegrees();
  input.controllerAxis("righty", 0.5f);
  frames(30);
  input.controllerAxis("righty", 0.0f);
  EXPECT_LT(view->pitchDegrees(), pitch) << "inverted: the stick down looks up";
  input.controllerAxis("rightx", 0.1f);
  frames(30);
  EXPECT_NEAR(view->yawDegrees(), yaw, 1e-3f) << "inside the dead zone";
}

TEST_F(ControllerTest, SticksTriggersShouldersAndButtonsAreTheirActions) {
  input.controllerPlugged(true);
  // The left stick walks, forward up (SDL's y is down), added to the keys'.
  input.controllerAxis("lefty", -0.1f);
  EXPECT_EQ(input.move(), glm::vec2(0.0f)) << "inside the dead zone";
  input.controllerAxis("lefty", -1.0f);
  EXPECT_EQ(input.move(), glm::vec2(1.0f, 0.0f));
  input.controllerAxis("lefty", 0.0f);
  input.setMoveKey('d', true);
  input.controllerAxis("leftx", -1.0f);
  EXPECT_EQ(input.move(), glm::vec2(0.0f)) << "the key right and the stick left";
  input.controllerAxis("leftx", 0.0f);
  input.setMoveKey('d', false);
  // The right trigger pulls on the way in and lets go only well on the way out.
  input.controllerAxis("righttrigger", 0.6f);
  EXPECT_EQ(input.takeFire(), 1);
  EXPECT_TRUE(input.fireHeld());
  input.controllerAxis("righttrigger", 0.4f);
  input.controllerAxis("righttrigger", 0.7f);
  EXPECT_EQ(input.takeFire(), 0) << "no new pull without letting go";
  input.controllerAxis("righttrigger", 0.1f);
  EXPECT_FALSE(input.fireHeld());
  // The left trigger scopes while held.
  input.controllerAxis("lefttrigger", 1.0f);
  EXPECT_EQ(input.takeScope(), Scope::In);
  input.controllerAxis("lefttrigger", 0.0f);
  EXPECT_EQ(input.takeScope(), Scope::Out);
  struct Press {
    const char* button;
    Scope scope;
    const char* key;
  };
  const Press presses[] = {{"rightshoulder", Scope::Closer, ""},
                           {"leftshoulder", Scope::Wider, ""},
                           {"start", Scope::None, "pause"},
                           {"b", Scope::None, "back"}};
  for (const Press& p : presses) {
    frames(1);
    ASSERT_TRUE(input.controllerButton(p.button, true));
    input.controllerButton(p.button, false);
    EXPECT_EQ(input.takeScope(), p.scope) << p.button;
    if (*p.key) {
      EXPECT_TRUE(input.takeKey(p.key)) << p.button;
    }
  }
  EXPECT_FALSE(input.controllerButton("guide", true));
  EXPECT_FALSE(input.controllerAxis("wheel", 1.0f));
  EXPECT_EQ(input.device(), bf::InputActions::Device::Controller);
  input.windowKey("w", true, false);
  EXPECT_EQ(input.device(), bf::InputActions::Device::MouseAndKeys);
  input.windowKey("w", false, false);
  // Pulled out with the stick and the trigger held: the hunter stops, the gun with him.
  input.controllerAxis("lefty", -1.0f);
  input.controllerAxis("righttrigger", 1.0f);
  input.controllerPlugged(false);
  EXPECT_EQ(input.move(), glm::vec2(0.0f));
  EXPECT_FALSE(input.fireHeld());
  EXPECT_FALSE(input.controllerConnected());
}

TEST_F(ControllerTest, PluggingInOrOutDuringAHuntPausesItAndOnlyThen) {
  input.controllerPlugged(true);
  frames(1);
  EXPECT_FALSE(input.keyPressed("pause")) << "no hunt: nothing to pause";
  rig();
  frames(1);
  ASSERT_TRUE(input.wantsPointerCaptured());
  input.controllerPlugged(false);
  EXPECT_TRUE(input.keyPressed("pause"));
  frames(1);
  input.controllerPlugged(true);
  EXPECT_TRUE(input.keyPressed("pause"));
  frames(1);
  engine.setTimeScale(0);  // paused already
  input.controllerPlugged(false);
  EXPECT_FALSE(input.keyPressed("pause"));
}

// Five buttons laid out as a plus around a centre, one greyed out, one under a dialog's dimmer:
//
//            Top
//   Left   Centre   Right   Far(greyed)
//            Low          [dimmer over the lower right]
class FocusTest : public ControllerTest {
 protected:
  FocusTest() {
    engine.setScreenSize(800, 600);
    canvas = engine.createObject("Canvas");
    bf::addComponent<bf::Canvas>(*canvas)->referenceResolution = {800, 600};
    top = button(canvas, "Top", {0, 150});
    left = button(canvas, "Left", {-200, 0});
    centre = button(canvas, "Centre", {0, 0});
    right = button(canvas, "Right", {200, 0});
    far = button(canvas, "Far", {350, 0});
    far->interactable = false;
    low = button(canvas, "Low", {20, -150});
    hidden = button(canvas, "Hidden", {300, -220});
    bf::GameObject* dim = engine.createObject("Dimmer", canvas);
    auto* r = bf::addComponent<bf::UiRect>(*dim);
    r->anchoredPosition = {300, -220};
    r->sizeDelta = {160, 120};
    bf::addComponent<bf::Image>(*dim)->color = {0, 0, 0, 0.5f};
    input.controllerPlugged(true);
  }
  bf::Button* button(bf::GameObject* parent, const char* name, glm::vec2 at) {
    bf::GameObject* o = engine.createObject(name, parent);
    auto* r = bf::addComponent<bf::UiRect>(*o);
    r->anchoredPosition = at;
    r->sizeDelta = {120, 60};
    bf::addComponent<bf::Image>(*o);
    auto* b = bf::addComponent<bf::Button>(*o);
    return b;
  }
  void dpad(const char* name) {
    input.controllerButton(name, true);
    input.controllerButton(name, false);
  }
  bf::GameObject* canvas = nullptr;
  bf::Button *top, *left, *centre, *right, *far, *low, *hidden;
};

TEST_F(FocusTest, TheDpadMovesToTheNearestReachableControlThatWay) {
  frames(1);
  const std::vector<bf::FocusPlace> places = bf::focusPlaces(engine);
  std::vector<std::string> names;
  for (const bf::FocusPlace& p : places) names.push_back(p.control->object().name());
  EXPECT_EQ(names, (std::vector<std::string>{"Top", "Left", "Centre", "Right", "Low"}))
      << "the greyed button and the one under the dimmer are out of reach";
  struct Case {
    bf::Button* from;
    const char* dpad;
    bf::Button* to;  // null: the focus stays
  };
  const Case cases[] = {
      {centre, "dpup", top},    {centre, "dpdown", low},  {centre, "dpleft", left},
      {centre, "dpright", right}, {right, "dpright", nullptr},  // the greyed one is skipped
      {top, "dpleft", left},      // nothing level with it: the nearest up-left wins
      {low, "dpup", centre},      // straight ahead over the nearer sideways Right
      {left, "dpup", top},        {top, "dpup", nullptr},
  };
  for (const Case& c : cases) {
    input.setFocus(c.from);
    dpad(c.dpad);
    bf::Button* want = c.to ? c.to : c.from;
    EXPECT_EQ(input.focusedControl(), want)
        << c.from->object().name() << " " << c.dpad << ": at "
        << (input.focusedControl() ? input.focusedControl()->object().name() : "nothing");
  }
}

TEST(FocusToward, APressGoesToWhatLiesThatWayBeforeWhatIsNearerButOffToTheSide) {
  bf::Component* a = reinterpret_cast<bf::Component*>(0x10);  // only compared, never used
  bf::Component* level = reinterpret_cast<bf::Component*>(0x20);
  bf::Component* below = reinterpret_cast<bf::Component*>(0x30);
  // `level` sits just below and far to the right: nearer by the score, but no place to go down to.
  std::vector<bf::FocusPlace> places = {{a, {400, 400}}, {level, {600, 370}}, {below, {550, 150}}};
  const glm::vec2 down{0, -1};
  ASSERT_NE(bf::focusToward(places, {400, 400}, down), nullptr);
  EXPECT_EQ(bf::focusToward(places, {400, 400}, down)->control, below);
  places.pop_back();
  ASSERT_NE(bf::focusToward(places, {400, 400}, down), nullptr);
  EXPECT_EQ(bf::focusToward(places, {400, 400}, down)->control, level)
      << "with nothing straight that way, the nearest that way at all";
  EXPECT_EQ(bf::focusToward(places, {400, 400}, {0, 1}), nullptr);
}

TEST_F(FocusTest, TheFirstPressShowsTheFocusAndAPressesOnlyWhatIsShown) {
  bf::GameObject* sw = engine.createObject("Switch", canvas);
  bf::addComponent<bf::UiRect>(*sw)->anchoredPosition = {0, 250};
  auto* toggle = bf::addComponent<bf::Toggle>(*sw);
  toggle->isOn = false;
  bf::GameObject* sl = engine.createObject("Volume", canvas);
  auto* slRect = bf::addComponent<bf::UiRect>(*sl);
  slRect->anchoredPosition = {-300, 250};
  slRect->sizeDelta = {150, 30};
  auto* slider = bf::addComponent<bf::Slider>(*sl);
  slider->value = 0.5f;
  frames(1);
  EXPECT_EQ(input.focusedControl(), nullptr);
  dpad("a");
  EXPECT_EQ(input.focusedControl(), centre)
      << "the first press finds the control at the centre, not "
      << (input.focusedControl() ? input.focusedControl()->object().name() : "nothing");
  centre->object().setActive(false);
  EXPECT_EQ(input.focusedControl(), nullptr) << "a hidden control holds no focus";
  centre->object().setActive(true);
  // The mouse taking over hides the focus; the controller's next press brings it back.
  input.windowKey("w", true, false);
  input.windowKey("w", false, false);
  EXPECT_EQ(input.focusedControl(), nullptr);
  dpad("dpup");
  EXPECT_EQ(input.focusedControl(), centre) << "shown again where it was, not moved";
  dpad("dpup");
  dpad("dpup");
  ASSERT_EQ(input.focusedControl(), toggle);
  dpad("a");
  EXPECT_TRUE(toggle->isOn) << "a presses the focused control as a tap would";
  // On a slider left and right move its value, a twentieth of its range a press.
  dpad("dpleft");
  ASSERT_EQ(input.focusedControl(), slider);
  dpad("dpleft");
  EXPECT_NEAR(slider->value, 0.45f, 1e-5f);
  dpad("dpright");
  dpad("dpright");
  EXPECT_NEAR(slider->value, 0.55f, 1e-5f);
  dpad("dpdown");
  EXPECT_EQ(input.focusedControl(), left);
}

TEST_F(FocusTest, ALinkAsTheRendererDrewItIsAPlaceOfItsOwnAndAClicksIt) {
  bf::GameObject* o = engine.createObject("Notice", canvas);
  auto* r = bf::addComponent<bf::UiRect>(*o);
  r->anchoredPosition = {0, 250};
  r->sizeDelta = {400, 40};
  auto* rich = bf::addComponent<bf::RichText>(*o);
  rich->text = R"(Read the <link="terms">terms</link> or the <link="notice">notice</link>)";
  // Where a frame drew the two links' words: the notice's over the centre, the terms' to its left.
  rich->drawnLinks = {{{{300, 540}, {340, 560}}, 0}, {{{390, 540}, {440, 560}}, 1}};
  std::vector<std::string> clicked;
  rich->addLinkClickListener([&](const std::string& name) { clicked.push_back(name); });
  frames(1);
  input.setFocus(top);
  dpad("dpup");
  EXPECT_EQ(input.focusedControl(), rich);
  EXPECT_EQ(input.focusedLink(), 1) << "the notice, straight above";
  dpad("dpleft");
  EXPECT_EQ(input.focusedLink(), 0);
  dpad("a");
  EXPECT_EQ(clicked, std::vector<std::string>{"terms"});
  // A link no longer drawn holds no focus.
  rich->drawnLinks.clear();
  EXPECT_EQ(input.focusedControl(), nullptr);
}

}  // namespace
