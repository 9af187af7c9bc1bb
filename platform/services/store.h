#pragma once
// The persistent key-value store: int, float and string values by exact key. Store is the
// interface of the store's backend, a service of the engine (services.h): Store::open gives the
// desktop's, below; makeMemoryStore one with no file, for tests and tools; a browser build would
// bring its own. The program also binds it as the store of the game's class-wide code (Prefs).
//
// Every write is appended to the store's own journal file before the call returns, so a crash or
// kill of the game loses nothing written; a background thread applies the journal to the SQLite
// file (write-ahead log) and checkpoints it, so the caller's thread never syncs. Reads come from
// memory. (store/sqlite_store.cpp has the design.)
//
// One program at a time owns a data directory: open() takes OS locks, on the directory itself
// and on its lock file, that are released however the program ends and hold whatever happens to
// the lock file meanwhile. A file found damaged (an empty one included) is set aside (renamed,
// with its log files) and a fresh store is started, with one error line in the log.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/log.h"

namespace bf {

class Store {
 public:
  enum class Type { Int = 1, Float = 2, String = 3 };

  struct OpenResult {
    std::unique_ptr<Store> store;  // null when the directory could not be owned or used
    std::string error;             // one line saying why, when store is null
  };

  // Opens or creates "brackenfell.db" in dir (created if missing).
  static OpenResult open(const std::filesystem::path& dir, Log& log);

  virtual ~Store() = default;

  // A missing key, or one stored as another type, reads as the default.
  virtual int getInt(std::string_view key, int fallback = 0) const = 0;
  virtual float getFloat(std::string_view key, float fallback = 0.0f) const = 0;
  virtual std::string getString(std::string_view key, std::string_view fallback = {}) const = 0;
  virtual bool has(std::string_view key) const = 0;

  // Durable when they return true. A failed write (disk full, I/O error) returns false, is logged
  // at error level naming the key, and leaves the in-memory value as it was, so memory never
  // claims what the file lacks; lastError() then says why. Removing a missing key succeeds.
  virtual bool setInt(std::string_view key, int value) = 0;
  virtual bool setFloat(std::string_view key, float value) = 0;
  virtual bool setString(std::string_view key, std::string_view value) = 0;
  virtual bool remove(std::string_view key) = 0;
  // Why the last failed write failed ("database or disk is full"); empty after a success.
  virtual std::string lastError() const = 0;

  virtual std::filesystem::path file() const = 0;
};

// An in-memory store with the same behaviour and no file: for tests and tools.
std::unique_ptr<Store> makeMemoryStore();

// The store the game's class-wide code reads and writes (GameConstants and the like). The program
// binds it once at start; with none bound, reads give defaults and writes are dropped with an
// error line.
class Prefs {
 public:
  static void bind(Store* store) { current_ = store; }
  static Store* current() { return current_; }

  static int getInt(std::string_view key, int fallback = 0);
  static float getFloat(std::string_view key, float fallback = 0.0f);
  static std::string getString(std::string_view key, std::string_view fallback = {});
  static bool has(std::string_view key);
  // False when the write did not take (logged, naming the key).
  static bool setInt(std::string_view key, int value);
  static bool setFloat(std::string_view key, float value);
  static bool setString(std::string_view key, std::string_view value);
  static bool remove(std::string_view key);

 private:
  static inline Store* current_ = nullptr;
};

}  // namespace bf
