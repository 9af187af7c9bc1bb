// Fingers on the touch controls: several at once (walk, look and fire together), each held by the
// control it came down on, the controls gone under a panel (and what they held let go), the scope's
// zoom track and pinch, the checks a finger's event gets before it is queued, and the app's focus
// (lost: muted, and the key that pauses a hunt pressed once).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "platform/ads/ads.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/window/touch.h"
#include "platform/player/first_person.h"
#include "platform/player/shooter.h"
#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "tests/support/game_state.h"
#include "tests/support/services.h"

namespace {

using bf::FingerEvent;
using bf::GameObject;
using Kind = FingerEvent::Kind;

// Posted finger events are taken once a frame, so the tests pace their gestures in these steps.
// The ad test also turns a latency in seconds into frames at 60 a second.
constexpr double kFrame = 1.0 / 60;

// Builds a sniper's rig and a full set of touch controls, then lets tests post finger events and
// step frames. Results are read from the far end: shots, yaw, movement, scope level and which
// objects are active.
class TouchTest : public ::testing::Test {
 protected:
  // Members are initialised in their declared order. The input's initialiser calls
  // addWorldServices, and the touch service is looked up after it, so input must stay declared
  // before touch.
  TouchTest()
      : engine(bf::gameRegistry(), state.log),
        input(bf::test::addWorldServices(engine).get<bf::InputActions>()),
        touch(engine.services().get<bf::TouchInput>()) {
    state.log.setEcho(false);
    buildRig();
    buildControls();
    // One frame settles the controls before a test begins. The zoom test relies on it: it finds
    // the track already hidden without running a frame of its own.
    frames(1);
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }

  // The anchors are fractions of the parent, with the position and size in units on top. Anchors
  // (0.5, 0) to (1, 1) with size 0 cover the parent's right half. Both anchors at (1, 0) with
  // position (-100, 100) put the middle at (1180, 100) on a 1280 wide screen.
  GameObject* uiObject(const std::string& name, GameObject* parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                       glm::vec2 pos, glm::vec2 size) {
    GameObject* o = engine.createObject(name, parent);
    auto* r = bf::addComponent<bf::UiRect>(*o);
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return o;
  }

  bf::TouchControl* control(GameObject* o, const std::string& kind) {
    auto* c = bf::addComponent<bf::TouchControl>(*o);
    // The word decides what a finger on the object does; the tests use look, stick, fire, zoom and
    // reload.
    c->kind = kind;
    return c;
  }

  // A sniper's rig: the view on the root, a scoped camera below it, one gun.
  void buildRig() {
    GameObject* root = engine.createObject("Rig");
    root->setActive(false);
    view = bf::addComponent<bf::ShooterInput>(*root);
    GameObject* cam = engine.createObject("Camera", root);
    bf::addComponent<bf::Camera>(*cam);
    scope = bf::addComponent<bf::SniperScope>(*cam);
    GameObject* g = engine.createObject("Gun", cam);
    gun = bf::addComponent<bf::Gun>(*g);
    gun->useActionCamera = false;
    // With no wait between shots, an automatic gun fires once a frame while held, which lets a
    // test count shots by frames.
    gun->fireInterval = 0.0f;
    gun->magazine = gun->ammo = 50;
    root->setActive(true);
  }

  // On a 1280x720 screen (a reference unit a pixel): the stick on the left half, the look area
  // on the right, the fire button in the bottom-right corner, the zoom track by the right edge;
  // a pause panel with a resume button on a canvas above.
  void buildControls() {
    GameObject* canvas = engine.createObject("Touch");
    bf::addComponent<bf::Canvas>(*canvas);
    GameObject* group = uiObject("Controls", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    controls = bf::addComponent<bf::TouchControls>(*group);
    // The look area covers the whole right half, so the fire button and the zoom track lie inside
    // it. They come after it in the group, and a finger landing on them must go to them and not to
    // the look.
    look = control(uiObject("TouchLook", group, {0.5f, 0}, {1, 1}, {0, 0}, {0, 0}), "look");
    GameObject* stickObject = uiObject("TouchStick", group, {0, 0}, {0.5f, 1}, {0, 0}, {0, 0});
    stick = control(stickObject, "stick");
    GameObject* knob = uiObject("Knob", stickObject, {0, 0}, {0, 0}, {150, 150}, {80, 80});
    bf::addComponent<bf::Image>(*knob);
    stick->knob = knob->ref();
    GameObject* fireObject = uiObject("TouchFire", group, {1, 0}, {1, 0}, {-100, 100}, {150, 150});
    bf::addComponent<bf::Image>(*fireObject);
    fire = control(fireObject, "fire");
    // x 1190..1250, y 260..460
    GameObject* zoomObject = uiObject("TouchZoom", group, {1, 0.5f}, {1, 0.5f}, {-60, 0}, {60, 200});
    bf::addComponent<bf::Image>(*zoomObject);
    zoom = control(zoomObject, "zoom");
    zoom->scopedOnly = true;

    GameObject* top = engine.createObject("Panels");
    // Above the controls' canvas, so the pause panel's full-screen image and its button get the
    // finger first.
    bf::addComponent<bf::Canvas>(*top)->sortingOrder = 1;
    panel = uiObject("Pause", top, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    bf::addComponent<bf::Image>(*panel);
    GameObject* resume = uiObject("Resume", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 60});
    auto* button = bf::addComponent<bf::Button>(*resume);
    bf::Binding close;
    close.setActive = true;
    close.object = panel->ref();
    close.activate = false;
    button->onClick.push_back(close);
    panel->setActive(false);
    // While the panel is active the group hides its controls, and they return once the panel is
    // switched off.
    controls->hideWhile = {panel->ref()};
  }

  // Fails the test if the event is refused, with the reason given. A lift may leave out its place:
  // the list test ends its drag with the default (0, 0) and still expects the list where the last
  // move left it.
  void finger(Kind kind, int id, glm::vec2 at = {0, 0}) {
    std::string why;
    ASSERT_TRUE(touch.post({kind, id, at}, why)) << why;
  }
  // Uses an id of its own, so a tap can be made while fingers 0 and 1 are still down. Press and
  // lift fall in separate frames, so both have been handled when this returns.
  void tap(glm::vec2 at) {
    finger(Kind::Down, 9, at);
    frames(1);
    finger(Kind::Up, 9, at);
    frames(1);
  }

  bf::test::GameState state;
  bf::Engine engine;
  bf::InputActions& input;
  bf::TouchInput& touch;
  bf::ShooterInput* view = nullptr;
  bf::SniperScope* scope = nullptr;
  bf::Gun* gun = nullptr;
  bf::TouchControls* controls = nullptr;
  bf::TouchControl* look = nullptr;
  bf::TouchControl* stick = nullptr;
  bf::TouchControl* fire = nullptr;
  bf::TouchControl* zoom = nullptr;
  GameObject* panel = nullptr;

  // One point for each main control: in the left half, in the right half clear of the buttons, and
  // at the fire button's middle.
  static constexpr glm::vec2 kStick{200, 200};
  static constexpr glm::vec2 kLook{900, 400};
  static constexpr glm::vec2 kFire{1180, 100};
};

TEST_F(TouchTest, ThreeFingersWalkLookAndFireAtOnce) {
  finger(Kind::Down, 0, kStick);
  finger(Kind::Down, 1, kLook);
  finger(Kind::Down, 2, kFire);
  EXPECT_EQ(gun->shots(), 0) << "a finger's event is taken in the next frame, not when posted";
  frames(1);
  EXPECT_EQ(gun->shots(), 1);
  EXPECT_EQ(input.device(), bf::InputActions::Device::Touch);
  const float yaw = view->yawDegrees();
  finger(Kind::Move, 0, kStick + glm::vec2(0, 200));  // pushed past the stick's reach: full forward
  finger(Kind::Move, 1, kLook + glm::vec2(50, 0));
  frames(1);
  EXPECT_EQ(input.move(), glm::vec2(1, 0));
  // Touch has a sensitivity of its own: 50 px times the default touch value, not the mouse's.
  EXPECT_NEAR(view->yawDegrees() - yaw, 50 * bf::InputActions::kDefaultTouchSensitivity, 1e-3f);
  EXPECT_TRUE(input.fireHeld()) << "the trigger stays held while its finger is down";
  EXPECT_EQ(gun->shots(), 1) << "a gun that is not automatic fires once a press";
  gun->automatic = true;
  frames(2);
  EXPECT_EQ(gun->shots(), 3) << "an automatic one fires on while it is held";
  finger(Kind::Up, 2);
  finger(Kind::Move, 0, kStick + glm::vec2(40, 0));  // half way to the right
  // The lift is handled before the gun could fire again, so the count stays at 3 even with the
  // automatic gun and two more frames.
  frames(2);
  EXPECT_FALSE(input.fireHeld());
  EXPECT_EQ(gun->shots(), 3) << "a lifted trigger fires no more";
  EXPECT_NEAR(input.move().x, 0.0f, 1e-5f);
  // The stick measures from where the finger came down and reaches full at 80 px, so 40 px to the
  // right give 0.5 in the second part of the movement.
  EXPECT_NEAR(input.move().y, 0.5f, 1e-5f);
  finger(Kind::Up, 0);
  finger(Kind::Up, 1);
  frames(1);
  EXPECT_EQ(input.move(), glm::vec2(0, 0));
  EXPECT_EQ(touch.fingersHeld(), 0);
}

TEST_F(TouchTest, AFingerStaysWithTheControlItCameDownOn) {
  struct Case {
    const char* what;
    glm::vec2 from, to;
    int shots;        // trigger presses
    bool looked;      // the view turned
  };
  const Case cases[] = {
      {"from the fire button onto the look area: fires, does not look", kFire, kLook, 1, false},
      {"from the look area over the fire button: looks, does not fire", kLook, kFire, 0, true},
      {"from the stick onto the look area: walks, does not look", kStick, kLook, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The gun and the view carry over from case to case, so each case compares against its own
    // starting values.
    const int shots = gun->shots();
    const float yaw = view->yawDegrees();
    finger(Kind::Down, 0, c.from);
    frames(1);
    // Four moves, one a frame, so the finger crosses the border between the controls on the way. A
    // quarter is exact in binary, so the last step lands precisely on the end point.
    for (float t = 0.25f; t <= 1.0f; t += 0.25f) {
      finger(Kind::Move, 0, c.from + (c.to - c.from) * t);
      frames(1);
    }
    EXPECT_EQ(gun->shots() - shots, c.shots);
    EXPECT_EQ(view->yawDegrees() != yaw, c.looked);
    finger(Kind::Up, 0);
    frames(1);
  }
  // A second thumb on the stick while one holds it moves nothing.
  finger(Kind::Down, 0, kStick);
  frames(1);
  // The stick already belongs to finger 0, so this finger gets no control. Its 80 px push would be
  // full forward if it counted.
  finger(Kind::Down, 1, kStick + glm::vec2(30, 0));
  finger(Kind::Move, 1, kStick + glm::vec2(30, 80));
  frames(1);
  EXPECT_EQ(input.move(), glm::vec2(0, 0));
  EXPECT_EQ(touch.controlOf(0), stick);
  EXPECT_EQ(touch.controlOf(1), nullptr);
}

TEST_F(TouchTest, ControlsHideUnderAPanelLetGoWhatTheyHeldAndComeBackAfter) {
  finger(Kind::Down, 0, kStick);
  finger(Kind::Down, 1, kFire);
  frames(1);
  // 80 px is exactly the stick's reach, which gives the full 1 forward.
  finger(Kind::Move, 0, kStick + glm::vec2(0, 80));
  frames(1);
  ASSERT_TRUE(input.fireHeld());
  ASSERT_EQ(input.move(), glm::vec2(1, 0));
  panel->setActive(true);
  frames(1);
  EXPECT_FALSE(fire->object().activeSelf());
  EXPECT_FALSE(stick->object().activeSelf());
  EXPECT_FALSE(input.fireHeld()) << "the trigger is let go";
  EXPECT_EQ(input.move(), glm::vec2(0, 0)) << "the hunter stops";
  // The held fingers move on and lift with nothing to move.
  finger(Kind::Move, 0, kStick + glm::vec2(0, 60));
  finger(Kind::Up, 1);
  frames(1);
  EXPECT_EQ(input.move(), glm::vec2(0, 0));
  const int shots = gun->shots();
  tap(kFire);
  EXPECT_EQ(gun->shots(), shots) << "no fire button under the panel";
  // The middle of the screen is the middle of the resume button. Its click switches the panel off,
  // and the controls must be back by the end of the same tap.
  tap({640, 360});  // the panel's resume button
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_TRUE(fire->object().activeSelf());
  finger(Kind::Up, 0);
  tap(kFire);
  EXPECT_EQ(gun->shots(), shots + 1);
}

TEST_F(TouchTest, TheZoomTrackPicksALevelAndAPinchStepsItInsideTheScope) {
  EXPECT_FALSE(zoom->object().activeSelf()) << "no zoom track out of the scope";
  input.setScope(true);
  frames(2);
  ASSERT_EQ(scope->zoomLevel, 1);
  ASSERT_TRUE(zoom->object().activeSelf());
  struct Case {
    float y;
    int level;
  };
  // The track runs from 260 to 460 and its height is shared by three levels. 455 is at 0.975 of it
  // and gives 3, 265 is at 0.025 and gives 1, and 360 is at one half and gives 2. The middle level
  // comes last, and the first pinch starts from it.
  for (const Case& c : {Case{455, 3}, Case{265, 1}, Case{360, 2}}) {
    tap({1220, c.y});
    EXPECT_EQ(scope->zoomLevel, c.level) << "at height " << c.y;
  }
  // Two fingers on the look area spread apart: a level closer each step of the pinch, no
  // further than the narrowest; together again: wider, but never out of the scope.
  auto pinch = [&](float from, float to) {
    const glm::vec2 mid{960, 360};
    finger(Kind::Down, 0, mid - glm::vec2(from / 2, 0));
    finger(Kind::Down, 1, mid + glm::vec2(from / 2, 0));
    frames(1);
    for (int i = 1; i <= 8; ++i) {
      const float d = from + (to - from) * i / 8.0f;
      finger(Kind::Move, 0, mid - glm::vec2(d / 2, 0));
      finger(Kind::Move, 1, mid + glm::vec2(d / 2, 0));
      frames(1);
    }
    finger(Kind::Up, 0);
    finger(Kind::Up, 1);
    frames(1);
  };
  const float yaw = view->yawDegrees();
  // One step and a little more takes the level from 2 to 3. The next pinch, four steps wide, has
  // no level left to go to, and closing by five steps stops at 1.
  pinch(100, 100 + bf::TouchControl::kPinchStep + 5);
  EXPECT_EQ(scope->zoomLevel, 3);
  EXPECT_FLOAT_EQ(view->yawDegrees(), yaw) << "a pinch does not look";
  pinch(100, 100 + 4 * bf::TouchControl::kPinchStep);
  EXPECT_EQ(scope->zoomLevel, 3);
  pinch(300, 300 - 5 * bf::TouchControl::kPinchStep);
  EXPECT_EQ(scope->zoomLevel, 1);
}

TEST_F(TouchTest, EventsNoScreenCouldSendAreRefusedAndChangeNothing) {
  // No frame runs before the cases, yet a second press of finger 3 must be refused. The checks
  // therefore go by what has been posted, not by what a frame has taken.
  finger(Kind::Down, 3, kLook);
  struct Case {
    FingerEvent event;
    const char* why;
  };
  // The far edges do not belong to the screen: x must be below 1280 and y below 720. A refused
  // press leaves its finger up, as the check on finger 5 shows.
  const Case cases[] = {
      {{Kind::Down, 3, kLook}, "finger 3 is already down"},
      {{Kind::Move, 4, kLook}, "finger 4 is not down"},
      {{Kind::Up, 4, kLook}, "finger 4 is not down"},
      {{Kind::Down, 5, {-1, 10}}, "(-1, 10) is off the screen (1280x720)"},
      {{Kind::Down, 5, {1280, 10}}, "(1280, 10) is off the screen (1280x720)"},
      {{Kind::Move, 3, {100, 720}}, "(100, 720) is off the screen (1280x720)"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(touch.post(c.event, why));
    EXPECT_EQ(why, c.why);
  }
  EXPECT_TRUE(touch.isDown(3));
  EXPECT_FALSE(touch.isDown(5));
  const float yaw = view->yawDegrees();
  frames(1);
  finger(Kind::Move, 3, kLook + glm::vec2(10, 0));
  frames(1);
  EXPECT_GT(view->yawDegrees(), yaw) << "the refused move left finger 3 where it was";
}

TEST_F(TouchTest, LosingTheFocusMutesAndPressesTheFocusKeyOnceAndRegainingItOnlyUnmutes) {
  bf::Mixer& mixer = bf::findAudio(engine)->mixer();
  input.setFocus(false);
  input.setFocus(false);  // a platform may say so twice
  EXPECT_TRUE(mixer.muted());
  EXPECT_TRUE(input.takeKey("focus"));
  EXPECT_FALSE(input.takeKey("focus")) << "one press for one loss";
  // The frame clears the press, which readers would otherwise still see after it was taken. A
  // focus key found after this could only come from regaining the focus.
  frames(1);
  input.setFocus(true);
  EXPECT_FALSE(mixer.muted());
  EXPECT_FALSE(input.keyPressed("focus")) << "coming back presses nothing: the hunt stays paused";
}

TEST_F(TouchTest, TurningThePhoneUprightPressesTheFocusKeyOnceAndTurningItBackNothing) {
  const int w = engine.screenWidth(), h = engine.screenHeight();
  // Width and height change places, so the screen becomes taller than it is wide. The next frame
  // notices it, and the press it makes can still be taken after that frame.
  engine.setScreenSize(h, w);
  frames(1);
  EXPECT_TRUE(input.takeKey("focus")) << "the cover came up: the hunt pauses";
  frames(2);
  EXPECT_FALSE(input.keyPressed("focus")) << "held upright: one press, not one a frame";
  engine.setScreenSize(w, h);
  frames(1);
  EXPECT_FALSE(input.keyPressed("focus")) << "turned back: the hunt stays paused";
}

TEST_F(TouchTest, AMenuListIsDraggedByOneFingerAndItsRowsAreTappedNotDragged) {
  // A menu over the hunt's controls: a list 300 units tall of six rows of 100, each a toggle.
  GameObject* menu = engine.createObject("Menu");
  bf::addComponent<bf::Canvas>(*menu)->sortingOrder = 2;
  // Centred on the screen, this spans 440 to 840 across and 210 to 510 up. The name hides the
  // fixture's own view within this test.
  GameObject* view = uiObject("View", menu, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 300});
  bf::addComponent<bf::Image>(*view);
  auto* list = bf::addComponent<bf::ScrollRect>(*view);
  GameObject* content = uiObject("Content", view, {0, 1}, {1, 1}, {0, 0}, {0, 0});
  // With its pivot on the top edge the content hangs down from the top of the list. The first row
  // then covers 410 to 510, and its middle is the 460 used below.
  content->getComponent<bf::UiRect>()->pivot = {0.5f, 1};
  bf::addComponent<bf::VerticalLayoutGroup>(*content)->spacing = 0;
  list->content = content->ref();
  std::vector<bf::Toggle*> rows;
  for (int i = 0; i < 6; ++i) {
    GameObject* row = uiObject("Row" + std::to_string(i), content, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    bf::addComponent<bf::Image>(*row);
    rows.push_back(bf::addComponent<bf::Toggle>(*row));
    rows.back()->isOn = false;
  }
  frames(1);
  const glm::vec2 top{640, 460};  // the first row's middle
  ASSERT_FLOAT_EQ(list->normalizedPosition().y, 1.0f);

  finger(Kind::Down, 0, top);
  frames(1);
  ASSERT_EQ(touch.controlOf(0), nullptr);
  ASSERT_TRUE(list->dragging());
  // This finger moves down as far as the first moves up, so a list that followed both would show
  // it in its final position.
  finger(Kind::Down, 1, {640, 300});  // a second finger while the first holds the list
  for (int i = 1; i <= 5; ++i) {
    finger(Kind::Move, 0, top + glm::vec2(0, 30 * i));
    finger(Kind::Move, 1, glm::vec2(640, 300) + glm::vec2(0, -30 * i));
    frames(1);
  }
  finger(Kind::Up, 0);
  finger(Kind::Up, 1);
  frames(1);
  // Six rows of 100 in a window of 300 leave 300 to scroll. The finger moved 150, half of that, so
  // the position goes from 1 at the top to 0.5.
  EXPECT_NEAR(list->normalizedPosition().y, 1.0f - 150.0f / 300.0f, 1e-3f)
      << "dragged by the first finger only, and left where it lifted";
  for (bf::Toggle* t : rows) EXPECT_FALSE(t->isOn) << "a drag presses no row";
  EXPECT_EQ(gun->shots(), 0) << "nothing reached the hunt's controls under the menu";

  // After the scroll this point is 300 down the content, on the edge between the third and fourth
  // rows. Either may take the tap, so the check counts the rows that are on instead of naming one.
  tap({640, 360});
  const int pressed = static_cast<int>(std::count_if(rows.begin(), rows.end(), [](bf::Toggle* t) { return t->isOn; }));
  EXPECT_EQ(pressed, 1) << "a tap on a row presses it, once";
}

TEST_F(TouchTest, AFullScreenAdHidesTheControlsTakesTheFingersAndClosesAtItsCorner) {
  bf::ads::HouseAds& ads = bf::test::addHouseAds(engine);
  ads.initialize("test-app");
  auto ad = ads.createInterstitial("touch-test");
  ad->loadAd(bf::ads::AdRequest::Builder().build());
  // The cast drops a part of a frame, and the two extra frames more than make up for it. A latency
  // of 0.51 s is 30.6 frames, and 32 are run.
  frames(static_cast<int>(ads.latency() * 60) + 2);
  ASSERT_TRUE(ad->isLoaded());
  // The trigger is held before the ad is shown, so the ad has something to let go. The finger
  // itself is lifted later, while the ad is up.
  finger(Kind::Down, 0, kFire);
  frames(1);
  ASSERT_TRUE(input.fireHeld());
  ad->show();
  frames(1);
  ASSERT_TRUE(ads.fullScreen());
  EXPECT_FALSE(fire->object().activeSelf());
  EXPECT_FALSE(input.fireHeld()) << "the ad came up under a held trigger: let go";
  finger(Kind::Up, 0);
  const int shots = gun->shots();
  tap(kFire);
  EXPECT_EQ(gun->shots(), shots) << "the ad takes the finger";
  EXPECT_TRUE(ads.fullScreen()) << "a tap on the ad's body does not close it";
  tap({1240, 680});  // the close in its top-right corner
  EXPECT_FALSE(ads.fullScreen());
  EXPECT_TRUE(fire->object().activeSelf());
}

TEST_F(TouchTest, TheAmmunitionReadOutReloadsAtATapUnlessAPanelLiesOverIt) {
  // On its own, in the top-right corner of the HUD, as the walker's read-out is.
  GameObject* hud = engine.createObject("HUD");
  bf::addComponent<bf::Canvas>(*hud);
  GameObject* ammo = uiObject("Ammo", hud, {1, 1}, {1, 1}, {-110, -150}, {200, 44});
  bf::addComponent<bf::Text>(*ammo)->text = "2 / 10";
  // This control is outside the TouchControls group, so nothing hides it with the others. Under
  // the pause panel it stays active, and it is the panel's image on the higher canvas that keeps
  // the tap from it.
  control(ammo, "reload");
  // A reload needs room in the magazine and rounds in reserve: 2 of 50 are loaded and 10 are left.
  gun->ammo = 2;
  gun->reserve = 10;
  frames(1);
  panel->setActive(true);
  frames(1);
  // The middle of the read-out: 1280 - 110 across and 720 - 150 up. The same point is tapped again
  // once the panel is gone, so the panel is all that differs.
  tap({1170, 570});
  EXPECT_FALSE(gun->isReloading()) << "under the pause panel";
  panel->setActive(false);
  frames(1);
  tap({1170, 570});
  EXPECT_TRUE(gun->isReloading());
}

}  // namespace
