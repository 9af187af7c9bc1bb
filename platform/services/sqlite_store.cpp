// The store: an in-memory map, with every write appended to a journal of the store's own and
// applied to a SQLite file (WAL mode) in the background.
//
// Why the journal: SQLite syncs whenever a transaction starts a fresh log generation (the first
// frame after a checkpoint emptied the log), inside the writer lock. No arrangement of SQLite
// connections keeps that sync off the thread that commits without either letting the log grow
// for ever or stalling the next commit behind a background sync. So the caller's thread never
// touches SQLite after open:
//   - a write encodes one checksummed, sequence-numbered record and appends it to the current
//     journal file with one pwrite(2). The page cache keeps it through a crash or kill of the
//     process; nothing is synced. A failed or short append is cut off again (ftruncate), so no
//     record ever follows garbage, and the write reports false with memory unchanged.
//   - a background thread owns the only SQLite connection. It applies the records in batches,
//     each commit also storing the last applied sequence number, and checkpoints; every sync is
//     on that thread. A failed batch (disk full) stays queued and is tried again later.
//   - the journal rotates to a new file now and then; a file is deleted once a complete
//     checkpoint has made its records durable in the SQLite file.
//   - open replays the records newer than the stored sequence number; a torn record (power cut)
//     ends the replay of its file. Closing applies everything, checkpoints and deletes the
//     journal.
// A power cut may lose the last writes (unsynced journal or log), never the file: SQLite keeps
// its own file consistent, and a journal record is only trusted whole and with its checksum.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/services/map_store.h"
#include "platform/services/store.h"

namespace bf {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDbName = "brackenfell.db";
constexpr const char* kLockName = "brackenfell.lock";
constexpr int kSchemaVersion = 1;
// Journal files are named brackenfell.db-writes-N, N counting up across runs.
constexpr std::string_view kJournalPrefix = "-writes-";
// Applied in batches: at once when this many are waiting, else after a short while.
constexpr std::size_t kApplyBatch = 256;
constexpr auto kApplyInterval = std::chrono::milliseconds(50);
constexpr std::uint32_t kCheckpointEveryWrites = 256;
constexpr auto kCheckpointInterval = std::chrono::seconds(2);
constexpr auto kRetryInterval = std::chrono::seconds(1);
// The journal moves to a new file past this size, so that old ones can be deleted.
constexpr std::uint64_t kJournalRotateBytes = 64 * 1024;

using Entry = MapStore::Entry;

enum class Outcome { Ok, Damaged, Failed };

struct Status {
  Outcome outcome = Outcome::Ok;
  std::string why;
};

// A file that is not a database, or is corrupt, is set aside; anything else (permissions, I/O)
// is reported and the file left alone.
Status fromSqlite(sqlite3* db, int rc) {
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
    rc = SQLITE_DONE;
  }
  Status status = rc == SQLITE_DONE ? Status{} : fromSqlite(db, rc);
  sqlite3_finalize(st);
  return status;
}

Status exec(sqlite3* db, const char* sql) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? Status{} : fromSqlite(db, rc);
}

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

// ---- The journal's records ----
//
// A record is [u32 body length][u32 CRC-32 of the length field and body][body], little-endian,
// with the body [u64 sequence][u8 op][u32 key length][key][value]. op is 0 for a removal, else
// the Store::Type of the value: an int or a float's bits as u32, a string as u32 length, bytes.

struct Record {
  std::uint64_t seq = 0;
  std::string key;
  std::optional<Entry> entry;  // none for a removal
};

constexpr std::size_t kRecordHead = 8;
constexpr std::size_t kMinBody = 8 + 1 + 4;

constexpr std::array<std::uint32_t, 256> makeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();

// The checksum of a record: its length field, then its body.
std::uint32_t recordCrc(std::string_view length, std::string_view body) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::string_view part : {length, body}) {
    for (unsigned char b : part) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFu;
}

void putU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void setU32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Reads little-endian fields off the front of a view; fails once the bytes run out.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}
  bool u8(std::uint8_t& v) {
    if (rest_.empty()) return false;
    v = static_cast<std::uint8_t>(rest_[0]);
    rest_.remove_prefix(1);
    return true;
  }
  bool u32(std::uint32_t& v) {
    if (rest_.size() < 4) return false;
    v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(rest_[i]);
    rest_.remove_prefix(4);
    return true;
  }
  bool u64(std::uint64_t& v) {
    std::uint32_t low = 0, high = 0;
    if (!u32(low) || !u32(high)) return false;
    v = (std::uint64_t{high} << 32) | low;
    return true;
  }
  bool bytes(std::size_t n, std::string_view& out) {
    if (rest_.size() < n) return false;
    out = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return true;
  }
  bool done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// Encodes into out, reusing its buffer.
void encodeRecord(std::string& out, std::uint64_t seq, std::string_view key, const Entry* entry) {
  out.assign(kRecordHead, '\0');
  putU32(out, static_cast<std::uint32_t>(seq));
  putU32(out, static_cast<std::uint32_t>(seq >> 32));
  out.push_back(static_cast<char>(entry ? entry->index() + 1 : 0));
  putU32(out, static_cast<std::uint32_t>(key.size()));
  out.append(key);
  if (entry) {
    if (const int* i = std::get_if<int>(entry)) {
      putU32(out, static_cast<std::uint32_t>(*i));
    } else if (const float* f = std::get_if<float>(entry)) {
      putU32(out, std::bit_cast<std::uint32_t>(*f));
    } else {
      const std::string& s = std::get<std::string>(*entry);
      putU32(out, static_cast<std::uint32_t>(s.size()));
      out.append(s);
    }
  }
  setU32(out, 0, static_cast<std::uint32_t>(out.size() - kRecordHead));
  const std::string_view all(out);
  setU32(out, 4, recordCrc(all.substr(0, 4), all.substr(kRecordHead)));
}

// Decodes the record at the front of bytes; its size on success, 0 for a torn or bad record.
std::size_t decodeRecord(std::string_view bytes, Record& record) {
  Reader head(bytes);
  std::uint32_t length = 0, crc = 0;
  if (!head.u32(length) || !head.u32(crc)) return 0;
  std::string_view body;
  if (length < kMinBody || !head.bytes(length, body)) return 0;
  if (recordCrc(bytes.substr(0, 4), body) != crc) return 0;

  Reader in(body);
  std::uint8_t op = 0;
  std::uint32_t keyLength = 0;
  std::string_view key;
  if (!in.u64(record.seq) || !in.u8(op) || !in.u32(keyLength) || !in.bytes(keyLength, key)) {
    return 0;
  }
  record.key.assign(key);
  std::uint32_t value = 0;
  switch (op) {
    case 0:
      record.entry.reset();
      break;
    case static_cast<int>(Store::Type::Int):
      if (!in.u32(value)) return 0;
      record.entry = Entry(static_cast<int>(value));
      break;
    case static_cast<int>(Store::Type::Float):
      if (!in.u32(value)) return 0;
      record.entry = Entry(std::bit_cast<float>(value));
      break;
    case static_cast<int>(Store::Type::String): {
      std::string_view text;
      if (!in.u32(value) || !in.bytes(value, text)) return 0;
      record.entry = Entry(std::string(text));
      break;
    }
    default:
      return 0;
  }
  if (!in.done()) return 0;
  return kRecordHead + length;
}

std::string journalName(std::uint64_t generation) {
  return std::string(kDbName) + std::string(kJournalPrefix) + std::to_string(generation);
}

// The generation of a journal file's name, or none for any other file.
std::optional<std::uint64_t> journalGeneration(std::string_view name) {
  const std::string prefix = std::string(kDbName) + std::string(kJournalPrefix);
  if (!name.starts_with(prefix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  std::uint64_t generation = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), generation);
  if (ec != std::errc() || end != name.data() + name.size() || name.empty()) return std::nullopt;
  return generation;
}

// Full disks and size limits read like SQLite's own message for them.
std::string appendError(int err) {
  return err == ENOSPC || err == EFBIG || err == EDQUOT ? "database or disk is full"
                                                        : systemMessage(err);
}

// Reads a journal file a piece at a time: memory holds a piece and the record being read, never
// the whole file. A record's length is checked against what the file still holds before its
// bytes are read, so a damaged length cannot make it allocate more than the file.
class JournalReader {
 public:
  static constexpr std::size_t kPiece = 256 * 1024;
  enum class Next { Record, End, Damaged };

  explicit JournalReader(const fs::path& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
      err_ = errno;
      return;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
  }
  ~JournalReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  JournalReader(const JournalReader&) = delete;
  JournalReader& operator=(const JournalReader&) = delete;

  // errno of a failed open or read, else 0.
  int error() const { return err_; }
  // Where the next record starts.
  std::uint64_t offset() const { return offset_; }

  Next next(Record& record) {
    if (err_ != 0) return Next::End;
    if (!fill(kRecordHead)) return err_ == 0 && available() == 0 ? Next::End : Next::Damaged;
    std::uint32_t length = 0;
    Reader head(std::string_view(buf_).substr(pos_, 4));
    head.u32(length);
    const std::uint64_t left = size_ > offset_ + kRecordHead ? size_ - offset_ - kRecordHead : 0;
    if (length < kMinBody || length > left || !fill(kRecordHead + length)) return Next::Damaged;
    std::size_t used = decodeRecord(std::string_view(buf_).substr(pos_, kRecordHead + length), record);
    if (used == 0) return Next::Damaged;
    pos_ += used;
    offset_ += used;
    return Next::Record;
  }

 private:
  std::size_t available() const { return buf_.size() - pos_; }

  // At least n unread bytes in the buffer; false at the end of the file or on an error.
  bool fill(std::size_t n) {
    if (available() >= n) return true;
    buf_.erase(0, pos_);
    pos_ = 0;
    while (buf_.size() < n) {
      const std::size_t have = buf_.size();
      const std::size_t want = std::max(n - have, kPiece);
      buf_.resize(have + want);
      ssize_t got = ::read(fd_, buf_.data() + have, want);
      buf_.resize(have + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) err_ = errno;
      if (got <= 0) return false;
    }
    return true;
  }

  int fd_ = -1;
  int err_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t offset_ = 0;
  std::string buf_;
  std::size_t pos_ = 0;
};

struct OldJournal {
  fs::path path;
  std::uint64_t lastSeq = 0;  // deletable once this is durably in the SQLite file
};

class SqliteStore final : public MapStore {
 public:
  SqliteStore(fs::path dir, Log& log, std::vector<int> lockFds)
      : dir_(std::move(dir)), log_(log), lockFds_(std::move(lockFds)) {}

  ~SqliteStore() override {
    if (worker_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        stopping_ = true;
      }
      wake_.notify_one();
      worker_.join();
      // The worker applied what it could and checkpointed; whatever is left stays in the
      // journal for the next start.
      reportBackgroundError();
      if (pending_.empty() && durableSeq_ == appliedSeq_) {
        if (journalFd_ >= 0) {
          old_.push_back({journalPath_, appliedSeq_});
          ::close(journalFd_);
          journalFd_ = -1;
        }
        retire();
      } else {
        log_.error("store: " + std::to_string(pending_.size()) + " writes are not yet in " +
                   file().string() + "; kept in the journal for the next start");
      }
    }
    if (journalFd_ >= 0) ::close(journalFd_);
    closeDb();
    for (int fd : lockFds_) ::close(fd);
  }

  fs::path file() const override { return dir_ / kDbName; }

  // Opens the file, setting it aside once if damaged. Returns the error line, empty on success.
  std::string start() {
    Status status = openDb();
    if (status.outcome == Outcome::Damaged) {
      closeDb();
      std::string asideName;
      std::string failure = setAside(asideName);
      if (!failure.empty()) {
        return std::string("store: ") + kDbName + " is damaged (" + status.why +
               ") and could not be set aside: " + failure;
      }
      log_.error(std::string("store: ") + kDbName + " is damaged (" + status.why +
                 "); set aside as " + asideName + " and started a fresh store");
      status = openDb();
    }
    if (status.outcome != Outcome::Ok) {
      closeDb();
      return "store: cannot open " + file().string() + ": " + status.why;
    }
    std::uint64_t generation = replayJournals();
    if (int err = openJournal(generation); err != 0) {
      closeDb();
      return "store: cannot create " + (dir_ / journalName(generation)).string() + ": " +
             systemMessage(err);
    }
    worker_ = std::thread([this] { work(); });
    return {};
  }

 private:
  // ---- The caller's thread ----

  bool persist(std::string_view key, const Entry* entry) override {
    reportBackgroundError();
    if (journalFd_ >= 0 && journalSize_ >= kJournalRotateBytes) rotateJournal();
    int err = journalFd_ < 0 ? openJournal(journalGeneration_ + 1) : 0;
    if (err == 0) {
      encodeRecord(record_, nextSeq_, key, entry);
      err = append(record_);
    }
    if (err != 0) {
      lastError_ = appendError(err);
      log_.error("store: could not " + std::string(entry ? "save" : "remove") + " \"" +
                 std::string(key) + "\" in " + journalPath_.string() + ": " + lastError_ + " (" +
                 systemMessage(err) + ")");
      return false;
    }
    Record queued{nextSeq_++, std::string(key), std::nullopt};
    if (entry) queued.entry = *entry;
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(queued));
      wake = queue_.size() == kApplyBatch;
    }
    if (wake) wake_.notify_one();
    return true;
  }

  // One pwrite(2), at an explicit offset so that an undone append leaves no hole. Returns errno.
  int append(std::string_view bytes) {
    std::size_t done = 0;
    int err = 0;
    while (done < bytes.size()) {
      ssize_t n = ::pwrite(journalFd_, bytes.data() + done, bytes.size() - done,
                           static_cast<off_t>(journalSize_ + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        err = n < 0 ? errno : EIO;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    if (err == 0) {
      journalSize_ += done;
      journalLastSeq_ = nextSeq_;
      return 0;
    }
    // A part-written record would end every later replay of this file: cut it off, or, when
    // that fails too, leave the file for a new one.
    if (done > 0 && ::ftruncate(journalFd_, static_cast<off_t>(journalSize_)) != 0) {
      closeJournal();
    }
    return err;
  }

  // Returns errno, 0 on success.
  int openJournal(std::uint64_t generation) {
    fs::path path = dir_ / journalName(generation);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    journalGeneration_ = generation;
    if (fd < 0) return errno;
    journalFd_ = fd;
    journalPath_ = std::move(path);
    journalSize_ = 0;
    journalLastSeq_ = 0;
    return 0;
  }

  // Best effort: on failure the current file simply grows on.
  void rotateJournal() {
    fs::path oldPath = journalPath_;
    std::uint64_t oldLastSeq = journalLastSeq_;
    int oldFd = journalFd_;
    if (openJournal(journalGeneration_ + 1) != 0) return;
    ::close(oldFd);
    std::lock_guard lock(mutex_);
    old_.push_back({std::move(oldPath), oldLastSeq});
  }

  void closeJournal() {
    ::close(journalFd_);
    journalFd_ = -1;
    std::lock_guard lock(mutex_);
    old_.push_back({journalPath_, journalLastSeq_});
  }

  // The log is not thread-safe, so the worker's failures are written from the caller's thread.
  void reportBackgroundError() {
    if (!backgroundFailed_.load(std::memory_order_relaxed)) return;
    std::string error;
    {
      std::lock_guard lock(mutex_);
      error.swap(backgroundError_);
      backgroundFailed_.store(false, std::memory_order_relaxed);
    }
    if (!error.empty()) log_.error(error);
  }

  // ---- The background thread ----

  void work() {
    std::unique_lock lock(mutex_);
    auto lastCheckpoint = std::chrono::steady_clock::now();
    std::uint32_t sinceCheckpoint = 0;
    while (true) {
      wake_.wait_for(lock, kApplyInterval,
                     [this] { return stopping_ || queue_.size() >= kApplyBatch; });
      const bool stopping = stopping_;
      pending_.insert(pending_.end(), std::make_move_iterator(queue_.begin()),
                      std::make_move_iterator(queue_.end()));
      queue_.clear();
      const bool retiring = !old_.empty();
      lock.unlock();

      bool ok = true;
      if (!pending_.empty()) {
        const std::size_t applied = pending_.size();
        ok = apply();
        if (ok) sinceCheckpoint += static_cast<std::uint32_t>(applied);
      }
      const auto now = std::chrono::steady_clock::now();
      if (ok && durableSeq_ != appliedSeq_ &&
          (stopping || retiring || sinceCheckpoint >= kCheckpointEveryWrites ||
           now - lastCheckpoint >= kCheckpointInterval)) {
        ok = checkpoint(stopping ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE);
        if (ok) {
          sinceCheckpoint = 0;
          lastCheckpoint = now;
        }
      }
      if (ok) {
        failing_ = false;
        if (retiring && !stopping) retire();
      }

      lock.lock();
      if (stopping) return;
      if (!ok) wake_.wait_for(lock, kRetryInterval, [this] { return stopping_; });
    }
  }

  // Applies pending_ in one transaction, with the last sequence number. Kept on failure.
  bool apply() {
    bool ok = exec(db_, "BEGIN IMMEDIATE").outcome == Outcome::Ok;
    for (std::size_t i = 0; ok && i < pending_.size(); ++i) {
      ok = write(pending_[i].key, pending_[i].entry ? &*pending_[i].entry : nullptr);
    }
    const std::uint64_t last = pending_.back().seq;
    if (ok) {
      sqlite3_bind_int64(setApplied_, 1, static_cast<sqlite3_int64>(last));
      ok = sqlite3_step(setApplied_) == SQLITE_DONE;
      sqlite3_reset(setApplied_);
    }
    if (ok) ok = exec(db_, "COMMIT").outcome == Outcome::Ok;
    if (!ok) {
      fail("could not apply " + std::to_string(pending_.size()) + " writes to");
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
    pending_.clear();
    appliedSeq_ = last;
    return true;
  }

  bool write(std::string_view key, const Entry* entry) {
    sqlite3_stmt* st = entry ? upsert_ : delete_;
    sqlite3_bind_text(st, 1, textData(key), static_cast<int>(key.size()), SQLITE_STATIC);
    if (entry) {
      sqlite3_bind_int(st, 2, static_cast<int>(entry->index()) + 1);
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
    bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
    return ok;
  }

  // A complete checkpoint syncs the log and the file, which makes every applied record durable.
  bool checkpoint(int mode) {
    int log = 0;
    int done = 0;
    int rc = sqlite3_wal_checkpoint_v2(db_, "main", mode, &log, &done);
    if (rc != SQLITE_OK) {
      fail("checkpoint of");
      return false;
    }
    if (log == done) durableSeq_ = appliedSeq_;
    return true;
  }

  // Says once per spell of failures what went wrong; the caller's thread logs it.
  void fail(const std::string& what) {
    if (failing_) return;
    failing_ = true;
    std::string line = "store: " + what + " " + file().string() + ": " + sqlite3_errmsg(db_) +
                       "; kept in the journal, trying again";
    std::lock_guard lock(mutex_);
    backgroundError_ = std::move(line);
    backgroundFailed_.store(true, std::memory_order_relaxed);
  }

  // Deletes the journal files whose records are all durable in the SQLite file.
  void retire() {
    std::vector<OldJournal> done;
    {
      std::lock_guard lock(mutex_);
      auto keep = std::stable_partition(old_.begin(), old_.end(), [&](const OldJournal& j) {
        return j.lastSeq > durableSeq_;
      });
      done.assign(std::make_move_iterator(keep), std::make_move_iterator(old_.end()));
      old_.erase(keep, old_.end());
    }
    for (const OldJournal& j : done) ::unlink(j.path.c_str());
  }

  // ---- Open ----

  Status openDb() {
    const std::string path = file().string();
    // SQLite takes an empty file for a new database, but the store never leaves one: its first
    // transaction writes the header and the schema together. So an empty file is damage (a
    // truncation, a failed copy) with nothing to say what it held, and is set aside like any other.
    struct stat found {};
    if (::stat(path.c_str(), &found) == 0 && S_ISREG(found.st_mode) && found.st_size == 0) {
      return {Outcome::Damaged, "the file is empty (0 bytes)"};
    }
    int rc =
        sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return {Outcome::Failed, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)};
    if (sqlite3_db_readonly(db_, "main") == 1) return {Outcome::Failed, "the file is read-only"};
    sqlite3_busy_timeout(db_, 1000);
    // A file that turns out damaged is kept exactly as found: no checkpoint into it on close.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    bool fresh = false;
    Status status = checkFile(fresh);
    if (status.outcome != Outcome::Ok) return status;
    // Only now is the header read: a format SQLite may read but not write (a write version it
    // does not know) would take every write into the journal and never into the file.
    if (sqlite3_db_readonly(db_, "main") == 1) {
      return {Outcome::Damaged, "its header lets SQLite read it but not write it"};
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    std::string mode;
    status = queryFirst(db_, "PRAGMA journal_mode=WAL",
                        [&](sqlite3_stmt* st) { mode = columnText(st, 0); });
    if (status.outcome != Outcome::Ok) return status;
    if (mode != "wal") return {Outcome::Failed, "could not switch to write-ahead logging"};
    // Commits need no sync; checkpoints, which do, run with them on the background thread.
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
    // Files from before the journal lack this table; it only ever gains it.
    status = exec(db_,
                  "CREATE TABLE IF NOT EXISTS journal(id INTEGER PRIMARY KEY CHECK(id = 0),"
                  " applied INTEGER NOT NULL)");
    if (status.outcome != Outcome::Ok) return status;
    sqlite3_int64 applied = 0;
    status = queryFirst(db_, "SELECT applied FROM journal WHERE id = 0",
                        [&](sqlite3_stmt* st) { applied = sqlite3_column_int64(st, 0); });
    if (status.outcome != Outcome::Ok) return status;  // checkFile has refused an impossible one
    appliedSeq_ = static_cast<std::uint64_t>(applied);
    durableSeq_ = appliedSeq_;
    if (status = load(); status.outcome != Outcome::Ok) return status;
    return prepareWrites();
  }

  Status checkFile(bool& fresh) {
    std::string check;
    // The full check, not quick_check: a b-tree out of key order passes the quick one, and then
    // an upsert misses the row it should replace, so a write is lost on the next start.
    Status status = queryFirst(db_, "PRAGMA integrity_check",
                               [&](sqlite3_stmt* st) { check = columnText(st, 0); });
    if (status.outcome != Outcome::Ok) return status;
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
    // The journal table is written only by this store, counting up from 0: anything else (a
    // negative number would wrap the next write's sequence number to 0, which no replay accepts)
    // is damage. Checked here, before anything is written, so the file is set aside as found.
    int journalTables = 0;
    status = queryFirst(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'journal'",
                        [&](sqlite3_stmt* st) { journalTables = sqlite3_column_int(st, 0); });
    if (status.outcome != Outcome::Ok) return status;
    if (journalTables > 0) {
      sqlite3_int64 applied = 0;
      status = queryFirst(db_, "SELECT applied FROM journal WHERE id = 0",
                          [&](sqlite3_stmt* st) { applied = sqlite3_column_int64(st, 0); });
      if (status.outcome != Outcome::Ok) return status;
      // The largest number leaves no room for the next write's, which would wrap.
      if (applied < 0 || applied == std::numeric_limits<sqlite3_int64>::max()) {
        return {Outcome::Damaged, "its journal table holds the impossible sequence number " + std::to_string(applied)};
      }
    }
    return {};
  }

  Status load() {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(
        db_, "SELECT key, type, int_value, float_value, string_value FROM entries", -1, &st,
        nullptr);
    if (rc != SQLITE_OK) {
      return {Outcome::Damaged,
              std::string("the entries table is not as expected: ") + sqlite3_errmsg(db_)};
    }
    int unknown = 0;
    int notText = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      // Every key this store writes is text. A key of another kind (a blob "Cash" beside the text
      // one) would read as the same text and shadow the real entry, which writes never reach.
      if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
        ++notText;
        continue;
      }
      std::string key = columnText(st, 0);
      switch (sqlite3_column_int(st, 1)) {
        case static_cast<int>(Type::Int):
          entries_.insert_or_assign(std::move(key), Entry(sqlite3_column_int(st, 2)));
          break;
        case static_cast<int>(Type::Float): {
          double real = sqlite3_column_double(st, 3);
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
          ++unknown;
      }
    }
    Status status = rc == SQLITE_DONE ? Status{} : fromSqlite(db_, rc);
    sqlite3_finalize(st);
    if (unknown > 0) {
      log_.error("store: skipped " + std::to_string(unknown) + " entries of unknown type in " +
                 file().string());
    }
    if (notText > 0) {
      log_.error("store: skipped " + std::to_string(notText) + " entries whose key is not text in " +
                 file().string());
    }
    return status;
  }

  Status prepareWrites() {
    const char* upsert =
        "INSERT INTO entries(key, type, int_value, float_value, string_value)"
        " VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(key) DO UPDATE SET type = excluded.type,"
        " int_value = excluded.int_value, float_value = excluded.float_value,"
        " string_value = excluded.string_value";
    const char* remove = "DELETE FROM entries WHERE key = ?1";
    const char* applied = "INSERT OR REPLACE INTO journal(id, applied) VALUES(0, ?1)";
    for (auto [sql, out] : {std::pair{upsert, &upsert_}, std::pair{remove, &delete_},
                            std::pair{applied, &setApplied_}}) {
      int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
      if (rc != SQLITE_OK) return fromSqlite(db_, rc);
    }
    return {};
  }

  // The journal files in the directory, oldest first.
  std::vector<std::pair<std::uint64_t, fs::path>> journalFiles() const {
    std::vector<std::pair<std::uint64_t, fs::path>> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
      if (auto generation = journalGeneration(it->path().filename().string())) {
        out.emplace_back(*generation, it->path());
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // Brings memory up to the journal's records that the file lacks and queues them for the
  // worker. Returns the generation for the next journal file.
  std::uint64_t replayJournals() {
    std::uint64_t generation = 0;
    std::uint64_t last = appliedSeq_;
    std::size_t replayed = 0;
    // Only the last write of each key needs applying: memory stays the size of the store, not of
    // the journals, however long they are.
    std::unordered_map<std::string, Record, KeyHash, std::equal_to<>> latest;
    for (const auto& [gen, path] : journalFiles()) {
      generation = std::max(generation, gen);
      JournalReader reader(path);
      std::uint64_t previous = 0;
      Record record;
      while (true) {
        JournalReader::Next next = reader.next(record);
        if (next == JournalReader::Next::Record && record.seq <= previous) next = JournalReader::Next::Damaged;
        // Past the largest number the journal table can hold there is no room for the next one.
        if (next == JournalReader::Next::Record &&
            record.seq >= static_cast<std::uint64_t>(std::numeric_limits<sqlite3_int64>::max())) {
          next = JournalReader::Next::Damaged;
        }
        if (next == JournalReader::Next::End || reader.error() != 0) break;
        if (next == JournalReader::Next::Damaged) {
          log_.info("store: the journal " + path.filename().string() +
                    " ends in a torn or damaged record at byte " + std::to_string(reader.offset()) +
                    " (cut short by a power cut?); replayed the records before it");
          break;
        }
        previous = record.seq;
        if (record.seq <= last) continue;
        last = record.seq;
        if (record.entry) {
          entries_.insert_or_assign(record.key, *record.entry);
        } else {
          entries_.erase(record.key);
        }
        std::string key = record.key;
        latest.insert_or_assign(std::move(key), std::move(record));
        record = Record{};
        ++replayed;
      }
      if (reader.error() != 0) {
        // Kept, not deleted: it may hold writes.
        log_.error("store: cannot read the journal " + path.string() + ": " + systemMessage(reader.error()) +
                   "; left as it is");
        continue;
      }
      old_.push_back({path, last});
    }
    for (auto& [key, record] : latest) pending_.push_back(std::move(record));
    std::sort(pending_.begin(), pending_.end(), [](const Record& a, const Record& b) { return a.seq < b.seq; });
    if (replayed > 0) {
      log_.info("store: replayed " + std::to_string(replayed) +
                " writes from the journal that had not reached " + file().string());
    }
    nextSeq_ = last + 1;
    return generation + 1;
  }

  void closeDb() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    sqlite3_finalize(setApplied_);
    upsert_ = delete_ = setApplied_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
    entries_.clear();
  }

  // Renames the database, its log files and the journal to one unused name. Never deletes.
  std::string setAside(std::string& asideName) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = std::string(kDbName) + ".damaged-" + stamp;

    std::vector<std::string> suffixes = {"", "-wal", "-shm"};
    for (const auto& [gen, path] : journalFiles()) {
      suffixes.push_back(path.filename().string().substr(std::string_view(kDbName).size()));
    }
    // rename() replaces silently, so every target name must be free.
    auto taken = [&](const std::string& name) {
      std::error_code ec;
      for (const std::string& suffix : suffixes) {
        if (fs::exists(dir_ / (name + suffix), ec) || ec) return true;
      }
      return false;
    };
    asideName = base;
    for (int n = 2; taken(asideName); ++n) asideName = base + "-" + std::to_string(n);

    // The database goes first: a -wal left behind alone would be replayed into the fresh store.
    for (const std::string& suffix : suffixes) {
      fs::path from = dir_ / (std::string(kDbName) + suffix);
      std::error_code ec;
      if (!fs::exists(from, ec)) continue;
      fs::rename(from, dir_ / (asideName + suffix), ec);
      if (ec) return "renaming " + from.filename().string() + ": " + ec.message();
    }
    return {};
  }

  fs::path dir_;
  Log& log_;
  std::vector<int> lockFds_;  // the directory's locks (lockDirectory), held while the store lives

  // The caller's thread only.
  int journalFd_ = -1;
  fs::path journalPath_;
  std::uint64_t journalGeneration_ = 0;
  std::uint64_t journalSize_ = 0;
  std::uint64_t journalLastSeq_ = 0;
  std::uint64_t nextSeq_ = 1;
  std::string record_;  // reused encoding buffer

  // The worker only, once started (and the caller's thread before and after it).
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* setApplied_ = nullptr;
  std::vector<Record> pending_;  // taken from queue_, not yet committed
  std::uint64_t appliedSeq_ = 0;  // committed to SQLite
  std::uint64_t durableSeq_ = 0;  // in the file through a complete checkpoint
  bool failing_ = false;

  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Record> queue_;       // guarded by mutex_
  std::vector<OldJournal> old_;     // guarded by mutex_
  bool stopping_ = false;           // guarded by mutex_
  std::string backgroundError_;     // guarded by mutex_
  std::atomic<bool> backgroundFailed_{false};
};

}  // namespace

namespace {

// Takes the directory's lock: the OS releases it however the program ends. Two locks, so that no
// rename or deletion of a file undoes it: the data directory itself (no program deletes it while
// it holds the store), and the lock file, checked after locking to still be the file at its name
// (one deleted or replaced meanwhile is taken again), which older builds take too. A directory
// that cannot be locked at all (some network file systems) leaves the lock file alone.
// Returns the error line, empty on success.
std::string lockDirectory(const fs::path& dir, std::vector<int>& fds) {
  const std::string busy = "another Brackenfell is already running on the data directory " + dir.string();
  auto closeAll = [&fds] {
    for (int fd : fds) ::close(fd);
    fds.clear();
  };
  const fs::path lockPath = dir / kLockName;
  for (int attempt = 0;; ++attempt) {
    // Closed on exec, so a program the game starts cannot keep the directory locked after it.
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return "store: cannot open " + lockPath.string() + ": " + systemMessage(errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int err = errno;
      ::close(fd);
      closeAll();
      if (err == EWOULDBLOCK) return busy;
      return "store: cannot lock " + lockPath.string() + ": " + systemMessage(err);
    }
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && ::stat(lockPath.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      fds.push_back(fd);
      break;
    }
    ::close(fd);
    if (attempt == 8) {
      closeAll();
      return "store: " + lockPath.string() + " keeps being replaced while it is locked";
    }
  }
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) {
    int err = errno;
    closeAll();
    return "store: cannot open the data directory " + dir.string() + ": " + systemMessage(err);
  }
  if (::flock(dirFd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(dirFd);
    if (err == EWOULDBLOCK) {
      closeAll();
      return busy;
    }
    return {};
  }
  fds.push_back(dirFd);
  return {};
}

}  // namespace

Store::OpenResult Store::open(const std::filesystem::path& dir, Log& log) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec)
    return {nullptr,
            "store: cannot create the data directory " + dir.string() + ": " + ec.message()};

  std::vector<int> lockFds;
  if (std::string error = lockDirectory(dir, lockFds); !error.empty()) return {nullptr, std::move(error)};

  auto store = std::make_unique<SqliteStore>(dir, log, std::move(lockFds));
  std::string error = store->start();
  if (!error.empty()) return {nullptr, std::move(error)};
  return {std::move(store), {}};
}

}  // namespace bf
