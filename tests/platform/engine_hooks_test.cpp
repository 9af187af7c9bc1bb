// The frame loop's hooks: a service hooks its work into the fixed steps and the advance step while
// it lives, in the order the services were added, and one added while the hooks run joins safely.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "tests/support/platform_registry.h"

namespace {

TEST(EngineHooksTest, AHookAddedWhileTheHooksRunJoinsSafely) {
  bf::Log log;
  log.setEcho(false);
  bf::Engine engine(bf::test::platformRegistry(), log);
  bf::FrameLoop& loop = engine.frameLoop();
  std::vector<int> calls;
  using Add = void (bf::FrameLoop::*)(const void*, bf::FrameLoop::Step);
  for (Add add : {&bf::FrameLoop::onFixedStep, &bf::FrameLoop::onAdvance}) {
    calls.clear();
    (loop.*add)(&calls, [&, add](double) {
      calls.push_back(0);
      // Enough new hooks to make the list grow and move while it is being walked.
      if (calls.size() == 1) {
        for (int i = 1; i <= 40; ++i) (loop.*add)(&calls, [&calls, i](double) { calls.push_back(i); });
      }
    });
    engine.frame(1.0 / 50);  // one fixed step of 0.02 s
    ASSERT_GE(calls.size(), 1u);
    EXPECT_EQ(calls[0], 0);
    loop.remove(&calls);
  }
}

// A service of the test's: says in `trace` when its hooks run and when it goes.
class Stage {
 public:
  Stage(bf::Engine& engine, std::string name, std::vector<std::string>& trace)
      : engine_(engine), name_(std::move(name)), trace_(trace) {
    engine.frameLoop().onFixedStep(this, [this](double) { trace_.push_back(name_ + " step"); });
    engine.frameLoop().onAdvance(this, [this](double) { trace_.push_back(name_ + " advance"); });
  }
  ~Stage() {
    engine_.frameLoop().remove(this);
    trace_.push_back(name_ + " gone");
  }

 private:
  bf::Engine& engine_;
  std::string name_;
  std::vector<std::string>& trace_;
};
class FirstStage : public Stage {
  using Stage::Stage;
};
class SecondStage : public Stage {
  using Stage::Stage;
};

TEST(EngineHooksTest, ServicesRunInTheOrderAddedAndGoInTheReverseTakingTheirHooks) {
  bf::Log log;
  log.setEcho(false);
  std::vector<std::string> trace;
  {
    bf::Engine engine(bf::test::platformRegistry(), log);
    engine.services().add(std::make_unique<FirstStage>(engine, "first", trace));
    engine.services().add(std::make_unique<SecondStage>(engine, "second", trace));
    engine.frame(1.0 / 50);
    EXPECT_EQ(trace, (std::vector<std::string>{"first step", "second step", "first advance", "second advance"}));
    trace.clear();
    engine.services().remove<FirstStage>();
    engine.frame(1.0 / 50);
    EXPECT_EQ(trace, (std::vector<std::string>{"first gone", "second step", "second advance"}));
    trace.clear();
    engine.services().add(std::make_unique<FirstStage>(engine, "again", trace));
  }
  EXPECT_EQ(trace, (std::vector<std::string>{"again gone", "second gone"})) << "the last added goes first";
}

}  // namespace
