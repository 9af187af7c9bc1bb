#pragma once
// Scenes and templates as data (the format is described in docs/scene-format.md).
//
// A SceneLibrary knows the build list and the template files. Building checks everything first:
// a broken file, an unknown component or field, a reference that resolves to nothing or a value
// of the wrong type refuses the whole scene with one message naming the file, the object path
// and the field, and nothing of it reaches the engine.
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/engine.h"

namespace bf {

using Json = nlohmann::ordered_json;

class SceneLibrary {
 public:
  // dir holds the scene files named in dir/build.json and the templates in dir/templates.
  SceneLibrary(std::filesystem::path dir, Registry& registry);

  // Reads the build list; false with a message when it is missing or broken.
  bool loadBuildList(std::string& error);
  int sceneCount() const { return static_cast<int>(build_.size()); }
  const std::string& sceneName(int index) const { return build_.at(index).name; }
  int indexOf(std::string_view name) const;  // -1 when not in the build list

  // Builds the scene's objects for the engine (not yet attached, no callbacks run).
  bool buildScene(Engine& engine, int index, std::vector<std::unique_ptr<GameObject>>& roots,
                  std::string& error);
  // Builds one copy of a template; its references inside itself are resolved.
  std::unique_ptr<GameObject> buildTemplate(Engine& engine, const std::string& name, std::string& error);
  bool hasTemplate(const std::string& name);

  // Builds from a document held in memory, for tests and tools (file is the name used in messages).
  bool buildDocument(Engine& engine, const Json& doc, const std::string& file,
                     std::vector<std::unique_ptr<GameObject>>& roots, std::string& error);
  // Adds a template held in memory.
  void addTemplate(const std::string& name, Json doc);

  // Checks every scene and template of the build list; the messages of every failure.
  std::vector<std::string> checkAll(Engine& engine);

 private:
  struct SceneEntry {
    std::string name;
    std::string file;
  };
  const Json* templateDoc(const std::string& name, std::string& error);
  std::unique_ptr<GameObject> buildTemplate(Engine& engine, const std::string& name, bool checkData,
                                            std::string& error);
  bool readJson(const std::filesystem::path& file, Json& out, std::string& error) const;
  bool expand(const Json& entry, const std::string& file, const std::string& path, int depth, Json& out,
              std::string& error);

  std::filesystem::path dir_;
  Registry* registry_;
  std::vector<SceneEntry> build_;
  std::unordered_map<std::string, Json> templates_;  // expanded
  std::unordered_map<std::string, Json> added_;      // held in memory, as given
  std::vector<std::string> expanding_;  // template files being expanded, outermost first
};

}  // namespace bf
