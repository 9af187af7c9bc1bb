/*
 * Swaps the posted tasks out under the lock and runs them unlocked, so a task may itself call
 * post().
 */
#include "platform/main_thread_queue.h"

namespace bf {

void MainThreadQueue::post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(mutex_);
  posted_.push_back(std::move(task));
}

void MainThreadQueue::runPosted() {
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks.swap(posted_);
  }
  for (auto& t : tasks) t();
}

}  // namespace bf
