#pragma once
// The debug log: information and error lines. Lines go to standard error as they are written
// and are kept for readers (the drive protocol's `log`, tests) until taken.
#include <string>
#include <string_view>
#include <vector>

namespace bf {

enum class LogLevel { Info, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  void info(std::string_view text) { write(LogLevel::Info, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void write(LogLevel level, std::string_view text);

  // Lines written since the last take, oldest first.
  std::vector<LogLine> take();
  const std::vector<LogLine>& pending() const { return pending_; }

  // Standard error echo; off in tests that expect errors and in benchmarks.
  void setEcho(bool on) { echo_ = on; }

  // The log that class-wide game code writes to: the program binds its own; unbound, a
  // process-wide default.
  static Log& global();
  static void bindGlobal(Log* log) { bound_ = log; }

 private:
  std::vector<LogLine> pending_;
  bool echo_ = true;
  static inline Log* bound_ = nullptr;
};

}  // namespace bf
