#pragma once
// The debug log: information and error lines. Every line is kept for readers (the drive
// protocol's `log`, tests) until taken. The terminal echo (standard error) folds a run of
// identical lines: the first is written as it comes, and when the run ends (another line, or the
// log goes at exit) one more line says how many copies followed it.
#include <cstdio>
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
  Log() = default;
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;
  ~Log() { endRun(); }

  void info(std::string_view text) { write(LogLevel::Info, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void write(LogLevel level, std::string_view text);

  // Lines written since the last take, oldest first.
  std::vector<LogLine> take();
  const std::vector<LogLine>& pending() const { return pending_; }

  // Standard error echo; off in tests that expect errors and in benchmarks.
  void setEcho(bool on);
  // Where the echo goes (standard error unless a test says otherwise).
  void setEchoTo(std::FILE* file);
  // Writes the count of a run of repeated lines now, if one is under way.
  void endRun();

  // The log that class-wide game code writes to: the program binds its own; unbound, a
  // process-wide default.
  static Log& global();
  static void bindGlobal(Log* log) { bound_ = log; }

 private:
  std::vector<LogLine> pending_;
  bool echo_ = true;
  std::FILE* echoTo_ = stderr;
  // The last line echoed, and how many identical lines have come since without being echoed.
  LogLevel lastLevel_ = LogLevel::Info;
  std::string last_;
  bool haveLast_ = false;
  long long repeats_ = 0;
  static inline Log* bound_ = nullptr;
};

}  // namespace bf
