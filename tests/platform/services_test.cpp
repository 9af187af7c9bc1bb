// The engine's table of services: one of a kind, found by the kind asked for, destroyed in the
// reverse order of adding after the engine's objects, and a missing one said once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/scene/services.h"
#include "tests/support/platform_registry.h"

namespace {

using ::testing::ElementsAre;

std::vector<std::string>* gTrace = nullptr;

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual std::string say() const = 0;
};

class Quiet;

// A service that notes when it goes and what it could still find of the table then.
class Loud : public Speaker {
 public:
  Loud(bf::Services& table, std::string name) : table_(table), name_(std::move(name)) {}
  ~Loud() override {
    if (gTrace) gTrace->push_back(name_ + " gone, the quiet one " + (table_.find<Quiet>() ? "there" : "gone"));
  }
  std::string say() const override { return name_; }

 private:
  bf::Services& table_;
  std::string name_;
};

class Quiet {
 public:
  explicit Quiet(bf::Services& table) : table_(table) {}
  ~Quiet() {
    if (gTrace) gTrace->push_back(std::string("quiet gone, the loud one ") + (table_.find<Speaker>() ? "there" : "gone"));
  }

 private:
  bf::Services& table_;
};

class ServicesOrderTest : public ::testing::Test {
 protected:
  ServicesOrderTest() { gTrace = &trace; }
  ~ServicesOrderTest() override { gTrace = nullptr; }
  std::vector<std::string> trace;
};

TEST_F(ServicesOrderTest, AServiceIsFoundByTheKindItWasAddedUnderAndGoesInTheReverseOrder) {
  {
    bf::Services table;
    Loud& loud = table.add<Speaker>(std::make_unique<Loud>(table, "house"));
    table.emplace<Quiet>(table);
    EXPECT_EQ(table.find<Speaker>(), &loud);
    EXPECT_EQ(table.get<Speaker>().say(), "house");
    EXPECT_EQ(table.find<Loud>(), nullptr) << "found by its kind, not its class";
    EXPECT_EQ(table.size(), 2u);
  }
  // Each is out of the table before it goes: the quiet one, added last, goes first while the loud
  // one is still there, which then finds the quiet one gone.
  EXPECT_THAT(trace, ElementsAre("quiet gone, the loud one there", "house gone, the quiet one gone"));
}

TEST_F(ServicesOrderTest, ASecondOfAKindIsRefusedAndReplaceKeepsItsPlaceInTheOrder) {
  {
    bf::Services table;
    table.add<Speaker>(std::make_unique<Loud>(table, "first"));
    table.emplace<Quiet>(table);
    EXPECT_THROW(table.add<Speaker>(std::make_unique<Loud>(table, "second")), std::logic_error);
    EXPECT_EQ(table.get<Speaker>().say(), "first");
    table.replace<Speaker>(std::make_unique<Loud>(table, "third"));
    EXPECT_EQ(table.get<Speaker>().say(), "third");
    table.remove<Quiet>();
    EXPECT_EQ(table.find<Quiet>(), nullptr);
    EXPECT_THROW(table.get<Quiet>(), std::logic_error);
    table.emplace<Quiet>(table);
  }
  EXPECT_THAT(trace, ElementsAre("second gone, the quiet one there", "first gone, the quiet one there",
                                 "quiet gone, the loud one there", "quiet gone, the loud one there",
                                 "third gone, the quiet one gone"));
}

TEST(ServicesTest, AMissingServiceIsSaidOnceAKindAndGivesNull) {
  bf::Log log;
  log.setEcho(false);
  bf::Services table;
  int asked = 0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(table.need<Speaker>(log, [&] {
      ++asked;
      return std::string("no speaker");
    }), nullptr);
  }
  EXPECT_EQ(table.need<Quiet>(log, [] { return std::string("no quiet one"); }), nullptr);
  std::vector<std::string> lines;
  for (const auto& l : log.take()) lines.push_back(l.text);
  EXPECT_THAT(lines, ElementsAre("no speaker", "no quiet one"));
  EXPECT_EQ(asked, 1) << "the message is made only when it is written";
  table.add<Speaker>(std::make_unique<Loud>(table, "late"));
  EXPECT_NE(table.need<Speaker>(log, [] { return std::string("never"); }), nullptr);
}

// A service of an engine that its objects use until they are gone.
class Counter {
 public:
  int uses = 0;
};
class UsesCounter : public bf::Component {
 public:
  ~UsesCounter() override { ++engine().services().get<Counter>().uses; }
};

TEST(ServicesTest, TheEnginesObjectsGoBeforeItsServicesAndTheFrameLoopIsFirst) {
  bf::Log log;
  log.setEcho(false);
  auto engine = std::make_unique<bf::Engine>(bf::test::platformRegistry(), log);
  EXPECT_EQ(engine->services().find<bf::FrameLoop>(), &engine->frameLoop());
  EXPECT_EQ(engine->services().size(), 1u);
  engine->services().emplace<Counter>();
  bf::addComponent<UsesCounter>(*engine->createObject("User"));
  engine.reset();  // the component's destructor finds the counter still there
}

}  // namespace
