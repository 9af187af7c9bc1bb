#include "app/program.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>

#include "platform/audio.h"

namespace bf {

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
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "brackenfell";
}

Registry& Registry::global() {
  static Registry* registry = [] {
    auto* r = new Registry();
    registerGameTypes(*r);
    return r;
  }();
  return *registry;
}

std::unique_ptr<Program> Program::create(const ProgramOptions& options, std::string& error) {
  auto p = std::unique_ptr<Program>(new Program());
  p->options = options;
  Log::bindGlobal(&p->log);
  // Everything the options name is checked before anything opens: the scenes first, then the
  // store (which takes the data directory), and the window only after create() returns.
  p->scenes = std::make_unique<SceneLibrary>(options.scenesDir.empty() ? defaultScenesDir() : options.scenesDir,
                                             Registry::global());
  if (!p->scenes->loadBuildList(error)) return nullptr;
  p->startScene_ = resolveScene(*p->scenes, options.scene, error);
  if (p->startScene_ < 0) return nullptr;
  if (options.memoryStore) {
    p->store = makeMemoryStore();
  } else {
    auto dir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    auto opened = Store::open(dir, p->log);
    if (!opened.store) {
      error = opened.error;
      return nullptr;
    }
    p->store = std::move(opened.store);
  }
  Prefs::bind(p->store.get());
  p->engine = std::make_unique<Engine>(Registry::global(), p->log);
  p->engine->setSceneLibrary(p->scenes.get());
  unsigned seed = options.seed ? *options.seed
                  : options.drive
                      ? 1u
                      : static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  p->engine->random().seed(seed);
  // Headless drive runs stay off the sound card; a window plays through it, or silently without.
  AudioOptions audio;
  audio.output = options.drive && !options.window ? AudioOptions::Output::Silent : AudioOptions::Output::Device;
  attachAudio(*p->engine, audio);
  return p;
}

Program::~Program() {
  engine.reset();
  if (Prefs::current() == store.get()) Prefs::bind(nullptr);
  if (&Log::global() == &log) Log::bindGlobal(nullptr);
}

int resolveScene(const SceneLibrary& scenes, const std::string& scene, std::string& error) {
  bool numeric = !scene.empty() && scene.find_first_not_of("0123456789") == std::string::npos;
  if (numeric) {
    int index = -1;
    auto res = std::from_chars(scene.data(), scene.data() + scene.size(), index);
    if (res.ec != std::errc() || index >= scenes.sceneCount()) {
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
    const auto& lines = log.pending();
    error = lines.empty() ? "the scene could not be loaded" : lines.back().text;
    return false;
  }
  return true;
}

}  // namespace bf
