// How long the process has been running, for the start-to-first-frame figure.
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/render/renderer.h"

namespace bf {

namespace {

// Fallback: the time this library's statics were set up, shortly after the process began.
const auto kLoaded = std::chrono::steady_clock::now();

// The process's start in seconds after boot, from /proc (Linux and Android); negative if unknown.
double startAfterBoot() {
  std::ifstream in("/proc/self/stat");
  std::string line;
  if (!std::getline(in, line)) return -1.0;
  // The command name may hold spaces; the fields after it are counted from the closing bracket.
  auto close = line.rfind(')');
  if (close == std::string::npos) return -1.0;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && rest >> field; ++i) {
    if (i == 22) return std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  return -1.0;
}

}  // namespace

double secondsSinceProcessStart() {
  static const double start = startAfterBoot();
  timespec now{};
  if (start >= 0.0 && clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9 - start;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - kLoaded).count();
}

}  // namespace bf
