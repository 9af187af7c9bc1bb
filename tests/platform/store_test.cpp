/*
 * Drives the store from outside: values go in through its setters and must come back from the same
 * object, from a store opened again, or after the writing process was killed. StoreTest holds a
 * temporary directory, a log and at most one open store; reopen() closes that store before opening
 * the next, since the directory takes one owner at a time. Crash tests fork a child that opens its
 * own store and dies by SIGKILL, then reopen in the parent. Others plant damaged files or cap the
 * file size, and read the log for reports. PrefsTest works on process-wide state instead and
 * resets it afterwards.
 */
#include "platform/services/store.h"

#include "fuzz/store_open_check.h"

#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using bf::Log;
using bf::LogLevel;
using bf::Store;

namespace {

using Stored = std::variant<int, float, std::string>;

// A key with its value; the alternative held by the variant picks the setter in put() and the
// getter in expectHolds().
struct Case {
  std::string key;
  Stored value;
};

// Floats compare by bits so that NaN and -0 count.
void expectHolds(const Store& store, const Case& c) {
  SCOPED_TRACE("key \"" + c.key + "\"");
  EXPECT_TRUE(store.has(c.key));
  if (const int* i = std::get_if<int>(&c.value)) {
    // The fallbacks here (12345, 1.5f, "fallback") differ from the values in kRoundTrips, so a key
    // that is missing or read as the wrong type cannot pass by luck.
    EXPECT_EQ(store.getInt(c.key, 12345), *i);
  } else if (const float* f = std::get_if<float>(&c.value)) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store.getFloat(c.key, 1.5f)),
              std::bit_cast<std::uint32_t>(*f));
  } else {
    EXPECT_EQ(store.getString(c.key, "fallback"), std::get<std::string>(c.value));
  }
}

// Drops the setters' results: a write that did not take shows up in the expectHolds() that
// follows.
void put(Store& store, const Case& c) {
  if (const int* i = std::get_if<int>(&c.value)) {
    store.setInt(c.key, *i);
  } else if (const float* f = std::get_if<float>(&c.value)) {
    store.setFloat(c.key, *f);
  } else {
    store.setString(c.key, std::get<std::string>(c.value));
  }
}

// Returns an empty string when the file cannot be opened, so a missing file reads the same as an
// empty one.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& path, const std::string& bytes) {
  // Truncates what was there. The stream is a temporary, so it is flushed and closed at the end of
  // this statement and the bytes are in place for whoever opens the file next.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs body in a forked child, which never returns into the test runner.
pid_t forkChild(const std::function<void()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    body();
    // _exit rather than exit: the child has copies of the runner's stdio buffers and exit
    // handlers, and must neither flush the first nor run the second.
    _exit(0);
  }
  return pid;
}

// Folds both ways of ending into one number: the signal if one killed the child, otherwise its
// exit status negated. A child that left through _exit(2) gives -2, so a failed comparison with
// SIGKILL also tells which step gave up.
int waitSignal(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
}

// brackenfell.db.damaged-YYYYMMDD-HHMMSS, with -N when that was taken.
bool isAsideName(std::string_view name) {
  const std::string_view prefix = "brackenfell.db.damaged-";
  if (!name.starts_with(prefix)) return false;
  std::string_view rest = name.substr(prefix.size());
  auto digits = [](std::string_view s) {
    // The empty check matters because all_of is true for an empty range; without it a name ending
    // in a bare "-" would pass.
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // Eight digits, a dash and six digits make 15 characters. The size test comes first, so that
  // rest[8] and the substr calls stay in range.
  if (rest.size() < 15 || !digits(rest.substr(0, 8)) || rest[8] != '-' ||
      !digits(rest.substr(9, 6))) {
    return false;
  }
  rest.remove_prefix(15);
  // What is left may be nothing or a number: "-2" passes, while "-wal", the ending of a log set
  // aside with its database, does not.
  return rest.empty() || (rest[0] == '-' && digits(rest.substr(1)));
}

// Builds a real SQLite file the store must refuse.
std::string sqliteFile(const fs::path& dir, const char* sql) {
  fs::path path = dir / "scratch.db";
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  // Closed before the read, so that the bytes come from a finished file; the scratch file is then
  // removed to leave the directory as it was.
  sqlite3_close(db);
  std::string bytes = readFile(path);
  fs::remove(path);
  return bytes;
}

// A store file of the game's own with many entries, then some of its pages overwritten: the
// header stays valid, so SQLite opens it and only finds the damage when it reads those pages.
std::string brokenPages(const fs::path& dir, std::size_t from, std::size_t to) {
  // A directory of its own, so this store does not meet the lock or the files of the one under
  // test.
  const fs::path scratch = dir / "scratch";
  {
    // The block ends the store's life before its file is read: closing brings the writes into
    // brackenfell.db, and before that the file alone could lack some of them.
    Log quiet;
    quiet.setEcho(false);
    Store::OpenResult made = Store::open(scratch, quiet);
    if (!made.store) throw std::runtime_error("scratch store: " + made.error);
    for (int i = 0; i < 400; ++i) made.store->setString("Key" + std::to_string(i), std::string(50, 'v'));
  }
  std::string bytes = readFile(scratch / "brackenfell.db");
  fs::remove_all(scratch);
  // Guards the loop below, which indexes up to to - 1.
  if (bytes.size() < to) throw std::runtime_error("scratch store is too small to break");
  // The pattern varies with the position and is the same on each run: at i = 100, 3100 ^ 0xA5 has
  // the low byte 0xB9. With from equal to to nothing changes, and the caller gets a sound store
  // file.
  for (std::size_t i = from; i < to; ++i) bytes[i] = static_cast<char>(0xA5 ^ (i * 31));
  return bytes;
}

// Files may not grow past the limit while it lives, so the store's log append fails.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Going past the limit raises SIGXFSZ, whose default action ends the process. Ignored, it lets
    // the write call fail with an error that the store can report.
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit moves. The hard one stays as saved, so an unprivileged process may raise
    // the soft limit again in the destructor. The limit covers the whole process, not just the
    // store's files.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes first: with the old handler back while the limit still held, a write from
    // another thread could end the process.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t oldHandler_;
};

}  // namespace

// Gives each test a fresh directory. Tests hold plain references into store_, which are good only
// until the next reopen() or store_.reset().
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/bf-store-test-XXXXXX";
    // mkdtemp writes the final name over the X's, so the template has to be a writable array and
    // not a pointer to a literal.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // Nested, so every open also has to create missing parents.
    dir_ = root_ / "profile" / "data";
    log_.setEcho(false);
  }

  void TearDown() override {
    // Closes the store before its directory goes, so that it is not still writing files while they
    // are being deleted.
    store_.reset();
    fs::remove_all(root_);
  }

  Store& reopen() {
    // Must come before the open: while the old store lives it holds the directory, and Store::open
    // would refuse. It also ends the references handed out by earlier calls.
    store_.reset();
    Store::OpenResult result = Store::open(dir_, log_);
    EXPECT_EQ(result.error, "");
    // Throws because an ASSERT macro needs a function returning void, and there would be no store
    // to return a reference to.
    if (!result.store) throw std::runtime_error("open failed: " + result.error);
    store_ = std::move(result.store);
    return *store_;
  }

  // Empties the log as it reads: lines below Error level are dropped, and a second call sees only
  // what came in since the first.
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (bf::LogLine& line : log_.take()) {
      if (line.level == LogLevel::Error) out.push_back(std::move(line.text));
    }
    return out;
  }

  std::vector<std::string> damagedNames() {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      std::string name = entry.path().filename().string();
      if (name.starts_with("brackenfell.db.damaged-")) out.push_back(name);
    }
    // A directory lists its entries in no set order. Sorted, a database set aside comes before its
    // own "-wal" companion, because a prefix sorts before the longer name.
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path root_;
  fs::path dir_;
  Log log_;
  // Declared after log_, so that it is destroyed before the log it was opened with, even without
  // TearDown.
  std::unique_ptr<Store> store_;
};

// The keys must all differ, since the tests put the whole list before checking any of it. "Binary"
// passes its length of 3 because a plain literal would stop at the NUL and store only "a".
const std::vector<Case> kRoundTrips = {
    {"Cash", 777},
    {"cash", -5},  // keys are case-sensitive
    {"Lowest", INT_MIN},
    {"Highest", INT_MAX},
    {"", 3},
    {"Sensitivity", 0.1f},
    {"Negative zero", -0.0f},
    {"Tiny", std::numeric_limits<float>::denorm_min()},
    {"Huge", std::numeric_limits<float>::max()},
    {"Endless", -std::numeric_limits<float>::infinity()},
    {"Undefined", std::numeric_limits<float>::quiet_NaN()},
    {"game Music", std::string("on")},
    {"Name", std::string("")},
    {"Ünïcödé ☃ key", std::string("caf\u00e9 \U0001F98C")},
    {"Binary", std::string("a\0b", 3)},
    {"Long", std::string(100000, 'x')},
};

TEST_F(StoreTest, ValuesRoundTripInMemoryAndAcrossReopen) {
  Store& store = reopen();
  for (const Case& c : kRoundTrips) put(store, c);
  for (const Case& c : kRoundTrips) expectHolds(store, c);

  // The reference from the first reopen() dangles from here on; only the new one may be used.
  Store& again = reopen();
  for (const Case& c : kRoundTrips) expectHolds(again, c);
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(StoreTest, MemoryStoreRoundTrips) {
  std::unique_ptr<Store> store = bf::makeMemoryStore();
  for (const Case& c : kRoundTrips) put(*store, c);
  for (const Case& c : kRoundTrips) expectHolds(*store, c);
  // A store in memory has no file behind it and says so with an empty path.
  EXPECT_EQ(store->file(), fs::path());
}

TEST_F(StoreTest, MissingOrMistypedKeysReadAsDefaults) {
  std::unique_ptr<Store> memory = bf::makeMemoryStore();
  // Runs the same checks against a store on disk and one in memory, which must agree on what a
  // wrong read returns.
  for (Store* store : {&reopen(), memory.get()}) {
    store->setInt("AnInt", 5);
    store->setFloat("AFloat", 2.5f);
    store->setString("AString", "text");
    struct Read {
      std::string key;
      bool asInt, asFloat, asString;  // which reads give the stored value
    };
    for (const Read& r : std::vector<Read>{{"AnInt", true, false, false},
                                           {"AFloat", false, true, false},
                                           {"AString", false, false, true},
                                           {"Missing", false, false, false},
                                           {"anint", false, false, false}}) {
      SCOPED_TRACE(r.key);
      // Checks only the reads that must miss, with a fallback given and without one; without one
      // the answer is the type's zero or empty value. "Missing" and "anint" miss in all three
      // types, the second because case counts.
      if (!r.asInt) {
        EXPECT_EQ(store->getInt(r.key, 42), 42);
        EXPECT_EQ(store->getInt(r.key), 0);
      }
      if (!r.asFloat) {
        EXPECT_EQ(store->getFloat(r.key, 4.5f), 4.5f);
        EXPECT_EQ(store->getFloat(r.key), 0.0f);
      }
      if (!r.asString) {
        EXPECT_EQ(store->getString(r.key, "dflt"), "dflt");
        EXPECT_EQ(store->getString(r.key), "");
      }
    }
    EXPECT_FALSE(store->has("Missing"));
  }
}

TEST_F(StoreTest, WritingAnotherTypeReplacesTheKey) {
  std::unique_ptr<Store> memory = bf::makeMemoryStore();
  for (Store* store : {&reopen(), memory.get()}) {
    store->setInt("Volume", 7);
    store->setString("Volume", "loud");
    store->setFloat("Speed", 1.25f);
    store->setInt("Speed", 3);
    // The fallback of -1 could not come from the old value 7, so it shows that the int is gone and
    // not merely hidden behind the string.
    EXPECT_EQ(store->getInt("Volume", -1), -1);
    EXPECT_EQ(store->getString("Volume"), "loud");
    EXPECT_EQ(store->getFloat("Speed", -1.0f), -1.0f);
    EXPECT_EQ(store->getInt("Speed"), 3);
  }
  // Only the store on disk can be opened again; the replaced type must not come back from its
  // files.
  Store& again = reopen();
  EXPECT_EQ(again.getInt("Volume", -1), -1);
  EXPECT_EQ(again.getString("Volume"), "loud");
  EXPECT_EQ(again.getFloat("Speed", -1.0f), -1.0f);
  EXPECT_EQ(again.getInt("Speed"), 3);
}

TEST_F(StoreTest, RemoveForgetsTheKeyForGood) {
  Store& store = reopen();
  store.setInt("Cash", 10);
  store.setString("Keep", "yes");
  store.remove("Cash");
  // Removing a key that was never there is no error, as the empty error list at the end confirms.
  store.remove("Never written");
  EXPECT_FALSE(store.has("Cash"));
  EXPECT_EQ(store.getInt("Cash", -1), -1);

  Store& again = reopen();
  EXPECT_FALSE(again.has("Cash"));
  EXPECT_TRUE(again.has("Keep"));
  // A removal must not block later writes to the same key. The value differs from the old 10, so a
  // stale one would show.
  again.setInt("Cash", 11);
  EXPECT_EQ(again.getInt("Cash"), 11);
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(StoreTest, WritesSurviveAKilledProcess) {
  pid_t child = forkChild([&] {
    Log log;
    log.setEcho(false);
    Store::OpenResult result = Store::open(dir_, log);
    if (!result.store) _exit(2);
    result.store->setInt("Cash", 777);
    result.store->setFloat("Aim", 0.375f);
    // SIGKILL cannot be caught, so no destructor runs and the store gets no chance to close. What
    // the parent finds is what the setters had already handed to the system.
    raise(SIGKILL);
  });
  ASSERT_EQ(waitSignal(child), SIGKILL);

  Store& store = reopen();
  EXPECT_EQ(store.getInt("Cash"), 777);
  EXPECT_EQ(store.getFloat("Aim"), 0.375f);
}

// Enough writes to move through several journal files and checkpoints before the kill.
TEST_F(StoreTest, ManyWritesSurviveAKilledProcess) {
  pid_t child = forkChild([&] {
    Log log;
    log.setEcho(false);
    Store::OpenResult result = Store::open(dir_, log);
    if (!result.store) _exit(2);
    for (int i = 0; i < 6000; ++i) {
      // A refused write ends the child with status 3, which waitSignal() turns into -3, instead of
      // failing later as a wrong value.
      if (!result.store->setString("Key" + std::to_string(i % 40), std::to_string(i) + std::string(30, '.'))) _exit(3);
    }
    raise(SIGKILL);
  });
  ASSERT_EQ(waitSignal(child), SIGKILL);

  Store& store = reopen();
  for (int k = 0; k < 40; ++k) {
    // 6000 writes go round 40 keys 150 times, so the last round starts at i = 149 * 40 = 5960 and
    // Key7, for one, must end as 5967. An older number would mean lost writes or a replay in the
    // wrong order.
    EXPECT_EQ(store.getString("Key" + std::to_string(k)), std::to_string(5960 + k) + std::string(30, '.'));
  }
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

// A power cut can leave the end of the journal torn: the records before the damage count, the
// damaged one does not, and the store goes on from there.
TEST_F(StoreTest, DamagedJournalTailEndsTheReplay) {
  struct Tail {
    const char* name;
    // Takes the whole journal as the killed child left it and returns the bytes to put in its
    // place.
    std::function<std::string(const std::string&)> damage;
    bool levelKept;  // whether the last whole record (Level = 2) survives
  };
  const std::vector<Tail> tails = {
      {"cut inside the last record", [](const std::string& b) { return b.substr(0, b.size() - 3); },
       false},
      {"last record's value flipped",
       [](std::string b) {
         // The last byte is the top byte of Level's value, so 2 would read as 1073741826. The
         // length stays right, and only the checksum can tell.
         b.back() ^= 0x40;
         return b;
       },
       false},
      {"garbage after the last record", [](const std::string& b) { return b + std::string(37, '\x7f'); },
       true},
      {"a record's head and nothing more",
       [](const std::string& b) { return b + std::string("\x20\0\0\0\x11\x22", 6); }, true},
  };
  for (const Tail& t : tails) {
    SCOPED_TRACE(t.name);
    // Each tail starts from an empty directory, with the store closed first so that the child can
    // open it.
    store_.reset();
    fs::remove_all(dir_);
    pid_t child = forkChild([&] {
      Log log;
      log.setEcho(false);
      Store::OpenResult result = Store::open(dir_, log);
      if (!result.store) _exit(2);
      result.store->setInt("Cash", 40);
      result.store->setInt("Level", 2);
      raise(SIGKILL);
    });
    ASSERT_EQ(waitSignal(child), SIGKILL);
    std::vector<fs::path> journals;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().starts_with("brackenfell.db-writes-")) {
        journals.push_back(entry.path());
      }
    }
    // Two short writes fit one journal, so its last record is certain to be Level, the one the
    // damage is meant for.
    ASSERT_EQ(journals.size(), 1u);
    writeFile(journals[0], t.damage(readFile(journals[0])));

    Store& store = reopen();
    EXPECT_EQ(store.getInt("Cash"), 40);
    // The background thread gets 50 ms before it applies anything, so the kill comes first
    // unless the machine stalled the child that long; then the file already holds Level.
    if (!t.levelKept && store.has("Level")) {
      GTEST_LOG_(INFO) << "the writes reached the file before the kill; tail not exercised";
    } else {
      EXPECT_EQ(store.getInt("Level", -1), t.levelKept ? 2 : -1);
    }
    // A write made after the replay has to survive a reopen itself and not be lost behind the torn
    // tail.
    EXPECT_TRUE(store.setInt("Cash", 41));
    EXPECT_EQ(reopen().getInt("Cash"), 41);
    // A torn tail is an expected result of a power cut, so it must not be logged at Error level.
    EXPECT_EQ(errors(), std::vector<std::string>{});
  }
}

TEST_F(StoreTest, SecondOpenOfTheDirectoryFails) {
  Store& first = reopen();
  first.setInt("Cash", 1);

  // Opened from the same process while first is alive, so the refusal has to work between two
  // stores of one program as well as between programs.
  Store::OpenResult second = Store::open(dir_, log_);
  EXPECT_EQ(second.store, nullptr);
  EXPECT_EQ(second.error,
            "another Brackenfell is already running on the data directory " + dir_.string());
  // The refused attempt must leave the owner able to write and read.
  first.setInt("Cash", 2);
  EXPECT_EQ(first.getInt("Cash"), 2);

  EXPECT_EQ(reopen().getInt("Cash"), 2);
}

// The lock does not hang on the lock file's name: whatever happens to that file while the first
// program runs, a second one is refused, and the first keeps its writes.
TEST_F(StoreTest, SecondOpenIsRefusedWhateverHappenedToTheLockFile) {
  // Each mishap gets the path of the lock file while the first store holds it; the last one leaves
  // a new, empty file under the same name.
  const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> mishaps = {
      {"deleted", [](const fs::path& lock) { fs::remove(lock); }},
      {"renamed away", [](const fs::path& lock) { fs::rename(lock, lock.string() + ".old"); }},
      {"replaced by another file",
       [](const fs::path& lock) {
         fs::remove(lock);
         writeFile(lock, "");
       }},
  };
  for (const auto& [name, mishap] : mishaps) {
    SCOPED_TRACE(name);
    store_.reset();
    fs::remove_all(dir_);
    Store& first = reopen();
    ASSERT_TRUE(fs::exists(dir_ / "brackenfell.lock"));
    mishap(dir_ / "brackenfell.lock");

    Store::OpenResult second = Store::open(dir_, log_);
    EXPECT_EQ(second.store, nullptr);
    EXPECT_EQ(second.error,
              "another Brackenfell is already running on the data directory " + dir_.string());
    EXPECT_TRUE(first.setInt("Cash", 7));
    // Closing must still release the directory although its lock file is gone or is another file
    // by now; otherwise this open would be refused.
    EXPECT_EQ(reopen().getInt("Cash"), 7);
  }
}

// A journal is read a piece at a time: one that claims far more bytes than the store needs (here
// a sparse gigabyte after its records) is replayed up to its damage without being read whole.
TEST_F(StoreTest, LongJournalIsReadInPieces) {
  pid_t writer = forkChild([&] {
    Log log;
    log.setEcho(false);
    Store::OpenResult result = Store::open(dir_, log);
    if (!result.store) _exit(2);
    // Records longer than a piece, so that some are read across the pieces' seams.
    for (int i = 0; i < 12; ++i) result.store->setString("Key" + std::to_string(i % 3), std::string(100000 + i, 'a' + i));
    raise(SIGKILL);
  });
  ASSERT_EQ(waitSignal(writer), SIGKILL);
  fs::path journal;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    if (entry.path().filename().string().starts_with("brackenfell.db-writes-")) journal = entry.path();
  }
  ASSERT_FALSE(journal.empty());
  // The end of the good records, and so the byte at which the replay must report the damage below.
  const auto records = fs::file_size(journal);
  // Growing a file this way fills it with zeros that take up no disk space. A length field of zero
  // is no record, since even the fixed fields of a body take 13 bytes.
  fs::resize_file(journal, records + (std::uintmax_t{1} << 30));

  // Opened in a child, whose peak resident size tells what the open read into memory.
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  pid_t reader = forkChild([&] {
    // VmHWM is the highest resident size, in KiB, that Linux has recorded for this process; -1
    // means that the line was not found.
    auto peakKiB = [] {
      std::ifstream status("/proc/self/status");
      std::string line;
      while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
      }
      return -1L;
    };
    // The peak never falls, so taking it before and after shows how far the open pushed it up,
    // even if the memory was freed again.
    long before = peakKiB();
    Log log;
    log.setEcho(false);
    Store::OpenResult result = Store::open(dir_, log);
    long grown = peakKiB() - before;
    // The growth, a space, then the value. The value holds no space, so the parent can split at
    // the first one.
    std::string line = std::to_string(grown) + " " + (result.store ? result.store->getString("Key2") : "none");
    if (write(report[1], line.data(), line.size()) < 0) _exit(3);
    // Leaves without destroying result, so the store is not closed and the parent's own reopen
    // still meets the damaged journal.
    _exit(0);
  });
  // The parent's copy of the write end has to go, or the read loop below would never see the end
  // of the data.
  close(report[1]);
  std::string answer;
  char buf[256];
  for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
  close(report[0]);
  // Waits only after reading to the end: the answer is over 100000 bytes, more than a pipe holds
  // by default on Linux, so a child not yet read from would block in write and never exit.
  waitSignal(reader);
  const auto space = answer.find(' ');
  ASSERT_NE(space, std::string::npos) << answer;
  // Twelve writes over three keys: Key2 was last written at i = 11, Key1 at 10 and Key0 at 9,
  // which gives the lengths and letters expected here and below.
  EXPECT_EQ(answer.substr(space + 1), std::string(100011, 'a' + 11));
  // 64 MiB is room for the long values and far below the gigabyte that reading the journal whole
  // would take.
  EXPECT_LT(std::stol(answer.substr(0, space)), 64 * 1024) << "KiB more at peak after opening";

  Store& store = reopen();
  EXPECT_EQ(store.getString("Key0"), std::string(100009, 'a' + 9));
  EXPECT_EQ(store.getString("Key1"), std::string(100010, 'a' + 10));
  bool torn = false;
  for (const bf::LogLine& line : log_.take()) {
    // The position counts as much as the message: an offset other than the old file size would
    // mean that a good record was dropped or padding was taken for one.
    torn |= line.text.find("ends in a torn or damaged record at byte " + std::to_string(records)) != std::string::npos;
  }
  EXPECT_TRUE(torn) << "the damage after the records is found where it starts";
}

TEST_F(StoreTest, KilledOwnerReleasesTheDirectoryAtOnce) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = forkChild([&] {
    Log log;
    log.setEcho(false);
    Store::OpenResult result = Store::open(dir_, log);
    if (!result.store) _exit(2);
    result.store->setInt("Cash", 5);
    // This byte tells the parent that the store is open and Cash is written, so that neither check
    // below races with the child's start.
    char byte = 1;
    if (write(ready[1], &byte, 1) != 1) _exit(3);
    // Keeps the store open, and the directory held, until the parent's signal comes.
    pause();
  });
  // With this end closed, a child that exits early makes the read return 0 and the test fail,
  // where it would otherwise wait for ever.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child could not open the store";
  close(ready[0]);

  Store::OpenResult blocked = Store::open(dir_, log_);
  EXPECT_EQ(blocked.store, nullptr);
  EXPECT_EQ(blocked.error,
            "another Brackenfell is already running on the data directory " + dir_.string());

  kill(child, SIGKILL);
  // Waits until the child is gone. The reopen then gets a single try, since the lock must end with
  // its process and leave nothing to time out or clean up.
  ASSERT_EQ(waitSignal(child), SIGKILL);
  EXPECT_EQ(reopen().getInt("Cash"), 5);
}

TEST_F(StoreTest, DamagedFileIsSetAsideAndAFreshStoreStarts) {
  struct Damage {
    const char* name;
    // Called inside the loop, once the directory has been emptied; the scratch files it may need
    // go in root_, outside the directory under test.
    std::function<std::string()> bytes;
    const char* reason;  // a trailing "..." stands for SQLite's own details
  };
  const std::vector<Damage> damages = {
      {"garbage", [] { return std::string(5000, '\x5a'); }, "file is not a database"},
      {"unknown version",
       [&] { return sqliteFile(root_, "CREATE TABLE entries(key TEXT); PRAGMA user_version=99;"); },
       "unknown schema version 99"},
      {"no table",
       [&] { return sqliteFile(root_, "CREATE TABLE other(x); PRAGMA user_version=1;"); },
       "the entries table is missing"},
      {"foreign file", [&] { return sqliteFile(root_, "CREATE TABLE photos(id INTEGER);"); },
       "not a Brackenfell store: no schema version"},
      // Found by the first statement after open, which reads the schema page.
      {"broken schema page", [&] { return brokenPages(root_, 100, 4096); },
       "database disk image is malformed"},
      // Found at the first read of the entries after open.
      {"broken entry pages", [&] { return brokenPages(root_, 3 * 4096, 6 * 4096); },
       "failed its integrity check: ..."},
      // A header write version SQLite does not know: readable, never writable.
      {"read-only format",
       [&] {
         // The empty range 0 to 0 breaks nothing, so this is a sound store file in which only the
         // next line changes a byte.
         std::string b = brokenPages(root_, 0, 0);
         // Byte 18 of a SQLite header is the write version. Byte 19, the read version, stays as it
         // was, which is why SQLite still opens the file, but only for reading.
         b[18] = 10;
         return b;
       },
       "its header lets SQLite read it but not write it"},
      {"impossible sequence number",
       [&] { return sqliteFile(root_, "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
                                      " int_value INTEGER, float_value REAL, string_value TEXT) WITHOUT ROWID;"
                                      "CREATE TABLE journal(id INTEGER PRIMARY KEY CHECK(id = 0), applied INTEGER NOT NULL);"
                                      "INSERT INTO journal VALUES(0, -1); PRAGMA user_version=1;"); },
       "its journal table holds the impossible sequence number -1"},
      // The next write would wrap its sequence number.
      {"largest sequence number",
       [&] { return sqliteFile(root_, "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
                                      " int_value INTEGER, float_value REAL, string_value TEXT) WITHOUT ROWID;"
                                      "CREATE TABLE journal(id INTEGER PRIMARY KEY CHECK(id = 0), applied INTEGER NOT NULL);"
                                      "INSERT INTO journal VALUES(0, 9223372036854775807); PRAGMA user_version=1;"); },
       "its journal table holds the impossible sequence number 9223372036854775807"},
      // SQLite would take it for a new database; the store never leaves one empty.
      {"empty file", [] { return std::string(); }, "the file is empty (0 bytes)"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    store_.reset();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string bytes = d.bytes();
    writeFile(dir_ / "brackenfell.db", bytes);
    // Stands in for the damaged database's log. It has to move aside with the database, for a log
    // left behind would sit beside the fresh one under the name SQLite looks for.
    writeFile(dir_ / "brackenfell.db-wal", "old log");

    Store& store = reopen();
    EXPECT_FALSE(store.has("Cash"));
    store.setInt("Cash", 9);
    // This second open must find the fresh store sound: setting it aside too would break the
    // checks on names and on the number of errors below.
    EXPECT_EQ(reopen().getInt("Cash"), 9);

    std::vector<std::string> names = damagedNames();
    ASSERT_FALSE(names.empty());
    // The shortest name sorts first, so this is the database itself and the others are its
    // companions.
    const std::string aside = names[0];
    EXPECT_TRUE(isAsideName(aside)) << aside;
    for (const std::string& name : names) EXPECT_TRUE(name.starts_with(aside)) << name;
    // Set aside means kept byte for byte, so that the damaged data can still be examined or
    // recovered.
    EXPECT_EQ(readFile(dir_ / aside), bytes);
    EXPECT_EQ(readFile(dir_ / (aside + "-wal")), "old log");

    std::string reason = d.reason;
    const std::string head = "store: brackenfell.db is damaged (";
    const std::string tail = "); set aside as " + aside + " and started a fresh store";
    std::vector<std::string> lines = errors();
    ASSERT_EQ(lines.size(), 1u);
    if (reason.ends_with("...")) {
      // Cuts the dots off and compares only the beginning and end of the line, as SQLite's wording
      // in between is not fixed here.
      reason.resize(reason.size() - 3);
      EXPECT_TRUE(lines[0].starts_with(head + reason) && lines[0].ends_with(tail)) << lines[0];
    } else {
      EXPECT_EQ(lines[0], head + reason + tail);
    }
  }
}

TEST_F(StoreTest, RepeatedDamageKeepsEveryDamagedFile) {
  fs::create_directories(dir_);
  writeFile(dir_ / "brackenfell.db", std::string(4096, '\x01'));
  reopen();
  // Closes the fresh store, so that the second damaged file is written over one no longer in use.
  store_.reset();
  writeFile(dir_ / "brackenfell.db", std::string(4096, '\x02'));
  reopen();

  std::vector<std::string> names = damagedNames();
  // Both opens may fall within the same second, when the time alone would give one name twice; the
  // second file must then get a number and not replace the first.
  ASSERT_EQ(names.size(), 2u);
  for (const std::string& name : names) EXPECT_TRUE(isAsideName(name)) << name;
  std::vector<std::string> contents = {readFile(dir_ / names[0]), readFile(dir_ / names[1])};
  // Compares by content in sorted order, so the test does not depend on which name went to which
  // file.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents[0], std::string(4096, '\x01'));
  EXPECT_EQ(contents[1], std::string(4096, '\x02'));
  EXPECT_EQ(errors().size(), 2u);
}

TEST_F(StoreTest, UnusableDirectoryIsReported) {
  fs::create_directories(root_);
  // dir_ is profile/data below root_, so a plain file named profile makes it impossible to create.
  writeFile(root_ / "profile", "a file where the directory should be");
  Store::OpenResult result = Store::open(dir_, log_);
  EXPECT_EQ(result.store, nullptr);
  EXPECT_NE(result.error.find(dir_.string()), std::string::npos) << result.error;
}

TEST_F(StoreTest, FailedWriteLeavesMemoryUnchanged) {
  Store& store = reopen();
  ASSERT_TRUE(store.setString("Save", "small"));
  {
    // Each value below is 2 MiB, four times this limit, so neither can be stored. The limit ends
    // with the block, before the checks that need a working disk.
    FileSizeLimit limit(512 * 1024);
    // Each write says it did not take, and why, as the disk's own refusal would read.
    EXPECT_FALSE(store.setString("Save", std::string(2 * 1024 * 1024, 'y')));
    EXPECT_EQ(store.lastError(), "database or disk is full");
    EXPECT_FALSE(store.setString("New", std::string(2 * 1024 * 1024, 'z')));
    EXPECT_EQ(store.lastError(), "database or disk is full");
  }
  EXPECT_EQ(store.getString("Save"), "small");
  EXPECT_FALSE(store.has("New"));
  std::vector<std::string> lines = errors();
  // One line for each refused write, in order, each naming its own key.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("\"Save\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("\"New\""), std::string::npos) << lines[1];

  // The store keeps working once space is back.
  EXPECT_TRUE(store.setInt("After", 1));
  Store& again = reopen();
  // Read back from disk: a part of a refused record left in the files must not replace the old
  // value or bring "New" into being.
  EXPECT_EQ(again.getString("Save"), "small");
  EXPECT_FALSE(again.has("New"));
  EXPECT_EQ(again.getInt("After"), 1);
}

TEST_F(StoreTest, LogIsCheckpointedInTheBackgroundAndOnClose) {
  Store& store = reopen();
  const fs::path db = dir_ / "brackenfell.db";
  // Taken before the first write, so that any growth later must come from entries moved into the
  // database file.
  const auto emptySize = fs::file_size(db);
  for (int i = 0; i < 300; ++i) store.setString("Key" + std::to_string(i), std::string(200, 'v'));

  // Not a timing check: the deadline only stops a broken checkpointer from hanging the run.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (fs::file_size(db) == emptySize && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The loop also ends at its deadline, so the growth itself is checked here.
  EXPECT_GT(fs::file_size(db), emptySize) << "no checkpoint reached the database file";

  // Written just before closing, with no time given for the background thread, so that the close
  // itself must bring it into the database.
  store.setInt("Last", 1);
  store_.reset();
  const fs::path wal = dir_ / "brackenfell.db-wal";
  EXPECT_TRUE(!fs::exists(wal) || fs::file_size(wal) == 0);

  // The database file alone must hold everything once closed.
  fs::path copy = root_ / "copy";
  // Only the database is copied, without log or journals, so an entry still held in one of those
  // would be missing from the copy.
  fs::create_directories(copy);
  fs::copy_file(db, copy / "brackenfell.db");
  Store::OpenResult copied = Store::open(copy, log_);
  ASSERT_NE(copied.store, nullptr) << copied.error;
  EXPECT_EQ(copied.store->getInt("Last"), 1);
  EXPECT_EQ(copied.store->getString("Key299"), std::string(200, 'v'));
}

// Prefs and the global log belong to the whole process, so what one test leaves in them would
// reach the next. SetUp empties the log and TearDown undoes the binding.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::global().setEcho(false);
    Log::global().take();
  }
  void TearDown() override {
    // A test's store is local to its body and already destroyed here, so the binding to it must be
    // dropped before anything uses Prefs again.
    bf::Prefs::bind(nullptr);
    Log::global().take();
    Log::global().setEcho(true);
  }
};

TEST_F(PrefsTest, UnboundReadsGiveFallbacksAndWritesAreDropped) {
  bf::Prefs::setInt("Cash", 5);
  bf::Prefs::setFloat("Aim", 1.0f);
  bf::Prefs::setString("Name", "x");
  bf::Prefs::remove("Cash");
  EXPECT_EQ(bf::Prefs::getInt("Cash", 3), 3);
  EXPECT_EQ(bf::Prefs::getFloat("Aim", 2.0f), 2.0f);
  EXPECT_EQ(bf::Prefs::getString("Name", "dflt"), "dflt");
  EXPECT_FALSE(bf::Prefs::has("Cash"));

  std::vector<bf::LogLine> lines = Log::global().take();
  // Three sets and one remove make four errors. The reads and has() add none, because a fallback
  // is an ordinary answer.
  ASSERT_EQ(lines.size(), 4u);
  for (const bf::LogLine& line : lines) EXPECT_EQ(line.level, LogLevel::Error);
  EXPECT_NE(lines[0].text.find("\"Cash\""), std::string::npos) << lines[0].text;
}

TEST_F(PrefsTest, BoundStoreServesReadsAndWrites) {
  std::unique_ptr<Store> store = bf::makeMemoryStore();
  // Prefs gets a bare pointer; the test keeps ownership and must keep the store alive while Prefs
  // is in use.
  bf::Prefs::bind(store.get());
  bf::Prefs::setInt("Cash", 5);
  bf::Prefs::setFloat("Aim", 1.5f);
  bf::Prefs::setString("Name", "Ann");
  bf::Prefs::setInt("Gone", 1);
  bf::Prefs::remove("Gone");
  // Read from the store directly, which shows that the write reached the bound store and not some
  // state within Prefs.
  EXPECT_EQ(store->getInt("Cash"), 5);
  EXPECT_EQ(bf::Prefs::getFloat("Aim"), 1.5f);
  EXPECT_EQ(bf::Prefs::getString("Name"), "Ann");
  EXPECT_FALSE(bf::Prefs::has("Gone"));
  EXPECT_TRUE(Log::global().take().empty());
}

// Inputs the store's fuzz target once broke, replayed as it replays them.
TEST_F(StoreTest, FuzzFindsStayFixed) {
  const fs::path finds = fs::path(BF_SOURCE_DIR) / "tests" / "platform" / "store_fuzz_finds";
  int replayed = 0;
  for (const auto& entry : fs::directory_iterator(finds)) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::string bytes = readFile(entry.path());
    // The check answers with a text that is empty when all went well, so a failure prints what
    // went wrong, and the trace names the input.
    EXPECT_EQ(bf::fuzz::checkStoreOpen(dir_, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                       bytes.size()),
              "");
    ++replayed;
  }
  // An empty directory would otherwise let the test pass without replaying anything.
  EXPECT_GT(replayed, 0) << "no inputs in " << finds;
}
