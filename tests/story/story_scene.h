#pragma once
// A small scene of the story's parts for a test, built by the real scene loader from JSON, with
// sound on the frame's clock. Frames are 1/100 s, so the waits of the story (2 s, 4 s, 0.08 s,
// 0.09 s) are whole numbers of frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_types.h"
#include "platform/audio/audio.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/ui.h"
#include "tests/support/game_state.h"
#include "tests/support/services.h"

namespace story_test {

constexpr double kFrame = 0.01;
constexpr int frames(double seconds) {
  return static_cast<int>(seconds / kFrame + 0.5);
}

// Two rows, one per side, as the hunt scene's row templates are made: inactive, with the setter.
inline const char* kRowTemplate = R"({"name": "ROW", "active": false, "components": [
    {"type": "messageRowSetterScript", "Name": "./Name", "Message": "./Message", "Character": "./Portrait"}],
  "children": [
    {"name": "Name", "components": [{"type": "Text"}]},
    {"name": "Message", "components": [{"type": "Text", "text": "template text"}]},
    {"name": "Portrait", "components": [{"type": "Image"}]}]})";

class StoryScene : public ::testing::Test {
 protected:
  StoryScene()
      : engine(bf::gameRegistry(), state.log), library("/nonexistent", bf::gameRegistry()) {
    engine.setSceneLibrary(&library);
    bf::test::addWorldServices(engine);
    bf::AudioSystem& audio = *bf::findAudio(engine);
    // Clips longer than any test, so every one played is still sounding when counted.
    for (const char* clip : {"LongChime", "LongTick"})
      audio.addClip(clip, std::vector<float>(48000 * 600, 0.0f));
    for (const char* side : {"RowRight", "RowLeft"}) {
      std::string row = kRowTemplate;
      row.replace(row.find("ROW"), 3, side);
      library.addTemplate(side, nlohmann::ordered_json::parse(row));
    }
  }

  // Builds the document and attaches it as a scene load does (create and enable at once).
  void load(const std::string& json) {
    std::vector<std::unique_ptr<bf::GameObject>> roots;
    std::string error;
    ASSERT_TRUE(library.buildDocument(engine, bf::Json::parse(json), "story.json", roots, error))
        << error;
    std::vector<bf::GameObject*> added;
    for (auto& r : roots) {
      added.push_back(r.get());
      engine.attachRoot(std::move(r), false);
    }
    for (bf::GameObject* r : added) engine.activateTree(*r);
  }
  // Refused scene data: the loader's message.
  std::string refusal(const std::string& json) {
    std::vector<std::unique_ptr<bf::GameObject>> roots;
    std::string error;
    EXPECT_FALSE(library.buildDocument(engine, bf::Json::parse(json), "story.json", roots, error));
    return error;
  }

  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
  void run(double seconds) { step(frames(seconds)); }

  bf::GameObject* at(const std::string& path) const { return engine.findByPath(path); }
  bool shown(const std::string& path) const {
    bf::GameObject* o = at(path);
    return o && o->activeInHierarchy();
  }
  template <class T>
  T& the(const std::string& path) const {
    bf::GameObject* o = at(path);
    T* c = o ? o->getComponent<T>() : nullptr;
    if (!c) throw std::runtime_error("no such component at " + path);
    return *c;
  }
  // Sounds played so far (every clip of these tests outlasts them).
  int sounds() const { return bf::findAudio(engine)->voices(); }

  bf::test::GameState state;
  bf::Engine engine;
  bf::SceneLibrary library;
};

}  // namespace story_test
