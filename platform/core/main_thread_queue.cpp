/*
 * Passes tasks from other threads to the frame through a mutex-guarded vector, and polls an atomic
 * counter to learn when background work has ended.
 */
#include "platform/core/main_thread_queue.h"

#include <thread>

namespace bf {

void MainThreadQueue::post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(mutex_);
  posted_.push_back(std::move(task));
}

void MainThreadQueue::runPosted() {
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapping under the lock lets the tasks run outside it, so a task may call post() without
    // deadlock.
    tasks.swap(posted_);
  }
  for (auto& t : tasks) t();
}

bool MainThreadQueue::waitUntilIdle(std::chrono::duration<double> timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (tasksInFlight() > 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace bf
