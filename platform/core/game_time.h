#pragma once
// The frame's clock, and the countdown that scaled-time timers share.
namespace bf {

struct Time {
  double deltaTime = 0.0;          // scaled, capped
  double unscaledDeltaTime = 0.0;
  double time = 0.0;               // game time at the start of the frame
  double realtimeSinceStartup = 0.0;
  double timeScale = 1.0;
  double maximumDeltaTime = 1.0 / 3.0;
  double fixedDeltaTime = 1.0 / 60.0;
  long long frameCount = 0;        // the frame running now, or the last one between frames
};

// Game time is a sum of frame steps; a timer is over within this much of its end.
inline constexpr double kTimeEpsilon = 1e-7;

// Scaled seconds counted from the end of the frame they were armed in. Something armed before
// that frame's time is known (a scene load, a posted result) takes its end from the frame's time at
// its first check, in step 7; it is never over in the frame it was armed in.
struct Countdown {
  double seconds = 0.0;
  double due = 0.0;
  long long frame = 0;

  static Countdown start(const Time& t, double seconds) { return {seconds, t.time + seconds, t.frameCount}; }
  // Runs again, now, to end at game time `due` (a repeating timer keeps its leftover time).
  void restart(const Time& t, double newDue) { *this = {newDue - t.time, newDue, t.frameCount}; }
  bool over(const Time& t) {
    if (frame == t.frameCount) {
      due = t.time + seconds;
      return false;
    }
    return t.time + kTimeEpsilon >= due;
  }
};

}  // namespace bf
