#pragma once
// A fixture that builds scene documents with a library of scenes and templates and reads what
// the loader refused or logged: the engine's own loader tests use it on the engine's types, the
// game's on the real scenes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_loader.h"

namespace bf::test {

class SceneProbe : public ::testing::Test {
 protected:
  SceneProbe(Registry& registry, const std::filesystem::path& scenes) : engine(registry, log), real(scenes, registry) {
    log.setEcho(false);
  }

  // Builds a document over the library's templates; the error when it is refused.
  std::string refusal(const std::string& doc) {
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string error;
    bool built = real.buildDocument(engine, Json::parse(doc), "probe.json", roots, error);
    EXPECT_FALSE(built) << "accepted: " << doc;
    EXPECT_TRUE(!built || roots.empty());
    return error;
  }
  std::vector<std::unique_ptr<GameObject>> build(const std::string& doc) {
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string error;
    EXPECT_TRUE(real.buildDocument(engine, Json::parse(doc), "probe.json", roots, error)) << error;
    return roots;
  }

  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const auto& l : log.pending()) {
      if (l.level == LogLevel::Error) out.push_back(l.text);
    }
    return out;
  }

  Log log;
  Engine engine;
  SceneLibrary real;
};

}  // namespace bf::test
