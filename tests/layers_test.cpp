// The folders' layers: every include points down, never up, and no folders include each other in
// a circle. The order, bottom first: the engine; the game's content; state/; ads/, actors/ and
// shot/; level/, player/ and story/; menus/; app/. Folders of one layer may include one another one
// way only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const std::map<std::string, int> kLayers = {
    {"platform", 0}, {"content", 1}, {"state", 2}, {"ads", 3},   {"actors", 3}, {"shot", 3},
    {"level", 4},    {"player", 4},  {"story", 4}, {"menus", 5}, {"app", 6},
};

// The folder a path below the root begins with, or "" when it is none of the layered ones.
std::string layeredFolder(const fs::path& relative) {
  if (relative.empty()) return "";
  std::string first = relative.begin()->string();
  return kLayers.contains(first) ? first : "";
}

struct Include {
  std::string file;  // the including file, from the root
  std::string header;  // the included one, from the root
};

// Every include between two different layered folders, by the folder pair. A quoted include is
// looked for beside its file first, then from the root, as the compiler looks.
std::map<std::pair<std::string, std::string>, std::vector<Include>> crossIncludes(const fs::path& root) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*(["<])([^">]+)[">])");
  std::map<std::pair<std::string, std::string>, std::vector<Include>> out;
  for (const auto& [folder, layer] : kLayers) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".hpp" && ext != ".cpp" && ext != ".inl")) continue;
      const fs::path file = fs::relative(entry.path(), root);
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
        if (to.empty() || to == folder) continue;
        out[{folder, to}].push_back({file.generic_string(), header.generic_string()});
      }
    }
  }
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

TEST(LayersTest, TheGameIncludesDownwardsOnly) {
  EXPECT_THAT(layerProblems(BF_SOURCE_DIR), ::testing::IsEmpty());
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
       {"platform/render/r.cpp includes app/program.h: platform/ sits below app/"}},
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
