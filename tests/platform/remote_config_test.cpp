// The remote-configuration client and its sources: fetch outcomes against a loopback HTTP server
// started here, servers that never answer or drip, file:// documents, the bundled source's modes,
// throttling, the cache expiry, activation and defaults, and continuations on the frame thread.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/services/remote_config.h"
#include "tests/support/silent_server.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace bf::remote;
using bf::test::SilentServer;
using ::testing::AllOf;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

// A cpp-httplib server on 127.0.0.1 and a free port, for the life of one test.
class LoopbackServer {
 public:
  LoopbackServer() = default;
  // Stopping here covers a test that returns early from an ASSERT: a std::thread destroyed while
  // still joinable ends the whole program.
  ~LoopbackServer() { stop(); }
  // Tests register their routes through this before calling start(), so the accept loop never runs
  // alongside a change to the routes.
  httplib::Server& server() { return server_; }
  // The port is bound on the calling thread and only the accept loop runs on the new one, so port_
  // is already set when the thread starts and url() can be used as soon as this returns.
  void start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] {
      // The server writes without MSG_NOSIGNAL; a client that hangs up early must not end the
      // test program. Its worker threads, started from here, inherit the mask.
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &set, nullptr);
      server_.listen_after_bind();
    });
    // stop() before the accept loop runs would be lost.
    for (auto until = std::chrono::steady_clock::now() + 5s;
         !server_.is_running() && std::chrono::steady_clock::now() < until;) {
      std::this_thread::sleep_for(1ms);
    }
  }
  // A thread that is not joinable means the server was never started or has already been stopped,
  // so a second call does nothing. The join returns once listen_after_bind() has come back, after
  // which no accept loop uses server_.
  void stop() {
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
  }
  // Meaningful only after start(); until then port_ is 0. The path must bring its own leading
  // slash.
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int port() const { return port_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

// Shared ground for the tests: one engine whose frames run the continuations, and a wall clock
// that moves only when a test moves it. Clients are locals of the test bodies, so they are gone
// before the engine they were given. Real time is used only to bound waits and to let other
// threads work.
class RemoteConfigTest : public ::testing::Test {
 protected:
  RemoteConfigTest() : engine(registry, log) { log.setEcho(false); }

  // The lambda reads wallNow through the fixture at each call, so a test can add to wallNow and a
  // client built earlier sees the new time. That is how throttling and cache expiry are tested
  // without waiting.
  RemoteConfig::Clock clock() {
    return [this] { return wallNow; };
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
  }
  // Runs frames until `done`, with a wall-clock bound that only stops a hang; the frames run.
  int framesUntil(const std::function<bool()>& done) {
    int frames = 0;
    const auto until = std::chrono::steady_clock::now() + 20s;
    // The condition is tested before each frame, so one that already holds runs no frame and gives
    // 0. Running into the 20 s bound returns like any other end, which is why callers check
    // afterwards that their continuation ran.
    while (!done() && std::chrono::steady_clock::now() < until) {
      frame();
      ++frames;
      // The pause leaves the fetching and serving threads time to work instead of spinning through
      // frames.
      std::this_thread::sleep_for(1ms);
    }
    return frames;
  }
  // A refused URL fails the test with the reason that create() wrote into `error`.
  std::shared_ptr<UrlSource> urlSource(const std::string& url, TransportOptions options = {}) {
    std::string error;
    auto source = UrlSource::create(url, options, error);
    EXPECT_TRUE(source) << error;
    return source;
  }

  // What the continuation saw, copied while it ran, so later calls such as activate() do not alter
  // it. If it never ran, `ran` stays false and `state` stays Running, which no expected state in
  // the tests equals.
  struct Outcome {
    bool ran = false;
    TaskState state = TaskState::Running;
    std::string error;
    ConfigInfo info;
  };
  // One fetch with a zero cache expiry, run to its continuation.
  Outcome fetchOnce(RemoteConfig& client) {
    Outcome out;
    // A zero expiry rules out an answer from the cache, so each call goes to the source unless the
    // client is throttled. The continuation writes into a local by reference, and the frames that
    // run it are driven just below, before the function returns.
    client.fetch(0s).continueWithOnMainThread([&](const FetchTask& t) {
      out.ran = true;
      out.state = t.state();
      // The error is read only from a faulted task; a completed one leaves the text empty.
      out.error = t.isFaulted() ? t.error() : "";
      out.info = client.info();
    });
    framesUntil([&] { return out.ran; });
    return out;
  }

  // The engine is constructed from the registry and the log, so both must stay declared above it:
  // members are built in this order and destroyed in reverse.
  bf::Registry registry;
  bf::Log log;
  bf::Engine engine;
  // A fixed start, so expected end times can be compared exactly and do not depend on the
  // machine's clock.
  WallClock::time_point wallNow = WallClock::time_point(std::chrono::seconds(1'700'000'000));
};

// Each path gets a new client, so no throttling, cache or activated value carries over from one
// case to the next. The default for ShowAdsAndroid is true, the opposite of what /switches sends:
// false after activating proves the document was applied, true that the default held.
TEST_F(RemoteConfigTest, HttpFetchOutcomes) {
  LoopbackServer http;
  auto& s = http.server();
  s.Get("/switches", [](const httplib::Request&, httplib::Response& r) {
    r.set_content(R"({"GameEasy":true,"ShowAdsAndroid":false,"ShowAdsIOS":true})",
                  "application/json");
  });
  s.Get("/empty-object", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("{}", "application/json");
  });
  s.Get("/html", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("<html>hi</html>", "text/html");
  });
  s.Get("/large", [](const httplib::Request&, httplib::Response& r) {
    // 17 characters, 4000 spaces and a closing brace make 4018 bytes of valid JSON, so with a
    // limit of 1024 only the size can make this fetch fail.
    r.set_content("{\"GameEasy\":false" + std::string(4000, ' ') + "}", "application/json");
  });
  s.Get("/large-chunked", [](const httplib::Request&, httplib::Response& r) {
    // A chunked answer carries no Content-Length, so the limit has to be noticed while the body
    // arrives. With 500 bytes a chunk, the third brings the total to 1500 and passes 1024; left
    // alone, the body would end at 8000 bytes, after 16 chunks.
    r.set_chunked_content_provider("application/json", [](size_t offset, httplib::DataSink& sink) {
      if (offset >= 8000) {
        sink.done();
        return true;
      }
      std::string chunk(500, ' ');
      sink.write(chunk.data(), chunk.size());
      return true;
    });
  });
  s.Get("/wrong-type", [](const httplib::Request&, httplib::Response& r) {
    r.set_content(R"({"GameEasy":false,"ShowAdsAndroid":"yes"})", "application/json");
  });
  s.Get("/array", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("[true]", "application/json");
  });
  s.Get("/busy", [](const httplib::Request&, httplib::Response& r) {
    r.status = 429;
    r.set_header("Retry-After", "120");
  });
  s.Get("/busy-unreadable", [](const httplib::Request&, httplib::Response& r) {
    r.status = 429;
    r.set_header("Retry-After", "soon");
  });
  s.Get("/busy-for", [](const httplib::Request& q, httplib::Response& r) {
    r.status = 429;
    // Sends back the query parameter, which the server has already URL-decoded, so one route can
    // serve every Retry-After value in the table of waits below.
    r.set_header("Retry-After", q.get_param_value("h"));
  });
  http.start();

  // One row of the table. A successful fetch is expected to carry the reason Invalid, and an empty
  // message marks a row with no failure text to check.
  struct Case {
    std::string path;
    TaskState state;
    LastFetchStatus status;
    FetchFailureReason reason;
    std::string message;  // part of the failure message
    bool showAds;         // ShowAdsAndroid after activating
  };
  std::vector<Case> cases = {
      {"/switches", TaskState::Completed, LastFetchStatus::Success, FetchFailureReason::Invalid, "",
       false},
      {"/empty-object", TaskState::Completed, LastFetchStatus::Success, FetchFailureReason::Invalid,
       "", true},
      {"/html", TaskState::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error, "not JSON",
       true},
      {"/large", TaskState::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error,
       "larger than the limit of 1024 bytes", true},
      {"/large-chunked", TaskState::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error,
       "larger than the limit of 1024 bytes", true},
      // A switch that is not true or false is passed over (TolerantDocuments): the default holds.
      {"/wrong-type", TaskState::Completed, LastFetchStatus::Success, FetchFailureReason::Invalid, "",
       true},
      {"/array", TaskState::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error,
       "expected an object of switches, found array", true},
      {"/nowhere", TaskState::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error,
       "answered HTTP 404", true},
      {"/busy", TaskState::Faulted, LastFetchStatus::Failure, FetchFailureReason::Throttled, "429",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TransportOptions options;
    options.maxBytes = 1024;
    RemoteConfig client(engine, urlSource(http.url(c.path), options), clock());
    client.setDefaults({{"GameEasy", false}, {"ShowAdsIOS", false}, {"ShowAdsAndroid", true}});
    Outcome out = fetchOnce(client);
    ASSERT_TRUE(out.ran);
    EXPECT_EQ(out.state, c.state);
    EXPECT_EQ(out.info.lastFetchStatus, c.status);
    EXPECT_EQ(out.info.lastFetchFailureReason, c.reason);
    if (!c.message.empty()) {
      EXPECT_THAT(out.error, HasSubstr(c.message));
      EXPECT_THAT(out.error, HasSubstr(http.url(c.path))) << "the reason names the source";
      EXPECT_EQ(out.info.lastFailureMessage, out.error);
    }
    // Activation follows the fetch, not the switches in it: /empty-object and /wrong-type still
    // activate, though ShowAdsAndroid keeps its default there. After a failed fetch there is
    // nothing to activate.
    EXPECT_EQ(client.activate(), c.state == TaskState::Completed);
    EXPECT_EQ(client.getValue("ShowAdsAndroid").asBool(), c.showAds);
    // By the time the continuation has run, the fetch must no longer count as background work, or
    // a wait for idle would go on after the result was delivered.
    EXPECT_EQ(engine.backgroundTasks(), 0);
  }

  // Throttling: until the time Retry-After gives, or a minute when it cannot be read.
  for (auto [path, seconds] : {std::pair{"/busy", 120}, std::pair{"/busy-unreadable", 60}}) {
    SCOPED_TRACE(path);
    RemoteConfig client(engine, urlSource(http.url(path)), clock());
    Outcome out = fetchOnce(client);
    // The comparison can be exact because wallNow stands still during the fetch: the end is the
    // client's own time plus 120 s, or plus 60 s for the header that cannot be read.
    EXPECT_EQ(out.info.throttledEndTime, wallNow + std::chrono::seconds(seconds));
    EXPECT_THAT(out.error, HasSubstr("throttled until " +
                                     dateTimeText(wallNow + std::chrono::seconds(seconds))));
  }

  // A server's Retry-After is believed for a day at most, and a date in it is measured against
  // the client's own clock (here years before the machine's): neither a number too large for any
  // conversion nor a clock that differs turns throttling off or makes it last for ever.
  auto httpDate = [](WallClock::time_point t) {
    std::time_t secs = WallClock::to_time_t(t);
    std::tm utc{};
    // HTTP dates are given in GMT, so the time is broken down as UTC rather than in the machine's
    // zone.
    gmtime_r(&secs, &utc);
    char text[64];
    // Each %%20 comes out of strftime as a literal %20, because the text travels in a query
    // string; the server turns it back into spaces before it goes into the header.
    std::strftime(text, sizeof text, "%a,%%20%d%%20%b%%20%Y%%20%H:%M:%S%%20GMT", &utc);
    return std::string(text);
  };
  // The values sit on both sides of the limit: a day is 86400 s, so 86401 is cut to 24 h while
  // 86399 is kept. A date 90 s ahead of the client's clock waits 90 s, and one 90 s behind it
  // waits 0 s rather than a negative time.
  const std::vector<std::pair<std::string, std::chrono::seconds>> waits = {
      {"99999999999999999999", 24h},
      {"86401", 24h},
      {"86399", 86399s},
      {"0", 0s},
      {httpDate(wallNow + 90s), 90s},
      {httpDate(wallNow - 90s), 0s},
      {"Fri,%2031%20Dec%209999%2023:59:59%20GMT", 24h},
  };
  for (const auto& [header, wait] : waits) {
    SCOPED_TRACE(header);
    RemoteConfig client(engine, urlSource(http.url("/busy-for?h=" + header)), clock());
    Outcome out = fetchOnce(client);
    EXPECT_EQ(out.info.lastFetchFailureReason, FetchFailureReason::Throttled);
    // Even a wait of zero is reported as Throttled; its end time is then simply the present moment
    // of the client's clock.
    EXPECT_EQ(out.info.throttledEndTime, wallNow + wait);
  }
}

// Keys the game does not read are passed over; a switch it reads (one with a default) that is not
// true or false is passed over with one error line naming it, and keeps the value it had; the
// others apply.
TEST_F(RemoteConfigTest, TolerantDocuments) {
  bf::test::TempDir dir;
  struct Case {
    const char* document;
    bool showAds;       // ShowAdsAndroid after activating
    bool gameEasy;      // GameEasy after activating
    const char* error;  // the error line, or empty
  };
  // In order, on one client: each activation starts from the one before.
  const Case cases[] = {
      {R"({"ShowAdsAndroid": false, "minVersion": "2", "Layout": {"rows": [1, 2]}})", false, false, ""},
      {R"({"ShowAdsAndroid": "yes", "GameEasy": true})", false, true,
       R"(: "ShowAdsAndroid" is the string "yes", not true or false; it is ignored and the other switches apply)"},
      {R"({"ShowAdsAndroid": true, "GameEasy": 1})", true, true,
       R"(: "GameEasy" is the number 1, not true or false; it is ignored and the other switches apply)"},
      {R"({"minVersion": 2})", true, false, ""},
  };
  RemoteConfig client(engine, urlSource("file://" + (dir.path() / "switches.json").string()), clock());
  client.setDefaults({{"GameEasy", false}, {"ShowAdsIOS", false}, {"ShowAdsAndroid", true}});
  // Each row depends on those before it. The first sets ShowAdsAndroid to false; the second's
  // "yes" is passed over, so false stays although the default is true, and GameEasy becomes true.
  // The third turns ShowAdsAndroid back to true and passes over GameEasy's 1, which keeps true.
  // The fourth names neither switch, so both return to their defaults, true and false.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    dir.write("switches.json", c.document);
    // Empties the log, so the lines collected after activating belong to this row alone.
    log.take();
    Outcome out = fetchOnce(client);
    EXPECT_EQ(out.state, TaskState::Completed) << out.error;
    EXPECT_TRUE(client.activate());
    EXPECT_EQ(client.getValue("ShowAdsAndroid").asBool(), c.showAds);
    EXPECT_EQ(client.getValue("GameEasy").asBool(), c.gameEasy);
    // Collected after both the fetch and the activation, so an error line counts whichever of the
    // two steps wrote it, and a second line for the same switch would fail the size check.
    std::vector<std::string> errors;
    for (const auto& l : log.take()) {
      if (l.level == bf::LogLevel::Error) errors.push_back(l.text);
    }
    if (*c.error) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_THAT(errors[0], AllOf(::testing::StartsWith("remote configuration: file://"), HasSubstr(c.error)));
    } else {
      EXPECT_THAT(errors, ::testing::IsEmpty());
    }
  }

  // With nothing activated before, the passed-over switch reads its default and says it was passed over.
  RemoteConfig fresh(engine, urlSource("file://" + (dir.path() / "switches.json").string()), clock());
  fresh.setDefaults({{"ShowAdsAndroid", true}});
  dir.write("switches.json", R"({"ShowAdsAndroid": "false"})");
  fetchOnce(fresh);
  fresh.activate();
  // The string "false" must not be read as the boolean false: the switch stays true from its
  // default, and ignoredRemote describes the value that was passed over.
  ConfigValue v = fresh.getValue("ShowAdsAndroid");
  EXPECT_EQ(v.source, ConfigValue::Source::Default);
  EXPECT_TRUE(v.asBool());
  EXPECT_EQ(v.ignoredRemote, R"(the string "false")");
}

// The server allows a new request after 30 s. At 29 s the client must fail the fetch by itself,
// without sending anything; at 31 s it must ask again and succeed.
TEST_F(RemoteConfigTest, AThrottledClientAsksAgainOnlyAfterTheTimeItWasGiven) {
  LoopbackServer http;
  // Atomic because the handler counts on a server thread while the test reads the count on its
  // own.
  std::atomic<int> asked{0};
  http.server().Get("/s", [&](const httplib::Request&, httplib::Response& r) {
    if (++asked == 1) {
      r.status = 429;
      r.set_header("Retry-After", "30");
    } else {
      r.set_content(R"({"ShowAdsAndroid":true})", "application/json");
    }
  });
  http.start();
  RemoteConfig client(engine, urlSource(http.url("/s")), clock());
  EXPECT_EQ(fetchOnce(client).info.lastFetchFailureReason, FetchFailureReason::Throttled);
  wallNow += 29s;
  Outcome again = fetchOnce(client);
  EXPECT_EQ(again.state, TaskState::Faulted);
  EXPECT_EQ(again.info.lastFetchFailureReason, FetchFailureReason::Throttled);
  EXPECT_THAT(again.error, HasSubstr("throttled until"));
  EXPECT_EQ(asked.load(), 1) << "a throttled fetch is not sent";
  wallNow += 2s;
  EXPECT_EQ(fetchOnce(client).state, TaskState::Completed);
  EXPECT_EQ(asked.load(), 2);
}

// The fetch must time out on its own while the caller goes on running frames; a fetch that blocked
// the frame thread would leave the frame count at one or less.
TEST_F(RemoteConfigTest, AServerThatNeverAnswersFailsAfterTheTimeOutWhileFramesRun) {
  SilentServer silent;
  TransportOptions options;
  options.readTimeoutSeconds = 0.2;
  RemoteConfig client(engine, urlSource(silent.url(), options), clock());
  bool ran = false;
  std::string error;
  client.fetch(0s).continueWithOnMainThread([&](const FetchTask& t) {
    ran = true;
    error = t.error();
  });
  bool pendingWhileWaiting = true;
  const int frames = framesUntil([&] {
    // Looked at before every frame, and `&=` makes a single wrong reading stick. The check stops
    // once the continuation has run, since the status is then Failure.
    if (!ran) pendingWhileWaiting &= client.info().lastFetchStatus == LastFetchStatus::Pending;
    return ran;
  });
  ASSERT_TRUE(ran);
  EXPECT_GT(frames, 1) << "frames ran while the fetch waited";
  EXPECT_TRUE(pendingWhileWaiting);
  EXPECT_THAT(error, HasSubstr("no answer within 0.2 s (read time-out)"));
  EXPECT_EQ(client.info().lastFetchStatus, LastFetchStatus::Failure);
}

TEST_F(RemoteConfigTest, AServerThatDripsIsCutOffByTheTotalTimeOut) {
  SilentServer dripping;
  dripping.drip();
  TransportOptions options;
  // The read time-out is far longer than the total one, so it cannot be what ends this fetch; the
  // total of 0.3 s has to.
  options.readTimeoutSeconds = 5;
  options.totalTimeoutSeconds = 0.3;
  RemoteConfig client(engine, urlSource(dripping.url(), options), clock());
  Outcome out = fetchOnce(client);
  ASSERT_TRUE(out.ran);
  EXPECT_THAT(out.error, HasSubstr("no complete answer within 0.3 s (total time-out)"));
}

TEST_F(RemoteConfigTest, ConnectionFailuresAreReportedNotThrown) {
  LoopbackServer plain;
  plain.server().Get("/s", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("{}", "application/json");
  });
  plain.start();
  const int closedPort = [] {
    SilentServer s;  // a port that was just free
    // Cuts the fixed prefix off the URL to leave the port number. The server is destroyed when the
    // lambda returns, so nothing listens on that port when the first case connects to it.
    return std::stoi(s.url().substr(std::string("http://127.0.0.1:").size()));
  }();
  struct Case {
    std::string url;
    std::string message;
  };
  std::vector<Case> cases = {
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/s", "could not connect"},
      // TLS spoken to a plain HTTP server.
      {"https://127.0.0.1:" + std::to_string(plain.port()) + "/s", "TLS"},
  };
  // The TLS case has no meaning without HTTPS support, so the test stops here if the library lacks
  // it.
  ASSERT_TRUE(httpsAvailable()) << "Debian's cpp-httplib is built with OpenSSL";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    RemoteConfig client(engine, urlSource(c.url), clock());
    Outcome out = fetchOnce(client);
    EXPECT_EQ(out.state, TaskState::Faulted);
    EXPECT_THAT(out.error, HasSubstr(c.message));
  }
}

TEST_F(RemoteConfigTest, SyncWaitsUntilTheResultIsHandedToTheFrame) {
  LoopbackServer http;
  http.server().Get("/s", [](const httplib::Request&, httplib::Response& r) {
    r.set_content(R"({"ShowAdsAndroid":false})", "application/json");
  });
  http.start();
  RemoteConfig client(engine, urlSource(http.url("/s")), clock());
  FetchTask task = client.fetch(0s);
  bool onFrameThread = false;
  const auto frameThread = std::this_thread::get_id();
  task.continueWithOnMainThread(
      [&](const FetchTask&) { onFrameThread = std::this_thread::get_id() == frameThread; });
  // Waits for the background work only and runs no frame. The task is therefore still Running
  // afterwards, and it takes the next frame to end it and call the continuation.
  ASSERT_TRUE(engine.mainThread().waitUntilIdle(10'000ms));
  EXPECT_EQ(engine.backgroundTasks(), 0);
  EXPECT_EQ(task.state(), TaskState::Running) << "handed over, not yet run";
  frame();
  EXPECT_EQ(task.state(), TaskState::Completed);
  // Also shows that the continuation ran at all, since the flag starts false and is set nowhere
  // else.
  EXPECT_TRUE(onFrameThread);
}

TEST_F(RemoteConfigTest, AClientDestroyedMidFetchDropsItQuietly) {
  SilentServer silent;
  TransportOptions options;
  // Long enough that a destructor which waited for the read to time out would hold the test up for
  // half a minute.
  options.readTimeoutSeconds = 30;
  bool ran = false;
  auto held = std::make_shared<int>(0);  // held by the continuation alone
  {
    RemoteConfig client(engine, urlSource(silent.url(), options), clock());
    client.fetch(0s).continueWithOnMainThread([&ran, held](const FetchTask&) { ran = true; });
    EXPECT_EQ(engine.backgroundTasks(), 1);
  }  // stops the connection rather than waiting out the read time-out
  EXPECT_EQ(engine.backgroundTasks(), 0);
  // Gives a continuation that had been queued in spite of the destruction several frames in which
  // to show itself.
  frame(3);
  EXPECT_FALSE(ran);
  // The lambda holds its own copy of the pointer, so the count stays above 1 for as long as the
  // continuation exists anywhere.
  EXPECT_EQ(held.use_count(), 1) << "the task that never ended is freed with its continuation";
}

// Stopping a fetch closes its socket, which may be mid-write: a write to a closed socket raises
// SIGPIPE, which would end the game. Many quick stops give the race its chances.
TEST_F(RemoteConfigTest, StoppingFetchesMidRequestNeverKillsTheProgram) {
  SilentServer silent;
  for (int i = 0; i < 100; ++i) {
    RemoteConfig client(engine, urlSource(silent.url()), clock());
    client.fetch(0s);
    // Varies the moment of the stop: even rounds destroy the client at once, odd ones after 0 to
    // 300 microseconds. Round 13, for example, sleeps 50 * 6 = 300, and round 7 sleeps 0.
    if (i % 2) std::this_thread::sleep_for(std::chrono::microseconds(50 * (i % 7)));
  }
  EXPECT_EQ(engine.backgroundTasks(), 0);
}

TEST_F(RemoteConfigTest, FileDocuments) {
  bf::test::TempDir dir;
  dir.write("ok.json", R"({"ShowAdsAndroid": false, "GameEasy": true})");
  dir.write("broken.json", R"({"ShowAdsAndroid": fals)");
  // 2002 bytes of valid JSON, so only the size limit can reject it.
  dir.write("big.json", "{" + std::string(2000, ' ') + "}");
  // Written only to make "sub" a directory, for the case where the path exists but cannot be read
  // as a file.
  dir.write("sub/keep", "");
  struct Case {
    std::string file;
    std::string message;  // empty: success
  };
  std::vector<Case> cases = {
      {"ok.json", ""},
      {"broken.json", "not JSON"},
      {"big.json", "larger than the limit of 1024"},
      {"absent.json", "No such file or directory"},
      {"sub", "cannot read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TransportOptions options;
    options.maxBytes = 1024;
    RemoteConfig client(engine, urlSource("file://" + (dir.path() / c.file).string(), options),
                        clock());
    Outcome out = fetchOnce(client);
    if (c.message.empty()) {
      EXPECT_EQ(out.state, TaskState::Completed);
      client.activate();
      EXPECT_FALSE(client.getValue("ShowAdsAndroid").asBool());
      EXPECT_TRUE(client.getValue("GameEasy").asBool());
    } else {
      EXPECT_EQ(out.state, TaskState::Faulted);
      EXPECT_THAT(out.error, HasSubstr(c.message));
    }
  }
}

// Checks only how a source is created. Nothing is fetched, so the hosts need not exist. Each
// refusal must name both the fault and the whole URL, so that a mistyped setting can be found from
// the message.
TEST_F(RemoteConfigTest, UrlsThatCannotBeFetchedAreRefusedWithTheReason) {
  struct Case {
    std::string url;
    std::string message;
  };
  std::vector<Case> cases = {
      {"ftp://example.com/s.json", "unsupported scheme \"ftp\""},
      {"example.com/s.json", "not an absolute URL"},
      {"http://", "no host"},
      {"http://:80/", "no host"},
      {"http://host:99999/", "port \"99999\""},
      {"http://host:x/", "port \"x\""},
      {"http://user@host/", "credentials"},
      {"http://a b/", "space or control"},
      {"file://relative/path", "absolute path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    std::string error;
    EXPECT_FALSE(UrlSource::create(c.url, {}, error));
    EXPECT_THAT(error, HasSubstr(c.message));
    EXPECT_THAT(error, HasSubstr(c.url));
  }
  std::string error;
  // These show what must stay accepted: a scheme in capitals, a port with query and fragment, an
  // IPv6 host in brackets whose colons are not taken for the port's, and an absolute file path
  // with an empty host.
  EXPECT_TRUE(UrlSource::create("HTTPS://example.com:8443/a/b?c=d#e", {}, error)) << error;
  EXPECT_TRUE(UrlSource::create("http://[::1]:8080", {}, error)) << error;
  EXPECT_TRUE(UrlSource::create("file:///etc/brackenfell/switches.json", {}, error)) << error;
  EXPECT_TRUE(makeSource("bundled", engine, {}, {}, error));
  EXPECT_TRUE(makeSource("", engine, {}, {}, error));
  EXPECT_FALSE(makeSource("gopher://x", engine, {}, {}, error));
}

// Runs each mode with a new source and client and checks when the answer comes as well as what it
// is. Three modes answer in the next frame; Slow must hold back for its 2 s and not answer a frame
// early.
TEST_F(RemoteConfigTest, TheBundledSourceModes) {
  struct Case {
    BundledSource::Mode mode;
    TaskState state;
    FetchFailureReason reason;
    double seconds;  // real seconds before the answer
  };
  std::vector<Case> cases = {
      {BundledSource::Mode::Ok, TaskState::Completed, FetchFailureReason::Invalid, 0},
      {BundledSource::Mode::Error, TaskState::Faulted, FetchFailureReason::Error, 0},
      {BundledSource::Mode::Throttle, TaskState::Faulted, FetchFailureReason::Throttled, 0},
      {BundledSource::Mode::Slow, TaskState::Completed, FetchFailureReason::Invalid, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    auto bundled = std::make_shared<BundledSource>(
        engine, std::map<std::string, bool>{{"ShowAdsAndroid", false}});
    bundled->setMode(c.mode);
    // Set for every mode, but only Slow is expected to heed it; the others have 0 seconds in the
    // table.
    bundled->setSlowSeconds(2);
    RemoteConfig client(engine, bundled, clock());
    Outcome out;
    client.fetch(0s).continueWithOnMainThread([&](const FetchTask& t) {
      out.ran = true;
      out.state = t.state();
      out.info = client.info();
    });
    EXPECT_EQ(engine.backgroundTasks(), 0) << "in-process: nothing for sync to wait for";
    const double due = engine.time().realtimeSinceStartup + c.seconds;
    // The small tolerance keeps rounding in the clock from adding one more pass at the due time,
    // in which the answer would arrive and trip the assertion. With 0 seconds the loop is not
    // entered, and the single frame after it must bring the answer.
    while (engine.time().realtimeSinceStartup + 1e-9 < due) {
      frame();
      ASSERT_FALSE(out.ran) << "answered before its time";
    }
    frame();
    ASSERT_TRUE(out.ran) << "answered in the frame after its time";
    EXPECT_EQ(out.state, c.state);
    EXPECT_EQ(out.info.lastFetchFailureReason, c.reason);
    if (c.mode == BundledSource::Mode::Throttle) {
      // With no time given by a server, the end is one minute after the client's clock.
      EXPECT_EQ(out.info.throttledEndTime, wallNow + 60s);
    }
  }

  BundledSource source(engine);
  EXPECT_TRUE(source.set("GameEasy", std::string_view("true")));
  // Text other than "true" and "false" is refused and changes nothing: GameEasy keeps the true it
  // was given just before, and ShowAdsIOS is not added.
  EXPECT_FALSE(source.set("GameEasy", std::string_view("1")));
  EXPECT_FALSE(source.set("ShowAdsIOS", std::string_view("maybe")));
  EXPECT_EQ(source.values(), (std::map<std::string, bool>{{"GameEasy", true}}));
  source.unset("GameEasy");
  EXPECT_TRUE(source.values().empty());
  EXPECT_EQ(BundledSource::parseMode("throttle"), BundledSource::Mode::Throttle);
  EXPECT_FALSE(BundledSource::parseMode("fast"));
}

// The slow fetch is started first and the quick one overtakes it. When the quick one ends, the
// status must still be Pending because the slow one is outstanding; only the last to end may show
// Success.
TEST_F(RemoteConfigTest, AFetchThatEndsWhileAnotherIsInFlightSeesPending) {
  auto bundled = std::make_shared<BundledSource>(
      engine, std::map<std::string, bool>{{"ShowAdsAndroid", true}});
  RemoteConfig client(engine, bundled, clock());
  bundled->setMode(BundledSource::Mode::Slow);
  bundled->setSlowSeconds(1);
  std::vector<std::string> seen;
  client.fetch(0s).continueWithOnMainThread([&](const FetchTask&) {
    seen.push_back(std::string("slow:") + lastFetchStatusName(client.info().lastFetchStatus));
  });
  // The mode counts when a fetch is started: changing it now leaves the first fetch slow and makes
  // only the next one quick.
  bundled->setMode(BundledSource::Mode::Ok);
  client.fetch(0s).continueWithOnMainThread([&](const FetchTask&) {
    seen.push_back(std::string("quick:") + lastFetchStatusName(client.info().lastFetchStatus));
  });
  framesUntil([&] { return seen.size() == 2; });
  EXPECT_EQ(seen, (std::vector<std::string>{"quick:Pending", "slow:Success"}));
}

TEST_F(RemoteConfigTest, TheCacheExpiryDecidesWhetherTheSourceIsAsked) {
  auto bundled = std::make_shared<BundledSource>(engine);
  RemoteConfig client(engine, bundled, clock());
  // `state` doubles as the flag for the end of the wait, since a task that has ended is never
  // Running.
  auto fetch = [&](std::chrono::duration<double> expiry) {
    TaskState state = TaskState::Running;
    client.fetch(expiry).continueWithOnMainThread([&](const FetchTask& t) { state = t.state(); });
    framesUntil([&] { return state != TaskState::Running; });
    return state;
  };
  EXPECT_EQ(fetch(0s), TaskState::Completed);
  const auto firstFetchTime = client.info().fetchTime;
  EXPECT_EQ(firstFetchTime, wallNow);
  wallNow += 10s;
  EXPECT_EQ(fetch(0s), TaskState::Completed);
  EXPECT_EQ(bundled->fetchesAsked(), 2) << "zero expiry always asks";
  wallNow += 10s;
  // The last real fetch was 10 s ago, less than the hour allowed, so the task completes without
  // the source being asked and fetchTime stays at that earlier fetch.
  EXPECT_EQ(fetch(1h), TaskState::Completed);
  EXPECT_EQ(bundled->fetchesAsked(), 2) << "younger than the expiry: from the cache";
  EXPECT_EQ(client.info().fetchTime, firstFetchTime + 10s);
  wallNow += 2h;
  // The stored values are now 2 h and 10 s old, past the hour, so the source is asked a third
  // time.
  EXPECT_EQ(fetch(1h), TaskState::Completed);
  EXPECT_EQ(bundled->fetchesAsked(), 3);
}

TEST_F(RemoteConfigTest, DefaultsApplyUntilFetchedValuesAreActivated) {
  auto bundled = std::make_shared<BundledSource>(
      engine, std::map<std::string, bool>{{"ShowAdsAndroid", false}, {"GameEasy", true}});
  RemoteConfig client(engine, bundled, clock());
  client.setDefaults({{"GameEasy", false}, {"ShowAdsIOS", false}, {"ShowAdsAndroid", true}});
  EXPECT_TRUE(client.getValue("ShowAdsAndroid").asBool());
  EXPECT_EQ(client.getValue("ShowAdsAndroid").source, ConfigValue::Source::Default);
  EXPECT_FALSE(client.activate()) << "nothing fetched yet";
  EXPECT_EQ(client.info().lastFetchStatus, LastFetchStatus::NoFetchYet);
  EXPECT_EQ(fetchOnce(client).state, TaskState::Completed);
  // Fetching alone changes no value that is read; the new set takes effect only at activate(), so
  // switches do not change under a running game.
  EXPECT_TRUE(client.getValue("ShowAdsAndroid").asBool()) << "fetched, not yet activated";
  EXPECT_TRUE(client.activate());
  EXPECT_FALSE(client.activate()) << "nothing new";
  EXPECT_FALSE(client.getValue("ShowAdsAndroid").asBool());
  EXPECT_EQ(client.getValue("ShowAdsAndroid").source, ConfigValue::Source::Remote);
  EXPECT_FALSE(client.getValue("ShowAdsIOS").asBool());
  EXPECT_EQ(client.getValue("ShowAdsIOS").source, ConfigValue::Source::Default);
  EXPECT_EQ(client.getValue("Unknown").source, ConfigValue::Source::Static);
  EXPECT_FALSE(client.getValue("Unknown").asBool());

  // The next document replaces the whole set: a key it lacks falls back to its default.
  bundled->unset("ShowAdsAndroid");
  fetchOnce(client);
  client.activate();
  EXPECT_TRUE(client.getValue("ShowAdsAndroid").asBool());
  EXPECT_EQ(client.getValue("ShowAdsAndroid").source, ConfigValue::Source::Default);

  // Boxed values convert more loosely than fetched documents are read: here the number 1 and the
  // strings "TRUE" and "1" count as true, while "yes" and null count as false.
  struct Boxed {
    bf::remote::Json value;
    bool asBool;
  };
  for (const Boxed& b : std::vector<Boxed>{{true, true},
                                           {false, false},
                                           {1, true},
                                           {0.0, false},
                                           {"TRUE", true},
                                           {"1", true},
                                           {"yes", false},
                                           {nullptr, false}}) {
    SCOPED_TRACE(b.value.dump());
    // The outer parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas inside them would split the macro's arguments.
    EXPECT_EQ((ConfigValue{b.value, ConfigValue::Source::Default, {}}.asBool()), b.asBool);
  }
}

// Code after continueWithOnMainThread() can rely on the continuation not having run yet, whether
// the task is still open or has already ended. The same task takes more than one continuation.
TEST_F(RemoteConfigTest, ContinuationsRunInALaterFrameNeverInsideTheCall) {
  RemoteConfig client(engine, std::make_shared<BundledSource>(engine), clock());
  client.setDependencyStatus(DependencyStatus::UnavailableMissing);
  DependencyTask check = client.checkAndFixDependencies();
  std::vector<std::string> ran;
  check.continueWithOnMainThread(
      [&](const DependencyTask& t) { ran.push_back(dependencyStatusName(t.result())); });
  EXPECT_TRUE(ran.empty());
  frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"UnavailableMissing"}));
  // Attached to a task that has already ended: still not inside the call.
  check.continueWithOnMainThread([&](const DependencyTask&) { ran.push_back("late"); });
  EXPECT_EQ(ran.size(), 1u);
  frame();
  EXPECT_EQ(ran.back(), "late");
}

}  // namespace
