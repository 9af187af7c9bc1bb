// The scene loader on any bytes, shared by the fuzz target and by the test that replays what the
// fuzzer found. Input: [one byte: even, the rest is a scene file; odd, a template file][the rest].
// The loader must build what it is given or refuse it with a message, and never crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "app/program.h"
#include "platform/scene/engine.h"
#include "platform/core/log.h"
#include "platform/scene/scene_loader.h"

namespace bf::fuzz {

// A scenes folder of its own: the game's templates, a build list of one scene, and the files of
// the input.
class SceneLoadRig {
 public:
  explicit SceneLoadRig(std::filesystem::path dir) : dir_(std::move(dir)), engine_(gameRegistry(), log_) {
    namespace fs = std::filesystem;
    log_.setEcho(false);
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::create_directories(dir_ / "templates");
    for (const auto& e : fs::directory_iterator(defaultScenesDir() / "templates")) {
      fs::copy_file(e.path(), dir_ / "templates" / e.path().filename(), fs::copy_options::overwrite_existing);
    }
    std::ofstream(dir_ / "build.json") << R"({"scenes": [{"name": "Fuzz", "file": "fuzz.json"}]})";
  }

  // Builds the input as a scene or a template; "" when the loader built it or refused it with a
  // reason, else what went wrong.
  std::string check(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    bool isTemplate = size > 0 && (data[0] & 1);
    const std::uint8_t* body = data + (size > 0 ? 1 : 0);
    std::size_t bodySize = size > 0 ? size - 1 : 0;
    std::error_code ec;
    fs::remove(dir_ / "templates" / "Fuzz.json", ec);
    // A scene of one object that copies the template, so that a template input is built both alone
    // and inside a scene.
    std::string scene = R"({"name": "Fuzz", "objects": [{"name": "Copy", "template": "Fuzz"}]})";
    {
      std::ofstream out(dir_ / (isTemplate ? "templates/Fuzz.json" : "fuzz.json"), std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(body), static_cast<std::streamsize>(bodySize));
    }
    if (isTemplate) std::ofstream(dir_ / "fuzz.json", std::ios::trunc) << scene;

    SceneLibrary library(dir_, gameRegistry());
    std::string error;
    if (!library.loadBuildList(error)) return "the build list did not load: " + error;
    std::vector<std::unique_ptr<GameObject>> roots;
    bool built = library.buildScene(engine_, 0, roots, error);
    if (!built && error.empty()) return "a scene was refused without a reason";
    if (isTemplate) {
      std::string templateError;
      std::unique_ptr<GameObject> copy = library.buildTemplate(engine_, "Fuzz", templateError);
      if (!copy && templateError.empty()) return "a template was refused without a reason";
    }
    log_.take();
    return "";
  }

 private:
  std::filesystem::path dir_;
  Log log_;
  Engine engine_;
};

}  // namespace bf::fuzz
