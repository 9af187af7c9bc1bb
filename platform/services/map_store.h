#pragma once
// The in-memory half of every store backend: reads come from a map, and a write reaches the map
// only once the backend's persist() has made it durable. The desktop's SQLite store, the
// browser's and the memory store of the tests are each a persist() over this.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "platform/services/store.h"

namespace bf {

struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept {
    return std::hash<std::string_view>{}(key);
  }
};

// Reads come from here; each write reaches the map only once persist() has succeeded.
class MapStore : public Store {
 public:
  // Alternative order matches Store::Type minus one.
  using Entry = std::variant<int, float, std::string>;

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

  Map entries_;
  std::string lastError_;  // set by persist() when it fails

 private:
  template <class T>
  const T* find(std::string_view key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : std::get_if<T>(&it->second);
  }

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

}  // namespace bf
