#pragma once
// The remote-configuration client: defaults, fetch with a cache expiry, activation, values read
// as booleans, the last fetch's status, failure reason, throttled-until time and fetch time, and
// a dependency check, as a real client has them. Its tasks' continuations run on the frame thread
// (through the engine's main-thread queue), never inside the call that started the task.
//
// The client is a service of the engine (services.h). Where values come from is a RemoteSource,
// the transport's interface (a browser build's fetch would be another):
// - UrlSource fetches a JSON document of switches, an object of booleans such as
//   {"GameEasy":false,"ShowAdsAndroid":true,"ShowAdsIOS":true}, from an http://, https:// or
//   file:// URL on a background thread, with connect, read and total time-outs and a size limit.
//   An HTTP 429 answer is throttling, until the time its Retry-After gives. Anything else that is
//   not such a document fails the fetch with a reason that names the URL and what was wrong.
// - BundledSource is in-process: values and a behaviour (ok, error, throttle, slow) that the
//   drive protocol's `remote set/unset/mode` change. It answers on the frame, in frame time, so a
//   drive script replays identically. It is the game's default source.
//
// No frame ever waits on the network. Background fetches count as the engine's background tasks
// until their result is in the main-thread queue, which the drive's `sync` waits for.
#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace bf {
class Engine;
}

namespace bf::remote {

using Json = nlohmann::json;
using WallClock = std::chrono::system_clock;

// --- tasks ---------------------------------------------------------------------------------------

enum class TaskState { Running, Completed, Faulted, Cancelled };

namespace detail {
template <class T>
struct TaskShared {
  TaskState state = TaskState::Running;
  T result{};
  std::string error;
  std::vector<std::function<void()>> continuations;
  Engine* engine = nullptr;
};
void postToFrame(Engine& engine, std::function<void()> fn);
}  // namespace detail

// The handle of an asynchronous operation of the client. Frame thread only.
template <class T>
class Task {
 public:
  Task() = default;
  TaskState state() const { return shared_ ? shared_->state : TaskState::Cancelled; }
  bool isCompleted() const { return state() != TaskState::Running; }  // ended, in any way
  bool isFaulted() const { return state() == TaskState::Faulted; }
  bool isCanceled() const { return state() == TaskState::Cancelled; }
  const T& result() const { return shared_->result; }
  // Why the task faulted.
  const std::string& error() const { return shared_->error; }

  // Runs `fn` on the frame thread once the task has ended: in the frame step that ends it, or,
  // when it has already ended, in the next frame. Never inside this call.
  void continueWithOnMainThread(std::function<void(const Task&)> fn) {
    if (!shared_ || !fn) return;
    if (shared_->state == TaskState::Running) {
      // Held by the task itself, so it refers back weakly: a task that never ends frees.
      shared_->continuations.push_back([weak = std::weak_ptr(shared_), fn = std::move(fn)] {
        Task task;
        task.shared_ = weak.lock();
        if (task.shared_) fn(task);
      });
    } else {
      detail::postToFrame(*shared_->engine, [task = *this, fn = std::move(fn)] { fn(task); });
    }
  }

  // The client's side: makes a running task, and ends it (runs its continuations now).
  static Task start(Engine& engine) {
    Task t;
    t.shared_ = std::make_shared<detail::TaskShared<T>>();
    t.shared_->engine = &engine;
    return t;
  }
  void finish(TaskState state, T result = {}, std::string error = {}) const {
    if (!shared_ || shared_->state != TaskState::Running) return;
    shared_->state = state;
    shared_->result = std::move(result);
    shared_->error = std::move(error);
    auto continuations = std::move(shared_->continuations);
    shared_->continuations.clear();
    for (auto& c : continuations) c();
  }

 private:
  std::shared_ptr<detail::TaskShared<T>> shared_;
};

// --- the client's types --------------------------------------------------------------------------

// What the dependency check reports. On the desktop everything the client needs is built in.
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdaterequired,
  UnavailableOther,
};
const char* dependencyStatusName(DependencyStatus status);  // "Available", "UnavailableOther", ...

// NoFetchYet until a fetch ends; Pending while any fetch is in flight.
enum class LastFetchStatus { NoFetchYet, Success, Failure, Pending };
// Invalid: no failure has happened yet.
enum class FetchFailureReason { Invalid, Throttled, Error };
const char* lastFetchStatusName(LastFetchStatus status);
const char* fetchFailureReasonName(FetchFailureReason reason);

struct ConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::NoFetchYet;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
  std::string lastFailureMessage;            // why the last failed fetch failed, naming the source
  WallClock::time_point throttledEndTime{};  // fetches before this fail at once, unasked
  WallClock::time_point fetchTime{};         // of the last successful fetch
};

// A value read through the client: the activated remote value, else the default, else none.
struct ConfigValue {
  enum class Source { Static, Default, Remote };
  Json value;  // null when Static
  Source source = Source::Static;
  // Not Remote although the activated document had the key, with a value that is not true or
  // false (what it was, as in SourceAnswer::mistyped): the caller may keep what it had.
  std::string ignoredRemote;
  // true/false as themselves; numbers: not 0; strings: "true" or "1" (any case for "true").
  bool asBool() const;
  std::string asString() const;
};

// The platform's date-and-time text of a wall-clock time: "2024-12-24 04:10:00 UTC".
std::string dateTimeText(WallClock::time_point t);

// --- sources -------------------------------------------------------------------------------------

// The longest a server's throttling is believed: a Retry-After past it (a typo, a hostile server)
// would otherwise switch fetching off for good.
constexpr double kMaxThrottleSeconds = 24 * 60 * 60;

// One source's answer to one fetch.
struct SourceAnswer {
  enum class Kind { Values, Error, Throttled };
  Kind kind = Kind::Error;
  std::map<std::string, bool> values;  // Values
  // Values: members of the document that are not true or false, by key, as "the string \"yes\"";
  // passed over, the others apply.
  std::map<std::string, std::string> mistyped;
  std::string where;                   // Values: the source, for messages
  std::string error;                   // Error and Throttled: what happened, naming the source
  double retryAfterSeconds = 0.0;      // Throttled, 0 to kMaxThrottleSeconds
  // Throttled by an HTTP date: the time it names, measured against the client's own clock when
  // the answer arrives (so a server's clock or the transport's never decides how long).
  std::optional<std::time_t> retryAtDate;

  static SourceAnswer ok(std::map<std::string, bool> values);
  static SourceAnswer failed(std::string error);
  static SourceAnswer throttled(double retryAfterSeconds, std::string error);
  static SourceAnswer throttledUntil(std::time_t date, std::string error);
};

class RemoteSource {
 public:
  virtual ~RemoteSource() = default;
  // Starts one fetch; `done` is called exactly once with its answer. A background source calls
  // it from its own thread, at any time; a frame source calls it on the frame thread, in a later
  // frame (never inside fetch()).
  virtual void fetch(std::function<void(SourceAnswer)> done) = 0;
  // Whether done comes from a background thread (so the fetch counts for `sync`).
  virtual bool background() const = 0;
  // For messages: the URL, or "the bundled source".
  virtual std::string describe() const = 0;
};

struct TransportOptions {
  double connectTimeoutSeconds = 5.0;
  double readTimeoutSeconds = 10.0;        // each wait for data
  double totalTimeoutSeconds = 20.0;       // the whole fetch, however the server drips
  size_t maxBytes = 64 * 1024;             // larger documents fail
  double defaultRetryAfterSeconds = 60.0;  // a 429 without a readable Retry-After
};

// Reads a document of switches: JSON, an object, within maxBytes; its boolean members are the
// values, any other member is passed over (listed in `mistyped`). `where` names the source in
// the error.
SourceAnswer parseSwitchDocument(std::string_view text, const std::string& where, size_t maxBytes);

// Fetches from an http://, https:// or file:// URL on background threads. Its destructor stops
// fetches in flight (closing their connections) and waits for its threads: at once for a fetch
// that is reading, at most the connect time-out for one still connecting (cpp-httplib cannot
// interrupt a connect).
class UrlSource : public RemoteSource {
 public:
  // Null, with the reason, for a URL that is not absolute http, https or file (file:///abs/path),
  // or https when this build has no TLS support.
  static std::shared_ptr<UrlSource> create(const std::string& url, TransportOptions options,
                                           std::string& error);
  ~UrlSource() override;

  void fetch(std::function<void(SourceAnswer)> done) override;
  bool background() const override { return true; }
  std::string describe() const override { return url_; }

  struct Impl;

 private:
  UrlSource() = default;
  std::string url_;
  std::unique_ptr<Impl> impl_;
};

// Whether this build can fetch https:// (cpp-httplib compiled with OpenSSL).
bool httpsAvailable();

// The in-process source (drive: `remote set KEY VALUE`, `remote unset KEY`, `remote mode M`).
// Its answer is fixed when a fetch asks and handed over in the next frame; in slow mode only
// once `slowSeconds` of the engine's real time have passed.
class BundledSource : public RemoteSource {
 public:
  enum class Mode { Ok, Error, Throttle, Slow };
  static std::optional<Mode> parseMode(std::string_view name);  // "ok", "error", "throttle", "slow"

  BundledSource(Engine& engine, std::map<std::string, bool> values = {});

  void set(const std::string& key, bool value);
  void unset(const std::string& key);
  // Parses VALUE as the drive writes booleans; false (and unchanged) unless "true" or "false".
  bool set(const std::string& key, std::string_view value);
  const std::map<std::string, bool>& values() const { return values_; }
  void setMode(Mode mode) { mode_ = mode; }
  Mode mode() const { return mode_; }
  void setSlowSeconds(double seconds) { slowSeconds_ = seconds; }          // default 8
  void setThrottleSeconds(double seconds) { throttleSeconds_ = seconds; }  // default 60
  int fetchesAsked() const { return fetches_; }

  void fetch(std::function<void(SourceAnswer)> done) override;
  bool background() const override { return false; }
  std::string describe() const override { return "the bundled source"; }

 private:
  Engine& engine_;
  std::map<std::string, bool> values_;
  Mode mode_ = Mode::Ok;
  double slowSeconds_ = 8.0;
  double throttleSeconds_ = 60.0;
  int fetches_ = 0;
};

// The source a settings value names: "bundled" (or empty) gives the bundled one, anything else
// must be a URL for UrlSource. Null with the reason otherwise.
std::shared_ptr<RemoteSource> makeSource(const std::string& urlOrBundled, Engine& engine,
                                         std::map<std::string, bool> bundledValues,
                                         TransportOptions options, std::string& error);

// --- the client ----------------------------------------------------------------------------------

using DependencyTask = Task<DependencyStatus>;
using FetchTask = Task<std::monostate>;

class RemoteConfig {
 public:
  using Clock = std::function<WallClock::time_point()>;
  // `clock` gives the wall-clock time for fetch and throttle times (default: the system's; drive
  // mode may pin it so logs replay identically). The engine must outlive the client.
  RemoteConfig(Engine& engine, std::shared_ptr<RemoteSource> source, Clock clock = {});
  // Fetches in flight are dropped: their continuations never run.
  ~RemoteConfig();
  RemoteConfig(const RemoteConfig&) = delete;
  RemoteConfig& operator=(const RemoteConfig&) = delete;

  // Reports `dependencyStatus()` (Available unless a test says otherwise) in the next frame.
  DependencyTask checkAndFixDependencies();
  void setDependencyStatus(DependencyStatus status) { dependencyStatus_ = status; }

  // Replaces the defaults; the value applies while the activated values have none for a key.
  // The keys with defaults are the ones the game reads: a fetched document whose value for one of
  // them is not true or false says so in one error line naming it; other keys pass silently.
  void setDefaults(const std::vector<std::pair<std::string, Json>>& defaults);

  // Fetches unless the last successful fetch is younger than cacheExpiration (zero: always
  // ask the source). While throttled, fails at once without asking. The task completes when the
  // values are in (waiting for activate()), faults with the reason otherwise.
  FetchTask fetch(std::chrono::duration<double> cacheExpiration);
  // Makes the last fetched values the ones read; false when there was nothing new to activate.
  // A key whose fetched value was passed over keeps the value activated before, if any.
  bool activate();

  ConfigValue getValue(std::string_view key) const;
  ConfigInfo info() const;
  int fetchesInFlight() const;

  RemoteSource& source() { return *source_; }

  struct State;  // what the frame-thread continuations reach
  struct Link;   // what background threads reach: closed once the client is gone

 private:
  Engine& engine_;
  std::shared_ptr<RemoteSource> source_;
  std::shared_ptr<State> state_;
  std::shared_ptr<Link> link_;
  DependencyStatus dependencyStatus_ = DependencyStatus::Available;
};

}  // namespace bf::remote
