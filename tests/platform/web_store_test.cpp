// The browser's store: what it writes is in the page's storage when the write returns, and a
// store opened again on the same data directory (the page reopened) reads it all back.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/log.h"
#include "platform/services/settings.h"
#include "platform/services/store.h"
#include "platform/web/local_storage.h"
#include "tests/support/temp_dir.h"

namespace bf {
namespace {

// Checks that a store's values survive in the page's localStorage from one opening to the next.
// Tests write through a store or straight into the storage, then open the same directory again and
// compare. The storage and the JavaScript flag localStorageFull outlive a single test, so TearDown
// resets both, after the stores local to the test body are gone.
class WebStoreTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EM_ASM({ globalThis.localStorageFull = false; localStorage.clear(); });
  }
  std::unique_ptr<Store> open(const char* dir) {
    auto opened = Store::open(dir, log);
    // EXPECT rather than ASSERT, since ASSERT's bare return cannot compile in a function returning
    // a value. A failed open is therefore reported and the caller still receives the pointer.
    EXPECT_TRUE(opened.store) << opened.error;
    return std::move(opened.store);
  }
  // GoogleTest builds a new fixture for each test, so error counts start from an empty log.
  Log log;
};

TEST_F(WebStoreTest, EveryKindOfValueComesBackWhenThePageOpensAgain) {
  // The explicit length of 8 keeps the bytes after the embedded zero. The lone \xff is not valid
  // UTF-8, while \xc3\xa9 is.
  const std::string odd("k\0e%y\xff\xc3\xa9", 8);
  {
    auto store = open("/data");
    ASSERT_TRUE(store->setInt("Cash", 1500));
    ASSERT_TRUE(store->setInt("Low", std::numeric_limits<int>::min()));
    ASSERT_TRUE(store->setFloat("Volume", 0.1f));
    ASSERT_TRUE(store->setFloat("NegativeZero", -0.0f));
    ASSERT_TRUE(store->setFloat("Nan", std::numeric_limits<float>::quiet_NaN()));
    ASSERT_TRUE(store->setString(odd, std::string("a\0b%c\x80", 6)));
    ASSERT_TRUE(store->setString("Gone", "x"));
    ASSERT_TRUE(store->remove("Gone"));
  }
  auto store = open("/data");
  EXPECT_EQ(store->getInt("Cash"), 1500);
  EXPECT_EQ(store->getInt("Low"), std::numeric_limits<int>::min());
  EXPECT_EQ(store->getFloat("Volume"), 0.1f);
  // -0.0f equals 0.0f, so only the sign bit shows that the minus survived; NaN likewise needs
  // isnan because it never equals itself.
  EXPECT_TRUE(std::signbit(store->getFloat("NegativeZero")));
  EXPECT_EQ(store->getFloat("NegativeZero"), 0.0f);
  EXPECT_TRUE(std::isnan(store->getFloat("Nan")));
  EXPECT_EQ(store->getString(odd), std::string("a\0b%c\x80", 6));
  EXPECT_FALSE(store->has("Gone"));
  // Another data directory is another store.
  EXPECT_FALSE(open("/other")->has("Cash"));
}

TEST_F(WebStoreTest, AFullStorageRefusesTheWriteAndMemoryKeepsTheOldValue) {
  auto store = open("/data");
  ASSERT_TRUE(store->setInt("Cash", 10));
  EM_ASM({ globalThis.localStorageFull = true; });
  EXPECT_FALSE(store->setInt("Cash", 20));
  EXPECT_NE(store->lastError().find("QuotaExceededError"), std::string::npos) << store->lastError();
  EXPECT_EQ(store->getInt("Cash"), 10);
  EM_ASM({ globalThis.localStorageFull = false; });
  // A second store reads the storage, not the first one's memory, so 10 shows that the refused 20
  // was not written.
  EXPECT_EQ(open("/data")->getInt("Cash"), 10);
}

TEST_F(WebStoreTest, AnEntryThatDoesNotReadIsSetAsideWithOneErrorLine) {
  std::string error;
  // Both entries go in before the store opens. "i3" reads as the integer 3, while the trailing x
  // spoils "i12x".
  ASSERT_TRUE(web::storageSet("brackenfell:/data:Cash", "i12x", error));
  ASSERT_TRUE(web::storageSet("brackenfell:/data:Level", "i3", error));
  auto store = open("/data");
  EXPECT_FALSE(store->has("Cash"));
  EXPECT_EQ(store->getInt("Level"), 3);
  EXPECT_EQ(web::storageGet("brackenfell-damaged:/data:Cash").value_or(""), "i12x");
  EXPECT_FALSE(web::storageGet("brackenfell:/data:Cash"));
  int errors = 0;
  // Each comparison adds 1 or 0, so the sum is the number of error lines.
  for (const auto& line : log.pending()) errors += line.level == LogLevel::Error;
  EXPECT_EQ(errors, 1);
}

// The player's settings file lives in the page's file system, which starts empty each visit.
TEST_F(WebStoreTest, ThePlayersSettingsComeBackOnTheNextVisit) {
  test::TempDir dir;
  const auto shipped = dir.write("shipped/settings.json", "{}");
  const auto player = dir.path() / "data" / "settings.json";
  {
    Settings settings = Settings::load(shipped, player, log);
    ASSERT_TRUE(settings.set("ads.fillRate", 0.5));
  }
  std::filesystem::remove(player);  // the next visit's file system
  Settings again = Settings::load(shipped, player, log);
  // The shipped file is empty and the fallback is 1.0, so 0.5 can only be the value kept from the
  // first visit.
  EXPECT_EQ(again.getDouble("ads.fillRate", 1.0), 0.5);
}

}  // namespace
}  // namespace bf
#endif
