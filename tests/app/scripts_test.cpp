// The two commands of the README, run on a copy of the scripts with stand-ins for the build tools
// that write down how they were called: what scripts/play builds before the window opens, and
// which tests scripts/test runs a second time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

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
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

class ScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = tmp_.path() / "tree";
    for (const char* script : {"build", "play", "test"}) {
      fs::create_directories(root_ / "scripts");
      fs::copy_file(fs::path(BF_SOURCE_DIR) / "scripts" / script, root_ / "scripts" / script);
    }
    // cmake makes the build folder it is given and builds nothing; ctest runs nothing; every
    // package is installed; the game is a stand-in that says it started.
    tool("cmake", R"(prev=""; for a in "$@"; do [ "$prev" = "-B" ] && mkdir -p "$a"; prev="$a"; done)");
    tool("ctest", "");
    tool("dpkg-query", R"(echo "install ok installed")");
    tool("sudo", "exit 1");
    tool("apt-get", "exit 1");
    // The browser build's script is a stand-in too: what it does is the browser tests' business.
    executable(root_ / "scripts" / "web", "#!/bin/sh\necho \"web $*\" >>\"$CALLS\"\n");
    fs::create_directories(root_ / "build");
    executable(root_ / "build" / "brackenfell", "#!/bin/sh\necho \"game $*\" >>\"$CALLS\"\n");
  }

  // A stand-in on the PATH that writes its name, folder and arguments to the calls file.
  void tool(const std::string& name, const std::string& body) {
    executable(tmp_.path() / "bin" / name,
               "#!/bin/sh\necho \"" + name + " in ${PWD##*/}: $*\" >>\"$CALLS\"\n" + body + "\nexit 0\n");
  }
  static void executable(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
    fs::permissions(file, fs::perms::owner_all);
  }

  // Runs a script with the stand-ins first on the PATH; its exit status and the calls it made.
  int run(const std::string& script, std::vector<std::string>& calls) {
    const fs::path log = tmp_.path() / "calls";
    std::string command = "env CALLS=" + log.string() + " PATH=" + (tmp_.path() / "bin").string() + ":/usr/bin:/bin " +
                          (root_ / "scripts" / script).string() + " --scene 2 >" + (tmp_.path() / "out").string() +
                          " 2>&1";
    int status = std::system(command.c_str());
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string output() const {
    std::stringstream s;
    s << std::ifstream(tmp_.path() / "out").rdbuf();
    return s.str();
  }

  test::TempDir tmp_;
  fs::path root_;
};

TEST_F(ScriptsTest, PlayBuildsOnlyWhatTheGameRunsThenStartsIt) {
  std::vector<std::string> calls;
  ASSERT_EQ(run("play", calls), 0) << output();
  std::vector<std::string> builds;
  for (const std::string& c : calls) {
    if (c.find("--build") != std::string::npos) builds.push_back(c);
  }
  ASSERT_EQ(builds.size(), 1u) << ::testing::PrintToString(calls);
  EXPECT_THAT(builds[0], HasSubstr("--target brackenfell navmeshes"));
  EXPECT_THAT(builds[0], AllOf(Not(HasSubstr("bf_tests")), Not(HasSubstr("bf_bench"))));
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "game --scene 2") << "the game starts last, with the options given";
}

TEST_F(ScriptsTest, TestRetriesOnlyTheGlTests) {
  std::vector<std::string> calls;
  ASSERT_EQ(run("test", calls), 0) << output();
  std::vector<std::string> runs, retried;
  for (const std::string& c : calls) {
    if (c.rfind("ctest ", 0) != 0) continue;
    runs.push_back(c);
    if (c.find("--repeat") != std::string::npos) retried.push_back(c);
  }
  EXPECT_EQ(runs.size(), 3u) << ::testing::PrintToString(calls);
  EXPECT_THAT(runs, Contains(AllOf(HasSubstr("in build-asan"), HasSubstr("-L core"))));
  ASSERT_EQ(retried.size(), 1u) << ::testing::PrintToString(runs);
  EXPECT_THAT(retried[0], AllOf(HasSubstr("in build-asan"), HasSubstr("-L gl")));
  // The browser build's tests run too, once the native ones have passed.
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "web --test");
  // Every build is a whole one.
  for (const std::string& c : calls) {
    if (c.find("--build") != std::string::npos) {
      EXPECT_THAT(c, Not(HasSubstr("--target"))) << c;
    }
  }
}

}  // namespace
}  // namespace bf
