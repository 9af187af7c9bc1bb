// Window mode's frames one call at a time, as the desktop's loop and a browser's animation frames
// both run them: a frame a call, the pause between frames after it, and none once the game ends.
#include <gtest/gtest.h>

#include "app/front.h"
#include "app/program.h"
#include "tests/support/temp_dir.h"

namespace bf {
namespace {

TEST(WindowTicks, OneFrameACallUntilTheGameEnds) {
  test::TempDir dir;
  ProgramOptions options;
  options.dataDir = dir.path() / "data";
  options.quitAfterFrames = 3;
  std::string error;
  auto program = Program::create(
      options, error, [](std::string& why) { return Window::open(WindowOptions{}, why); });
  ASSERT_TRUE(program) << error;
  WindowFront front;
  ASSERT_TRUE(openFront(*program, front));
  WindowTicks ticks(*program, front);
  const auto frame = [&] { return program->engine->time().frameCount; };
  const long long start = frame();
  std::vector<long long> framesAtPause;
  const auto pause = [&] { framesAtPause.push_back(frame()); };

  EXPECT_TRUE(ticks.tick(pause));
  EXPECT_TRUE(ticks.tick(pause));
  EXPECT_FALSE(ticks.tick(pause)) << "the frame that --quit-after-frames counts to is the last";
  EXPECT_EQ(framesAtPause, (std::vector<long long>{start + 1, start + 2, start + 3}));
  int shown = 0;
  for (const auto& line : program->log.pending())
    shown += line.text.rfind("First frame shown ", 0) == 0;
  EXPECT_EQ(shown, 1);

  program->options.quitAfterFrames = 0;
  EXPECT_TRUE(ticks.tick());
  program->application().quit();
  EXPECT_FALSE(ticks.tick(pause)) << "the game's own exit";
  EXPECT_EQ(frame(), start + 4) << "no frame once the game has ended";
  EXPECT_EQ(framesAtPause.size(), 3u);
  closeFront(*program, front);
}

}  // namespace
}  // namespace bf
