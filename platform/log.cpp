#include "platform/log.h"

#include <cstdio>

namespace bf {

void Log::write(LogLevel level, std::string_view text) {
  if (echo_) {
    std::fprintf(stderr, "%s %.*s\n", level == LogLevel::Error ? "E" : "I",
                 static_cast<int>(text.size()), text.data());
  }
  // Bounded so a long headless run that nobody reads does not grow without limit.
  if (pending_.size() >= 100000) pending_.erase(pending_.begin(), pending_.begin() + 50000);
  pending_.push_back({level, std::string(text)});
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
