// Any bytes as a scene file or a template file; see scene_load_check.h.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_exceptions.h"
#include "fuzz/scene_load_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // tmpfs, so that writing the input costs little.
  static bf::fuzz::SceneLoadRig* rig = new bf::fuzz::SceneLoadRig(
      (std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
      ("bf-scene-fuzz-" + std::to_string(getpid())));
  std::string failure;
  try {
    failure = rig->check(data, size);
  } catch (const std::exception& e) {
    bf::fuzz::exceptionEscaped("scene_load_fuzz", e, data, size);
    return 0;
  }
  if (!failure.empty()) {
    std::fprintf(stderr, "scene_load_fuzz: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
