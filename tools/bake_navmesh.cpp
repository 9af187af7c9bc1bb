// Bakes a level's navigation mesh into the file its NavMeshSurface names.
//
//   bake_navmesh --scenes scenes --template Look3 --out build/navmesh/Look3.navmesh
//       a level template of the scene library (its root, or --surface PATH inside it, is the
//       level: its ground, scattered props and navObstacle boxes are the inputs; the bake
//       settings come from the NavMeshSurface there, else the defaults)
//   bake_navmesh --level some/level.json --out level.navmesh
//       the same, from a level file anywhere (in the template format)
//   bake_navmesh --input geometry.json --out level.navmesh
//       terrain parameters and an obstacle list:
//       {"terrain": {Terrain fields..., "position": [x, y, z]},
//        "props": [{PropScatter fields..., "position": [x, y, z]}, ...],
//        "boxes": [{"center": [x, y, z], "size": [x, y, z], "yaw": degrees}, ...],
//        "settings": {NavMeshSurface bake fields...}}
//
// Prints the file, its input hash and its tile count; exits 1 with the reason on any error.
#include <fstream>
#include <iostream>

#include <CLI/CLI.hpp>

#include "content/register_content.h"
#include "platform/scene/engine.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_loader.h"

namespace {

using bf::Json;

// The scene-format level that a geometry description stands for.
bool levelFromGeometry(const Json& g, Json& level, std::string& error) {
  if (!g.is_object() || !g.contains("terrain") || !g["terrain"].is_object()) {
    error = "needs a \"terrain\" object";
    return false;
  }
  Json surface = {{"type", "NavMeshSurface"}};
  if (g.contains("settings")) {
    for (const auto& [k, v] : g["settings"].items()) surface[k] = v;
  }
  level = {{"name", "Level"}, {"components", Json::array({surface})}, {"children", Json::array()}};
  auto child = [&](const std::string& name, Json component, const Json* from) {
    Json o = {{"name", name}};
    if (from && from->contains("position")) o["position"] = (*from)["position"];
    if (from && from->contains("rotation")) o["rotation"] = (*from)["rotation"];
    o["components"] = Json::array({std::move(component)});
    level["children"].push_back(std::move(o));
  };
  auto component = [](const char* type, const Json& fields) {
    Json c = {{"type", type}};
    for (const auto& [k, v] : fields.items()) {
      if (k != "position" && k != "rotation") c[k] = v;
    }
    return c;
  };
  child("Ground", component("Terrain", g["terrain"]), &g["terrain"]);
  int n = 0;
  for (const Json& p : g.value("props", Json::array())) child("Props" + std::to_string(n++), component("PropScatter", p), &p);
  n = 0;
  for (const Json& b : g.value("boxes", Json::array())) {
    Json box = {{"type", "BoxCollider"}, {"navObstacle", true}, {"size", b.value("size", Json::array({1, 1, 1}))}};
    Json at = {{"position", b.value("center", Json::array({0, 0, 0}))},
               {"rotation", Json::array({0, b.value("yaw", 0.0), 0})}};
    child("Box" + std::to_string(n++), box, &at);
  }
  return true;
}

bool readJson(const std::string& file, Json& out, std::string& error) {
  std::ifstream f(file);
  if (!f) {
    error = "cannot read " + file;
    return false;
  }
  try {
    out = Json::parse(f);
  } catch (const nlohmann::json::parse_error& e) {
    error = file + ": " + e.what();
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Bakes a level's navigation mesh"};
  std::string scenes = "scenes", templateName, levelFile, inputFile, surfacePath, out;
  app.add_option("--scenes", scenes, "the scene library (for --template and templates used inside a level)");
  auto* t = app.add_option("--template", templateName, "a level template of the library");
  auto* l = app.add_option("--level", levelFile, "a level file in the template format");
  auto* i = app.add_option("--input", inputFile, "terrain parameters and obstacles as JSON");
  t->excludes(l)->excludes(i);
  l->excludes(i);
  app.add_option("--surface", surfacePath, "path of the level's root inside the template (default: its root)");
  app.add_option("--out", out, "the mesh file to write")->required();
  CLI11_PARSE(app, argc, argv);
  if (templateName.empty() && levelFile.empty() && inputFile.empty()) {
    std::cerr << "bake_navmesh: give one of --template, --level or --input\n";
    return 2;
  }

  bf::Registry registry;
  bf::registerPlatformTypes(registry);
  // The game's meshes and tags, which its level templates name.
  bf::registerContent(registry);
  if (!registry.find("BoxCollider")) bf::registerPhysicsTypes(registry);
  if (!registry.find("NavAgent")) bf::registerNavigationTypes(registry);
  bf::Log log;
  log.setEcho(false);
  bf::Engine engine(registry, log);
  bf::SceneLibrary library(scenes, registry);
  engine.setSceneLibrary(&library);

  std::string error;
  std::string name = templateName;
  if (!levelFile.empty() || !inputFile.empty()) {
    Json doc;
    if (!readJson(levelFile.empty() ? inputFile : levelFile, doc, error)) {
      std::cerr << "bake_navmesh: " << error << "\n";
      return 1;
    }
    if (!inputFile.empty()) {
      Json level;
      if (!levelFromGeometry(doc, level, error)) {
        std::cerr << "bake_navmesh: " << inputFile << ": " << error << "\n";
        return 1;
      }
      doc = std::move(level);
    }
    name = levelFile.empty() ? inputFile : levelFile;  // names the file in messages
    library.addTemplate(name, std::move(doc));
  }
  std::unique_ptr<bf::GameObject> root = library.buildTemplate(engine, name, error);
  if (!root) {
    std::cerr << "bake_navmesh: " << error << "\n";
    return 1;
  }
  bf::GameObject* level = root.get();
  if (!surfacePath.empty()) {
    for (size_t start = 0; level && start < surfacePath.size();) {
      size_t end = surfacePath.find('/', start);
      if (end == std::string::npos) end = surfacePath.size();
      std::string part = surfacePath.substr(start, end - start);
      if (!part.empty() && part != ".") level = level->findChild(part);
      start = end + 1;
    }
    if (!level) {
      std::cerr << "bake_navmesh: no object " << surfacePath << " in " << name << "\n";
      return 1;
    }
  }
  bf::NavBakeSettings settings;
  if (auto* s = level->getComponent<bf::NavMeshSurface>()) settings = s->settings;
  bf::NavBakeInput input = bf::gatherNavInputs(*level, settings);
  if (!bf::bakeNavMesh(input, out, error)) {
    std::cerr << "bake_navmesh: " << error << "\n";
    return 1;
  }
  std::cout << out << ": " << input.triangles.size() / 3 << " ground triangles, " << input.obstacles.size()
            << " obstacles, input hash " << std::hex << input.hash() << "\n";
  return 0;
}
