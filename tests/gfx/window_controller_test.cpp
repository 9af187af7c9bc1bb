// The window's own game controllers: one plugged in (SDL's virtual controller) is opened as SDL
// reports it, its buttons and sticks reach the input layer by the names the drive's rows use,
// and pulling it out closes it and lets go of what it held.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "app/game_types.h"
#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/window/window.h"
#include "tests/support/game_state.h"
#include "tests/support/gl_context.h"
#include "tests/support/services.h"

namespace {

TEST(WindowController, APluggedControllerIsOpenedHeardByNameAndClosedWhenPulledOut) {
  bf::test::GameState state;
  state.log.setEcho(false);
  bf::Engine engine(bf::gameRegistry(), state.log);
  bf::test::addServices(engine, {bf::test::Service::Input});
  bf::WindowOptions opts;
  opts.width = 320;
  opts.height = 180;
  opts.vsync = false;
  std::string error;
  auto window = bf::Window::open(engine, opts, error);
  if (!window && bf::test::glRequired()) FAIL() << "no GL context under CI=true: " << error;
  if (!window) GTEST_SKIP() << "no GL context here: " << error;
  engine.frameLoop().pollEvents = [&] { window->pollEvents(engine); };
  bf::InputActions& input = *bf::inputOf(engine);
  engine.frame(1.0 / 60);
  ASSERT_FALSE(input.controllerConnected());

  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  if (index < 0) GTEST_SKIP() << "SDL makes no virtual controller here: " << SDL_GetError();
  engine.frame(1.0 / 60);
  EXPECT_TRUE(input.controllerConnected()) << "opened on SDL's added event";
  EXPECT_EQ(input.device(), bf::InputActions::Device::Controller);

  // The left stick pushed forward (SDL's y is down), the right trigger pulled and Start pressed,
  // as SDL's controller events.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
  auto axis = [&](SDL_GameControllerAxis a, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = id;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = value;
    SDL_PushEvent(&e);
  };
  axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  SDL_Event press{};
  press.type = SDL_CONTROLLERBUTTONDOWN;
  press.cbutton.which = id;
  press.cbutton.button = SDL_CONTROLLER_BUTTON_START;
  press.cbutton.state = SDL_PRESSED;
  SDL_PushEvent(&press);
  SDL_Event guide = press;
  guide.cbutton.button = SDL_CONTROLLER_BUTTON_GUIDE;  // not the game's: passed over
  SDL_PushEvent(&guide);
  const long long pauses = input.uses(bf::InputActions::Use::Pause);
  engine.frame(1.0 / 60);
  EXPECT_FLOAT_EQ(input.move().x, 1.0f);
  EXPECT_TRUE(input.fireHeld());
  EXPECT_EQ(input.uses(bf::InputActions::Use::Pause), pauses + 1) << "start pressed pause, once";

  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
  engine.frame(1.0 / 60);
  EXPECT_FALSE(input.controllerConnected()) << "closed on SDL's removed event";
  EXPECT_EQ(input.move(), glm::vec2(0.0f)) << "what it held is let go";
  EXPECT_FALSE(input.fireHeld());
}

}  // namespace
