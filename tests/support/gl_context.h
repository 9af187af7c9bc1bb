#pragma once
// What a GL test does on a machine where no GL context opens: on a developer's machine it skips;
// under CI (which sets CI=true) it fails, so that a runner without a renderer cannot pass them all.
#include <cstdlib>
#include <string>

namespace bf::test {

inline bool glRequired() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

}  // namespace bf::test
