#pragma once
// The program's parts, put together once: log, registry, engine, scenes and store. The game, the
// tests and the benchmarks all start the game this way.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads.h"
#include "platform/application.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/remote_config.h"
#include "platform/settings.h"
#include "platform/scene_loader.h"
#include "platform/store.h"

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
  std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();
};

// Where the scene files are: BRACKENFELL_SCENES, ../scenes next to the program, or the source tree.
std::filesystem::path defaultScenesDir();
// $XDG_DATA_HOME/brackenfell, else ~/.local/share/brackenfell.
std::filesystem::path defaultDataDir();

// The build index that a --scene value names (an index or a scene's name), or -1 with the reason.
int resolveScene(const SceneLibrary& scenes, const std::string& scene, std::string& error);

// Registers every engine and game type.
void registerGameTypes(Registry& registry);

class Program {
 public:
  // Null with a one-line reason when the program cannot start (a start scene that is not in the
  // build list, broken build list, data directory owned by another program). Nothing is opened
  // or created for a refused start. `beforeStore`, when given, runs once the options are checked
  // and before the data directory is touched (the window front end opens its window there); its
  // false, with the reason, refuses the start.
  static std::unique_ptr<Program> create(const ProgramOptions& options, std::string& error,
                                         const std::function<bool(std::string&)>& beforeStore = {});
  ~Program();

  // Loads the start scene at once; false with the reason logged.
  bool loadStartScene(std::string& error);

  Log log;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<SceneLibrary> scenes;
  std::unique_ptr<Store> store;
  ProgramOptions options;
  // The services beside the engine, bound for the game's class-wide code while the program runs.
  std::unique_ptr<Settings> settings;
  std::unique_ptr<Application> application;
  std::unique_ptr<ads::HouseAds> ads;
  std::unique_ptr<remote::RemoteConfig> remote;
  // The remote source when it is the bundled one (the drive's `remote` commands), else null.
  remote::BundledSource* bundledRemote = nullptr;

 private:
  void startServices();
  int startScene_ = 0;
};

}  // namespace bf
