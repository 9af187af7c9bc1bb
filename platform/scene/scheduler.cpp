#include "platform/scene/scheduler.h"

#include <algorithm>
#include <string>

#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/scene/object.h"
#include "platform/scene/registry.h"

namespace bf {

struct SequenceTask {
  Ref<Component> owner;
  Sequence::Handle frame;  // the coroutine; freed once the task is over
  std::shared_ptr<Life> life = std::make_shared<Life>();
  // Inside its own resume (or a nested start): its frame cannot be freed until that returns.
  bool resuming = false;

  Wait& wait() { return frame.promise().wait; }
};

struct DelayedCall {
  Ref<Component> owner;
  std::string operation;
  Countdown countdown;
  double interval;
  bool repeat;
  std::shared_ptr<Life> life = std::make_shared<Life>();
};

Scheduler::Scheduler(const Time& time, Log& log) : time_(&time), log_(&log) {}

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
  for (auto& t : sequences_) {
    if (t->frame) t->frame.destroy();
    t->life->alive = false;
  }
  for (auto& c : calls_) c->life->alive = false;
  sequences_.clear();
  calls_.clear();
}

// --- timed sequences ------------------------------------------------------------------------------

SequenceHandle Scheduler::start(Component& owner, Sequence sequence) {
  Sequence::Handle h = sequence.release();
  if (!h) return {};
  GameObject* object = owner.gameObject();
  if (!object || !object->activeInHierarchy()) {
    log_->error("Cannot start a timed sequence on " + owner.typeName() + " of " +
                (object ? object->path() : std::string("(no object)")) + ": the object is inactive");
    h.destroy();
    return {};
  }
  sequences_.push_back(std::make_unique<SequenceTask>(SequenceTask{owner.ref(), h}));
  SequenceTask& task = *sequences_.back();
  SequenceHandle handle(Ref<SequenceTask>(&task, task.life), task.owner);
  resume(task);
  return handle;
}

void Scheduler::resume(SequenceTask& task) {
  // Tasks live on the heap: the body may start more sequences without moving this one.
  task.resuming = true;
  task.frame.resume();
  task.resuming = false;
  if (!task.life->alive || task.frame.done()) {
    finish(task);
    return;
  }
  armWait(task);
}

void Scheduler::finish(SequenceTask& task) {
  task.life->alive = false;
  if (!task.resuming && task.frame) {
    task.frame.destroy();
    task.frame = {};
  }
}

void Scheduler::armWait(SequenceTask& task) const {
  Wait& w = task.wait();
  w.frame = time_->frameCount;
  if (w.kind == WaitKind::Scaled) w.until = time_->time + w.seconds;
  if (w.kind == WaitKind::Real) w.until = time_->realtimeSinceStartup + w.seconds;
}

bool Scheduler::waitOver(SequenceTask& task) const {
  Wait& w = task.wait();
  // Counting starts at the end of the frame the wait was armed in; once that frame's time is
  // known (step 3), a wait armed before it takes its end from there.
  if (w.frame == time_->frameCount) {
    armWait(task);
    return false;
  }
  switch (w.kind) {
    case WaitKind::Scaled:
      return w.seconds <= 0.0 || time_->time + kTimeEpsilon >= w.until;
    case WaitKind::Real:
      return time_->realtimeSinceStartup + kTimeEpsilon >= w.until;
    case WaitKind::Frame:
    case WaitKind::None:
      return true;
    case WaitKind::EndOfFrame:
      return false;
  }
  return false;
}

void Scheduler::runSequences(bool endOfFrame) {
  // Sequences started by the ones resuming here wait for the next pass.
  size_t n = sequences_.size();
  for (size_t i = 0; i < n; ++i) {
    SequenceTask& task = *sequences_[i];
    if (!task.life->alive || task.resuming) continue;
    if (!task.owner) {
      finish(task);
      continue;
    }
    bool over = endOfFrame ? task.wait().kind == WaitKind::EndOfFrame : waitOver(task);
    if (over) resume(task);
  }
  std::erase_if(sequences_, [](const std::unique_ptr<SequenceTask>& t) { return !t->life->alive && !t->resuming; });
}

void Scheduler::stop(const SequenceHandle& sequence) {
  if (SequenceTask* task = sequence.task_.get()) finish(*task);
}

void Scheduler::stopAll(const Component& owner) {
  for (auto& t : sequences_) {
    if (t->life->alive && t->owner.get() == &owner) finish(*t);
  }
}

size_t Scheduler::runningSequences() const {
  return static_cast<size_t>(std::count_if(sequences_.begin(), sequences_.end(), [](const auto& t) {
    return t->life->alive && t->owner;
  }));
}

// --- delayed calls --------------------------------------------------------------------------------

DelayedCallHandle Scheduler::call(Component& owner, std::string_view operation, double delaySeconds,
                                  double intervalSeconds, bool repeat) {
  if (!owner.type() || !owner.type()->operation(operation, 0)) {
    log_->error("Cannot call " + owner.typeName() + "." + std::string(operation) +
                " later: it has no public operation of that name without arguments");
    return {};
  }
  calls_.push_back(std::make_unique<DelayedCall>(DelayedCall{
      owner.ref(), std::string(operation), Countdown::start(*time_, std::max(0.0, delaySeconds)),
      intervalSeconds, repeat}));
  DelayedCall& c = *calls_.back();
  return DelayedCallHandle(Ref<DelayedCall>(&c, c.life), c.owner);
}

void Scheduler::cancel(const DelayedCallHandle& call) {
  if (DelayedCall* c = call.task_.get()) c->life->alive = false;
}

void Scheduler::cancelCalls(const Component& owner, std::string_view operation) {
  for (auto& c : calls_) {
    if (c->owner.get() == &owner && (operation.empty() || c->operation == operation)) c->life->alive = false;
  }
}

void Scheduler::runCalls() {
  // Calls made by the ones firing here wait for the next frame.
  size_t n = calls_.size();
  for (size_t i = 0; i < n; ++i) {
    DelayedCall& c = *calls_[i];
    if (!c.life->alive) continue;
    Component* owner = c.owner.get();
    if (!owner) {
      c.life->alive = false;
      continue;
    }
    // Scaled time: nothing fires in a frame that had no game time (time scale 0).
    if (!c.countdown.over(*time_) || time_->deltaTime <= 0.0) continue;
    if (c.repeat) {
      // The leftover time carries into the next period; no interval means every frame.
      c.countdown.restart(*time_, c.interval > 0.0 ? c.countdown.due + c.interval : time_->time);
    } else {
      c.life->alive = false;
    }
    owner->type()->operation(c.operation, 0)->invoke(owner, {});
  }
  std::erase_if(calls_, [](const std::unique_ptr<DelayedCall>& c) { return !c->life->alive; });
}

void Scheduler::runDue() {
  runSequences(false);
  runCalls();
}

void Scheduler::runEndOfFrame() { runSequences(true); }

}  // namespace bf
