#pragma once
// Keeps window mode from drawing faster than the display shows. With working vsync the swap
// already waits for the display and the pacer stays out of the way; with none (the offscreen
// driver, Xvfb, a driver that ignores the swap interval) it sleeps out the rest of each period.
#include <chrono>

namespace bf {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // refreshHz: the display's refresh rate, or 0 when it has none (then 60). vsyncAsked: whether
  // the swap interval was accepted; the pacer still takes over when frames come much faster.
  FramePacer(double refreshHz, bool vsyncAsked);

  // Called once a frame after the swap, with the time then; returns the time to sleep until
  // (now itself when no sleep is due).
  Clock::time_point afterSwap(Clock::time_point now);

  double periodSeconds() const { return period_.count(); }
  bool pacing() const { return pacing_; }

 private:
  std::chrono::duration<double> period_;
  bool pacing_;
  Clock::time_point next_{};
  bool started_ = false;
  // Vsync that is asked for but not felt: frames counted against the time they took.
  int sampleFrames_ = 0;
  Clock::time_point sampleStart_{};
};

}  // namespace bf
