#include "ads/RemoteConfig_FB_Script.h"

#include "platform/scene/engine.h"
#include "platform/services/store.h"

using namespace bf::remote;

RemoteConfig* RemoteConfig_FB_Script::client(bf::Engine& engine) {
  return engine.services().find<RemoteConfig>();
}

void RemoteConfig_FB_Script::onStart() {
  RemoteConfig* c = engine().services().need<RemoteConfig>(engine().log(), [this] {
    return "RemoteConfig_FB_Script on " + object().path() +
           ": the engine has no remote-configuration client, so the ad switch is not fetched";
  });
  if (!c) return;
  auto self = refAs<RemoteConfig_FB_Script>();
  c->checkAndFixDependencies().continueWithOnMainThread([self](const DependencyTask& task) {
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
  RemoteConfig* c = client(engine());
  if (!c) return;
  c->setDefaults({{"GameEasy", false}, {"ShowAdsIOS", false}, {"ShowAdsAndroid", true}});
  DebugLog("RemoteConfig configured and ready!");
  FetchDataAsync();
}

namespace {

// The fetch's outcome and what it does to the ad switch. The fetch may end after the component
// that asked for it has gone with its scene (a slow network outlasts the consent scene), so this
// needs only the engine, for its log and its client; the switch it stores is read by the ad
// manager in every later scene.
void logLine(bf::Log& log, const std::string& s) {
  log.info(s);
}

void storeSwitch(bf::Engine& engine) {
  bf::Log& log = engine.log();
  logLine(log, "Current Data:");
  RemoteConfig* c = RemoteConfig_FB_Script::client(engine);
  ConfigValue value = c ? c->getValue("ShowAdsAndroid") : ConfigValue{};
  // A document whose switch was not true or false changes nothing (the client said so).
  if (value.source != ConfigValue::Source::Remote && !value.ignoredRemote.empty()) return;
  bool show = c ? value.asBool() : true;
  bf::Prefs::setInt("RemoteConfigCheck", show ? 1 : 0);
}

void completeFetch(bf::Engine& engine, const FetchTask& fetchTask) {
  bf::Log& log = engine.log();
  if (fetchTask.isCanceled()) {
    logLine(log, "Fetch canceled.");
  } else if (fetchTask.isFaulted()) {
    logLine(log, "Fetch encountered an error.");
  } else if (fetchTask.isCompleted()) {
    logLine(log, "Fetch completed successfully!");
  }
  RemoteConfig* c = RemoteConfig_FB_Script::client(engine);
  if (!c) return;
  ConfigInfo info = c->info();
  switch (info.lastFetchStatus) {
    case LastFetchStatus::Success:
      c->activate();
      logLine(log, "Remote data loaded and ready (last fetch time " + dateTimeText(info.fetchTime) + ").");
      storeSwitch(engine);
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
  RemoteConfig* c = client(engine());
  if (!c) {
    done.finish(TaskState::Faulted, {}, "no remote configuration client");
    return done;
  }
  DebugLog("Fetching data...");
  auto self = refAs<RemoteConfig_FB_Script>();
  // The continuation runs in a frame of the engine, with or without this component.
  bf::Engine* engine = &this->engine();
  c->fetch(std::chrono::seconds(0))
      .continueWithOnMainThread([self, engine, done](const FetchTask& fetchTask) {
        if (RemoteConfig_FB_Script* me = self.get()) {
          me->FetchComplete(fetchTask);
        } else {
          completeFetch(*engine, fetchTask);
        }
        done.finish(TaskState::Completed);
      });
  return done;
}

void RemoteConfig_FB_Script::FetchComplete(const FetchTask& fetchTask) {
  completeFetch(engine(), fetchTask);
}

void RemoteConfig_FB_Script::DisplayData() {
  storeSwitch(engine());
}

void RemoteConfig_FB_Script::DebugLog(const std::string& s) {
  logLine(engine().log(), s);
}
