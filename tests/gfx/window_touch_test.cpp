// The window's own fingers: SDL's touch events reach the same touch input as the drive's rows, in
// drawable pixels from the lower left, and the mouse SDL makes of a finger presses nothing again.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "app/game_types.h"
#include "platform/input/input.h"
#include "platform/window/touch.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "platform/window/window.h"
#include "tests/support/game_state.h"
#include "tests/support/gl_context.h"
#include "tests/support/services.h"

namespace {

constexpr int kW = 320, kH = 180;

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event touchMouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.which = SDL_TOUCH_MOUSEID;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

TEST(WindowTouch, AFingerPressesOnceThoughSdlAlsoReportsItAsTheMouse) {
  bf::test::GameState state;
  state.log.setEcho(false);
  bf::Engine engine(bf::gameRegistry(), state.log);
  bf::test::addServices(engine, {bf::test::Service::Input});
  bf::WindowOptions opts;
  opts.width = kW;
  opts.height = kH;
  opts.vsync = false;
  std::string error;
  auto window = bf::Window::open(engine, opts, error);
  if (!window && bf::test::glRequired()) FAIL() << "no GL context under CI=true: " << error;
  if (!window) GTEST_SKIP() << "no GL context here: " << error;
  engine.frameLoop().pollEvents = [&] { window->pollEvents(engine); };

  // A toggle in the left half (a second press would flip it back) and a look area on the right.
  bf::GameObject* canvas = engine.createObject("Canvas");
  bf::addComponent<bf::Canvas>(*canvas)->referenceResolution = {kW, kH};
  bf::GameObject* box = engine.createObject("Box", canvas);
  auto* r = bf::addComponent<bf::UiRect>(*box);
  r->anchorMin = r->anchorMax = {0.25f, 0.5f};
  r->sizeDelta = {60, 60};
  auto* toggle = bf::addComponent<bf::Toggle>(*box);
  toggle->isOn = false;
  engine.frame(1.0 / 60);

  const float x = 0.25f, y = 0.5f;  // the toggle's centre, normalised, y down
  for (const SDL_Event& e : {finger(SDL_FINGERDOWN, 77, x, y), touchMouse(SDL_MOUSEBUTTONDOWN, kW / 4, kH / 2),
                             finger(SDL_FINGERUP, 77, x, y), touchMouse(SDL_MOUSEBUTTONUP, kW / 4, kH / 2)}) {
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
  }
  engine.frame(1.0 / 60);
  engine.frame(1.0 / 60);
  EXPECT_TRUE(toggle->isOn) << "pressed once: by the finger, not again by SDL's mouse";
  EXPECT_EQ(bf::inputOf(engine)->device(), bf::InputActions::Device::Touch);

  // A finger SDL names by a large id is a small one to the game, and lifts as it came.
  SDL_Event down = finger(SDL_FINGERDOWN, 0x7fff0000ffffLL, 0.75f, 0.25f);
  SDL_PushEvent(&down);
  engine.frame(1.0 / 60);
  bf::TouchInput* touch = bf::touchOf(engine);
  ASSERT_NE(touch, nullptr);
  EXPECT_TRUE(touch->isDown(0));
  EXPECT_EQ(touch->fingersHeld(), 1);
  SDL_Event up = finger(SDL_FINGERUP, 0x7fff0000ffffLL, 0.75f, 0.25f);
  SDL_PushEvent(&up);
  engine.frame(1.0 / 60);
  EXPECT_FALSE(touch->isDown(0));
  EXPECT_EQ(touch->fingersHeld(), 0);
}

}  // namespace
