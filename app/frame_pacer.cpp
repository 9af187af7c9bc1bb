#include "app/frame_pacer.h"

namespace bf {

namespace {
// Frames measured before deciding whether vsync really holds the rate.
constexpr int kSampleFrames = 30;
}  // namespace

FramePacer::FramePacer(double refreshHz, bool vsyncAsked)
    : period_(1.0 / (refreshHz > 0.0 ? refreshHz : 60.0)), pacing_(!vsyncAsked) {}

FramePacer::Clock::time_point FramePacer::afterSwap(Clock::time_point now) {
  auto period = std::chrono::duration_cast<Clock::duration>(period_);
  if (!pacing_) {
    // Vsync was accepted; if frames still come a fifth faster than the display, it is not felt.
    if (sampleFrames_ == 0) sampleStart_ = now;
    if (++sampleFrames_ > kSampleFrames) {
      auto took = now - sampleStart_;
      if (took < (period * kSampleFrames) * 4 / 5) pacing_ = true;
      sampleFrames_ = 0;
    }
    if (!pacing_) return now;
  }
  // next_ is when the frame after this one should start.
  next_ = started_ ? next_ + period : now + period;
  started_ = true;
  // A late frame does not earn the next ones a hurry: the schedule restarts from now.
  if (next_ < now) next_ = now;
  return next_;
}

}  // namespace bf
