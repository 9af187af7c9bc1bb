#include "ads/RemoteConfig_FB_Script.h"

#include "platform/engine.h"
#include "platform/settings.h"
#include "platform/store.h"

using namespace bf::remote;

RemoteConfig_FB_Script::~RemoteConfig_FB_Script() {
  if (ownClient_ && RemoteConfig::current() == ownClient_.get()) RemoteConfig::bind(nullptr);
}

RemoteConfig* RemoteConfig_FB_Script::client() {
  return RemoteConfig::current();
}

void RemoteConfig_FB_Script::onStart() {
  if (!client()) {
    // Nothing attached a client: make one over the source the settings name.
    const bf::Settings* settings = bf::Settings::current();
    std::string url = settings ? settings->getString("remoteConfig.url", "bundled") : "bundled";
    std::map<std::string, bool> bundled;
    if (settings) {
      Json values = settings->getJson("remoteConfig.bundled", Json::object());
      if (values.is_object()) {
        for (auto& [key, value] : values.items()) {
          if (value.is_boolean()) bundled[key] = value.get<bool>();
        }
      }
    }
    TransportOptions options;
    if (settings) {
      options.connectTimeoutSeconds =
          settings->getDouble("remoteConfig.connectTimeoutSeconds", options.connectTimeoutSeconds);
      options.readTimeoutSeconds =
          settings->getDouble("remoteConfig.readTimeoutSeconds", options.readTimeoutSeconds);
      options.totalTimeoutSeconds =
          settings->getDouble("remoteConfig.totalTimeoutSeconds", options.totalTimeoutSeconds);
      options.maxBytes = static_cast<size_t>(
          settings->getInt("remoteConfig.maxBytes", static_cast<int>(options.maxBytes)));
    }
    std::string error;
    std::shared_ptr<RemoteSource> source =
        makeSource(url, engine(), std::move(bundled), options, error);
    if (!source) {
      engine().log().error(
          "RemoteConfig_FB_Script: the remote configuration source remoteConfig.url \"" + url +
          "\" cannot be used: " + error);
      return;
    }
    ownClient_ = std::make_unique<RemoteConfig>(engine(), std::move(source));
    RemoteConfig::bind(ownClient_.get());
  }
  auto self = refAs<RemoteConfig_FB_Script>();
  client()->checkAndFixDependencies().continueWithOnMainThread([self](const DependencyTask& task) {
    RemoteConfig_FB_Script* me = self.get();
    if (!me) return;
    me->dependencyStatus = task.result();
    if (me->dependencyStatus == DependencyStatus::Available) {
      me->configureAndFetch();
    } else {
      me->engine().log().error(
          std::string("Could not resolve all remote configuration dependencies: ") +
          dependencyStatusName(me->dependencyStatus));
    }
  });
}

void RemoteConfig_FB_Script::configureAndFetch() {
  RemoteConfig* c = client();
  if (!c) return;
  c->setDefaults({{"GameEasy", false}, {"ShowAdsIOS", false}, {"ShowAdsAndroid", true}});
  DebugLog("RemoteConfig configured and ready!");
  FetchDataAsync();
}

namespace {

// The fetch's outcome and what it does to the ad switch. The fetch may end after the component
// that asked for it has gone with its scene (a slow network outlasts the consent scene), so this
// needs only the log and the client; the switch it stores is read by the ad manager in every
// later scene.
void logLine(bf::Log& log, const std::string& s) {
  log.info(s);
}

void storeSwitch(bf::Log& log) {
  logLine(log, "Current Data:");
  RemoteConfig* c = RemoteConfig_FB_Script::client();
  ConfigValue value = c ? c->getValue("ShowAdsAndroid") : ConfigValue{};
  // A document whose switch was not true or false changes nothing (the client said so).
  if (value.source != ConfigValue::Source::Remote && !value.ignoredRemote.empty()) return;
  bool show = c ? value.asBool() : true;
  bf::Prefs::setInt("RemoteConfigCheck", show ? 1 : 0);
}

void completeFetch(bf::Log& log, const FetchTask& fetchTask) {
  if (fetchTask.isCanceled()) {
    logLine(log, "Fetch canceled.");
  } else if (fetchTask.isFaulted()) {
    logLine(log, "Fetch encountered an error.");
  } else if (fetchTask.isCompleted()) {
    logLine(log, "Fetch completed successfully!");
  }
  RemoteConfig* c = RemoteConfig_FB_Script::client();
  if (!c) return;
  ConfigInfo info = c->info();
  switch (info.lastFetchStatus) {
    case LastFetchStatus::Success:
      c->activate();
      logLine(log, "Remote data loaded and ready (last fetch time " + dateTimeText(info.fetchTime) + ").");
      storeSwitch(log);
      break;
    case LastFetchStatus::Failure:
      if (info.lastFetchFailureReason == FetchFailureReason::Throttled) {
        logLine(log, "Fetch throttled until " + dateTimeText(info.throttledEndTime));
      } else if (info.lastFetchFailureReason == FetchFailureReason::Error) {
        logLine(log, "Fetch failed for unknown reason");
        // The reason the client knows, for whoever reads the log: the time-out, the refused
        // connection, the HTTP status, where the document stopped being JSON, its size.
        log.error("Remote configuration fetch failed: " + info.lastFailureMessage);
      }
      break;
    case LastFetchStatus::Pending:
      logLine(log, "Latest Fetch call still pending.");
      break;
    case LastFetchStatus::NoFetchYet:
      break;
  }
}

}  // namespace

FetchTask RemoteConfig_FB_Script::FetchDataAsync() {
  FetchTask done = FetchTask::start(engine());
  RemoteConfig* c = client();
  if (!c) {
    done.finish(TaskState::Faulted, {}, "no remote configuration client");
    return done;
  }
  DebugLog("Fetching data...");
  auto self = refAs<RemoteConfig_FB_Script>();
  // The client outlives the engine's frames (the engine outlives it), so its log is there when
  // the continuation runs, with or without this component.
  bf::Log* log = &engine().log();
  c->fetch(std::chrono::seconds(0))
      .continueWithOnMainThread([self, log, done](const FetchTask& fetchTask) {
        if (RemoteConfig_FB_Script* me = self.get()) {
          me->FetchComplete(fetchTask);
        } else {
          completeFetch(*log, fetchTask);
        }
        done.finish(TaskState::Completed);
      });
  return done;
}

void RemoteConfig_FB_Script::FetchComplete(const FetchTask& fetchTask) {
  completeFetch(engine().log(), fetchTask);
}

void RemoteConfig_FB_Script::DisplayData() {
  storeSwitch(engine().log());
}

void RemoteConfig_FB_Script::DebugLog(const std::string& s) {
  logLine(engine().log(), s);
}
