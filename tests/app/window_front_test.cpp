// The game program as a player starts it, offscreen: options checked before anything opens, and
// SIGTERM/SIGINT ending the window at the next frame with the store closed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "tests/support/temp_dir.h"

namespace bf {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The game started in window mode on the offscreen driver, its standard error read line by line.
// The environment's display variables as a case gives them: a value, or unset when empty.
struct Display {
  std::string videoDriver = "offscreen";
  std::string display, waylandDisplay;
};

class GameWindow {
 public:
  explicit GameWindow(const std::vector<std::string>& options, const Display& env = Display()) {
    int err[2];
    EXPECT_EQ(pipe(err), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(err[1], 2);
      int devnull = open("/dev/null", O_RDWR);
      dup2(devnull, 0);
      dup2(devnull, 1);
      close(err[0]);
      auto put = [](const char* name, const std::string& value) {
        if (value.empty()) unsetenv(name);
        else setenv(name, value.c_str(), 1);
      };
      put("SDL_VIDEODRIVER", env.videoDriver);
      put("DISPLAY", env.display);
      put("WAYLAND_DISPLAY", env.waylandDisplay);
      unsetenv("XDG_RUNTIME_DIR");
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      std::vector<std::string> args = {BF_GAME_BINARY};
      args.insert(args.end(), options.begin(), options.end());
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(err[1]);
    err_ = err[0];
  }
  ~GameWindow() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (err_ >= 0) close(err_);
  }

  // Reads standard error until it holds `text` or the program closes it; a guard against a hang,
  // not a measure of speed.
  bool waitFor(const std::string& text, std::chrono::seconds guard = 60s) {
    auto deadline = std::chrono::steady_clock::now() + guard;
    while (stderr_.find(text) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left <= 0ms) return false;
      pollfd p{err_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buf[4096];
      ssize_t n = read(err_, buf, sizeof buf);
      if (n <= 0) return stderr_.find(text) != std::string::npos;
      stderr_.append(buf, n);
    }
    return true;
  }
  // Waits for the exit (with a guard) and returns the wait status; -1 when it did not end.
  int exitStatus(std::chrono::seconds guard = 60s) {
    auto deadline = std::chrono::steady_clock::now() + guard;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        waitFor("\x01", 1s);  // drain what is left
        return status;
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }
  void signal(int sig) { ::kill(pid_, sig); }
  const std::string& err() const { return stderr_; }

 private:
  pid_t pid_ = -1;
  int err_ = -1;
  std::string stderr_;
};

TEST(WindowFront, AStartSceneOutsideTheBuildListIsRefusedBeforeAnythingOpens) {
  for (const char* scene : {"99", "99999999999", "3", "NoSuchScene"}) {
    SCOPED_TRACE(scene);
    test::TempDir tmp;
    fs::path data = tmp.path() / "data";
    GameWindow game({"--data-dir", data.string(), "--scene", scene});
    int status = game.exitStatus();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << game.err();
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(game.err().find("--scene"), std::string::npos) << game.err();
    EXPECT_EQ(game.err().find("Window opened"), std::string::npos) << "the window opened first";
    EXPECT_FALSE(fs::exists(data)) << "the data directory was made for a refused start";
  }
}

// Without a display the player is told so in the first line, before any library's noise, and
// nothing is made or opened: not the data directory, not the sound card.
TEST(WindowFront, WithoutADisplayTheFirstLineSaysSoAndNothingIsTouched) {
  struct Case {
    const char* name;
    Display env;
  };
  const Case cases[] = {
      {"no display named", {"", "", ""}},
      {"an X display that is not there", {"", ":4711", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir tmp;
    fs::path data = tmp.path() / "new" / "data";
    GameWindow game({"--data-dir", data.string()}, c.env);
    int status = game.exitStatus();
    ASSERT_TRUE(WIFEXITED(status)) << game.err();
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(game.err().rfind("brackenfell: no display: ", 0), 0u) << game.err();
    EXPECT_NE(game.err().find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << game.err();
    EXPECT_EQ(std::count(game.err().begin(), game.err().end(), '\n'), 1) << game.err();
    EXPECT_FALSE(fs::exists(tmp.path() / "new")) << "the data directory was made";
  }
}

TEST(WindowFront, MakingTheDataDirectoryIsSaidInOneLine) {
  test::TempDir tmp;
  fs::path data = tmp.path() / "made" / "here";
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "a new directory" : "the same one again");
    GameWindow game({"--data-dir", data.string(), "--quit-after-frames", "1"});
    int status = game.exitStatus();
    ASSERT_TRUE(WIFEXITED(status)) << game.err();
    EXPECT_EQ(WEXITSTATUS(status), 0) << game.err();
    const std::string said = "I Created the data directory " + data.string() + "\n";
    size_t at = game.err().find(said);
    EXPECT_EQ(at != std::string::npos, first) << game.err();
    EXPECT_EQ(game.err().find("data directory", at == std::string::npos ? 0 : at + said.size()), std::string::npos)
        << "said once, in one line: " << game.err();
    EXPECT_TRUE(fs::is_directory(data));
  }
}

TEST(WindowFront, ProgramCreateChecksTheStartSceneFirst) {
  test::TempDir tmp;
  ProgramOptions options;
  options.dataDir = tmp.path() / "data";
  options.scene = "2147483648";
  std::string error;
  EXPECT_EQ(Program::create(options, error), nullptr);
  EXPECT_NE(error.find("the build list has 3 scenes"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(options.dataDir));
  options.scene = "GamePlay Brackenfell";
  auto program = Program::create(options, error);
  ASSERT_NE(program, nullptr) << error;
  ASSERT_TRUE(program->loadStartScene(error)) << error;
  EXPECT_EQ(program->engine->activeSceneIndex(), 2);
}

TEST(WindowFront, QuitSignalsEndTheWindowAtTheNextFrame) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    test::TempDir tmp;
    GameWindow game({"--data-dir", (tmp.path() / "data").string()});
    ASSERT_TRUE(game.waitFor("First frame shown")) << game.err();
    game.signal(sig);
    int status = game.exitStatus();
    ASSERT_TRUE(WIFEXITED(status)) << "killed instead of quitting: " << game.err();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(game.err().find(sig == SIGTERM ? "Quitting on SIGTERM" : "Quitting on SIGINT"), std::string::npos)
        << game.err();
    // The store was closed, so the directory is free for the next start at once.
    ProgramOptions options;
    options.dataDir = tmp.path() / "data";
    std::string error;
    EXPECT_NE(Program::create(options, error), nullptr) << error;
  }
}

}  // namespace
}  // namespace bf
