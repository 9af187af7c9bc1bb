// Services hook themselves into the frame on first use, which may be from inside another hook.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine.h"
#include "platform/registry.h"

TEST(EngineHooksTest, AHookAddedWhileTheHooksRunJoinsSafely) {
  bf::Log log;
  log.setEcho(false);
  bf::Engine engine(bf::Registry::global(), log);
  std::vector<int> calls;
  for (auto* hooks : {&engine.fixedStepHooks, &engine.advanceHooks}) {
    calls.clear();
    hooks->push_back([&, hooks](double) {
      calls.push_back(0);
      // Enough new hooks to make the list grow and move while it is being walked.
      if (calls.size() == 1) {
        for (int i = 1; i <= 40; ++i) hooks->push_back([&calls, i](double) { calls.push_back(i); });
      }
    });
    engine.frame(1.0 / 50);  // one fixed step of 0.02 s
    ASSERT_GE(calls.size(), 1u);
    EXPECT_EQ(calls[0], 0);
    hooks->clear();
  }
}
