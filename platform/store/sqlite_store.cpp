// The store: an in-memory map mirrored, write by write, into a SQLite file in WAL mode.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <variant>

#include "platform/store.h"

namespace bf {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDbName = "brackenfell.db";
constexpr const char* kLockName = "brackenfell.lock";
constexpr int kSchemaVersion = 1;
// With SQLite's automatic checkpoints switched off in openDb(), these two limits decide when the
// log is copied into the database: after 256 writes in a burst, or at the next two-second wake-up
// that finds at least one write.
constexpr std::uint32_t kCheckpointEveryWrites = 256;
constexpr auto kCheckpointInterval = std::chrono::seconds(2);

// Alternative order matches Store::Type minus one.
using Entry = std::variant<int, float, std::string>;

// Being transparent, together with std::equal_to<>, lets entries_ be searched by string_view
// without building a std::string for each lookup. Stored keys convert to a view for hashing, so
// both forms give the same hash.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept {
    return std::hash<std::string_view>{}(key);
  }
};

// Reads come from here; each write reaches the map only once persist() has succeeded.
class MapStore : public Store {
 public:
  // A value of another type counts as absent, and nothing is converted: after setInt("a", 3),
  // getFloat("a", 1.5f) gives 1.5 although has("a") is true. The other getters work the same way
  // through find().
  int getInt(std::string_view key, int fallback) const override {
    const int* v = find<int>(key);
    return v ? *v : fallback;
  }
  float getFloat(std::string_view key, float fallback) const override {
    const float* v = find<float>(key);
    return v ? *v : fallback;
  }
  std::string getString(std::string_view key, std::string_view fallback) const override {
    const std::string* v = find<std::string>(key);
    return v ? *v : std::string(fallback);
  }
  bool has(std::string_view key) const override { return entries_.contains(key); }

  bool setInt(std::string_view key, int value) override { return set(key, Entry(value)); }
  bool setFloat(std::string_view key, float value) override { return set(key, Entry(value)); }
  bool setString(std::string_view key, std::string_view value) override {
    return set(key, Entry(std::string(value)));
  }
  // Removing an absent key succeeds without touching the file. Otherwise the row goes first and
  // the map entry after it, so a failed delete leaves the key readable. The iterator stays valid
  // across persist(), which does not change the map.
  bool remove(std::string_view key) override {
    lastError_.clear();
    auto it = entries_.find(key);
    if (it == entries_.end()) return true;
    if (!persist(key, nullptr)) return false;
    entries_.erase(it);
    return true;
  }
  std::string lastError() const override { return lastError_; }

 protected:
  using Map = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

  // Makes the write durable; null entry means remove. False leaves memory as it was.
  virtual bool persist(std::string_view key, const Entry* entry) = 0;

  // Not locked: the checkpoint thread does not touch it, so the store's reads and writes belong on
  // one thread.
  Map entries_;
  // Cleared at the start of every set and remove, so it describes the latest write and is empty if
  // that succeeded.
  std::string lastError_;  // set by persist() when it fails

 private:
  template <class T>
  const T* find(std::string_view key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : std::get_if<T>(&it->second);
  }

  // Replaces whatever the key held, even a value of another type. The entry is lent to persist()
  // by pointer and moved into the map afterwards; moving it earlier would write an emptied string
  // to the file.
  bool set(std::string_view key, Entry entry) {
    lastError_.clear();
    if (!persist(key, &entry)) return false;
    auto it = entries_.find(key);
    if (it != entries_.end()) {
      it->second = std::move(entry);
    } else {
      entries_.emplace(std::string(key), std::move(entry));
    }
    return true;
  }
};

// Since its persist() succeeds without doing anything, set() and remove() act on the map alone and
// the contents end with the object. The empty path from file() tells callers that nothing is on
// disk.
class MemoryStore final : public MapStore {
 public:
  fs::path file() const override { return {}; }

 private:
  bool persist(std::string_view, const Entry*) override { return true; }
};

// Damaged makes start() set the file aside and try once more; Failed makes it give up and leave
// the file where it is.
enum class Outcome { Ok, Damaged, Failed };

struct Status {
  Outcome outcome = Outcome::Ok;
  std::string why;
};

// A file that is not a database, or is corrupt, is set aside; anything else (permissions, I/O)
// is reported and the file left alone.
Status fromSqlite(sqlite3* db, int rc) {
  // Extended result codes keep the primary code in their low byte: 267 (SQLITE_CORRUPT_VTAB) &
  // 0xff is 11, SQLITE_CORRUPT, so the detailed variants are recognised too.
  int primary = rc & 0xff;
  bool damaged = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
  return {damaged ? Outcome::Damaged : Outcome::Failed,
          db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}

// Runs a statement that yields at most one interesting value in its first row.
Status queryFirst(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) return fromSqlite(db, rc);
  rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    row(st);
    // One row is enough: the statement is finalized without being stepped to its end, and that
    // counts as success.
    rc = SQLITE_DONE;
  }
  // Built before the finalize, so the message is read while the failed step is still the
  // connection's latest call.
  Status status = rc == SQLITE_DONE ? Status{} : fromSqlite(db, rc);
  sqlite3_finalize(st);
  return status;
}

Status exec(sqlite3* db, const char* sql) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? Status{} : fromSqlite(db, rc);
}

// The text is fetched before its length because sqlite3_column_bytes then reports the size of that
// same UTF-8 form. Using the length keeps embedded zero bytes; SQL NULL becomes an empty string.
std::string columnText(sqlite3_stmt* st, int col) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(st, col)))
              : std::string();
}

// sqlite3_bind_text takes a null pointer as SQL NULL, which an empty view may carry.
const char* textData(std::string_view s) {
  return s.data() ? s.data() : "";
}

std::string systemMessage(int err) {
  return std::error_code(err, std::generic_category()).message();
}

// Uses two connections to one file: db_ belongs to the caller's thread, which loads and writes,
// and checkpointDb_ to the checkpoint thread while that runs. Both are opened without SQLite's own
// mutex, so neither may be used by two threads at once. The threads share just the members from
// mutex_ down.
class SqliteStore final : public MapStore {
 public:
  // Takes over lockFd, which the destructor closes whether or not start() succeeded. The log is
  // held by reference and must outlive the store.
  SqliteStore(fs::path dir, Log& log, int lockFd)
      : dir_(std::move(dir)), log_(log), lockFd_(lockFd) {}

  // The order matters. The checkpoint thread is joined first, so its connection is closed and its
  // last error can be logged from here. Then the log is emptied into the database, the database is
  // closed, and the lock is released last, so another process cannot open the directory while this
  // one still uses the file.
  ~SqliteStore() override {
    stopCheckpointer();
    reportCheckpointError();
    if (db_) {
      // Truncate mode also cuts the log file to zero length. A failure loses no committed write:
      // the frames stay in the log and are read at the next open.
      int rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
      if (rc != SQLITE_OK) {
        log_.error("store: final checkpoint of " + file().string() +
                   " failed: " + sqlite3_errmsg(db_));
      }
    }
    closeDb();
    ::close(lockFd_);
  }

  fs::path file() const override { return dir_ / kDbName; }

  // Opens the file, setting it aside once if damaged. Returns the error line, empty on success.
  std::string start() {
    Status status = openDb();
    if (status.outcome == Outcome::Damaged) {
      // The connection must be gone before the files are renamed. This also empties entries_, so
      // rows read before the damage showed do not end up in the fresh store.
      closeDb();
      std::string asideName;
      std::string failure = setAside(asideName);
      if (!failure.empty()) {
        return std::string("store: ") + kDbName + " is damaged (" + status.why +
               ") and could not be set aside: " + failure;
      }
      log_.error(std::string("store: ") + kDbName + " is damaged (" + status.why +
                 "); set aside as " + asideName + " and started a fresh store");
      // Whatever goes wrong this time, damage included, is returned as an error; no second file is
      // set aside.
      status = openDb();
    }
    if (status.outcome != Outcome::Ok) {
      closeDb();
      return "store: cannot open " + file().string() + ": " + status.why;
    }
    return startCheckpointer();
  }

 private:
  // Runs one prepared statement outside any explicit transaction, so a successful step is already
  // committed when set() or remove() goes on to change the map.
  bool persist(std::string_view key, const Entry* entry) override {
    sqlite3_stmt* st = entry ? upsert_ : delete_;
    // SQLITE_STATIC makes SQLite use the caller's bytes without copying them. They outlive the
    // step below, and the parameter is bound again before the statement next runs.
    sqlite3_bind_text(st, 1, textData(key), static_cast<int>(key.size()), SQLITE_STATIC);
    if (entry) {
      // The variant's index is zero-based and the stored type starts at one: a string has index 2
      // and is saved as type 3, which load() switches on.
      sqlite3_bind_int(st, 2, static_cast<int>(entry->index()) + 1);
      // Bindings survive sqlite3_reset, so without these nulls an int saved after a string would
      // carry the old string along in its row.
      sqlite3_bind_null(st, 3);
      sqlite3_bind_null(st, 4);
      sqlite3_bind_null(st, 5);
      if (const int* i = std::get_if<int>(entry)) {
        sqlite3_bind_int(st, 3, *i);
      } else if (const float* f = std::get_if<float>(entry)) {
        // REAL drops NaN (as NULL) and the sign of zero; the bits settle those on load.
        sqlite3_bind_int64(st, 3, std::bit_cast<std::uint32_t>(*f));
        sqlite3_bind_double(st, 4, *f);
      } else {
        const std::string& s = std::get<std::string>(*entry);
        sqlite3_bind_text(st, 5, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
      }
    }
    int rc = sqlite3_step(st);
    bool ok = rc == SQLITE_DONE;
    if (!ok) {
      // The message is copied before the reset below, which is a further call on the same
      // connection and could change it.
      lastError_ = sqlite3_errmsg(db_);
      log_.error("store: could not " + std::string(entry ? "save" : "remove") + " \"" +
                 std::string(key) + "\" in " + file().string() + ": " + sqlite3_errmsg(db_));
    }
    // Needed after failure as well as success: it ends the statement's run, so it holds no lock
    // and can be bound again for the next write.
    sqlite3_reset(st);
    if (ok) noteWrite();
    // A cheap look at the flag without the mutex; reportCheckpointError() checks it again under
    // the lock. A checkpoint failure is logged here but does not change this write's result.
    if (checkpointFailed_.load(std::memory_order_relaxed)) reportCheckpointError();
    return ok;
  }

  // Checks the file before changing anything in it, then switches the journal mode, creates the
  // schema if the file is new, loads the rows and prepares the writes. It may return halfway with
  // db_ open and some entries loaded; start() then calls closeDb().
  Status openDb() {
    const std::string path = file().string();
    int rc =
        sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually hands back a connection even when opening fails, and closeDb() still has to
    // close it. The outcome is Failed whatever the code, so a file that cannot be opened is not
    // renamed.
    if (rc != SQLITE_OK) return {Outcome::Failed, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)};
    // SQLite falls back to read-only access when the system refuses writing, and reports success.
    // Caught here, this stops start-up instead of failing every later write.
    if (sqlite3_db_readonly(db_, "main") == 1) return {Outcome::Failed, "the file is read-only"};
    // Waits up to a second for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(db_, 1000);
    // A file that turns out damaged is kept exactly as found: no checkpoint into it on close.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    bool fresh = false;
    Status status = checkFile(fresh);
    if (status.outcome != Outcome::Ok) return status;
    // The file has passed its checks, so closing may again fold the log into it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    std::string mode;
    status = queryFirst(db_, "PRAGMA journal_mode=WAL",
                        [&](sqlite3_stmt* st) { mode = columnText(st, 0); });
    if (status.outcome != Outcome::Ok) return status;
    if (mode != "wal") return {Outcome::Failed, "could not switch to write-ahead logging"};
    // Committed WAL frames survive a process kill without a sync; checkpoints run elsewhere.
    status = exec(db_, "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0;");
    if (status.outcome != Outcome::Ok) return status;

    if (fresh) {
      // One transaction, so a crash here leaves either no schema or a complete one.
      const std::string schema =
          "BEGIN IMMEDIATE;"
          "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
          " int_value INTEGER, float_value REAL, string_value TEXT) WITHOUT ROWID;"
          "PRAGMA user_version=" +
          std::to_string(kSchemaVersion) + "; COMMIT;";
      status = exec(db_, schema.c_str());
      if (status.outcome != Outcome::Ok) return status;
    }
    if (status = load(); status.outcome != Outcome::Ok) return status;
    return prepareWrites();
  }

  // Sorts the file into new, usable or damaged. Version 0 with no objects is new, as an empty file
  // just created by the open is; version 0 with objects, a version other than 1, or version 1
  // without the entries table is damaged. A file that is not a database already fails the first
  // query, and fromSqlite() marks it damaged.
  Status checkFile(bool& fresh) {
    std::string check;
    Status status =
        queryFirst(db_, "PRAGMA quick_check", [&](sqlite3_stmt* st) { check = columnText(st, 0); });
    if (status.outcome != Outcome::Ok) return status;
    // A sound file gives the single row "ok"; otherwise the first row describes the first problem,
    // and that goes into the message.
    if (check != "ok") return {Outcome::Damaged, "failed its integrity check: " + check};

    int version = 0;
    int objects = 0;
    int tables = 0;
    for (auto [sql, out] : {std::pair{"PRAGMA user_version", &version},
                            std::pair{"SELECT count(*) FROM sqlite_master", &objects},
                            std::pair{"SELECT count(*) FROM sqlite_master WHERE type = 'table'"
                                      " AND name = 'entries'",
                                      &tables}}) {
      status =
          queryFirst(db_, sql, [out = out](sqlite3_stmt* st) { *out = sqlite3_column_int(st, 0); });
      if (status.outcome != Outcome::Ok) return status;
    }
    if (version == 0) {
      // The schema is written with its version in one transaction, so tables without one are
      // some other program's file.
      if (objects != 0) return {Outcome::Damaged, "not a Brackenfell store: no schema version"};
      fresh = true;
    } else if (version != kSchemaVersion) {
      return {Outcome::Damaged, "unknown schema version " + std::to_string(version)};
    } else if (tables == 0) {
      return {Outcome::Damaged, "the entries table is missing"};
    }
    return {};
  }

  Status load() {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(
        db_, "SELECT key, type, int_value, float_value, string_value FROM entries", -1, &st,
        nullptr);
    if (rc != SQLITE_OK) {
      // checkFile() has confirmed the table's name but not its columns. A missing column shows up
      // here, and the file is set aside like any other damaged one.
      return {Outcome::Damaged,
              std::string("the entries table is not as expected: ") + sqlite3_errmsg(db_)};
    }
    int unknown = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::string key = columnText(st, 0);
      switch (sqlite3_column_int(st, 1)) {
        case static_cast<int>(Type::Int):
          entries_.insert_or_assign(std::move(key), Entry(sqlite3_column_int(st, 2)));
          break;
        case static_cast<int>(Type::Float): {
          double real = sqlite3_column_double(st, 3);
          // For an ordinary number the REAL column is exact, since a float widens to double and
          // back unchanged. For NULL or zero the saved bits decide: -0.0f was stored as 2147483648
          // in int_value and comes back with its sign.
          bool lossy = sqlite3_column_type(st, 3) == SQLITE_NULL || real == 0.0;
          float value =
              lossy && sqlite3_column_type(st, 2) == SQLITE_INTEGER
                  ? std::bit_cast<float>(static_cast<std::uint32_t>(sqlite3_column_int64(st, 2)))
                  : static_cast<float>(real);
          entries_.insert_or_assign(std::move(key), Entry(value));
          break;
        }
        case static_cast<int>(Type::String):
          entries_.insert_or_assign(std::move(key), Entry(columnText(st, 4)));
          break;
        default:
          // The row is left in the file and is merely absent from memory; a later set of the same
          // key overwrites it.
          ++unknown;
      }
    }
    Status status = rc == SQLITE_DONE ? Status{} : fromSqlite(db_, rc);
    sqlite3_finalize(st);
    if (unknown > 0) {
      log_.error("store: skipped " + std::to_string(unknown) + " entries of unknown type in " +
                 file().string());
    }
    return status;
  }

  // The two statements are compiled once and reused for every write; the persistent flag tells
  // SQLite they will be kept for long. On a conflict every column is replaced, so a key that
  // changes type keeps nothing of its old value.
  Status prepareWrites() {
    const char* upsert =
        "INSERT INTO entries(key, type, int_value, float_value, string_value)"
        " VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(key) DO UPDATE SET type = excluded.type,"
        " int_value = excluded.int_value, float_value = excluded.float_value,"
        " string_value = excluded.string_value";
    const char* remove = "DELETE FROM entries WHERE key = ?1";
    for (auto [sql, out] : {std::pair{upsert, &upsert_}, std::pair{remove, &delete_}}) {
      int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
      if (rc != SQLITE_OK) return fromSqlite(db_, rc);
    }
    return {};
  }

  // Statements go before the connection, because sqlite3_close refuses to close while any is
  // unfinalized. Null pointers are harmless to these calls, so this works after a partial open and
  // when called twice.
  void closeDb() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    upsert_ = delete_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
    entries_.clear();
  }

  // Renames the database and its log files to one unused name. Never deletes anything.
  std::string setAside(std::string& asideName) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = std::string(kDbName) + ".damaged-" + stamp;

    // rename() replaces silently, so every target name must be free.
    auto taken = [&](const std::string& name) {
      std::error_code ec;
      for (const char* suffix : {"", "-wal", "-shm"}) {
        if (fs::exists(dir_ / (name + suffix), ec) || ec) return true;
      }
      return false;
    };
    // A second file set aside within the same second gets "-2", the next "-3", and so on. A name
    // counts as taken if any of its three files exists, so the parts of two damaged databases are
    // not mixed.
    asideName = base;
    for (int n = 2; taken(asideName); ++n) asideName = base + "-" + std::to_string(n);

    // The database goes first: a -wal left behind alone would be replayed into the fresh store.
    for (const char* suffix : {"", "-wal", "-shm"}) {
      fs::path from = dir_ / (std::string(kDbName) + suffix);
      std::error_code ec;
      if (!fs::exists(from, ec)) continue;
      // The log files keep their suffix behind the new name, which is how SQLite pairs them with a
      // database; writes that were still in the log stay with the file set aside.
      fs::rename(from, dir_ / (asideName + suffix), ec);
      if (ec) return "renaming " + from.filename().string() + ": " + ec.message();
    }
    return {};
  }

  // Called once openDb() has succeeded, so the file exists and no create flag is given. The thread
  // starts last, when the connection it uses is ready; on failure both connections are closed and
  // the destructor finds nothing to stop.
  std::string startCheckpointer() {
    const std::string path = file().string();
    int rc = sqlite3_open_v2(path.c_str(), &checkpointDb_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A connection that has read nothing yet does not know the file is in WAL mode, and its
    // checkpoints would quietly do nothing.
    Status status = rc == SQLITE_OK ? exec(checkpointDb_, "SELECT count(*) FROM sqlite_master")
                                    : fromSqlite(checkpointDb_, rc);
    if (status.outcome != Outcome::Ok) {
      sqlite3_close(checkpointDb_);
      checkpointDb_ = nullptr;
      closeDb();
      return "store: cannot open a second connection to " + path + ": " + status.why;
    }
    checkpointer_ = std::thread([this] { checkpointLoop(); });
    return {};
  }

  // The flag is set under the mutex, so the thread cannot miss it between testing its condition
  // and going to sleep. Joining waits for a checkpoint in progress, and the connection may be
  // closed only after that. If the thread was not started, closing a null connection does nothing.
  void stopCheckpointer() {
    if (checkpointer_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        stopping_ = true;
      }
      wake_.notify_one();
      checkpointer_.join();
    }
    sqlite3_close(checkpointDb_);
    checkpointDb_ = nullptr;
  }

  void noteWrite() {
    // Wakes the thread on the write that brings the count from 255 to 256, and not on those after
    // it, so other writes do not take the mutex here.
    if (writesSinceCheckpoint_.fetch_add(1, std::memory_order_relaxed) + 1 ==
        kCheckpointEveryWrites) {
      // Held so that the signal cannot fall between the thread's test of the count and its wait,
      // where it would be lost.
      std::lock_guard lock(mutex_);
      wake_.notify_one();
    }
  }

  // Checkpoints sync the file, so they run here and not on the thread that writes.
  void checkpointLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      // The condition is tested before sleeping, so if 256 writes arrive during a checkpoint, when
      // nobody is waiting for the signal, the next round starts at once.
      wake_.wait_for(lock, kCheckpointInterval, [this] {
        return stopping_ ||
               writesSinceCheckpoint_.load(std::memory_order_relaxed) >= kCheckpointEveryWrites;
      });
      if (stopping_) break;
      // The count is reset before the checkpoint, so writes made during it count towards the next
      // one. Zero means an idle interval, and the disk is left alone.
      if (writesSinceCheckpoint_.exchange(0, std::memory_order_relaxed) == 0) continue;
      // Released during the slow part; otherwise a write reaching the limit, or the store's
      // shutdown, would wait for the disk.
      lock.unlock();
      int rc = sqlite3_wal_checkpoint_v2(checkpointDb_, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                         nullptr);
      lock.lock();
      // Busy means another connection was in the way, which is not a failure: the frames stay in
      // the log for a later checkpoint.
      if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
        checkpointError_ = sqlite3_errmsg(checkpointDb_);
        checkpointFailed_.store(true, std::memory_order_relaxed);
      }
    }
  }

  // The log is not thread-safe, so the checkpointer's failures are written from the caller's.
  void reportCheckpointError() {
    std::string error;
    {
      std::lock_guard lock(mutex_);
      if (!checkpointFailed_.load(std::memory_order_relaxed)) return;
      // The text is taken out under the lock and logged after it is released, so the checkpoint
      // thread does not wait for the log. Several failures between two reports leave the latest
      // message.
      error.swap(checkpointError_);
      checkpointFailed_.store(false, std::memory_order_relaxed);
    }
    log_.error("store: checkpoint of " + file().string() + " failed: " + error);
  }

  fs::path dir_;
  Log& log_;
  int lockFd_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;

  sqlite3* checkpointDb_ = nullptr;
  std::thread checkpointer_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;        // guarded by mutex_
  std::string checkpointError_;  // guarded by mutex_
  std::atomic<bool> checkpointFailed_{false};
  std::atomic<std::uint32_t> writesSinceCheckpoint_{0};
};

// Reads without a store quietly give their fallback, but a lost write is logged with its key, and
// the Prefs setters then return false.
void dropWrite(std::string_view key) {
  Log::global().error("Prefs: no store is bound; dropped the write of \"" + std::string(key) +
                      "\"");
}

}  // namespace

// The lock is taken before the database is touched, so a second instance cannot set aside or write
// a file in use. On failure the pointer is null and the text says why; on success the text is
// empty.
Store::OpenResult Store::open(const std::filesystem::path& dir, Log& log) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec)
    return {nullptr,
            "store: cannot create the data directory " + dir.string() + ": " + ec.message()};

  // Closed on exec, so a program the game starts cannot keep the directory locked after it.
  const fs::path lockPath = dir / kLockName;
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0)
    return {nullptr, "store: cannot open " + lockPath.string() + ": " + systemMessage(errno)};
  // Does not wait: a lock held elsewhere fails at once with EWOULDBLOCK. It belongs to this open
  // descriptor, so a second open of the same directory within this process is refused as well. The
  // system drops it when the process ends, so a leftover lock file does no harm.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close() may overwrite errno.
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      return {nullptr,
              "another Brackenfell is already running on the data directory " + dir.string()};
    }
    return {nullptr, "store: cannot lock " + lockPath.string() + ": " + systemMessage(err)};
  }

  // From here the store owns fd; if start() fails, destroying the store closes it and frees the
  // directory.
  auto store = std::make_unique<SqliteStore>(dir, log, fd);
  std::string error = store->start();
  if (!error.empty()) return {nullptr, std::move(error)};
  return {std::move(store), {}};
}

std::unique_ptr<Store> makeMemoryStore() {
  return std::make_unique<MemoryStore>();
}

int Prefs::getInt(std::string_view key, int fallback) {
  return current_ ? current_->getInt(key, fallback) : fallback;
}

float Prefs::getFloat(std::string_view key, float fallback) {
  return current_ ? current_->getFloat(key, fallback) : fallback;
}

std::string Prefs::getString(std::string_view key, std::string_view fallback) {
  return current_ ? current_->getString(key, fallback) : std::string(fallback);
}

bool Prefs::has(std::string_view key) {
  return current_ && current_->has(key);
}

bool Prefs::setInt(std::string_view key, int value) {
  if (current_) return current_->setInt(key, value);
  dropWrite(key);
  return false;
}

bool Prefs::setFloat(std::string_view key, float value) {
  if (current_) return current_->setFloat(key, value);
  dropWrite(key);
  return false;
}

bool Prefs::setString(std::string_view key, std::string_view value) {
  if (current_) return current_->setString(key, value);
  dropWrite(key);
  return false;
}

bool Prefs::remove(std::string_view key) {
  if (current_) return current_->remove(key);
  dropWrite(key);
  return false;
}

}  // namespace bf
