// Runs every tests/drive/*.drive script against the game program in drive mode.
//
// Script lines are sent one at a time. After a command, a line "= TEXT" expects the answer to be
// exactly TEXT and "~ PATTERN" to match it, where * stands for any text; with neither, the answer
// must start with "ok". "@kill" kills the program (SIGKILL) and starts it again on the same data
// directory; "@damage" does the same but first overwrites the store file with garbage; "@exits",
// the script's last line, expects the program to end by itself with status 0; "@args ..." before
// the first command adds program options.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Wildcard match: '*' matches any run of characters.
bool matches(const std::string& text, const std::string& pattern) {
  size_t t = 0, p = 0, star = std::string::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

class GameProcess {
 public:
  GameProcess(const std::string& dataDir, const std::vector<std::string>& extra) {
    int in[2], out[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 2);
      close(in[1]);
      close(out[0]);
      std::vector<std::string> args = {BF_GAME_BINARY, "--drive", "--data-dir", dataDir};
      args.insert(args.end(), extra.begin(), extra.end());
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = fdopen(in[1], "w");
    from_ = out[0];
  }
  ~GameProcess() { finish(); }

  // Sends one line and reads one answer line. False when the program ends first, or gives no
  // answer within a minute (a guard against a hang, not a speed check).
  bool ask(const std::string& line, std::string& answer) {
    std::fprintf(to_, "%s\n", line.c_str());
    std::fflush(to_);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      if (size_t nl = pending_.find('\n'); nl != std::string::npos) {
        answer = pending_.substr(0, nl);
        pending_.erase(0, nl + 1);
        while (!answer.empty() && answer.back() == '\r') answer.pop_back();
        return true;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{from_, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
        ADD_FAILURE() << "no answer within 60 s to " << line;
        return false;
      }
      char buf[4096];
      ssize_t n = read(from_, buf, sizeof buf);
      if (n <= 0) return false;
      pending_.append(buf, static_cast<size_t>(n));
    }
  }
  // Ends the input and reads what the program writes until it closes its output: anything there
  // is more than one answer line to some command.
  std::string drain() {
    if (to_) std::fclose(to_);
    to_ = nullptr;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (from_ >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{from_, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buf[4096];
      ssize_t n = read(from_, buf, sizeof buf);
      if (n <= 0) break;
      pending_.append(buf, static_cast<size_t>(n));
    }
    return std::exchange(pending_, {});
  }
  // Whether the program ends by itself, its input still open: its output closes within a minute.
  bool endsByItself() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (from_ >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{from_, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buf[4096];
      ssize_t n = read(from_, buf, sizeof buf);
      if (n <= 0) return true;
      pending_.append(buf, static_cast<size_t>(n));
    }
    return false;
  }
  void kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    finish();
  }
  int finish() {
    int status = 0;
    if (to_) std::fclose(to_);
    if (from_ >= 0) close(from_);
    to_ = nullptr;
    from_ = -1;
    if (pid_ > 0) waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  int from_ = -1;
  std::string pending_;
};

std::vector<fs::path> scripts() {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(fs::path(BF_SOURCE_DIR) / "tests" / "drive")) {
    if (e.path().extension() == ".drive") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

class DriveScript : public ::testing::TestWithParam<fs::path> {};

TEST_P(DriveScript, Passes) {
  std::ifstream in(GetParam());
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  char tmpl[] = "/tmp/bf-drive-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dataDir = tmpl;
  std::vector<std::string> extra;
  for (const auto& l : lines) {
    if (l.rfind("@args ", 0) == 0) {
      std::istringstream ss(l.substr(6));
      for (std::string w; ss >> w;) extra.push_back(w);
    }
  }
  auto game = std::make_unique<GameProcess>(dataDir, extra);
  std::string lastCommand, lastAnswer;
  bool answered = true;  // the last command's answer has been checked
  auto checkDefault = [&](int lineNo) {
    if (!answered) {
      EXPECT_EQ(lastAnswer.rfind("ok", 0), 0u)
          << GetParam().filename().string() << ":" << lineNo << ": " << lastCommand << " -> " << lastAnswer;
      answered = true;
    }
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    int lineNo = static_cast<int>(i + 1);
    std::string where = GetParam().filename().string() + ":" + std::to_string(lineNo);
    if (l.empty() || l[0] == '#' || l.rfind("@args", 0) == 0) continue;
    if (l.rfind("= ", 0) == 0 || l == "=") {
      EXPECT_EQ(lastAnswer, l.size() > 2 ? l.substr(2) : "") << where << ": " << lastCommand;
      answered = true;
      continue;
    }
    if (l.rfind("~ ", 0) == 0) {
      EXPECT_TRUE(matches(lastAnswer, l.substr(2)))
          << where << ": " << lastCommand << " -> " << lastAnswer << " does not match " << l.substr(2);
      answered = true;
      continue;
    }
    checkDefault(lineNo);
    if (l == "@exits") {
      // The game ends itself (its exit control): nothing may follow in the script.
      EXPECT_TRUE(game->endsByItself()) << where << ": the game did not end by itself";
      EXPECT_EQ(game->drain(), "") << "answer lines that no command asked for";
      EXPECT_EQ(game->finish(), 0) << where << ": exit status";
      EXPECT_EQ(i + 1, lines.size()) << where << ": lines after @exits";
      fs::remove_all(dataDir);
      return;
    }
    if (l == "@kill" || l == "@damage") {
      game->kill();
      if (l == "@damage") {
        // The log files would still hold the pages; damage stands for a file lost with them.
        fs::remove(fs::path(dataDir) / "brackenfell.db-wal");
        fs::remove(fs::path(dataDir) / "brackenfell.db-shm");
        std::ofstream(fs::path(dataDir) / "brackenfell.db", std::ios::trunc) << "not a store at all";
      }
      game = std::make_unique<GameProcess>(dataDir, extra);
      continue;
    }
    lastCommand = l;
    if (!game->ask(l, lastAnswer)) {
      game->kill();
      FAIL() << where << ": the game ended or hung before answering " << l;
    }
    answered = false;
  }
  checkDefault(static_cast<int>(lines.size()));
  EXPECT_EQ(game->drain(), "") << "answer lines that no command asked for";
  game->finish();
  fs::remove_all(dataDir);
}

INSTANTIATE_TEST_SUITE_P(Scripts, DriveScript, ::testing::ValuesIn(scripts()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                           std::string n = info.param.stem().string();
                           for (char& c : n) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return n;
                         });

}  // namespace
