#pragma once
// The scheduler: the timed sequences and delayed calls of components, run in their places in the
// frame (step 7, and end-of-frame waits in step 12).
//
// Each sequence or call is a task with a life of its own, held by a checked handle: the handle
// reads as dead once the task is over (a sequence finished or stopped, a one-off call fired, a call
// cancelled) or its owner is gone, and stopping or cancelling through a dead handle does nothing.
// The owner is held the same way, so a task whose owner was destroyed is dropped, never run.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"
#include "platform/scene/sequence.h"

namespace bf {

class Component;
class Log;
struct Time;

template <class Task>
class TaskHandle {
 public:
  TaskHandle() = default;
  bool alive() const { return task_ && owner_; }
  explicit operator bool() const { return alive(); }

 private:
  friend class Scheduler;
  TaskHandle(Ref<Task> task, Ref<Component> owner) : task_(std::move(task)), owner_(std::move(owner)) {}
  Ref<Task> task_;
  Ref<Component> owner_;
};

struct SequenceTask;
struct DelayedCall;
using SequenceHandle = TaskHandle<SequenceTask>;
using DelayedCallHandle = TaskHandle<DelayedCall>;

class Scheduler {
 public:
  Scheduler(const Time& time, Log& log);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs the body at once up to its first wait. On an owner whose object is inactive it fails
  // with an error line and the body never runs; the handle is then dead, as it is when the body
  // ends without waiting.
  SequenceHandle start(Component& owner, Sequence sequence);
  void stop(const SequenceHandle& sequence);
  void stopAll(const Component& owner);
  size_t runningSequences() const;

  // Calls the owner's public operation of that name, without arguments, after delaySeconds of
  // scaled time (0 or less: the next frame), then every intervalSeconds when repeating (0 or
  // less: every frame). An unknown operation is refused with an error line and a dead handle.
  DelayedCallHandle call(Component& owner, std::string_view operation, double delaySeconds,
                         double intervalSeconds, bool repeat);
  void cancel(const DelayedCallHandle& call);
  // Every call of the owner to that operation; all of its calls when the name is empty.
  void cancelCalls(const Component& owner, std::string_view operation = {});

  // Frame step 7: sequences whose wait is over resume, then calls that are due fire. Tasks added
  // while these run wait for the next frame.
  void runDue();
  // Frame step 12: sequences waiting for the end of the frame resume.
  void runEndOfFrame();
  // Drops every task without running it, freeing the sequences' coroutine frames (the engine's
  // teardown, before its objects go).
  void clear();

 private:
  void resume(SequenceTask& task);
  void finish(SequenceTask& task);
  bool waitOver(SequenceTask& task) const;
  void armWait(SequenceTask& task) const;
  void runSequences(bool endOfFrame);
  void runCalls();

  const Time* time_;
  Log* log_;
  std::vector<std::unique_ptr<SequenceTask>> sequences_;
  std::vector<std::unique_ptr<DelayedCall>> calls_;
};

}  // namespace bf
