// The window's frame cap: without vsync, frames are held to the display's period.
#include <gtest/gtest.h>

#include <chrono>

#include "app/frame_pacer.h"

namespace bf {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

// Runs frames that each take `work` and returns the average time from one frame's start to the
// next, as the window loop does: work, swap, sleep until the pacer says.
std::chrono::duration<double> averageFrame(FramePacer& pacer, std::chrono::microseconds work, int frames) {
  Clock::time_point now{};
  Clock::time_point start = now;
  for (int i = 0; i < frames; ++i) {
    now += work;
    Clock::time_point wake = pacer.afterSwap(now);
    EXPECT_GE(wake, now);
    now = std::max(now, wake);
  }
  return (now - start) / frames;
}

TEST(FramePacer, WithoutVsyncFramesTakeTheDisplaysPeriod) {
  const struct {
    double hz;
    double period;
  } cases[] = {{60.0, 1.0 / 60}, {0.0, 1.0 / 60}, {144.0, 1.0 / 144}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hz);
    FramePacer pacer(c.hz, false);
    EXPECT_TRUE(pacer.pacing());
    EXPECT_NEAR(averageFrame(pacer, 1200us, 600).count(), c.period, 1e-5);
  }
}

TEST(FramePacer, ALateFrameIsNotMadeUpByHurryingTheNextOnes) {
  FramePacer pacer(60.0, false);
  Clock::time_point now{};
  now = pacer.afterSwap(now + 1ms);  // on schedule
  Clock::time_point late = now + 50ms;
  EXPECT_EQ(pacer.afterSwap(late), late) << "a late frame sleeps not at all";
  Clock::time_point wake = pacer.afterSwap(late + 1ms);
  EXPECT_NEAR(std::chrono::duration<double>(wake - late).count(), 1.0 / 60, 1e-6)
      << "the frame after a late one still gets its whole period";
}

TEST(FramePacer, VsyncThatHoldsTheRateIsLeftAloneAndVsyncThatDoesNotIsReplaced) {
  FramePacer held(60.0, true);
  Clock::time_point now{};
  for (int i = 0; i < 200; ++i) {
    now += 16667us;  // the swap waits for the display
    EXPECT_EQ(held.afterSwap(now), now);
  }
  EXPECT_FALSE(held.pacing());

  FramePacer ignored(60.0, true);  // the driver took the swap interval but frames run free
  EXPECT_NEAR(averageFrame(ignored, 1200us, 600).count(), 1.0 / 60, 1e-3);
  EXPECT_TRUE(ignored.pacing());
}

}  // namespace
}  // namespace bf
