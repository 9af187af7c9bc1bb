/*
 * Answers the `ads` and `remote` command lines by finding the matching service on the engine and
 * calling it directly. Both handlers go the same way: find the service, decode the subcommand
 * word, let checkWords() vet the line, then take the branch for that subcommand. Some branches
 * need one concrete kind of service or source, found by dynamic_cast, and answer with an error
 * when another kind is running.
 */
#include "app/drive_services.h"

#include "app/drive.h"
#include "platform/ads/ads.h"
#include "platform/scene/engine.h"
#include "platform/reflection/expr.h"
#include "platform/services/remote_config.h"
#include "platform/scene/value.h"

namespace bf {

namespace {

std::string err(const std::string& m) { return "error " + m; }

std::string adsCommand(Engine& engine, const std::vector<std::string>& w) {
  ads::AdsService* service = engine.services().find<ads::AdsService>();
  if (!service) return err("no ads service is running");
  std::string sub, error;
  // The house ads' own settings; another service has none to set.
  auto* house = dynamic_cast<ads::HouseAds*>(service);
  // Captures sub by reference, so the message names the subcommand as decoded by the time this is
  // called.
  auto houseOnly = [&] { return err("the ads service is not the house ads: `ads " + sub + "` needs them"); };
  // A missing word leaves error empty and gets the usage line, while a word that fails to decode
  // gets its own reason.
  if (w.size() < 2 || !wordText(w[1], sub, error)) {
    return error.empty() ? usageError("ads") : err(error);
  }
  // The branches below index w[2] without a size check of their own, so a non-empty answer here
  // has to end the command.
  if (auto e = checkWords(w, "ads", sub); !e.empty()) return e;
  if (sub == "fill") {
    std::string v;
    if (!wordText(w[2], v, error)) return err(error);
    if (v != "on" && v != "off") return err(jsonQuote(v) + " is neither on nor off");
    if (!house) return houseOnly();
    house->setFill(v == "on");
    return "ok";
  }
  if (sub == "latency") {
    double seconds = 0.0;
    NumberText n = readReal(w[2], seconds);
    if (!house) return houseOnly();
    // Written as !(seconds >= 0.0) so that NaN is refused along with negatives; setLatency() can
    // still turn down a number that passes.
    if (n != NumberText::Ok || !(seconds >= 0.0) || !house->setLatency(seconds)) {
      return err(jsonQuote(w[2]) + " is not a latency in seconds (0 or more)");
    }
    return "ok";
  }
  if (sub == "showing") {
    return "ok " + ads::showingJson(*service);
  }
  if (sub == "watch" || sub == "close") {
    bool done = sub == "watch" ? service->watch(&error) : service->close(&error);
    return done ? "ok" : err(error);
  }
  return unknownSubCommand("ads", sub);
}

std::string remoteCommand(Engine& engine, const std::vector<std::string>& w) {
  remote::RemoteConfig* client = engine.services().find<remote::RemoteConfig>();
  if (!client) return err("no remote-configuration client is running");
  auto* bundled = dynamic_cast<remote::BundledSource*>(&client->source());
  if (!bundled) {
    // This comes before the words are looked at, so with another source even a bare `remote` gets
    // this answer and not the usage line.
    return err("the remote configuration comes from " + jsonQuote(client->source().describe()) +
               "; the remote commands need the bundled source");
  }
  std::string sub, error;
  if (w.size() < 2 || !wordText(w[1], sub, error)) {
    return error.empty() ? usageError("remote") : err(error);
  }
  if (auto e = checkWords(w, "remote", sub); !e.empty()) return e;
  if (sub == "set") {
    std::string key, value;
    if (!wordText(w[2], key, error) || !wordText(w[3], value, error)) return err(error);
    if (!bundled->set(key, value)) return err(jsonQuote(value) + " is not a switch value (true or false)");
    return "ok";
  }
  if (sub == "unset") {
    std::string key;
    if (!wordText(w[2], key, error)) return err(error);
    bundled->unset(key);
    return "ok";
  }
  if (sub == "mode") {
    std::string mode;
    if (!wordText(w[2], mode, error)) return err(error);
    auto parsed = remote::BundledSource::parseMode(mode);
    if (!parsed) return err(jsonQuote(mode) + " is not a mode (ok, error, throttle, slow)");
    bundled->setMode(*parsed);
    return "ok";
  }
  return unknownSubCommand("remote", sub);
}

}  // namespace

// Whatever is not "ads" goes to the remote handler, so the caller must pass only these two
// commands.
std::string driveServiceCommand(Engine& engine, const std::string& command, const std::vector<std::string>& words) {
  return command == "ads" ? adsCommand(engine, words) : remoteCommand(engine, words);
}

}  // namespace bf
