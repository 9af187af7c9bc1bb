#pragma once
// The application service (a service of the engine, services.h): the platform the game runs on,
// quitting, and opening a web address in the system's browser through the web-address opener,
// an interface (UrlOpener) with the system's implementation and a recording one for tests.
//
// Only http and https addresses are opened. The address is checked strictly (scheme, host, only
// the characters a URL may hold: no spaces, no control or non-ASCII bytes, no quotes) and handed
// to the system's opener (xdg-open) as ONE argument of a spawned process, never through a shell.
// Anything else is refused with one error line in the log. The opener is replaceable, so tests
// record instead of launching.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.h"

namespace bf {

enum class Platform { Linux, Android };
// The platform this build runs on.
Platform buildPlatform();
// "Linux", "Android".
const char* platformName(Platform platform);

// Whether `url` is an http or https address the game may open; the reason when not.
bool isWebAddress(std::string_view url, std::string* why = nullptr);

// Hands a checked address to whatever shows it.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // False, with the reason, when the opener could not be started.
  virtual bool open(const std::string& url, std::string& error) = 0;
};

// Spawns `program url` (default xdg-open, found on PATH) with standard input from /dev/null and
// standard output sent to standard error, so the drive protocol's output stays clean. The child
// is reaped in the background, or waited for when `waitForExit` (tests).
class SystemUrlOpener : public UrlOpener {
 public:
  explicit SystemUrlOpener(std::string program = "xdg-open", bool waitForExit = false);
  bool open(const std::string& url, std::string& error) override;

 private:
  std::string program_;
  bool wait_;
};

// Records the addresses instead of opening them.
class RecordingUrlOpener : public UrlOpener {
 public:
  bool open(const std::string& url, std::string& error) override {
    opened.push_back(url);
    return true;
  }
  std::vector<std::string> opened;
};

class Application {
 public:
  // A null opener means the system's.
  explicit Application(Log& log, std::unique_ptr<UrlOpener> opener = nullptr,
                       Platform platform = buildPlatform());
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  Platform platform() const { return platform_; }
  std::string platformName() const { return bf::platformName(platform_); }
  bool isAndroid() const { return platform_ == Platform::Android; }

  // Asks the program to end: sets the flag the frame loop reads and calls onQuit once.
  void quit();
  bool quitRequested() const { return quitRequested_; }
  std::function<void()> onQuit;

  // Opens an http or https address; false, with one error line, for anything else or when the
  // opener fails.
  bool openURL(std::string_view url);

  UrlOpener& opener() { return *opener_; }

 private:
  Log& log_;
  std::unique_ptr<UrlOpener> opener_;
  Platform platform_;
  bool quitRequested_ = false;
};

}  // namespace bf
