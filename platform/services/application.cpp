/*
 * Decides which web addresses the game may open, passes an accepted one to the opener, and keeps
 * the request to quit. openURL puts the text through isWebAddress first, so the openers do no
 * checks of their own. Outside the browser the system's opener spawns a program with the address
 * as its argument; in the browser it opens a tab. A refusal and a failed opener both end in one
 * error line and false.
 */
#include "platform/services/application.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstring>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

extern char** environ;

namespace bf {

namespace {

constexpr size_t kMaxUrlLength = 2048;

// The characters RFC 3986 lets a URL hold, '%' among them (checked apart).
bool urlCharacter(unsigned char c) {
  if (std::isalnum(c)) return true;
  // strchr also matches the zero that ends its string, so a zero byte is ruled out by itself.
  return std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr && c != '\0';
}

bool isHex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

// A build without __ANDROID__ counts as Linux, the browser's included.
Platform buildPlatform() {
#ifdef __ANDROID__
  return Platform::Android;
#else
  return Platform::Linux;
#endif
}

const char* platformName(Platform platform) {
  return platform == Platform::Android ? "Android" : "Linux";
}

// The first failed check gives the reason. The byte loop runs before the address is split, so the
// later reasons that quote its scheme or port hold printable ASCII alone.
bool isWebAddress(std::string_view url, std::string* why) {
  auto refuse = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (url.empty()) return refuse("the address is empty");
  if (url.size() > kMaxUrlLength)
    return refuse("the address is longer than " + std::to_string(kMaxUrlLength) + " bytes");
  for (size_t i = 0; i < url.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    if (c <= 0x20 || c >= 0x7f) {
      return refuse("byte " + std::to_string(i) + " is a space, control or non-ASCII character");
    }
    if (!urlCharacter(c))
      return refuse(std::string("character '") + static_cast<char>(c) +
                    "' may not appear in a URL");
    // The bounds test has to stand before the two reads: in "a%4" the size is 3 and i + 2 is 3, so
    // nothing past the end is read.
    if (c == '%' && (i + 2 >= url.size() || !isHex(url[i + 1]) || !isHex(url[i + 2]))) {
      return refuse("'%' at byte " + std::to_string(i) + " is not followed by two hex digits");
    }
  }
  // The first colon ends the scheme, so "example.com:80/" is refused for its scheme "example.com".
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos)
    return refuse("no scheme; only http and https addresses are opened");
  std::string scheme(url.substr(0, colon));
  for (char& ch : scheme) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (scheme != "http" && scheme != "https") {
    return refuse("scheme \"" + scheme + "\" is not http or https");
  }
  if (url.substr(colon + 1, 2) != "//") return refuse("\"" + scheme + ":\" is not followed by //");
  std::string_view rest = url.substr(colon + 3);
  // Without any of / ? # the authority is the whole rest. An @ after one of them is part of the
  // path, query or fragment and is allowed.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos)
    return refuse("addresses with credentials (user@host) are not opened");
  std::string_view host = authority;
  std::string_view port;
  bool hasPort = false;
  // An IPv6 host has colons of its own, so its port is looked for after the bracket: "[::1]:8080"
  // gives host "[::1]" and port "8080".
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return refuse("unclosed [ in the host");
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return refuse("unexpected text after the host");
      hasPort = true;
      port = after.substr(1);
    }
  } else if (size_t c = authority.find(':'); c != std::string_view::npos) {
    hasPort = true;
    host = authority.substr(0, c);
    port = authority.substr(c + 1);
  }
  if (host.empty() || host == "[]") return refuse("no host");
  if (host[0] != '[' && host.find_first_of("[]") != std::string_view::npos)
    return refuse("brackets in the host");
  if (hasPort) {
    int n = 0;
    auto res = std::from_chars(port.data(), port.data() + port.size(), n);
    // from_chars stops at the first non-digit without an error, hence the test that it reached the
    // end: "80:90" stops after 80 and is refused. A colon with nothing after it is refused too.
    if (port.empty() || res.ec != std::errc() || res.ptr != port.data() + port.size() || n < 1 ||
        n > 65535) {
      return refuse("port \"" + std::string(port) + "\" is not a number from 1 to 65535");
    }
  }
  return true;
}

SystemUrlOpener::SystemUrlOpener(std::string program, bool waitForExit)
    : program_(std::move(program)), wait_(waitForExit) {}

#ifdef __EMSCRIPTEN__
// In a browser the system's opener is a new tab, which knows nothing of the game's page.
EM_JS(int, js_open_tab, (const char* url), {
  const tab = window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
  return tab === null ? 0 : 1;
});

bool SystemUrlOpener::open(const std::string& url, std::string& error) {
  // With noopener the browser gives no handle back, opened or not; a blocked pop-up is all it
  // would say, and it says that in its own bar.
  js_open_tab(url.c_str());
  return true;
}
#else
bool SystemUrlOpener::open(const std::string& url, std::string& error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 2, 1);
  std::string program = program_;
  // argv takes writable pointers, so both strings are copied, and the copies must live until
  // posix_spawnp returns.
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // posix_spawnp returns its error number and does not report through errno, hence strerror(rc).
    error = "could not start " + program_ + ": " + std::strerror(rc);
    return false;
  }
  // A child that is never waited for stays a zombie. The pid is captured by value because the
  // detached thread can outlive this call.
  auto reap = [pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  };
  if (wait_) {
    const int status = reap();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      // A child ended by a signal has no exit code and is shown as -1.
      error = program_ + " ended with status " +
              std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
      return false;
    }
    return true;
  }
  std::thread(reap).detach();
  return true;
}
#endif

Application::Application(Log& log, std::unique_ptr<UrlOpener> opener, Platform platform)
    : log_(log),
      opener_(opener ? std::move(opener) : std::make_unique<SystemUrlOpener>()),
      platform_(platform) {}

Application::~Application() = default;

void Application::quit() {
  if (quitRequested_) return;
  // Set before the callback, so an onQuit that calls quit again returns at once.
  quitRequested_ = true;
  if (onQuit) onQuit();
}

bool Application::openURL(std::string_view url) {
  std::string why;
  std::string shown(url.substr(0, 200));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7f) c = '?';
  }
  if (!isWebAddress(url, &why)) {
    log_.error("Refused to open \"" + shown + "\": " + why);
    return false;
  }
  std::string error;
  if (!opener_->open(std::string(url), error)) {
    log_.error("Could not open \"" + shown + "\": " + error);
    return false;
  }
  return true;
}

}  // namespace bf
