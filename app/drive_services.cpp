#include "app/drive_services.h"

#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/expr.h"
#include "platform/remote_config.h"
#include "platform/value.h"

namespace bf {

namespace {

std::string err(const std::string& m) { return "error " + m; }

// A word as the drive writes it: JSON-quoted, or bare.
bool text(const std::string& word, std::string& out, std::string& error) {
  if (word.empty() || word[0] != '"') {
    out = word;
    return true;
  }
  return unquote(word, out, error);
}

std::string adsCommand(Engine& engine, const std::vector<std::string>& w) {
  ads::AdsService* service = engine.services().find<ads::AdsService>();
  if (!service) return err("no ads service is running");
  std::string sub, error;
  // The house ads' own settings; another service has none to set.
  auto* house = dynamic_cast<ads::HouseAds*>(service);
  auto houseOnly = [&] { return err("the ads service is not the house ads: `ads " + sub + "` needs them"); };
  if (w.size() < 2 || !text(w[1], sub, error)) {
    return err(error.empty() ? "usage: ads fill on|off, ads latency SECONDS, ads showing, ads watch, ads close" : error);
  }
  auto words = [&](size_t n, const char* usage) { return w.size() == n ? std::string() : err(std::string("usage: ") + usage); };
  if (sub == "fill") {
    if (auto e = words(3, "ads fill on|off"); !e.empty()) return e;
    std::string v;
    if (!text(w[2], v, error)) return err(error);
    if (v != "on" && v != "off") return err(jsonQuote(v) + " is neither on nor off");
    if (!house) return houseOnly();
    house->setFill(v == "on");
    return "ok";
  }
  if (sub == "latency") {
    if (auto e = words(3, "ads latency SECONDS"); !e.empty()) return e;
    double seconds = 0.0;
    NumberText n = readReal(w[2], seconds);
    if (!house) return houseOnly();
    if (n != NumberText::Ok || !(seconds >= 0.0) || !house->setLatency(seconds)) {
      return err(jsonQuote(w[2]) + " is not a latency in seconds (0 or more)");
    }
    return "ok";
  }
  if (sub == "showing") {
    if (auto e = words(2, "ads showing"); !e.empty()) return e;
    return "ok " + ads::showingJson(*service);
  }
  if (sub == "watch" || sub == "close") {
    if (auto e = words(2, sub == "watch" ? "ads watch" : "ads close"); !e.empty()) return e;
    bool done = sub == "watch" ? service->watch(&error) : service->close(&error);
    return done ? "ok" : err(error);
  }
  return err("unknown ads command " + jsonQuote(sub) + " (fill, latency, showing, watch, close)");
}

std::string remoteCommand(Engine& engine, const std::vector<std::string>& w) {
  remote::RemoteConfig* client = engine.services().find<remote::RemoteConfig>();
  if (!client) return err("no remote-configuration client is running");
  auto* bundled = dynamic_cast<remote::BundledSource*>(&client->source());
  if (!bundled) {
    return err("the remote configuration comes from " + jsonQuote(client->source().describe()) +
               "; the remote commands need the bundled source");
  }
  std::string sub, error;
  if (w.size() < 2 || !text(w[1], sub, error)) {
    return err(error.empty() ? "usage: remote set KEY VALUE, remote unset KEY, remote mode ok|error|throttle|slow" : error);
  }
  if (sub == "set") {
    if (w.size() != 4) return err("usage: remote set KEY VALUE");
    std::string key, value;
    if (!text(w[2], key, error) || !text(w[3], value, error)) return err(error);
    if (!bundled->set(key, value)) return err(jsonQuote(value) + " is not a switch value (true or false)");
    return "ok";
  }
  if (sub == "unset") {
    if (w.size() != 3) return err("usage: remote unset KEY");
    std::string key;
    if (!text(w[2], key, error)) return err(error);
    bundled->unset(key);
    return "ok";
  }
  if (sub == "mode") {
    if (w.size() != 3) return err("usage: remote mode ok|error|throttle|slow");
    std::string mode;
    if (!text(w[2], mode, error)) return err(error);
    auto parsed = remote::BundledSource::parseMode(mode);
    if (!parsed) return err(jsonQuote(mode) + " is not a mode (ok, error, throttle, slow)");
    bundled->setMode(*parsed);
    return "ok";
  }
  return err("unknown remote command " + jsonQuote(sub) + " (set, unset, mode)");
}

}  // namespace

std::string driveServiceCommand(Engine& engine, const std::string& command, const std::vector<std::string>& words) {
  return command == "ads" ? adsCommand(engine, words) : remoteCommand(engine, words);
}

}  // namespace bf
