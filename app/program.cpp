#include "app/program.h"

#include "app/game_types.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>

#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/ads/ads.h"
#include "platform/input/input.h"
#include "platform/window/focus.h"
#include "platform/window/touch.h"
#include "platform/ui/labels.h"
#include "platform/ui/turn_phone.h"
#include "platform/navigation/navigation.h"
#include "platform/services/permissions.h"
#include "platform/physics/physics.h"

namespace bf {

// A variable that is set but empty counts as unset. Next come the directories beside the
// executable and one level up, accepted only if they hold build.json: for
// /opt/game/bin/brackenfell these are /opt/game/bin/scenes, then /opt/game/scenes. The source tree
// is the last resort.
std::filesystem::path defaultScenesDir() {
  if (const char* env = std::getenv("BRACKENFELL_SCENES"); env && *env) return env;
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (auto candidate : {exe.parent_path() / "scenes", exe.parent_path().parent_path() / "scenes"}) {
      if (std::filesystem::exists(candidate / "build.json")) return candidate;
    }
  }
  return std::filesystem::path(BF_SOURCE_DIR) / "scenes";
}

std::filesystem::path defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "brackenfell";
  const char* home = std::getenv("HOME");
  // Without HOME the path is relative to the working directory: ./.local/share/brackenfell.
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "brackenfell";
}

std::unique_ptr<Program> Program::create(const ProgramOptions& options, std::string& error,
                                         const WindowOpener& openWindow) {
  auto p = std::unique_ptr<Program>(new Program());
  p->options = options;
  Log::bindGlobal(&p->log);
  // Everything the options name is checked before anything opens: the scenes first, then the
  // window, then the store (which takes the data directory).
  p->scenes = std::make_unique<SceneLibrary>(options.scenesDir.empty() ? defaultScenesDir() : options.scenesDir,
                                             gameRegistry());
  if (!p->scenes->loadBuildList(error)) return nullptr;
  p->startScene_ = resolveScene(*p->scenes, options.scene, error);
  if (p->startScene_ < 0) return nullptr;
  std::unique_ptr<Window> window;
  if (openWindow && !(window = openWindow(error))) return nullptr;
  std::unique_ptr<Store> store;
  if (options.memoryStore) {
    store = makeMemoryStore();
  } else {
    auto dir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    // A directory the player did not have is made, and said so: a mistyped --data-dir would
    // otherwise start a fresh game somewhere unexpected without a word.
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) {
      std::filesystem::create_directories(dir, ec);
      if (ec) {
        error = "cannot create the data directory " + dir.string() + ": " + ec.message();
        return nullptr;
      }
      p->log.info("Created the data directory " + dir.string());
    }
    auto opened = Store::open(dir, p->log);
    if (!opened.store) {
      error = opened.error;
      return nullptr;
    }
    store = std::move(opened.store);
  }
  p->engine = std::make_unique<Engine>(gameRegistry(), p->log);
  p->engine->setSceneLibrary(p->scenes.get());
  unsigned seed = options.seed ? *options.seed
                  : options.drive
                      ? 1u
                      : static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  p->engine->random().seed(seed);
  p->engine->setScreenSize(options.width, options.height);
  p->engine->setSafeArea(options.safeArea);
  p->addServices(std::move(window), std::move(store));
  addTurnPhoneScreen(*p->engine);
  return p;
}

namespace {

// A whole number of at most six digits; false for anything else ("", "+1", "1.5", "0x10").
bool wholeNumber(std::string_view text, int& out) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  out = 0;
  for (char c : text) out = out * 10 + (c - '0');
  return true;
}

}  // namespace

bool parseScreenSize(const std::string& text, int& width, int& height, std::string& error) {
  const size_t x = text.find('x');
  int w = 0, h = 0;
  if (x == std::string::npos || !wholeNumber(std::string_view(text).substr(0, x), w) ||
      !wholeNumber(std::string_view(text).substr(x + 1), h)) {
    error = "the screen size " + jsonQuote(text) + " is not WIDTHxHEIGHT in pixels (as 2400x1080)";
    return false;
  }
  if (w < kMinScreenSide || h < kMinScreenSide || w > kMaxScreenSide || h > kMaxScreenSide) {
    error = "the screen size " + jsonQuote(text) + " is out of range: each side from " +
            std::to_string(kMinScreenSide) + " to " + std::to_string(kMaxScreenSide) + " pixels";
    return false;
  }
  width = w;
  height = h;
  return true;
}

bool parseSafeArea(const std::string& text, Engine::Insets& insets, std::string& error) {
  int v[4] = {};
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t comma = i < 3 ? text.find(',', at) : text.size();
    if (comma == std::string::npos || !wholeNumber(std::string_view(text).substr(at, comma - at), v[i])) {
      error = "the safe area " + jsonQuote(text) +
              " is not four whole pixel counts LEFT,TOP,RIGHT,BOTTOM (as 80,0,0,0)";
      return false;
    }
    at = comma + 1;
  }
  if (at != text.size() + 1) {
    error = "the safe area " + jsonQuote(text) + " has more than four insets LEFT,TOP,RIGHT,BOTTOM";
    return false;
  }
  insets = {v[0], v[1], v[2], v[3]};
  return true;
}

std::string safeAreaMisfit(const Engine::Insets& in, int width, int height) {
  // A control needs some room: at least a quarter of each side stays clear of the insets.
  if (4 * (in.left + in.right) > 3 * width || 4 * (in.top + in.bottom) > 3 * height)
    return "the safe area " + std::to_string(in.left) + "," + std::to_string(in.top) + "," +
           std::to_string(in.right) + "," + std::to_string(in.bottom) + " leaves less than a quarter of a " +
           std::to_string(width) + "x" + std::to_string(height) + " screen";
  return {};
}

void Program::addServices(std::unique_ptr<Window> window, std::unique_ptr<Store> store) {
  Engine& e = *engine;
  Services& services = e.services();
  if (window) services.add(std::move(window));

  // The store, also the one the game's class-wide code (GameConstants and the like) reads.
  Prefs::bind(&services.add<Store>(std::move(store)));

  // Headless drive runs stay off the sound card; a window plays through it, or silently without.
  const bool headless = options.drive && !options.window;
  services.add(std::make_unique<AudioSystem>(e, headless ? nullptr : makeSoundCard()));

  const std::filesystem::path scenesDir = options.scenesDir.empty() ? defaultScenesDir() : options.scenesDir;
  // The player's own settings sit beside the store; a run without a data directory has none.
  std::filesystem::path playerFile;
  if (!options.memoryStore) playerFile = (options.dataDir.empty() ? defaultDataDir() : options.dataDir) / Settings::kFileName;
  // A scene directory of its own (a test's, a designer's) may leave the shipped settings out.
  std::filesystem::path shipped = scenesDir / Settings::kFileName;
  std::error_code ec;
  if (!std::filesystem::exists(shipped, ec)) shipped = defaultScenesDir() / Settings::kFileName;
  Settings& settings = services.add(std::make_unique<Settings>(Settings::load(shipped, playerFile, log)));

  services.add(std::make_unique<Application>(log));
  // This build runs on the desktop, where nothing needs asking.
  services.add<PermissionBridge>(std::make_unique<DesktopPermissions>(e));

  // The world the scenes run in. The hooks of the frame run in the order of adding, the sound's
  // first (frame_loop.h).
  services.add(std::make_unique<PhysicsWorld>(e));
  services.add(std::make_unique<NavigationSystem>(e));
  services.add(std::make_unique<AnimationService>(e));
  services.add(std::make_unique<InputActions>(e));
  services.add(std::make_unique<TouchInput>(e));
  services.add(std::make_unique<ControllerFocus>(e));  // the d-pad's focus over the interface
  services.add(std::make_unique<Labels>(e));

  auto& ads = services.add<ads::AdsService>(std::make_unique<ads::HouseAds>(e));
  ads.setLatency(settings.getDouble("ads.latencySeconds", ads.latency()));
  ads.setFillRate(settings.getDouble("ads.fillRate", ads.fillRate()));

  remote::TransportOptions transport;
  transport.connectTimeoutSeconds = settings.getDouble("remoteConfig.connectTimeoutSeconds", transport.connectTimeoutSeconds);
  transport.readTimeoutSeconds = settings.getDouble("remoteConfig.readTimeoutSeconds", transport.readTimeoutSeconds);
  transport.totalTimeoutSeconds = settings.getDouble("remoteConfig.totalTimeoutSeconds", transport.totalTimeoutSeconds);
  transport.maxBytes = static_cast<size_t>(std::max(0, settings.getInt("remoteConfig.maxBytes", static_cast<int>(transport.maxBytes))));
  std::map<std::string, bool> bundled;
  const Settings::Json values = settings.getJson("remoteConfig.bundled", Settings::Json::object());
  if (values.is_object()) {
    for (const auto& [key, value] : values.items()) {
      if (value.is_boolean()) bundled[key] = value.get<bool>();
    }
  }
  // --remote-config wins over the settings; a source that cannot be made leaves the bundled one.
  const std::string url = options.remoteConfig.empty() ? settings.getString("remoteConfig.url", "bundled") : options.remoteConfig;
  std::string why;
  std::shared_ptr<remote::RemoteSource> source = remote::makeSource(url, e, bundled, transport, why);
  if (!source) {
    log.error("remote configuration: " + why + "; using the bundled switches");
    source = remote::makeSource("bundled", e, bundled, transport, why);
  }
  remote::RemoteConfig::Clock clock;
  if (options.drive) {
    // Fetch and throttle times replay identically: a fixed day, advanced by the engine's real time.
    clock = [&e] {
      return remote::WallClock::time_point(std::chrono::seconds(1798761600)) +
             std::chrono::duration_cast<remote::WallClock::duration>(
                 std::chrono::duration<double>(e.time().realtimeSinceStartup));
    };
  }
  services.add(std::make_unique<remote::RemoteConfig>(e, std::move(source), clock));
}

void Program::replaceStore(std::unique_ptr<Store> store) {
  Prefs::bind(&engine->services().replace<Store>(std::move(store)));
}

Program::~Program() {
  // The engine's objects go first, then its services, the last added first.
  Store* store = engine ? engine->services().find<Store>() : nullptr;
  const bool boundOurs = store && Prefs::current() == store;
  engine.reset();
  if (boundOurs) Prefs::bind(nullptr);
  if (&Log::global() == &log) Log::bindGlobal(nullptr);
}

int resolveScene(const SceneLibrary& scenes, const std::string& scene, std::string& error) {
  // A number, negative ones included, is a build index; anything else a scene's name.
  const size_t digits = !scene.empty() && scene[0] == '-' ? 1 : 0;
  bool numeric = scene.size() > digits && scene.find_first_not_of("0123456789", digits) == std::string::npos;
  if (numeric) {
    int index = -1;
    auto res = std::from_chars(scene.data(), scene.data() + scene.size(), index);
    if (res.ec != std::errc() || index < 0 || index >= scenes.sceneCount()) {
      error = "--scene " + scene + ": no scene with that build index; the build list has " +
              std::to_string(scenes.sceneCount()) + " scenes, 0 to " + std::to_string(scenes.sceneCount() - 1);
      return -1;
    }
    return index;
  }
  int index = scenes.indexOf(scene);
  if (index < 0) error = "--scene " + jsonQuote(scene) + ": no scene of that name in the build list";
  return index;
}

bool Program::loadStartScene(std::string& error) {
  if (!engine->loadSceneNow(startScene_)) {
    // loadSceneNow gives no reason itself, so the newest pending log line serves as the message.
    const auto& lines = log.pending();
    error = lines.empty() ? "the scene could not be loaded" : lines.back().text;
    return false;
  }
  return true;
}

}  // namespace bf
