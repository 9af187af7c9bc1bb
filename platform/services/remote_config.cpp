/*
 * Fetches a set of boolean switches from a source and serves them over the game's defaults. A
 * fetch hands its answer to State::complete, which only stores it; getValue sees the new switches
 * after activate has moved them into the active set. State belongs to the client and is reached
 * from callbacks through weak pointers, so a late answer finds it gone and is dropped. Link is the
 * part shared with background sources: its mutex lets their callbacks and the destructor agree on
 * whether the engine may still be used.
 */
#include "platform/services/remote_config.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "platform/scene/engine.h"

namespace bf::remote {

namespace {

// Lets a clock that reads a hair under `due` count as there: with due at 2.0, a reading of
// 1.99999995 already runs fn.
constexpr double kDueEpsilon = 1e-7;

// Runs fn in step 2 of the first frame that sees the engine's real time at `due` or later.
void postAtRealTime(Engine& engine, double due, std::function<void()> fn) {
  engine.post([&engine, due, fn = std::move(fn)]() mutable {
    if (engine.time().realtimeSinceStartup + kDueEpsilon >= due) {
      fn();
    } else {
      postAtRealTime(engine, due, std::move(fn));
    }
  });
}

}  // namespace

void detail::postToFrame(Engine& engine, std::function<void()> fn) {
  engine.post(std::move(fn));
}

// --- names and values ----------------------------------------------------------------------------

const char* dependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
      return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
      return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating:
      return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdaterequired:
      return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  // Reached only by a value outside the enumeration, which reads as the general case.
  return "UnavailableOther";
}

const char* lastFetchStatusName(LastFetchStatus status) {
  switch (status) {
    case LastFetchStatus::NoFetchYet:
      return "NoFetchYet";
    case LastFetchStatus::Success:
      return "Success";
    case LastFetchStatus::Failure:
      return "Failure";
    case LastFetchStatus::Pending:
      return "Pending";
  }
  return "NoFetchYet";
}

const char* fetchFailureReasonName(FetchFailureReason reason) {
  switch (reason) {
    case FetchFailureReason::Invalid:
      return "Invalid";
    case FetchFailureReason::Throttled:
      return "Throttled";
    case FetchFailureReason::Error:
      return "Error";
  }
  return "Invalid";
}

// A number is true unless it is zero, and a string only as "true" in any letter case or as "1":
// "TRUE" and 0.5 are true, "yes" is false. Null, lists and objects are false.
bool ConfigValue::asBool() const {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0.0;
  if (value.is_string()) {
    std::string s = value.get<std::string>();
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s == "true" || s == "1";
  }
  return false;
}

// A string comes back without JSON quotes and null as empty text; other values come as their JSON
// text, such as "true" or "12".
std::string ConfigValue::asString() const {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

std::string dateTimeText(WallClock::time_point t) {
  std::time_t secs = WallClock::to_time_t(t);
  std::tm utc{};
  // gmtime_r fills the caller's own struct, where gmtime would share one static buffer between
  // threads.
  gmtime_r(&secs, &utc);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

SourceAnswer SourceAnswer::ok(std::map<std::string, bool> values) {
  SourceAnswer a;
  a.kind = Kind::Values;
  a.values = std::move(values);
  return a;
}

SourceAnswer SourceAnswer::failed(std::string error) {
  SourceAnswer a;
  a.kind = Kind::Error;
  a.error = std::move(error);
  return a;
}

SourceAnswer SourceAnswer::throttled(double retryAfterSeconds, std::string error) {
  SourceAnswer a;
  a.kind = Kind::Throttled;
  // NaN fails both comparisons and is taken as no wait.
  a.retryAfterSeconds = retryAfterSeconds > 0.0 ? std::min(retryAfterSeconds, kMaxThrottleSeconds) : 0.0;
  a.error = std::move(error);
  return a;
}

SourceAnswer SourceAnswer::throttledUntil(std::time_t date, std::string error) {
  // The zero wait is only a filler: complete() prefers the date and turns it into a wait by the
  // client's own clock.
  SourceAnswer a = throttled(0.0, std::move(error));
  a.retryAtDate = date;
  return a;
}

// A document that is too large, not JSON or not an object fails as a whole, but a single switch of
// the wrong type does not: {"a": true, "b": 1} gives the value a = true and the mistyped entry b =
// "the number 1".
SourceAnswer parseSwitchDocument(std::string_view text, const std::string& where, size_t maxBytes) {
  // Checked before parsing, so an oversized text costs no parse.
  if (text.size() > maxBytes) {
    return SourceAnswer::failed(where + ": the document is " + std::to_string(text.size()) +
                                " bytes, larger than the limit of " + std::to_string(maxBytes));
  }
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::parse_error& e) {
    return SourceAnswer::failed(where + ": not JSON at byte " + std::to_string(e.byte) + " (" + e.what() + ")");
  }
  if (!doc.is_object()) {
    return SourceAnswer::failed(where + ": expected an object of switches, found " +
                                std::string(doc.type_name()));
  }
  std::map<std::string, bool> values;
  std::map<std::string, std::string> mistyped;
  for (const auto& [key, value] : doc.items()) {
    if (value.is_boolean()) {
      values[key] = value.get<bool>();
      continue;
    }
    std::string shown = value.dump();
    // Keeps a long list or text from flooding the error line: 40 bytes at most, then "...".
    if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
    mistyped[key] = "the " + std::string(value.type_name()) + " " + shown;
  }
  SourceAnswer answer = SourceAnswer::ok(std::move(values));
  answer.mistyped = std::move(mistyped);
  answer.where = where;
  return answer;
}

// --- the bundled source --------------------------------------------------------------------------

std::optional<BundledSource::Mode> BundledSource::parseMode(std::string_view name) {
  if (name == "ok") return Mode::Ok;
  if (name == "error") return Mode::Error;
  if (name == "throttle") return Mode::Throttle;
  if (name == "slow") return Mode::Slow;
  return std::nullopt;
}

BundledSource::BundledSource(Engine& engine, std::map<std::string, bool> values)
    : engine_(engine), values_(std::move(values)) {}

void BundledSource::set(const std::string& key, bool value) {
  values_[key] = value;
}
void BundledSource::unset(const std::string& key) {
  values_.erase(key);
}

bool BundledSource::set(const std::string& key, std::string_view value) {
  // Only the exact words count; "True" or "1" returns false and leaves the stored value alone.
  if (value != "true" && value != "false") return false;
  values_[key] = value == "true";
  return true;
}

// The answer is settled at the call, so a switch set during a slow fetch does not show in it.
// `done` runs from a posted function in each mode, never inside this call, so callers see the same
// order whatever the mode.
void BundledSource::fetch(std::function<void(SourceAnswer)> done) {
  ++fetches_;
  SourceAnswer answer;
  double delay = 0.0;
  switch (mode_) {
    case Mode::Ok:
      answer = SourceAnswer::ok(values_);
      break;
    case Mode::Error:
      answer = SourceAnswer::failed("the bundled source is in error mode");
      break;
    case Mode::Throttle:
      answer = SourceAnswer::throttled(throttleSeconds_, "the bundled source throttles fetches");
      break;
    case Mode::Slow:
      answer = SourceAnswer::ok(values_);
      delay = slowSeconds_;
      break;
  }
  postAtRealTime(engine_, engine_.time().realtimeSinceStartup + delay,
                 [done = std::move(done), answer = std::move(answer)] { done(answer); });
}

std::shared_ptr<RemoteSource> makeSource(const std::string& urlOrBundled, Engine& engine,
                                         std::map<std::string, bool> bundledValues,
                                         TransportOptions options, std::string& error) {
  // The bundled source ignores `options` and leaves `error` alone; a URL ignores `bundledValues`.
  if (urlOrBundled.empty() || urlOrBundled == "bundled") {
    return std::make_shared<BundledSource>(engine, std::move(bundledValues));
  }
  return UrlSource::create(urlOrBundled, options, error);
}

// --- the client ----------------------------------------------------------------------------------

struct RemoteConfig::Link {
  std::mutex mutex;
  bool closed = false;
  Engine* engine = nullptr;
  int counted = 0;  // background tasks begun on the engine and not yet ended
};

// Has no lock of its own: a background answer gets here only through a function posted to the
// engine.
struct RemoteConfig::State {
  RemoteConfig::Clock clock;
  Log* log = nullptr;
  std::string sourceName;
  std::map<std::string, Json, std::less<>> defaults;
  std::optional<std::map<std::string, bool>> fetched;
  std::map<std::string, std::string> fetchedMistyped;
  bool fetchedNew = false;  // fetched since the last activate()
  std::map<std::string, bool, std::less<>> active;
  std::map<std::string, std::string, std::less<>> activeIgnored;  // passed over, nothing kept
  ConfigInfo info;  // lastFetchStatus here is of the last fetch that ended
  int inFlight = 0;
  std::optional<WallClock::time_point> lastSuccess;

  // Ends one fetch. The info is written before task.finish, so code that acts on the finished task
  // reads the new state. A failure leaves `fetched` and `lastSuccess` as they were, and a success
  // leaves the reason and message of the last failure in place.
  void complete(const FetchTask& task, const SourceAnswer& answer) {
    --inFlight;
    const WallClock::time_point now = clock();
    switch (answer.kind) {
      case SourceAnswer::Kind::Values:
        fetched = answer.values;
        fetchedMistyped = answer.mistyped;
        fetchedNew = true;
        for (const auto& [key, what] : answer.mistyped) {
          // Only keys with a default are reported, so a mistyped switch the game has not declared
          // makes no noise in the log.
          if (log && defaults.contains(key)) {
            log->error("remote configuration: " + answer.where + ": \"" + key + "\" is " + what +
                       ", not true or false; it is ignored and the other switches apply");
          }
        }
        info.lastFetchStatus = LastFetchStatus::Success;
        info.fetchTime = now;
        lastSuccess = now;
        task.finish(TaskState::Completed);
        return;
      case SourceAnswer::Kind::Error:
        info.lastFetchStatus = LastFetchStatus::Failure;
        info.lastFetchFailureReason = FetchFailureReason::Error;
        info.lastFailureMessage = answer.error;
        task.finish(TaskState::Faulted, {}, answer.error);
        return;
      case SourceAnswer::Kind::Throttled: {
        info.lastFetchStatus = LastFetchStatus::Failure;
        info.lastFetchFailureReason = FetchFailureReason::Throttled;
        double wait = answer.retryAfterSeconds;
        // A date wins over the seconds. With the clock 30 seconds short of it the wait is 30; with
        // the date already past the difference is negative and becomes 0 below.
        if (answer.retryAtDate) wait = std::difftime(*answer.retryAtDate, WallClock::to_time_t(now));
        // Bounded before the conversion: a day at most, and a date in the past is no wait.
        wait = wait > 0.0 ? std::min(wait, kMaxThrottleSeconds) : 0.0;
        info.throttledEndTime =
            now + std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(wait));
        info.lastFailureMessage =
            answer.error + "; throttled until " + dateTimeText(info.throttledEndTime);
        task.finish(TaskState::Faulted, {}, info.lastFailureMessage);
        return;
      }
    }
  }
};

RemoteConfig::RemoteConfig(Engine& engine, std::shared_ptr<RemoteSource> source, Clock clock)
    : engine_(engine),
      source_(std::move(source)),
      state_(std::make_shared<State>()),
      link_(std::make_shared<Link>()) {
  // An empty clock means the system's; one passed in lets the caller steer throttling and cache
  // age.
  state_->clock = clock ? std::move(clock) : Clock([] { return WallClock::now(); });
  if (!source_) source_ = std::make_shared<BundledSource>(engine);
  state_->sourceName = source_->describe();
  state_->log = &engine.log();
  link_->engine = &engine;
}

RemoteConfig::~RemoteConfig() {
  {
    std::lock_guard<std::mutex> lock(link_->mutex);
    link_->closed = true;
    // Ends the background tasks that are still counted, since their callbacks will find the link
    // closed and return without doing so.
    for (; link_->counted > 0; --link_->counted) engine_.endBackgroundTask();
  }
  // The last owner of a URL source stops its fetches and waits for its threads here.
  source_.reset();
}

DependencyTask RemoteConfig::checkAndFixDependencies() {
  DependencyTask task = DependencyTask::start(engine_);
  // The status is copied now, so a change made before the posted function runs does not affect
  // this task.
  engine_.post([task, status = dependencyStatus_] { task.finish(TaskState::Completed, status); });
  return task;
}

void RemoteConfig::setDefaults(const std::vector<std::pair<std::string, Json>>& defaults) {
  // The new defaults replace the old set and are not merged into it; of a key given twice the last
  // value stays.
  state_->defaults.clear();
  for (const auto& [key, value] : defaults) state_->defaults[key] = value;
}

// Has three ways out: refused while throttled, answered from the last success, or passed to the
// source. Each raises inFlight here and lowers it in the function that finishes the task, so
// info() reads Pending in between.
FetchTask RemoteConfig::fetch(std::chrono::duration<double> cacheExpiration) {
  FetchTask task = FetchTask::start(engine_);
  State& st = *state_;
  ++st.inFlight;
  std::weak_ptr<State> weak = state_;
  const WallClock::time_point now = st.clock();

  // Tested before the cache, so during a throttle even a fetch that the cache could answer is
  // faulted.
  if (now < st.info.throttledEndTime) {
    // A real client does not ask a server that throttles it before the time it named.
    std::string why = "fetches from " + st.sourceName + " are throttled until " +
                      dateTimeText(st.info.throttledEndTime);
    engine_.post([weak, task, why] {
      auto s = weak.lock();
      if (!s) return;
      --s->inFlight;
      s->info.lastFetchStatus = LastFetchStatus::Failure;
      s->info.lastFetchFailureReason = FetchFailureReason::Throttled;
      s->info.lastFailureMessage = why;
      task.finish(TaskState::Faulted, {}, why);
    });
    return task;
  }
  // With an expiration of 3600 seconds, a success 600 seconds ago is reused and one exactly 3600
  // seconds ago is not. Zero or less always asks the source. fetchTime and fetchedNew stay as they
  // are, because nothing new arrived.
  if (cacheExpiration.count() > 0 && st.lastSuccess && st.fetched &&
      now - *st.lastSuccess < std::chrono::duration_cast<WallClock::duration>(cacheExpiration)) {
    engine_.post([weak, task] {
      auto s = weak.lock();
      if (!s) return;
      --s->inFlight;
      s->info.lastFetchStatus = LastFetchStatus::Success;
      task.finish(TaskState::Completed);
    });
    return task;
  }

  const bool background = source_->background();
  // Counted before the source starts, because its callback may run on another thread before fetch
  // returns. The lock ends with this block, since that callback takes it too.
  if (background) {
    std::lock_guard<std::mutex> lock(link_->mutex);
    ++link_->counted;
    engine_.beginBackgroundTask();
  }
  source_->fetch([link = link_, weak, task, background](SourceAnswer answer) {
    if (!background) {
      if (auto s = weak.lock()) s->complete(task, answer);
      return;
    }
    // Held through the post, so the destructor cannot finish, and the engine cannot go away behind
    // it, while the engine is in use here.
    std::lock_guard<std::mutex> lock(link->mutex);
    if (link->closed) return;
    link->engine->post([weak, task, answer = std::move(answer)] {
      if (auto s = weak.lock()) s->complete(task, answer);
    });
    // Ended only once the result is in the queue, so `sync` that sees zero finds it there.
    --link->counted;
    link->engine->endBackgroundTask();
  });
  return task;
}

// Replaces the active set as a whole: a switch missing from the new document falls back to its
// default. False when nothing was fetched since the last call.
bool RemoteConfig::activate() {
  State& st = *state_;
  if (!st.fetchedNew || !st.fetched) return false;
  std::map<std::string, bool, std::less<>> previous = std::move(st.active);
  st.active.clear();
  st.activeIgnored.clear();
  for (const auto& [key, value] : *st.fetched) st.active[key] = value;
  // A mistyped switch keeps the value it had. With a and b both active as true, a document of a =
  // false and b = 1 leaves a false and b true; had b not been active, it would go to activeIgnored
  // and read as its default.
  for (const auto& [key, what] : st.fetchedMistyped) {
    if (auto it = previous.find(key); it != previous.end()) {
      st.active[key] = it->second;
    } else {
      st.activeIgnored[key] = what;
    }
  }
  st.fetchedNew = false;
  return true;
}

// An active switch wins over a default. For a switch passed over as mistyped, ignoredRemote says
// what the server sent, next to the default or, without one, an empty value.
ConfigValue RemoteConfig::getValue(std::string_view key) const {
  const State& st = *state_;
  if (auto it = st.active.find(key); it != st.active.end())
    return {Json(it->second), ConfigValue::Source::Remote, {}};
  ConfigValue out;
  if (auto it = st.defaults.find(key); it != st.defaults.end()) out = {it->second, ConfigValue::Source::Default, {}};
  if (auto it = st.activeIgnored.find(key); it != st.activeIgnored.end()) out.ignoredRemote = it->second;
  return out;
}

ConfigInfo RemoteConfig::info() const {
  ConfigInfo out = state_->info;
  // Pending is laid over the copy only, so the stored status of the last ended fetch is not lost.
  if (state_->inFlight > 0) out.lastFetchStatus = LastFetchStatus::Pending;
  return out;
}

int RemoteConfig::fetchesInFlight() const {
  // Also counts throttled and cached fetches whose posted function has not run yet.
  return state_->inFlight;
}

}  // namespace bf::remote
