#pragma once
// The program's parts, put together once: log, registry, scenes, the engine and every service the
// game runs on, added to the engine's table (platform/scene/services.h) in one order of start-up. The
// game, the tests and the benchmarks all start the game this way.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/application.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/services/remote_config.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/settings.h"
#include "platform/services/store.h"
#include "platform/window/window.h"

namespace bf {

struct ProgramOptions {
  bool drive = false;
  bool window = false;
  std::filesystem::path dataDir;      // empty: the user's data directory
  std::optional<unsigned> seed;       // default 1 in drive mode, time-based otherwise
  double frameStep = 1.0 / 60.0;
  std::string scene = "0";            // build index or name
  std::string remoteConfig;           // URL; empty: the bundled default
  std::filesystem::path scenesDir;    // empty: found next to the program or in the source tree
  bool memoryStore = false;           // tests and benchmarks: no file
  long long quitAfterFrames = 0;      // window mode: quit after this many frames (0: never)
  int width = 1280, height = 720;     // the screen: the window's, or headless the engine's
  Engine::Insets safeArea;            // pixels the platform reserves at each edge
  std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();
};

// Where the scene files are: BRACKENFELL_SCENES, ../scenes next to the program, or the source tree.
std::filesystem::path defaultScenesDir();
// $XDG_DATA_HOME/brackenfell, else ~/.local/share/brackenfell.
std::filesystem::path defaultDataDir();

// The build index that a --scene value names (an index or a scene's name), or -1 with the reason.
int resolveScene(const SceneLibrary& scenes, const std::string& scene, std::string& error);

// The screen sizes a program takes: from 16 to 16384 pixels each way.
constexpr int kMinScreenSide = 16, kMaxScreenSide = 16384;
// `--size WxH`: false with the reason naming the text when it is no size.
bool parseScreenSize(const std::string& text, int& width, int& height, std::string& error);
// `--safe-area L,T,R,B`: four whole pixel counts, none negative.
bool parseSafeArea(const std::string& text, Engine::Insets& insets, std::string& error);
// Empty when the insets leave room on a screen of that size, else why not.
std::string safeAreaMisfit(const Engine::Insets& insets, int width, int height);

class Program {
 public:
  using WindowOpener = std::function<std::unique_ptr<Window>(std::string& why)>;
  // Null with a one-line reason when the program cannot start (a start scene that is not in the
  // build list, broken build list, data directory owned by another program, no window). Nothing
  // is opened or created for a refused start. `openWindow`, when given, runs once the options are
  // checked and before the data directory is touched, so that a machine without a display is
  // told so first and left as it was; the window it opens is the first service of the engine.
  static std::unique_ptr<Program> create(const ProgramOptions& options, std::string& error,
                                         const WindowOpener& openWindow = {});
  ~Program();

  // Loads the start scene at once; false with the reason logged.
  bool loadStartScene(std::string& error);

  Log log;
  std::unique_ptr<SceneLibrary> scenes;
  std::unique_ptr<Engine> engine;
  ProgramOptions options;

  // Services of the engine's table that the front ends use.
  Store& store() { return engine->services().get<Store>(); }
  Settings& settings() { return engine->services().get<Settings>(); }
  Application& application() { return engine->services().get<Application>(); }
  // Puts another store in the place of the program's, as the one the game's class-wide code
  // uses too (tests: a store that refuses writes, a fresh one).
  void replaceStore(std::unique_ptr<Store> store);

 private:
  // The engine's services, in the order of start-up; the engine destroys them in the reverse.
  void addServices(std::unique_ptr<Window> window, std::unique_ptr<Store> store);
  int startScene_ = 0;
};

}  // namespace bf
