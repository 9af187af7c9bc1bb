// The scheduler's handles: a handle to a sequence or delayed call reads as dead once the task is
// over or its owner is gone, stopping or cancelling through it touches that task only, and a dead
// one is harmless. The scheduler runs here on a clock of the test's own, outside any frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/scene/scheduler.h"

namespace {

using bf::DelayedCallHandle;
using bf::GameObject;
using bf::SequenceHandle;

// One component serves both kinds of task: Tick is what delayed calls reach by name, and the
// sequences are coroutines that count their steps in marks. The counters show a test what the
// scheduler really ran.
class Worker : public bf::Component {
 public:
  int ticks = 0;
  int marks = 0;
  std::function<void(Worker&)> onTick;
  SequenceHandle self;  // for a sequence that stops itself

  void Tick() {
    ++ticks;
    if (onTick) onTick(*this);
  }
  // Marks after each of `frames` one-frame waits.
  bf::Sequence markEachFrame(int frames) {
    for (int i = 0; i < frames; ++i) {
      // The first mark lands in the first frame, and the body ends in the same step as its last
      // mark, so with two waits the handle is dead right after the second frame.
      co_await bf::nextFrame();
      ++marks;
    }
  }
  bf::Sequence markAtOnce() {
    ++marks;
    co_return;
  }
  bf::Sequence stopSelfAfterAFrame(bf::Scheduler& scheduler) {
    // This wait is needed: start runs the body up to its first wait before it returns, so self is
    // not set until then.
    co_await bf::nextFrame();
    // The body is running at this point, and a coroutine may be destroyed only while it is
    // suspended, so stop has to leave it in place until the next wait.
    scheduler.stop(self);
    ++marks;  // the body runs on to its next wait, then it is dropped
    co_await bf::nextFrame();
    ++marks;
  }
};

class SchedulerTest : public ::testing::Test {
 public:
  SchedulerTest() : engine(registry, log), scheduler(time, log) {
    registry.component<Worker>("Worker").op("Tick", &Worker::Tick);
    log.setEcho(false);
  }

  Worker& worker(const char* name = "W") { return *bf::addComponent<Worker>(*engine.createObject(name)); }
  // One frame of the scheduler's own clock: 1/60 s of game and real time.
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      // The clock moves before runDue, so a task that falls due at the new time runs in this same
      // frame. The engine's own frame is not run here.
      ++time.frameCount;
      time.deltaTime = 1.0 / 60.0;
      time.time += time.deltaTime;
      time.realtimeSinceStartup += time.deltaTime;
      scheduler.runDue();
      scheduler.runEndOfFrame();
    }
  }
  // Destroys the owner's object through the engine; the scheduler hears nothing of it.
  void destroyObjectOf(Worker& w) {
    // The engine's frame lets the destruction finish. This fixture's scheduler gets no frame, so
    // its handles must notice by themselves that the owner is gone.
    engine.destroy(w.gameObject());
    engine.frame(1.0 / 60.0);
  }

  // Members are built in this order, and engine and scheduler take registry, log and time in their
  // constructors, so those have to stay above them.
  bf::Registry registry;
  bf::Log log;
  bf::Engine engine;
  bf::Time time;
  bf::Scheduler scheduler;
};

TEST_F(SchedulerTest, SequenceHandleIsDeadOnceTheSequenceIsOverAndStoppingItThenIsHarmless) {
  struct Case {
    const char* name;
    std::function<SequenceHandle(SchedulerTest&, Worker&)> act;  // starts one, ends it
    int marks;                                                    // after 5 more frames
  };
  std::vector<Case> cases = {
      {"it finished",
       [](SchedulerTest& t, Worker& w) {
         SequenceHandle h = t.scheduler.start(w, w.markEachFrame(2));
         EXPECT_TRUE(h);
         t.frame(2);
         return h;
       },
       2},
      {"it ended without waiting",
       [](SchedulerTest& t, Worker& w) { return t.scheduler.start(w, w.markAtOnce()); }, 1},
      {"it was stopped by its handle",
       [](SchedulerTest& t, Worker& w) {
         SequenceHandle h = t.scheduler.start(w, w.markEachFrame(2));
         t.scheduler.stop(h);
         return h;
       },
       0},
      {"its owner's sequences were all stopped",
       [](SchedulerTest& t, Worker& w) {
         SequenceHandle h = t.scheduler.start(w, w.markEachFrame(2));
         t.scheduler.stopAll(w);
         return h;
       },
       0},
      {"its owner was destroyed behind the scheduler's back",
       [](SchedulerTest& t, Worker& w) {
         SequenceHandle h = t.scheduler.start(w, w.markEachFrame(2));
         t.destroyObjectOf(w);
         return h;
       },
       0},
      {"its owner's object was inactive, so it never started",
       [](SchedulerTest& t, Worker& w) {
         w.gameObject()->setActive(false);
         return t.scheduler.start(w, w.markEachFrame(2));
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Worker& w = worker();
    // Reads as false once the worker is destroyed, so the checks below can skip its counters; w
    // would then refer to an object that is gone.
    bf::Ref<Worker> alive = w.refAs<Worker>();
    SequenceHandle h = c.act(*this, w);
    // Checked before any further frame: the handle must read as dead at once, even when the
    // scheduler has not run since the owner went.
    EXPECT_FALSE(h);
    scheduler.stop(h);
    scheduler.stop(h);
    frame(5);
    EXPECT_FALSE(h);
    if (alive) {
      EXPECT_EQ(alive->marks, c.marks);
    }
    EXPECT_EQ(scheduler.runningSequences(), 0u);
    if (alive) engine.destroy(alive->gameObject());
    engine.frame(1.0 / 60.0);
  }
}

TEST_F(SchedulerTest, StoppingByHandleTouchesThatSequenceOnly) {
  Worker& w = worker();
  SequenceHandle first = scheduler.start(w, w.markEachFrame(1));
  frame();
  ASSERT_FALSE(first) << "finished";
  ASSERT_EQ(w.marks, 1);
  // A stale handle must not reach a sequence started later, whatever memory it took.
  SequenceHandle second = scheduler.start(w, w.markEachFrame(3));
  SequenceHandle third = scheduler.start(w, w.markEachFrame(3));
  scheduler.stop(first);
  scheduler.stop(third);
  EXPECT_TRUE(second);
  EXPECT_FALSE(third);
  frame(3);
  EXPECT_EQ(w.marks, 1 + 3) << "the second ran to its end, the third not at all";
}

TEST_F(SchedulerTest, ASequenceMayStopItselfWhileItRuns) {
  Worker& w = worker();
  w.self = scheduler.start(w, w.stopSelfAfterAFrame(scheduler));
  frame();
  EXPECT_FALSE(w.self);
  EXPECT_EQ(w.marks, 1) << "the rest of that step ran, the next never";
  frame(3);
  EXPECT_EQ(w.marks, 1);
  EXPECT_EQ(scheduler.runningSequences(), 0u);
}

TEST_F(SchedulerTest, DelayedCallHandles) {
  struct Case {
    const char* name;
    std::function<void(SchedulerTest&, Worker&, std::vector<DelayedCallHandle>&)> act;
    int ticks;                    // after 60 frames
    std::vector<bool> aliveAfter;  // of each handle, after those frames
  };
  std::vector<Case> cases = {
      {"a one-off is alive until it fires",
       [](SchedulerTest& t, Worker& w, std::vector<DelayedCallHandle>& h) {
         // The delay of 0.05 s is three frames: after two the clock has moved 0.033 s, after the
         // third 0.05 s.
         h.push_back(t.scheduler.call(w, "Tick", 0.05, 0.0, false));
         t.frame(2);
         EXPECT_TRUE(h[0]);
         t.frame(1);
         EXPECT_FALSE(h[0]);
         EXPECT_EQ(w.ticks, 1);
         t.scheduler.cancel(h[0]);
       },
       1, {false}},
      {"a repeating call lives until cancelled by its handle",
       [](SchedulerTest& t, Worker& w, std::vector<DelayedCallHandle>& h) {
         h.push_back(t.scheduler.call(w, "Tick", 0.0, 0.25, true));
         t.frame(60);
         EXPECT_TRUE(h[0]);
         // In 60 frames, one second, it is due at 0, 0.25, 0.5, 0.75 and 1 s. Each due time has to
         // count from the one before: counted from the frame that fired, the first at 1/60 s, the
         // fifth would fall past the end and leave 4.
         EXPECT_EQ(w.ticks, 5) << "at once, then every quarter second";
         t.scheduler.cancel(h[0]);
       },
       5, {false}},
      {"cancelling by handle leaves another call of the same operation",
       [](SchedulerTest& t, Worker& w, std::vector<DelayedCallHandle>& h) {
         h.push_back(t.scheduler.call(w, "Tick", 0.1, 0.0, false));
         h.push_back(t.scheduler.call(w, "Tick", 0.2, 0.0, false));
         // Adds 3 ticks, at 0, 0.5 and 1 s, to the single one of the 0.2 s call, and is the one
         // still alive at the end.
         h.push_back(t.scheduler.call(w, "Tick", 0.0, 0.5, true));
         t.scheduler.cancel(h[0]);
       },
       1 + 3, {false, false, true}},
      {"cancelling by name takes every call of that operation",
       [](SchedulerTest& t, Worker& w, std::vector<DelayedCallHandle>& h) {
         h.push_back(t.scheduler.call(w, "Tick", 0.1, 0.0, false));
         h.push_back(t.scheduler.call(w, "Tick", 0.0, 0.5, true));
         // call only queues, so even the one without a delay has not fired yet and the count stays
         // at 0.
         t.scheduler.cancelCalls(w, "Tick");
         EXPECT_FALSE(h[0]);
         EXPECT_FALSE(h[1]);
       },
       0, {false, false}},
      {"a repeating call may cancel itself when it fires",
       [](SchedulerTest& t, Worker& w, std::vector<DelayedCallHandle>& h) {
         h.push_back(t.scheduler.call(w, "Tick", 0.0, 0.0, true));
         // With no interval the call would be due again in the next frame, so a cancel that did
         // not hold would show as more than one tick. The handle is captured by value and does not
         // depend on the vector.
         w.onTick = [&t, handle = h[0]](Worker&) { t.scheduler.cancel(handle); };
       },
       1, {false}},
      {"a destroyed owner's call is dead at once and never fires",
       [](SchedulerTest& t, Worker& w, std::vector<DelayedCallHandle>& h) {
         h.push_back(t.scheduler.call(w, "Tick", 0.0, 0.0, true));
         t.destroyObjectOf(w);
         EXPECT_FALSE(h[0]);
         t.scheduler.cancel(h[0]);
       },
       0, {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Worker& w = worker();
    bf::Ref<Worker> alive = w.refAs<Worker>();
    std::vector<DelayedCallHandle> handles;
    c.act(*this, w, handles);
    frame(60);
    if (alive) {
      EXPECT_EQ(alive->ticks, c.ticks);
    }
    std::vector<bool> aliveAfter;
    for (const auto& h : handles) aliveAfter.push_back(static_cast<bool>(h));
    EXPECT_EQ(aliveAfter, c.aliveAfter);
    if (alive) {
      // A case may leave a repeating call alive, as the third does; it must not run on into the
      // next case.
      scheduler.cancelCalls(*alive);
      engine.destroy(alive->gameObject());
    }
    engine.frame(1.0 / 60.0);
  }
}

TEST_F(SchedulerTest, ACallToAnUnknownOperationIsRefusedWithADeadHandle) {
  Worker& w = worker();
  DelayedCallHandle h = scheduler.call(w, "Tock", 0.0, 0.0, false);
  EXPECT_FALSE(h);
  auto lines = log.take();
  // The refusal is logged when the call is made, not when it would be due, and as one message.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, bf::LogLevel::Error);
  EXPECT_NE(lines[0].text.find("Worker.Tock"), std::string::npos) << lines[0].text;
  frame(2);
  EXPECT_EQ(w.ticks, 0);
}

}  // namespace
