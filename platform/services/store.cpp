/*
 * Supplies the store that keeps no file, and the static Prefs calls that forward to whichever
 * store is bound. Each call tests current_ first: with none bound, a read returns its fallback,
 * while a write is logged, dropped and answered with false.
 */
#include <filesystem>

#include "platform/services/map_store.h"

namespace bf {
namespace {

class MemoryStore final : public MapStore {
 public:
  std::filesystem::path file() const override { return {}; }

 private:
  // Reports success without saving anything, and leaves both the key and the entry unused.
  bool persist(std::string_view, const Entry*) override { return true; }
};

void dropWrite(std::string_view key) {
  Log::global().error("Prefs: no store is bound; dropped the write of \"" + std::string(key) +
                      "\"");
}

}  // namespace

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

// Unbound reads as false, the same answer as for a missing key.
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

// With no store bound this fails even for a key that was never set, whereas a bound store counts
// removing a missing key as success.
bool Prefs::remove(std::string_view key) {
  if (current_) return current_->remove(key);
  dropWrite(key);
  return false;
}

}  // namespace bf
