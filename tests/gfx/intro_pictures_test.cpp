// The hunt's intro drawn at the wide phone size the interface is laid out for, 2400x1080: the
// story in the aeroplane, the conversation, the jump button, the jump, the parachute's descent and
// a later level's briefing, each a whole picture written as PNG. The pictures go to
// BF_INTRO_SHOTS when it names a directory (tools/intro_shots.sh, for the README), else to a
// scratch directory; drive mode's window has the one size, 1280x720.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "platform/render/renderer.h"
#include "platform/window/window.h"
#include "tests/support/gl_context.h"
#include "tests/support/hunt.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class IntroPicturesTest : public bf::test::HuntTest {};

TEST_F(IntroPicturesTest, EachScreenIsDrawnWholeAtTheWideSize) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  bf::WindowOptions opts;
  opts.width = 2400;
  opts.height = 1080;
  opts.vsync = false;
  std::string error;
  auto window = bf::Window::open(engine, opts, error);
  if (!window && bf::test::glRequired()) FAIL() << "no GL context under CI=true: " << error;
  if (!window) GTEST_SKIP() << "no GL context here: " << error;
  auto renderer = std::make_unique<bf::Renderer>(engine);
  ASSERT_TRUE(renderer->ok()) << renderer->error();
  bf::test::TempDir scratch;
  const char* asked = std::getenv("BF_INTRO_SHOTS");
  const fs::path dir = asked && *asked ? fs::path(asked) : scratch.path();
  const std::string size = std::to_string(opts.width) + "x" + std::to_string(opts.height);

  auto shoot = [&](const std::string& name) {
    SCOPED_TRACE(name);
    frames(1);
    renderer->drawFrame();
    const fs::path file = dir / ("intro-" + name + "-" + size + ".png");
    std::string why;
    ASSERT_TRUE(renderer->writeScreenshot(file.string(), why)) << why;
    window->swap();
    // The whole screen, and a picture of something: the sky, the fell, the panels and their
    // words make hundreds of colours where a frame that drew nothing has one.
    int w = 0, h = 0, channels = 0;
    unsigned char* rgb = stbi_load(file.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(rgb, nullptr) << file;
    EXPECT_EQ(w, opts.width);
    EXPECT_EQ(h, opts.height);
    std::set<int> colours;
    for (int i = 0; i < w * h; i += 97) colours.insert(rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]);
    stbi_image_free(rgb);
    EXPECT_GT(colours.size(), 100u);
  };
  ASSERT_NO_FATAL_FAILURE(loadHunt(0, {}, 0, false));
  seconds(3);
  shoot("story");
  seconds(17);
  shoot("conversation");
  for (int f = 0; f < 60 * bf::test::kFps && !shown("/AeroPlane/StoryCanvas/PlayButton"); ++f) frames(1);
  ASSERT_TRUE(shown("/AeroPlane/StoryCanvas/PlayButton"));
  seconds(0.5);
  shoot("play");
  press("/AeroPlane/StoryCanvas/PlayButton");
  seconds(0.55);
  shoot("jump");
  for (int f = 0; f < 3 * bf::test::kFps && !shown("/Parashoot"); ++f) frames(1);
  ASSERT_TRUE(shown("/Parashoot"));
  seconds(2);
  shoot("descent");
  engine.loadScene(0);
  frames(1);
  ASSERT_NO_FATAL_FAILURE(loadHunt(3, {}, 0, false));
  seconds(3.6);
  shoot("briefing");
  engine.loadScene(0);
  frames(1);
  renderer.reset();
  window.reset();
}

}  // namespace
