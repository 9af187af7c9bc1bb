// The inputs of the drive-line and scene-load fuzz targets, replayed as the targets run them: the
// seeds they start from and every input they found a fault with (tests/drive/fuzz_finds/NAME).
#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/drive_line_check.h"
#include "fuzz/scene_load_check.h"
#include "tests/support/temp_dir.h"

namespace bf {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs(const std::vector<fs::path>& dirs) {
  std::vector<fs::path> out;
  for (const fs::path& dir : dirs) {
    if (!fs::exists(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.is_regular_file()) out.push_back(e.path());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replays each input through `check`; an exception that escapes is a failure, as in the fuzzer.
template <class Check>
int replay(const std::vector<fs::path>& files, Check&& check) {
  int replayed = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.parent_path().filename().string() + "/" + file.filename().string());
    const std::string bytes = bytesOf(file);
    try {
      EXPECT_EQ(check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "");
    } catch (const std::exception& e) {
      ADD_FAILURE() << "an exception escaped: " << e.what();
    }
    ++replayed;
  }
  return replayed;
}

const fs::path kSource = BF_SOURCE_DIR;

TEST(DriveFuzzFinds, DriveLineInputsAnswerOneCleanLineEach) {
  test::resetGameConstants();
  fuzz::DriveLineRig rig;
  auto files = inputs({kSource / "fuzz" / "corpus" / "drive_line", kSource / "tests" / "drive" / "fuzz_finds" / "drive_line"});
  EXPECT_GT(replay(files, [&](const std::uint8_t* d, std::size_t n) { return rig.check(d, n); }), 20);
  test::resetGameConstants();
}

// The scene loader's finds: JSON numbers past double (the parser's out_of_range escaped the
// loader's read) and names that are not strings (value("name", ...) threw).
TEST(DriveFuzzFinds, SceneLoadInputsBuildOrAreRefusedWithAReason) {
  test::TempDir tmp;
  fuzz::SceneLoadRig rig(tmp.path() / "scenes");
  auto files = inputs({kSource / "fuzz" / "corpus" / "scene_load", kSource / "tests" / "drive" / "fuzz_finds" / "scene_load"});
  EXPECT_GT(replay(files, [&](const std::uint8_t* d, std::size_t n) { return rig.check(d, n); }), 10);
}

}  // namespace
}  // namespace bf
