// The scene files that tools/make_*.py lay out are the ones the generators write today: each
// generator runs on a copy of the tree (its scenes/ as checked in, so that one generator can read
// what another wrote), and every file it writes must equal the checked-in file of that name.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace bf {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
  std::stringstream s;
  s << std::ifstream(file, std::ios::binary).rdbuf();
  return s.str();
}

// Line and text of the first line where two files part, for the message.
std::string firstDifference(const std::string& a, const std::string& b) {
  std::istringstream sa(a), sb(b);
  std::string la, lb;
  for (int line = 1;; ++line) {
    bool ga = static_cast<bool>(std::getline(sa, la)), gb = static_cast<bool>(std::getline(sb, lb));
    if (!ga && !gb) return "they differ only in their line ends";
    if (!ga || !gb || la != lb) {
      return "line " + std::to_string(line) + ": checked in " + (ga ? "\"" + la.substr(0, 160) + "\"" : "(the end)") +
             ", generated " + (gb ? "\"" + lb.substr(0, 160) + "\"" : "(the end)");
    }
  }
}

TEST(SceneGenerators, TheCheckedInScenesAreWhatTheGeneratorsWrite) {
  const fs::path source(BF_SOURCE_DIR);
  test::TempDir tmp;
  const fs::path tools = tmp.path() / "tools", scenes = tmp.path() / "scenes";
  fs::create_directories(tools);
  fs::copy(source / "scenes", scenes, fs::copy_options::recursive);
  // Whatever the generators write gets a later time than the copies.
  const auto copied = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (const auto& e : fs::recursive_directory_iterator(scenes)) {
    if (e.is_regular_file()) fs::last_write_time(e.path(), copied);
  }
  std::vector<fs::path> generators;
  for (const auto& e : fs::directory_iterator(source / "tools")) {
    const std::string name = e.path().filename().string();
    if (name.rfind("make_", 0) == 0 && e.path().extension() == ".py") generators.push_back(e.path());
  }
  std::sort(generators.begin(), generators.end());
  ASSERT_FALSE(generators.empty()) << "no tools/make_*.py";
  for (const fs::path& g : generators) {
    fs::copy_file(g, tools / g.filename());
    const std::string command = "python3 " + (tools / g.filename()).string() + " >" +
                                (tmp.path() / "out").string() + " 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << g.filename() << " failed: " << contents(tmp.path() / "out");
  }

  int written = 0;
  for (const auto& e : fs::recursive_directory_iterator(scenes)) {
    if (!e.is_regular_file() || fs::last_write_time(e.path()) <= copied) continue;
    ++written;
    const fs::path relative = fs::relative(e.path(), scenes);
    SCOPED_TRACE("scenes/" + relative.string());
    const fs::path checkedIn = source / "scenes" / relative;
    ASSERT_TRUE(fs::exists(checkedIn)) << "a generator writes a scene file that is not checked in";
    const std::string want = contents(checkedIn), got = contents(e.path());
    EXPECT_TRUE(want == got) << "differs from what the generators write; run tools/make_*.py and commit the result ("
                             << firstDifference(want, got) << ")";
  }
  EXPECT_GT(written, 0) << "the generators wrote nothing under scenes/";
}

}  // namespace
}  // namespace bf
