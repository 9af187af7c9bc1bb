// A journal record damaged in its middle, not only at the tail a power cut tears: the same number
// of bytes, one of them changed inside the record's key or value. Only its checksum can tell, and
// the replay must stop there, with the key as the records before it left it.
#include "platform/services/store.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using bf::Log;
using bf::LogLevel;
using bf::Store;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::uint32_t u32(const std::string& b, size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
  return v;
}

// Where a journal record lies: its start, and where its key and value begin. A record is
// [u32 body length][u32 checksum][u64 sequence][u8 op][u32 key length][key][value].
struct RecordAt {
  size_t start, key, value;
  std::string keyText;
};

std::vector<RecordAt> records(const std::string& b) {
  std::vector<RecordAt> out;
  for (size_t at = 0; at + 8 <= b.size();) {
    const std::uint32_t length = u32(b, at);
    if (length < 13 || at + 8 + length > b.size()) break;
    const size_t key = at + 8 + 8 + 1 + 4;
    const std::uint32_t keyLength = u32(b, at + 8 + 8 + 1);
    out.push_back({at, key, key + keyLength, b.substr(key, keyLength)});
    at += 8 + length;
  }
  return out;
}

TEST(StoreJournalTest, ARecordDamagedInsideItsKeyOrValueEndsTheReplayThere) {
  struct Case {
    const char* name;
    // The byte of the second Cash record to change, from its key's or its value's start.
    bool inKey;
    size_t offset;
    char flip;
  };
  const Case cases[] = {
      {"a bit of the value's top byte", false, 3, 0x40},  // 1534 would read as 1073743358
      {"the value's low byte", false, 0, 0x01},
      {"a letter of the key", true, 0, 'C' ^ 'D'},  // Cash would read as Dash
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The kill must come before the store's background thread puts the writes into its file
    // (it waits 50 ms first); a machine that stalls the child that long gets another try.
    bool exercised = false;
    for (int attempt = 0; attempt < 5 && !exercised; ++attempt) {
      bf::test::TempDir tmp;
      const fs::path dir = tmp.path() / "data";
      pid_t child = fork();
      if (child == 0) {
        Log log;
        log.setEcho(false);
        Store::OpenResult result = Store::open(dir, log);
        if (!result.store) _exit(2);
        result.store->setInt("Cash", 1000);
        result.store->setInt("Cash", 1534);
        result.store->setInt("Level", 3);
        raise(SIGKILL);
        _exit(3);
      }
      int status = 0;
      waitpid(child, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

      std::vector<fs::path> journals;
      for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().starts_with("brackenfell.db-writes-")) journals.push_back(e.path());
      }
      ASSERT_EQ(journals.size(), 1u);
      std::string bytes = readFile(journals[0]);
      std::vector<RecordAt> found = records(bytes);
      ASSERT_EQ(found.size(), 3u) << "Cash, Cash and Level";
      ASSERT_EQ(found[1].keyText, "Cash");
      const size_t at = (c.inKey ? found[1].key : found[1].value) + c.offset;
      const size_t size = bytes.size();
      bytes[at] = static_cast<char>(bytes[at] ^ c.flip);
      std::ofstream(journals[0], std::ios::binary | std::ios::trunc) << bytes;
      ASSERT_EQ(fs::file_size(journals[0]), size) << "the damage keeps the length";

      Log log;
      log.setEcho(false);
      Store::OpenResult reopened = Store::open(dir, log);
      ASSERT_TRUE(reopened.store) << reopened.error;
      Store& store = *reopened.store;
      if (store.getInt("Cash") == 1534 && store.getInt("Level") == 3) continue;  // in the file already
      exercised = true;
      EXPECT_EQ(store.getInt("Cash"), 1000) << "the value as the record before the damage left it";
      EXPECT_FALSE(store.has("Level")) << "nothing after the damaged record is replayed";
      EXPECT_FALSE(store.has("Dash"));
      // The store goes on from there.
      EXPECT_TRUE(store.setInt("Cash", 1001));
      EXPECT_EQ(store.getInt("Cash"), 1001);
      for (const bf::LogLine& line : log.take()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    }
    EXPECT_TRUE(exercised) << "every try had the writes in the file before the kill";
  }
}

}  // namespace
