#pragma once
// The game's settings: a file shipped with the game (scenes/settings.json) with every setting's
// default, under it the player's own file (settings.json in the data directory) with the values
// the player changed. Keys are flat names ("ads.bannerUnit", "remoteConfig.url") and values are
// any JSON value, so new settings need no code here.
//
// The shipped file's settings (scenes/settings.json):
//   ads.applicationId                the ad application identifier
//   ads.bannerUnit                   unit 1: the plain banner
//   ads.bigBannerUnit                unit 2: the big banner
//   ads.interstitialUnit             unit 3: the rectangle banner and every interstitial
//   ads.rewardedUnit                 unit 4: the rewarded video
//   ads.extraBigBannerLeftUnit       unit 5
//   ads.extraBigBannerRightUnit      unit 6
//   ads.testDeviceId                 the development phone's test-device identifier
//   ads.latencySeconds, ads.fillRate the house-ads service's load latency and fill rate
//   remoteConfig.url                 "bundled", or an http://, https:// or file:// URL
//   remoteConfig.bundled             the bundled source's switches, an object of booleans
//   remoteConfig.connectTimeoutSeconds, .readTimeoutSeconds, .totalTimeoutSeconds, .maxBytes
//   input.lookSensitivity, input.invertLook   the look's degrees a pixel, and its vertical sense
//   input.touchSensitivity           the look's degrees a reference unit of a finger's drag
//   input.controllerSensitivity     the controller's look, degrees a second at the stick's rim
//   input.hintsDone                  the control hints the player has done (ControlHints)
//
// A missing or damaged shipped file leaves the getters' fallbacks. A damaged or unreadable
// player's file falls back to the shipped values with ONE error line that names the file and what
// is wrong, and is set aside (renamed settings.json.damaged-YYYYMMDD-HHMMSS, never deleted); the
// start goes on. Player values whose type differs from the shipped value's, and numbers outside
// their setting's range (settings.cpp, kRanges: the latency, fill rate, time-outs, size limit and
// look sensitivities), are passed over by the typed getters (one error line at load names them).
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"

namespace bf {

class Settings {
 public:
  using Json = nlohmann::json;
  static constexpr const char* kFileName = "settings.json";  // shipped and player's alike

  // No files: every getter gives its fallback and set() fails.
  Settings() = default;
  // Reads both files; never fails (see above). The player's file need not exist.
  static Settings load(const std::filesystem::path& shippedFile,
                       const std::filesystem::path& playerFile, Log& log);

  // The player's value, else the shipped one; null when neither has the key.
  const Json* find(std::string_view key) const;
  // Typed getters: the first of the player's and the shipped value that has the type, else the
  // fallback. Integers accept whole numbers within range; doubles any number.
  bool getBool(std::string_view key, bool fallback) const;
  int getInt(std::string_view key, int fallback) const;
  double getDouble(std::string_view key, double fallback) const;
  std::string getString(std::string_view key, std::string_view fallback) const;
  Json getJson(std::string_view key, const Json& fallback = nullptr) const;

  // Sets the player's value and writes the player's file atomically (a temporary file, synced,
  // renamed over the old one). False, with the reason in `error` and one error line, when the
  // file cannot be written; memory then keeps the old value.
  bool set(const std::string& key, Json value, std::string* error = nullptr);
  // Removes the player's value, so the shipped one applies again; written as set() is.
  bool unset(const std::string& key, std::string* error = nullptr);

  const Json& shippedValues() const { return shipped_; }
  const Json& playerValues() const { return player_; }
  const std::filesystem::path& playerFile() const { return playerFile_; }

 private:
  bool write(const Json& values, std::string* error);

  Json shipped_ = Json::object();
  Json player_ = Json::object();
  std::filesystem::path playerFile_;
  Log* log_ = nullptr;
  bool writable_ = false;  // a player's file that could not be set aside is never overwritten
};

}  // namespace bf
