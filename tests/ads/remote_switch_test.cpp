// The remote switches: the fetch outcomes and what each writes to the ad switch
// "RemoteConfigCheck", through the client's bundled source and through a loopback HTTP server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/game_types.h"
#include "ads/RemoteConfig_FB_Script.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/services/remote_config.h"
#include "tests/support/game_state.h"
#include "tests/support/temp_dir.h"

namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using namespace bf::remote;

// Follows a remote switch from the fetch to the stored value "RemoteConfigCheck" and to the log
// lines written on the way. A test installs a source with use(), adds the component with
// startComponent(), moves the engine with frames(), then reads the store and lines(). use() has to
// come first, because the component finds its client among the engine's services; one test leaves
// it out to check that path. A UrlSource answers from background work, so those tests wait for the
// main-thread queue between two short runs of frames.
class RemoteSwitchTest : public ::testing::Test {
 protected:
  RemoteSwitchTest() : engine(bf::gameRegistry(), state.log) {}

  // The engine owns the client and `client` merely points at it. Each call replaces the service,
  // so a pointer kept from an earlier call must not be used again.
  void use(std::shared_ptr<RemoteSource> source) {
    client = &engine.services().replace(std::make_unique<RemoteConfig>(engine, std::move(source)));
  }
  // The object's name matters: it appears as the path /RemoteConfig in the error line one test
  // compares. `script` points at the newest component and is not valid once its object is
  // destroyed.
  void startComponent() {
    bf::GameObject* o = engine.createObject("RemoteConfig");
    script = bf::addComponent<RemoteConfig_FB_Script>(*o);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
  }
  std::vector<std::string> lines(bf::LogLevel level) {
    std::vector<std::string> out;
    // pending() leaves the lines in the log, so a test can ask for Info and then for Error. Tests
    // with several cases empty the log with take() at the start of each.
    for (const auto& l : state.log.pending())
      if (l.level == level) out.push_back(l.text);
    return out;
  }

  // Declared before the engine, which is constructed with this state's log; members are built in
  // declaration order and destroyed in reverse.
  bf::test::GameState state;
  bf::Engine engine;
  RemoteConfig* client = nullptr;
  RemoteConfig_FB_Script* script = nullptr;
};

TEST_F(RemoteSwitchTest, EachFetchOutcomeMapsToTheAdSwitch) {
  struct Case {
    const char* name;
    BundledSource::Mode mode;
    std::map<std::string, bool> values;
    int before;  // the stored switch before the run; -1: never written
    int after;   // -1: still never written
    std::vector<std::string> log;
  };
  // The third case shows that the default is true: the stored 0 turns into 1 although the document
  // only carries GameEasy. In the fourth the source holds false and the switch stays 1, so a
  // failed fetch applies none of its values.
  const std::vector<Case> cases = {
      {"server says true", BundledSource::Mode::Ok, {{"ShowAdsAndroid", true}}, -1, 1, {}},
      {"server says false", BundledSource::Mode::Ok, {{"ShowAdsAndroid", false}}, 1, 0, {}},
      {"server without the key: the default",
       BundledSource::Mode::Ok,
       {{"GameEasy", true}},
       0,
       1,
       {}},
      {"error keeps the last value",
       BundledSource::Mode::Error,
       {{"ShowAdsAndroid", false}},
       1,
       1,
       {"Fetch encountered an error.", "Fetch failed for unknown reason"}},
      {"error on a first launch",
       BundledSource::Mode::Error,
       {},
       -1,
       -1,
       {"Fetch encountered an error.", "Fetch failed for unknown reason"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.log.take();
    // The store lives through all cases. Without the removal, the last case would find the 1 of
    // the case before it and could not show that the switch stays unwritten.
    state.store.remove("RemoteConfigCheck");
    if (c.before >= 0) state.store.setInt("RemoteConfigCheck", c.before);
    // A new source for each case, so fetchesAsked() counts from zero and 1 means exactly one fetch
    // for this component.
    auto source = std::make_shared<BundledSource>(engine, c.values);
    source->setMode(c.mode);
    use(source);
    startComponent();
    frames(5);
    EXPECT_EQ(source->fetchesAsked(), 1);
    if (c.after < 0) {
      // has() tells a missing key from a stored 0, which reading the number might not.
      EXPECT_FALSE(state.store.has("RemoteConfigCheck"));
    } else {
      EXPECT_EQ(state.store.getInt("RemoteConfigCheck"), c.after);
    }
    auto info = lines(bf::LogLevel::Info);
    // Asserted because the lines below index the first two entries and build a range from begin()
    // + 2.
    ASSERT_GE(info.size(), 2u);
    EXPECT_EQ(info[0], "RemoteConfig configured and ready!");
    EXPECT_EQ(info[1], "Fetching data...");
    if (c.log.empty()) {
      // The fetch time changes from run to run, so that line is matched by its start; the list
      // still fixes the number and order of the lines.
      EXPECT_THAT(info, ElementsAre("RemoteConfig configured and ready!", "Fetching data...",
                                    "Fetch completed successfully!",
                                    StartsWith("Remote data loaded and ready (last fetch time "),
                                    "Current Data:"));
    } else {
      // On a failure the two error lines must be all that follows, so "Current Data:" may not
      // appear.
      EXPECT_EQ(std::vector<std::string>(info.begin() + 2, info.end()), c.log);
    }
    EXPECT_EQ(script->dependencyStatus, DependencyStatus::Available);
    engine.destroy(&script->object());
    frames(1);
  }
}

// The remote component lives in the consent scene; an answer slower than that scene still
// reaches the stored switch, with its log lines, after the component has gone with it.
TEST_F(RemoteSwitchTest, AnAnswerAfterTheSceneIsGoneStillStoresTheSwitch) {
  auto source = std::make_shared<BundledSource>(engine, std::map<std::string, bool>{{"ShowAdsAndroid", false}});
  source->setMode(BundledSource::Mode::Slow);
  // Three frames are 0.05 s, far less than 8, so the object is destroyed while the fetch is out.
  // The 9 * 60 frames after that are nine seconds and pass the answer's time.
  source->setSlowSeconds(8);
  // Starting from 1 means that the 0 checked at the end can only have been written by the late
  // answer.
  state.store.setInt("RemoteConfigCheck", 1);
  use(source);
  startComponent();
  frames(3);
  // Without a fetch already under way, destroying the object would prove nothing about late
  // answers.
  ASSERT_EQ(source->fetchesAsked(), 1);
  engine.destroy(&script->object());
  frames(9 * 60);
  EXPECT_EQ(state.store.getInt("RemoteConfigCheck"), 0);
  auto info = lines(bf::LogLevel::Info);
  EXPECT_THAT(info, Contains("Fetch completed successfully!"));
  EXPECT_THAT(info, Contains(StartsWith("Remote data loaded and ready (last fetch time ")));
  EXPECT_THAT(info, Contains("Current Data:"));
}

// Documents are read tolerantly: keys the game does not read pass, a switch that is not true or
// false leaves the stored switch as it was with one error line naming it.
TEST_F(RemoteSwitchTest, ADocumentWithAnExtraKeyOrAMistypedSwitchStillApplies) {
  bf::test::TempDir dir;
  struct Case {
    const char* document;
    int before;
    int after;
    const char* error;  // part of the one error line, or empty
  };
  // Switches are judged one by one: in the second case the bad GameEasy does not keep
  // ShowAdsAndroid from changing 0 to 1. In the last, the number 0 is not taken for false, so the
  // stored 1 stays.
  const Case cases[] = {
      {R"({"ShowAdsAndroid": false, "minVersion": "2"})", 1, 0, ""},
      {R"({"ShowAdsAndroid": true, "GameEasy": "sometimes"})", 0, 1, R"("GameEasy" is the string "sometimes")"},
      {R"({"ShowAdsAndroid": "no", "GameEasy": true})", 0, 0, R"("ShowAdsAndroid" is the string "no")"},
      {R"({"ShowAdsAndroid": 0})", 1, 1, R"("ShowAdsAndroid" is the number 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    state.log.take();
    state.store.setInt("RemoteConfigCheck", c.before);
    const auto file = dir.write("switches.json", c.document);
    std::string error;
    // A URL that create() does not accept gives a null source and a reason in `error`, which the
    // assertion prints.
    auto source = UrlSource::create("file://" + file.string(), {}, error);
    ASSERT_NE(source, nullptr) << error;
    use(source);
    startComponent();
    frames(2);
    ASSERT_TRUE(engine.mainThread().waitUntilIdle(std::chrono::seconds(10)));
    // The wait lets the background read finish; these frames give the component its turn to act on
    // the result.
    frames(2);
    EXPECT_EQ(state.store.getInt("RemoteConfigCheck"), c.after);
    EXPECT_THAT(lines(bf::LogLevel::Info), Contains("Current Data:"));
    // Looks at the first character: an empty text stands for no error line at all.
    if (*c.error) {
      EXPECT_THAT(lines(bf::LogLevel::Error), ElementsAre(HasSubstr(c.error)));
    } else {
      EXPECT_THAT(lines(bf::LogLevel::Error), IsEmpty());
    }
    engine.destroy(&script->object());
    frames(1);
  }
}

// Beside the fixed "Fetch failed for unknown reason", the reason itself is logged on its own line.
TEST_F(RemoteSwitchTest, AFailedFetchLogsItsReason) {
  bf::test::TempDir dir;
  // Counting from 1, the opening brace, the quoted key, the colon and the space fill bytes 1 to 19
  // and `tru` bytes 20 to 22. Byte 23 is the closing brace where an `e` was due, which is the
  // position expected below.
  const auto broken = dir.write("broken.json", R"({"ShowAdsAndroid": tru})");
  // Two braces around 70,000 spaces make 70,002 bytes of valid JSON, so the size is the sole
  // ground for refusing it.
  const auto big = dir.write("big.json", "{" + std::string(70000, ' ') + "}");
  struct Case {
    const char* name;
    std::string url;  // empty: the bundled source in error mode
    std::string reason;
  };
  // The reasons are matched as parts of the line, since some end in text from the system or the
  // JSON parser. The refused case relies on no server listening on port 1 of the loopback address.
  const Case cases[] = {
      {"bundled error", "", "the bundled source is in error mode"},
      {"not JSON", "file://" + broken.string(), "file://" + broken.string() + ": not JSON at byte 23 ("},
      {"too large", "file://" + big.string(), ": the document is 70002 bytes, larger than the limit of 65536"},
      {"refused", "http://127.0.0.1:1/switches.json", "could not connect to http://127.0.0.1:1 (the connection was refused"},
      {"missing", "file://" + (dir.path() / "absent.json").string(), "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.log.take();
    if (c.url.empty()) {
      auto source = std::make_shared<BundledSource>(engine);
      source->setMode(BundledSource::Mode::Error);
      use(source);
    } else {
      std::string error;
      auto source = UrlSource::create(c.url, {}, error);
      ASSERT_NE(source, nullptr) << error;
      use(source);
    }
    startComponent();
    frames(2);
    ASSERT_TRUE(engine.mainThread().waitUntilIdle(std::chrono::seconds(10)));
    frames(2);
    EXPECT_THAT(lines(bf::LogLevel::Info), Contains("Fetch failed for unknown reason"));
    auto errors = lines(bf::LogLevel::Error);
    // Exactly one error line, checked before errors[0] is read.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], AllOf(StartsWith("Remote configuration fetch failed: "), HasSubstr(c.reason)));
    engine.destroy(&script->object());
    frames(1);
  }
}

TEST_F(RemoteSwitchTest, AThrottledFetchSaysUntilWhenAndChangesNothing) {
  // The source holds false while the stored switch is 1, so applying the value in spite of the
  // throttling would show as a 0.
  auto source = std::make_shared<BundledSource>(
      engine, std::map<std::string, bool>{{"ShowAdsAndroid", false}});
  source->setMode(BundledSource::Mode::Throttle);
  state.store.setInt("RemoteConfigCheck", 1);
  use(source);
  startComponent();
  frames(5);
  EXPECT_EQ(state.store.getInt("RemoteConfigCheck"), 1);
  EXPECT_THAT(lines(bf::LogLevel::Info), Contains(StartsWith("Fetch throttled until ")));
  EXPECT_THAT(lines(bf::LogLevel::Info), Not(Contains("Current Data:")));
}

TEST_F(RemoteSwitchTest, UnavailableDependenciesStopWithOneErrorLine) {
  auto source = std::make_shared<BundledSource>(
      engine, std::map<std::string, bool>{{"ShowAdsAndroid", true}});
  use(source);
  // The status belongs to the client that use() has just installed, and it must be set before the
  // component runs its dependency check in the frames below.
  client->setDependencyStatus(DependencyStatus::UnavailableMissing);
  startComponent();
  frames(5);
  EXPECT_EQ(script->dependencyStatus, DependencyStatus::UnavailableMissing);
  EXPECT_EQ(source->fetchesAsked(), 0);
  EXPECT_FALSE(state.store.has("RemoteConfigCheck"));
  // Not even the "configured and ready" line may appear: the component stops before that step.
  EXPECT_THAT(lines(bf::LogLevel::Info), IsEmpty());
  EXPECT_THAT(lines(bf::LogLevel::Error), ElementsAre(HasSubstr("UnavailableMissing")));
}

TEST_F(RemoteSwitchTest, WithoutAClientItSaysSoOnceAndLeavesTheSwitchAlone) {
  startComponent();
  frames(5);
  EXPECT_EQ(engine.services().find<RemoteConfig>(), nullptr) << "it makes no client of its own";
  EXPECT_FALSE(state.store.has("RemoteConfigCheck"));
  // Asked directly without a client, the fetch returns a faulted task that the caller can inspect.
  EXPECT_EQ(script->FetchDataAsync().state(), bf::remote::TaskState::Faulted);
  startComponent();  // a second one (the scene loaded again) adds no line
  frames(5);
  // The list covers both components, so one entry means that the second start stayed silent.
  EXPECT_THAT(lines(bf::LogLevel::Error),
              ElementsAre(AllOf(StartsWith("RemoteConfig_FB_Script on /RemoteConfig:"),
                                HasSubstr("no remote-configuration client"))));
}

TEST_F(RemoteSwitchTest, AFetchOverHttpWritesTheServersValue) {
  httplib::Server server;
  server.Get("/switches.json", [](const httplib::Request&, httplib::Response& res) {
    // The two platform keys disagree on purpose: reading ShowAdsIOS instead of ShowAdsAndroid
    // would leave the switch at 1.
    res.set_content(R"({"GameEasy":false,"ShowAdsAndroid":false,"ShowAdsIOS":true})",
                    "application/json");
  });
  // Binding before the thread starts makes the port known in time for the URL. Port choice is left
  // to the system, so parallel runs do not collide.
  int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  // listen_after_bind() blocks until stop() is called, so it needs a thread of its own.
  std::thread serving([&] { server.listen_after_bind(); });
  std::string error;
  auto source =
      UrlSource::create("http://127.0.0.1:" + std::to_string(port) + "/switches.json", {}, error);
  ASSERT_NE(source, nullptr) << error;
  state.store.setInt("RemoteConfigCheck", 1);
  use(source);
  startComponent();
  frames(2);  // the dependency check, then the fetch goes out
  ASSERT_TRUE(engine.mainThread().waitUntilIdle(std::chrono::seconds(10)));
  frames(2);
  EXPECT_EQ(state.store.getInt("RemoteConfigCheck"), 0);
  EXPECT_THAT(lines(bf::LogLevel::Info), Contains("Current Data:"));
  // The client goes first, while the server is still up. stop() then makes the listening call
  // return, and the join must come before the std::thread is destroyed, which would otherwise end
  // the process.
  engine.services().remove<RemoteConfig>();
  server.stop();
  serving.join();
}

}  // namespace
