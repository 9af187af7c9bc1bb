// Any lines into the drive protocol on the hunt scene; see drive_line_check.h.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_exceptions.h"
#include "fuzz/drive_line_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Lives as long as the process; the hunt is loaded again at most every 1000 inputs that change
  // it (a load takes half a second under the sanitizers).
  static bf::fuzz::DriveLineRig* rig = new bf::fuzz::DriveLineRig(1000);
  std::string failure;
  try {
    failure = rig->check(data, size);
  } catch (const std::exception& e) {
    bf::fuzz::exceptionEscaped("drive_line_fuzz", e, data, size);
    return 0;
  }
  if (!failure.empty()) {
    std::fprintf(stderr, "drive_line_fuzz: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
