#pragma once
// Where background work (fetches, ad loads and their events) hands its results to the frame.
// post() may be called from any thread; the frame runs what was posted in its step 2.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

namespace bf {

class MainThreadQueue {
 public:
  void post(std::function<void()> task);
  // Runs, on the frame thread, every task posted before the call. Tasks they post wait for the
  // next call, so a task that re-posts itself cannot hold the frame.
  void runPosted();

  // Background tasks in flight; the drive protocol's `sync` waits for zero.
  void beginTask() { ++inFlight_; }
  void endTask() { --inFlight_; }
  int tasksInFlight() const { return inFlight_.load(); }
  // Waits, in wall-clock time and at most `timeout`, until no task is in flight (each has posted
  // its result, which the next runPosted runs); false on time-out. For the drive's `sync` and for
  // tests, never for a frame.
  bool waitUntilIdle(std::chrono::duration<double> timeout) const;

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> posted_;
  std::atomic<int> inFlight_{0};
};

}  // namespace bf
