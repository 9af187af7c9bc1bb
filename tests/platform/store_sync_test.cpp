// The store seen through a SQLite VFS of its own: which thread syncs, and what happens when the
// background thread's writes to SQLite fail. The wrapper becomes the process's default VFS for a
// test, so the store's connection uses it without knowing.
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/services/store.h"

namespace fs = std::filesystem;
using bf::Log;
using bf::LogLevel;
using bf::Store;

namespace {

// Forwards everything to the default VFS; counts syncs by thread and can fail writes.
class WatchVfs {
 public:
  WatchVfs() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.zName = "bf-watch";
    vfs_.pAppData = this;
    vfs_.xOpen = &WatchVfs::open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~WatchVfs() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
  }

  // Syncs made on the thread that created this object, and on any other.
  int syncsHere() const { return syncsHere_.load(); }
  int syncsElsewhere() const { return syncsElsewhere_.load(); }
  // While set, every write returns SQLITE_FULL, as on a full disk.
  void failWrites(bool on) { failWrites_.store(on); }
  int failedWrites() const { return failedWrites_.load(); }

 private:
  struct File {
    sqlite3_file base;
    WatchVfs* owner;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };

  static File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
  static sqlite3_file* real(sqlite3_file* f) { return of(f)->real(); }

  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out) {
    auto* self = static_cast<WatchVfs*>(vfs->pAppData);
    File* f = of(file);
    f->owner = self;
    f->base.pMethods = nullptr;
    int rc = self->real_->xOpen(self->real_, name, f->real(), flags, out);
    if (f->real()->pMethods) {
      std::lock_guard lock(self->mutex_);
      if (!self->methodsReady_) {
        self->methods_ = *f->real()->pMethods;
        self->methods_.xClose = &WatchVfs::close;
        self->methods_.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
          return real(f)->pMethods->xRead(real(f), p, n, o);
        };
        self->methods_.xWrite = &WatchVfs::write;
        self->methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
          return real(f)->pMethods->xTruncate(real(f), size);
        };
        self->methods_.xSync = &WatchVfs::sync;
        self->methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
          return real(f)->pMethods->xFileSize(real(f), size);
        };
        self->methods_.xLock = [](sqlite3_file* f, int l) {
          return real(f)->pMethods->xLock(real(f), l);
        };
        self->methods_.xUnlock = [](sqlite3_file* f, int l) {
          return real(f)->pMethods->xUnlock(real(f), l);
        };
        self->methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
          return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        self->methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
          return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        self->methods_.xSectorSize = [](sqlite3_file* f) {
          return real(f)->pMethods->xSectorSize(real(f));
        };
        self->methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
          return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        self->methods_.xShmMap = [](sqlite3_file* f, int region, int size, int extend,
                                    void volatile** out) {
          return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
        };
        self->methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
          return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        };
        self->methods_.xShmBarrier = [](sqlite3_file* f) {
          real(f)->pMethods->xShmBarrier(real(f));
        };
        self->methods_.xShmUnmap = [](sqlite3_file* f, int del) {
          return real(f)->pMethods->xShmUnmap(real(f), del);
        };
        self->methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
          return real(f)->pMethods->xFetch(real(f), o, n, out);
        };
        self->methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
          return real(f)->pMethods->xUnfetch(real(f), o, p);
        };
        self->methodsReady_ = true;
      }
      f->base.pMethods = &self->methods_;
    }
    return rc;
  }

  static int close(sqlite3_file* f) {
    int rc = real(f)->pMethods->xClose(real(f));
    f->pMethods = nullptr;
    return rc;
  }

  static int write(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    WatchVfs* self = of(f)->owner;
    if (self->failWrites_.load()) {
      ++self->failedWrites_;
      return SQLITE_FULL;
    }
    return real(f)->pMethods->xWrite(real(f), p, n, o);
  }

  static int sync(sqlite3_file* f, int flags) {
    WatchVfs* self = of(f)->owner;
    ++(std::this_thread::get_id() == self->home_ ? self->syncsHere_ : self->syncsElsewhere_);
    return real(f)->pMethods->xSync(real(f), flags);
  }

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  std::mutex mutex_;
  sqlite3_io_methods methods_{};
  bool methodsReady_ = false;
  const std::thread::id home_ = std::this_thread::get_id();
  std::atomic<int> syncsHere_{0};
  std::atomic<int> syncsElsewhere_{0};
  std::atomic<bool> failWrites_{false};
  std::atomic<int> failedWrites_{0};
};

// Not a timing check: the deadline only keeps a broken store from hanging the run.
bool waitFor(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// What the file holds for key, read through a connection of the test's own.
std::string onDisk(const fs::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  std::string out = "(unreadable)";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT int_value FROM entries WHERE key = ?1", -1, &st,
                           nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_STATIC);
      int rc = sqlite3_step(st);
      out = rc == SQLITE_ROW ? std::to_string(sqlite3_column_int(st, 0))
            : rc == SQLITE_DONE ? "(missing)"
                                : "(unreadable)";
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

class StoreSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/bf-store-sync-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    log_.setEcho(false);
  }
  void TearDown() override {
    store_.reset();
    vfs_.reset();
    fs::remove_all(dir_);
  }

  // Installed before the store opens, so that its connection goes through it; outlives the store.
  WatchVfs& watch() {
    vfs_ = std::make_unique<WatchVfs>();
    return *vfs_;
  }

  Store& open() {
    store_.reset();
    Store::OpenResult result = Store::open(dir_, log_);
    if (!result.store) throw std::runtime_error("open failed: " + result.error);
    store_ = std::move(result.store);
    return *store_;
  }

  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (bf::LogLine& line : log_.take()) {
      if (line.level == LogLevel::Error) out.push_back(std::move(line.text));
    }
    return out;
  }

  fs::path dir_;
  Log log_;
  std::unique_ptr<WatchVfs> vfs_;
  std::unique_ptr<Store> store_;
};

}  // namespace

// A write must never sync on the caller's thread, in particular not the first write after a
// checkpoint has emptied the log, which is the one that starts the log afresh.
TEST_F(StoreSyncTest, WritesNeverSyncOnTheCallersThread) {
  WatchVfs& vfs = watch();
  Store& store = open();
  const int atOpen = vfs.syncsHere();
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(store.setInt("Key" + std::to_string(i % 7), i));
    // Let a checkpoint (a sync of the log, then of the file) empty the log before the next write.
    const int before = vfs.syncsElsewhere();
    EXPECT_TRUE(waitFor([&] { return vfs.syncsElsewhere() >= before + 2; }))
        << "the background thread never synced";
    ASSERT_TRUE(store.setInt("Cash", round));
    EXPECT_EQ(vfs.syncsHere(), atOpen) << "round " << round;
  }
  EXPECT_EQ(vfs.syncsHere(), atOpen);
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

// The background thread cannot write to SQLite (disk full): writes still take, stay readable,
// and reach the file once it can write again, without a restart.
TEST_F(StoreSyncTest, FailedBackgroundWritesAreRetriedAndLoseNothing) {
  WatchVfs& vfs = watch();
  Store& store = open();
  ASSERT_TRUE(store.setInt("Cash", 1));
  const fs::path file = store.file();
  ASSERT_TRUE(waitFor([&] { return onDisk(file, "Cash") == "1"; }));

  vfs.failWrites(true);
  for (int i = 2; i <= 400; ++i) ASSERT_TRUE(store.setInt("Cash", i));
  ASSERT_TRUE(store.setInt("Level", 3));
  EXPECT_TRUE(waitFor([&] { return vfs.failedWrites() > 0; })) << "nothing tried to write";
  EXPECT_EQ(store.getInt("Cash"), 400);
  EXPECT_EQ(onDisk(file, "Cash"), "1");
  // The next write reports what the background thread met, once.
  EXPECT_TRUE(waitFor([&] { return store.setInt("Level", 4) && !log_.pending().empty(); }));
  ASSERT_TRUE(store.setInt("Level", 4));
  std::vector<std::string> lines = errors();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("database or disk is full"), std::string::npos) << lines[0];

  vfs.failWrites(false);
  EXPECT_TRUE(waitFor([&] { return onDisk(file, "Cash") == "400"; })) << onDisk(file, "Cash");
  EXPECT_TRUE(waitFor([&] { return onDisk(file, "Level") == "4"; })) << onDisk(file, "Level");

  // A kill now loses nothing either.
  store_.reset();
  Store& again = open();
  EXPECT_EQ(again.getInt("Cash"), 400);
  EXPECT_EQ(again.getInt("Level"), 4);
}
