// The folders' layers: every include points down, never up, and no folders include each other in
// a circle. The order, bottom first: the engine's folders in their own layers (docs/architecture.md);
// the game's content; state/; ads/, actors/ and shot/; level/, player/ and story/; menus/; app/.
// Folders of one layer may include one another one way only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const std::map<std::string, int> kLayers = {
    {"platform/core", 0}, {"platform/web", 0},
    {"platform/scene", 1},
    {"platform/ui", 2}, {"platform/services", 2}, {"platform/audio", 2}, {"platform/drawables", 2},
    {"platform/ads", 3}, {"platform/animation", 3}, {"platform/physics", 3},
    {"platform/input", 4}, {"platform/navigation", 4},
    {"platform/player", 5}, {"platform/window", 5},
    {"platform/render", 6},
    {"platform/reflection", 7},
    {"content", 8},
    {"state", 9},
    {"ads", 10}, {"actors", 10}, {"shot", 10},
    {"level", 11}, {"player", 11}, {"story", 11},
    {"menus", 12},
    {"app", 13},
};

// The layered folder a path below the root lies in: a folder of the engine (platform/NAME) or of
// the game; "" when it is none of them. A file of platform/ outside the engine's folders is
// "platform", which no layer holds (layerProblems names it).
std::string layeredFolder(const fs::path& relative) {
  if (relative.empty()) return "";
  auto part = relative.begin();
  std::string first = part->string();
  if (first == "platform") {
    if (++part == relative.end() || std::next(part) == relative.end()) return "platform";
    std::string engineFolder = first + "/" + part->string();
    return kLayers.contains(engineFolder) ? engineFolder : "platform";
  }
  return kLayers.contains(first) ? first : "";
}

bool inEngine(const std::string& folder) { return folder.rfind("platform", 0) == 0; }

struct Include {
  std::string file;  // the including file, from the root
  std::string header;  // the included one, from the root
};

// Every include between two different layered folders, by the folder pair. A quoted include is
// looked for beside its file first, then from the root, as the compiler looks.
std::map<std::pair<std::string, std::string>, std::vector<Include>> crossIncludes(const fs::path& root) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*(["<])([^">]+)[">])");
  std::map<std::pair<std::string, std::string>, std::vector<Include>> out;
  std::set<std::string> tops;
  for (const auto& [folder, layer] : kLayers) tops.insert(folder.substr(0, folder.find('/')));
  for (const std::string& top : tops) {
    if (!fs::is_directory(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".hpp" && ext != ".cpp" && ext != ".inl")) continue;
      const fs::path file = fs::relative(entry.path(), root);
      const std::string folder = layeredFolder(file);
      if (folder == "platform") {
        out[{folder, folder}].push_back({file.generic_string(), ""});
        continue;
      }
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, kInclude)) continue;
        fs::path header = fs::path(m[2].str()).lexically_normal();
        if (m[1] == "\"" && fs::exists(entry.path().parent_path() / header))
          header = fs::relative(fs::weakly_canonical(entry.path().parent_path() / header),
                                fs::weakly_canonical(root));
        const std::string to = layeredFolder(header);
        if (to.empty() || to == folder || to == "platform") continue;
        out[{folder, to}].push_back({file.generic_string(), header.generic_string()});
      }
    }
  }
  // In name order, whatever order the directories list their files in.
  for (auto& [pair, includes] : out)
    std::sort(includes.begin(), includes.end(),
              [](const Include& a, const Include& b) { return std::tie(a.file, a.header) < std::tie(b.file, b.header); });
  return out;
}

std::string named(const Include& i) { return i.file + " includes " + i.header; }

// One line for each include that points up and for each circle of folders, with an include that
// makes each step of it; none for a tree in layers.
std::vector<std::string> layerProblems(const fs::path& root) {
  const auto edges = crossIncludes(root);
  std::vector<std::string> problems;
  std::map<std::string, std::set<std::string>> sideways;  // within one layer
  for (const auto& [pair, includes] : edges) {
    const auto& [from, to] = pair;
    if (from == "platform") {
      for (const Include& i : includes)
        problems.push_back(i.file + " lies in no folder of the engine's layers (docs/architecture.md)");
      continue;
    }
    if (kLayers.at(to) > kLayers.at(from)) {
      for (const Include& i : includes)
        problems.push_back(named(i) + ": " + from + "/ sits below " + to + "/");
    } else if (kLayers.at(to) == kLayers.at(from)) {
      sideways[from].insert(to);
    }
  }
  // Includes that point down cannot close a circle, so circles lie within one layer.
  std::set<std::set<std::string>> reported;
  std::vector<std::string> path;
  auto walk = [&](auto& self, const std::string& at) -> void {
    auto out = sideways.find(at);
    if (out == sideways.end()) return;
    for (const std::string& next : out->second) {
      auto seen = std::find(path.begin(), path.end(), next);
      if (seen != path.end()) {
        std::vector<std::string> circle(seen, path.end());
        std::set<std::string> members(circle.begin(), circle.end());
        if (!reported.insert(members).second) continue;
        circle.push_back(next);
        std::string line = "folders include each other:";
        for (size_t k = 0; k + 1 < circle.size(); ++k)
          line += (k ? "; " : " ") + named(edges.at({circle[k], circle[k + 1]}).front());
        problems.push_back(line);
        continue;
      }
      path.push_back(next);
      self(self, next);
      path.pop_back();
    }
  };
  for (const auto& [folder, layer] : kLayers) {
    path = {folder};
    walk(walk, folder);
  }
  return problems;
}

// The headers a file includes, from the root; a quoted one is looked for beside the file first.
std::vector<fs::path> includesOf(const fs::path& root, const fs::path& file) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*(["<])([^">]+)[">])");
  std::vector<fs::path> out;
  std::ifstream in(root / file);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, kInclude)) continue;
    fs::path header = fs::path(m[2].str()).lexically_normal();
    const fs::path beside = (root / file).parent_path() / header;
    if (m[1] == "\"" && fs::exists(beside))
      header = fs::relative(fs::weakly_canonical(beside), fs::weakly_canonical(root));
    out.push_back(header);
  }
  return out;
}

// The engine's own tests (tests/platform/), and the test helpers they include, reach no game
// folder: the engine builds and tests without one. One line for each include that does, with the
// chain of helpers that leads to it.
std::vector<std::string> engineTestProblems(const fs::path& root) {
  std::vector<std::string> problems;
  if (!fs::is_directory(root / "tests/platform")) return problems;
  std::set<std::string> reported;
  auto check = [&](auto& self, const fs::path& file, const std::string& chain,
                   std::set<std::string>& seen) -> void {
    for (const fs::path& header : includesOf(root, file)) {
      const std::string folder = layeredFolder(header);
      const std::string name = header.generic_string();
      if (!folder.empty() && !inEngine(folder)) {
        const std::string line =
            chain + " includes " + name + ": the engine's tests include nothing of the game";
        if (reported.insert(line).second) problems.push_back(line);
      } else if (name.rfind("tests/", 0) == 0 && fs::exists(root / header) &&
                 seen.insert(name).second) {
        self(self, header, chain + " includes " + name + ", which", seen);
      }
    }
  };
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root / "tests/platform")) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
      files.push_back(fs::relative(entry.path(), root));
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::set<std::string> seen;
    check(check, file, file.generic_string(), seen);
  }
  return problems;
}

TEST(LayersTest, TheGameIncludesDownwardsOnly) {
  EXPECT_THAT(layerProblems(BF_SOURCE_DIR), ::testing::IsEmpty());
  EXPECT_THAT(engineTestProblems(BF_SOURCE_DIR), ::testing::IsEmpty());
}

TEST(LayersTest, TheEngineTestsReachNothingOfTheGame) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files;  // path, content
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {"the engine and engine-only helpers",
       {{"tests/platform/a_test.cpp",
         "#include \"platform/scene/engine.h\"\n#include \"tests/support/dir.h\"\n"},
        {"tests/support/dir.h", "#include \"platform/core/log.h\"\n#include <string>\n"},
        {"tests/level/b_test.cpp", "#include \"level/x.h\"\n#include \"tests/support/hunt.h\"\n"},
        {"tests/support/hunt.h", "#include \"app/program.h\"\n"}},
       {}},
      {"a game folder, directly",
       {{"tests/platform/a_test.cpp", "#include \"content/register_content.h\"\n"}},
       {"tests/platform/a_test.cpp includes content/register_content.h: the engine's tests include "
        "nothing of the game"}},
      {"a game folder through two helpers",
       {{"tests/platform/gfx/a_test.cpp", "#include \"tests/support/one.h\"\n"},
        {"tests/support/one.h", "#include \"two.h\"\n"},
        {"tests/support/two.h", "#include \"app/game_types.h\"\n"}},
       {"tests/platform/gfx/a_test.cpp includes tests/support/one.h, which includes "
        "tests/support/two.h, which "
        "includes app/game_types.h: the engine's tests include nothing of the game"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bf::test::TempDir root;
    for (const auto& [path, content] : c.files) root.write(path, content);
    EXPECT_EQ(engineTestProblems(root.path()), c.problems);
  }
}

TEST(LayersTest, UpwardIncludesAndCirclesAreNamed) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files;  // path, content
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {"down, beside, and from outside the layers",
       {{"level/a.cpp", "#include \"actors/b.h\"\n#include \"state/c.h\"\n#include \"level/a.h\"\n"},
        {"level/a.h", "#include \"platform/scene/object.h\"\n#include <vector>\n#include \"d.h\"\n"},
        {"player/p.h", "#include \"level/a.h\"\n"},
        {"tests/t.cpp", "#include \"app/x.h\"\n"}},
       {}},
      {"up a layer",
       {{"actors/b.cpp", "#include \"actors/b.h\"\n  #  include \"player/p.h\"\n"}},
       {"actors/b.cpp includes player/p.h: actors/ sits below player/"}},
      {"up from the engine, in angle brackets",
       {{"platform/render/r.cpp", "#include <app/program.h>\n"}},
       {"platform/render/r.cpp includes app/program.h: platform/render/ sits below app/"}},
      {"up within the engine, and the engine's folders of one layer",
       {{"platform/scene/engine.cpp", "#include \"platform/ui/ui.h\"\n#include \"platform/core/log.h\"\n"},
        {"platform/ui/ui.cpp", "#include \"platform/services/settings.h\"\n"}},
       {"platform/scene/engine.cpp includes platform/ui/ui.h: platform/scene/ sits below platform/ui/"}},
      {"a file of the engine outside its folders",
       {{"platform/loose.cpp", "#include \"platform/core/log.h\"\n"}, {"platform/newfolder/x.cpp", ""}},
       {"platform/loose.cpp lies in no folder of the engine's layers (docs/architecture.md)",
        "platform/newfolder/x.cpp lies in no folder of the engine's layers (docs/architecture.md)"}},
      {"up through a relative path",
       {{"state/s.h", "#include \"../menus/m.h\"\n"}, {"menus/m.h", ""}},
       {"state/s.h includes menus/m.h: state/ sits below menus/"}},
      {"two folders of a layer both ways",
       {{"level/a.cpp", "#include \"story/s.h\"\n"}, {"story/s.cpp", "#include \"level/a.h\"\n"}},
       {"folders include each other: level/a.cpp includes story/s.h; story/s.cpp includes level/a.h"}},
      {"three folders of a layer in a circle",
       {{"level/a.cpp", "#include \"player/p.h\"\n"},
        {"player/p.cpp", "#include \"story/s.h\"\n"},
        {"story/s.cpp", "#include \"level/a.h\"\n"}},
       {"folders include each other: level/a.cpp includes player/p.h; player/p.cpp includes story/s.h; "
        "story/s.cpp includes level/a.h"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bf::test::TempDir root;
    for (const auto& [path, content] : c.files) root.write(path, content);
    EXPECT_EQ(layerProblems(root.path()), c.problems);
  }
}

}  // namespace
