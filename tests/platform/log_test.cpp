// The debug log: readers get every line, while the terminal shows a run of identical lines once
// with a count of the copies that followed, when the run ends or the log goes.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace {

// A terminal for the echo: everything written to it, read back as text.
class Terminal {
 public:
  Terminal() : file_(std::tmpfile()) {}
  ~Terminal() {
    if (file_) std::fclose(file_);
  }
  std::FILE* file() const { return file_; }
  std::string text() const {
    std::fflush(file_);
    std::rewind(file_);
    std::string out;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) out.append(buffer, n);
    return out;
  }

 private:
  std::FILE* file_;
};

std::vector<std::string> texts(const std::vector<bf::LogLine>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    out.push_back((l.level == bf::LogLevel::Error ? "E " : "I ") + l.text);
  return out;
}

TEST(LogTest, ARunOfIdenticalLinesIsEchoedOnceWithItsCountAndKeptWhole) {
  Terminal terminal;
  bf::Log log;
  log.setEchoTo(terminal.file());
  for (int i = 0; i < 312; ++i) log.info("speed  3");
  EXPECT_EQ(terminal.text(), "I speed  3\n") << "the count waits for the end of the run";
  log.info("The parachute has landed");
  log.error("speed  3");  // the same words at another level are another line
  log.info("speed  3");
  log.info("speed  3");
  log.info("speed  3");
  log.info("done");
  EXPECT_EQ(terminal.text(),
            "I speed  3\n"
            "I (repeated 311 more times)\n"
            "I The parachute has landed\n"
            "E speed  3\n"
            "I speed  3\n"
            "I (repeated 2 more times)\n"
            "I done\n");
  const auto kept = texts(log.take());
  ASSERT_EQ(kept.size(), 318u) << "every line for the log's readers";
  EXPECT_EQ(kept[0], "I speed  3");
  EXPECT_EQ(kept[311], "I speed  3");
  EXPECT_EQ(kept[312], "I The parachute has landed");
  EXPECT_EQ(kept[313], "E speed  3");
}

TEST(LogTest, ARunStillUnderWayIsCountedWhenTheLogGoes) {
  Terminal terminal;
  {
    bf::Log log;
    log.setEchoTo(terminal.file());
    log.info("Fetch failed");
    log.info("Fetch failed");
    EXPECT_EQ(terminal.text(), "I Fetch failed\n");
  }
  EXPECT_EQ(terminal.text(), "I Fetch failed\nI (repeated 1 more time)\n");
}

TEST(LogTest, SwitchingTheEchoOffEndsTheRunAndWritesNothingMore) {
  Terminal terminal;
  bf::Log log;
  log.setEchoTo(terminal.file());
  log.error("no fill");
  log.error("no fill");
  log.setEcho(false);
  log.error("no fill");
  log.info("quiet");
  EXPECT_EQ(terminal.text(), "E no fill\nE (repeated 1 more time)\n");
  log.setEcho(true);
  log.error("no fill");
  EXPECT_EQ(terminal.text(), "E no fill\nE (repeated 1 more time)\nE no fill\n")
      << "a line after the echo comes back starts a new run";
  EXPECT_EQ(log.take().size(), 5u);
}

}  // namespace
