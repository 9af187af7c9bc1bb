// Any bytes as the store's file and as its write journal; see store_open_check.h.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "fuzz/store_open_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // tmpfs, so that the syncs of a close cost nothing.
  static const std::filesystem::path dir =
      (std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path()) /
      ("bf-store-fuzz-" + std::to_string(getpid())) / "data";
  const std::string failure = bf::fuzz::checkStoreOpen(dir, data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "store_open_fuzz: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
