// The browser's store backend: the map of every store, each write put into the page's
// localStorage before it returns (platform/web/local_storage.h), so that a write whose answer came
// is kept when the tab closes right after. One localStorage key a store key, under a prefix named
// after the data directory, so that several data directories (the tests') stay apart.
//   value: "i" and the integer, "f" and the float's 32 bits in hex (NaN and -0 kept as they are),
//          "s" and the string
//   keys and strings: bytes past ASCII, NUL and '%' written as %XX, so that any bytes come back
// An entry that does not read is set aside under the "damaged" prefix, with one error line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/scene/value.h"
#include "platform/services/map_store.h"
#include "platform/web/local_storage.h"

namespace bf {
namespace {

std::string escape(std::string_view bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0 || c == '%' || c >= 0x80) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

bool unescape(std::string_view text, std::string& out) {
  auto value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size() || value(text[i + 1]) < 0 || value(text[i + 2]) < 0) return false;
    out += static_cast<char>(value(text[i + 1]) * 16 + value(text[i + 2]));
    i += 2;
  }
  return true;
}

bool decode(const std::string& text, MapStore::Entry& entry) {
  if (text.empty()) return false;
  std::string_view body = std::string_view(text).substr(1);
  if (text[0] == 'i') {
    long long n = 0;
    if (readInteger(body, n) != NumberText::Ok || n < -2147483648LL || n > 2147483647LL)
      return false;
    entry = static_cast<int>(n);
    return true;
  }
  if (text[0] == 'f') {
    if (body.size() != 8 || body.find_first_not_of("0123456789abcdef") != std::string_view::npos)
      return false;
    const auto bits = static_cast<uint32_t>(std::stoul(std::string(body), nullptr, 16));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    entry = f;
    return true;
  }
  if (text[0] == 's') {
    std::string s;
    if (!unescape(body, s)) return false;
    entry = std::move(s);
    return true;
  }
  return false;
}

std::string encode(const MapStore::Entry& entry) {
  if (const int* i = std::get_if<int>(&entry)) return "i" + std::to_string(*i);
  if (const float* f = std::get_if<float>(&entry)) {
    uint32_t bits;
    std::memcpy(&bits, f, sizeof bits);
    char text[16];
    std::snprintf(text, sizeof text, "f%08x", static_cast<unsigned>(bits));
    return text;
  }
  return "s" + escape(std::get<std::string>(entry));
}

class WebStore final : public MapStore {
 public:
  WebStore(std::filesystem::path dir, Log& log)
      : dir_(std::move(dir)), prefix_("brackenfell:" + escape(dir_.string()) + ":"), log_(log) {}

  void load() {
    for (const std::string& name : web::storageKeys(prefix_)) {
      std::string key;
      Entry entry;
      std::optional<std::string> text = web::storageGet(name);
      if (text && unescape(std::string_view(name).substr(prefix_.size()), key) &&
          decode(*text, entry)) {
        entries_.insert_or_assign(std::move(key), std::move(entry));
        continue;
      }
      // Kept, not lost: a later build may read what this one cannot.
      std::string error;
      if (text) web::storageSet("brackenfell-damaged:" + name.substr(12), *text, error);
      web::storageRemove(name, error);
      log_.error("store: the entry " + jsonQuote(name) +
                 " of the browser's storage does not read (" +
                 jsonQuote(text ? text->substr(0, 40) : "") +
                 "); set aside as brackenfell-damaged:" + name.substr(12));
    }
  }

  std::filesystem::path file() const override { return "localStorage:" + prefix_; }

 private:
  bool persist(std::string_view key, const Entry* entry) override {
    const std::string name = prefix_ + escape(key);
    std::string error;
    const bool done =
        entry ? web::storageSet(name, encode(*entry), error) : web::storageRemove(name, error);
    if (!done) {
      lastError_ = error;
      log_.error("store: could not write " + jsonQuote(key) + ": " + error);
    }
    return done;
  }

  std::filesystem::path dir_;
  std::string prefix_;
  Log& log_;
};

}  // namespace

Store::OpenResult Store::open(const std::filesystem::path& dir, Log& log) {
  auto store = std::make_unique<WebStore>(dir, log);
  store->load();
  return {std::move(store), {}};
}

}  // namespace bf
