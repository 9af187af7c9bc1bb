#pragma once
// Class-wide game state for one test: a fresh in-memory store bound as the game's Prefs (every
// write recorded, in order), the test's own log bound as the global log, and GameConstants'
// in-memory selections back at their program-start values. Everything is put back afterwards.
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.h"
#include "platform/services/store.h"
#include "state/GameConstants.h"

namespace bf::test {

// The memory store, with a record of what was written.
class RecordingStore : public Store {
 public:
  struct Write {
    std::string key;
    Type type;
    double value;
    bool operator==(const Write&) const = default;
    friend void PrintTo(const Write& w, std::ostream* os) {
      const char* type = w.type == Type::Int ? "int" : w.type == Type::Float ? "float" : "string";
      *os << '"' << w.key << "\" " << type << " " << w.value;
    }
  };

  int getInt(std::string_view key, int fallback = 0) const override {
    return inner_->getInt(key, fallback);
  }
  float getFloat(std::string_view key, float fallback = 0.0f) const override {
    return inner_->getFloat(key, fallback);
  }
  std::string getString(std::string_view key, std::string_view fallback = {}) const override {
    return inner_->getString(key, fallback);
  }
  bool has(std::string_view key) const override { return inner_->has(key); }
  bool setInt(std::string_view key, int value) override {
    writes.push_back({std::string(key), Type::Int, static_cast<double>(value)});
    return inner_->setInt(key, value);
  }
  bool setFloat(std::string_view key, float value) override {
    writes.push_back({std::string(key), Type::Float, value});
    return inner_->setFloat(key, value);
  }
  bool setString(std::string_view key, std::string_view value) override {
    writes.push_back({std::string(key), Type::String, 0.0});
    return inner_->setString(key, value);
  }
  bool remove(std::string_view key) override { return inner_->remove(key); }
  std::string lastError() const override { return inner_->lastError(); }
  std::filesystem::path file() const override { return {}; }

  std::vector<Write> writes;

 private:
  std::unique_ptr<Store> inner_ = makeMemoryStore();
};

inline void resetGameConstants() {
  GameConstants::levelSelected = 0;
  GameConstants::modeSelected = 0;
  GameConstants::weaponTypeSelected = 0;
  GameConstants::menuSelected.clear();
  GameConstants::perks.clear();
}

class GameState {
 public:
  GameState() : previousStore_(Prefs::current()), previousLog_(&Log::global()) {
    log.setEcho(false);
    resetGameConstants();
    Prefs::bind(&store);
    Log::bindGlobal(&log);
  }
  ~GameState() {
    Prefs::bind(previousStore_);
    Log::bindGlobal(previousLog_);
    resetGameConstants();
  }
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;

  // Error lines written so far, oldest first.
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const auto& l : log.pending()) {
      if (l.level == LogLevel::Error) out.push_back(l.text);
    }
    return out;
  }

  Log log;
  RecordingStore store;

 private:
  Store* previousStore_;
  Log* previousLog_;
};

}  // namespace bf::test
