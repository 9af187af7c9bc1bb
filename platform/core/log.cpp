/*
 * Sends each line two ways: into a pending list that take empties, and to an echo stream where
 * identical neighbours are only counted. The count is printed once a different line, a change of
 * echo settings or destruction ends the run.
 */
#include "platform/core/log.h"

namespace bf {

namespace {
const char* letter(LogLevel level) {
  return level == LogLevel::Error ? "E" : "I";
}
}  // namespace

void Log::write(LogLevel level, std::string_view text) {
  if (echo_) {
    if (haveLast_ && level == lastLevel_ && text == last_) {
      ++repeats_;
    } else {
      // Must come before lastLevel_ changes, because the count is printed with the old run's
      // letter.
      endRun();
      std::fprintf(echoTo_, "%s %.*s\n", letter(level), static_cast<int>(text.size()), text.data());
      lastLevel_ = level;
      last_.assign(text);
      haveLast_ = true;
    }
  }
  // Bounded so a long headless run that nobody reads does not grow without limit.
  if (pending_.size() >= 100000) pending_.erase(pending_.begin(), pending_.begin() + 50000);
  pending_.push_back({level, std::string(text)});
}

void Log::endRun() {
  if (repeats_ > 0) {
    std::fprintf(echoTo_, "%s (repeated %lld more time%s)\n", letter(lastLevel_), repeats_,
                 repeats_ == 1 ? "" : "s");
    std::fflush(echoTo_);
  }
  repeats_ = 0;
}

void Log::setEcho(bool on) {
  if (!on) endRun();
  echo_ = on;
  haveLast_ = false;
}

void Log::setEchoTo(std::FILE* file) {
  // Closes the run on the old stream, where its first line went.
  endRun();
  echoTo_ = file ? file : stderr;
  haveLast_ = false;
}

std::vector<LogLine> Log::take() {
  std::vector<LogLine> out;
  out.swap(pending_);
  return out;
}

Log& Log::global() {
  if (bound_) return *bound_;
  static Log log;
  return log;
}

}  // namespace bf
