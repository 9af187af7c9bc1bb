/*
 * Layers the player's changed settings over the defaults shipped with the game, and saves the
 * player's layer. Settings::load reads both files through readObject into two JSON objects and
 * logs what will be ignored; a damaged player's file is renamed so that a later save does not
 * replace it. The typed getters look in the player's object, then the shipped one, and judge each
 * value as they read it, because load leaves unsuitable values in place. set and unset change a
 * copy, which Settings::write must get to disk before it becomes the player's object in memory.
 */
#include "platform/services/settings.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/local_storage.h"
#endif

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <sstream>

namespace bf {

namespace fs = std::filesystem;

namespace {

enum class ReadResult { Ok, Missing, Damaged };

// Reads a settings file: a JSON object. `why` says what is wrong when it is not.
ReadResult readObject(const fs::path& file, nlohmann::json& out, std::string& why) {
  std::error_code ec;
  // Missing only when the check itself worked. If it failed, say for lack of permission on a
  // parent directory, the open below is left to report the reason.
  if (!fs::exists(file, ec) && !ec) return ReadResult::Missing;
  if (fs::is_directory(file, ec)) {
    why = "it is a directory";
    return ReadResult::Damaged;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = std::string("cannot be read: ") + std::strerror(errno);
    return ReadResult::Damaged;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    why = "cannot be read";
    return ReadResult::Damaged;
  }
  try {
    // An empty file gives an empty string, which is not JSON, so it counts as damaged and not as a
    // file without settings.
    out = nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::parse_error& e) {
    // e.what() names the position: "[json.exception.parse_error.101] parse error at line 3, column
    // 5: ..."
    why = std::string("not JSON: ") + e.what();
    return ReadResult::Damaged;
  }
  if (!out.is_object()) {
    why = std::string("expected a JSON object of settings, found ") + out.type_name();
    return ReadResult::Damaged;
  }
  return ReadResult::Ok;
}

// Renames a damaged file to an unused settings.json.damaged-STAMP[-N]; the new name, or empty.
std::string setAside(const fs::path& file, std::string& failure) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = file.filename().string() + ".damaged-" + stamp;
  std::string name = base;
  std::error_code ec;
  // A rename silently replaces an existing file, so the name must be free first. A second damaged
  // file within the same second gets -2, the next -3.
  for (int n = 2; fs::exists(file.parent_path() / name, ec) || ec; ++n)
    name = base + "-" + std::to_string(n);
  fs::rename(file, file.parent_path() / name, ec);
  if (ec) {
    failure = ec.message();
    return {};
  }
  return name;
}

// The numeric settings' ranges: a value outside its range is passed over like a value of the
// wrong type (the shipped value applies, else the getter's fallback), so that no setting reaches
// the code that converts it (a time-out in microseconds, a size) with a number it cannot hold.
struct Range {
  std::string_view key;
  double min;
  double max;
};
constexpr Range kRanges[] = {
    {"ads.latencySeconds", 0.0, 60.0},
    {"ads.fillRate", 0.0, 1.0},
    {"remoteConfig.connectTimeoutSeconds", 0.1, 300.0},
    {"remoteConfig.readTimeoutSeconds", 0.1, 300.0},
    {"remoteConfig.totalTimeoutSeconds", 0.1, 600.0},
    {"remoteConfig.maxBytes", 1024.0, 16.0 * 1024 * 1024},
    {"input.lookSensitivity", 0.001, 10.0},
    {"input.touchSensitivity", 0.001, 10.0},
    {"input.controllerSensitivity", 10.0, 720.0},
};

const Range* rangeOf(std::string_view key) {
  for (const Range& r : kRanges) {
    if (r.key == key) return &r;
  }
  return nullptr;
}

// Whether a value may stand for its key: numbers of a ranged key lie within the range.
bool inRange(std::string_view key, const nlohmann::json& v) {
  const Range* r = rangeOf(key);
  // Values that are not numbers pass here; their type is judged by sameKind at load and by the
  // typed getters.
  if (!r || !v.is_number()) return true;
  const double d = v.get<double>();
  return d >= r->min && d <= r->max;
}

std::string rangeText(const Range& r) {
  auto text = [](double d) {
    std::ostringstream out;
    out << d;
    return out.str();
  };
  return text(r.min) + " to " + text(r.max);
}

bool sameKind(const nlohmann::json& a, const nlohmann::json& b) {
  // nlohmann::json has separate types for signed, unsigned and floating-point numbers, so
  // comparing type() alone would call 1 and 1.0 different.
  if (a.is_number() && b.is_number()) return true;
  return a.type() == b.type();
}

const char* kindName(const nlohmann::json& v) {
  return v.is_number() ? "number" : v.type_name();
}

// Writes all of `bytes` to `path` and syncs it; the reason on failure.
bool writeSynced(const fs::path& path, const std::string& bytes, std::string& why) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take fewer bytes than asked, so done marks where the next one resumes. EINTR
    // means a signal came before anything was written, and the call is repeated.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      why = std::strerror(errno);
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // The data must be on disk before the caller renames this file over the old one, or a power cut
  // could leave the new name without its contents.
  if (::fsync(fd) != 0) {
    why = std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0) {
    why = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

Settings Settings::load(const fs::path& shippedFile, const fs::path& playerFile, Log& log) {
  Settings s;
  // Only the address is kept, so log must outlive the Settings.
  s.log_ = &log;
  s.playerFile_ = playerFile;
  s.writable_ = true;

  std::string why;
  nlohmann::json doc;
  switch (readObject(shippedFile, doc, why)) {
    case ReadResult::Ok: {
      s.shipped_ = std::move(doc);
      std::string outside;
      // A value out of range is named in the log but stays in shipped_: the numeric getters pass
      // over it at each read, while find and getJson still return it.
      for (const auto& [key, value] : s.shipped_.items()) {
        if (inRange(key, value)) continue;
        outside += (outside.empty() ? "" : ", ") + key + " (" + value.dump() + ", outside " +
                   rangeText(*rangeOf(key)) + ")";
      }
      if (!outside.empty()) {
        log.error("settings: the shipped file " + shippedFile.string() + ": using built-in defaults for " + outside);
      }
      break;
    }
    case ReadResult::Missing:
      log.error("settings: the shipped file " + shippedFile.string() +
                " is missing; using built-in defaults");
      break;
    case ReadResult::Damaged:
      log.error("settings: the shipped file " + shippedFile.string() + " is damaged (" + why +
                "); using built-in defaults");
      break;
  }

  // A shipped file that is JSON but not an object has already been parsed into doc when it is
  // refused, so doc is cleared for the second read.
  doc = nullptr;
#ifdef __EMSCRIPTEN__
  // The page's file system starts empty: the player's file comes back from the browser's storage.
  if (!playerFile.empty()) web::restoreFile(playerFile.string());
#endif
  switch (readObject(playerFile, doc, why)) {
    case ReadResult::Ok: {
      s.player_ = std::move(doc);
      std::string mismatched;
      for (const auto& [key, value] : s.player_.items()) {
        if (!inRange(key, value)) {
          mismatched += (mismatched.empty() ? "" : ", ") + key + " (" + value.dump() + ", outside " +
                        rangeText(*rangeOf(key)) + ")";
          continue;
        }
        auto it = s.shipped_.find(key);
        // A key the shipped file lacks has no type to compare with and is accepted. A matching
        // kind may still not suit a getter: getInt passes over 1.5.
        if (it == s.shipped_.end() || sameKind(*it, value)) continue;
        mismatched += (mismatched.empty() ? "" : ", ") + key + " (a " + kindName(value) +
                      " where the shipped value is a " + kindName(*it) + ")";
      }
      if (!mismatched.empty()) {
        log.error("settings: " + playerFile.string() + ": using the shipped values for " +
                  mismatched);
      }
      break;
    }
    case ReadResult::Missing:
      break;
    case ReadResult::Damaged: {
      std::string failure;
      std::string aside = setAside(playerFile, failure);
      if (aside.empty()) {
        // From here on write refuses, so set fails and leaves memory as it was, and the damaged
        // file keeps its contents.
        s.writable_ = false;
        log.error("settings: " + playerFile.string() + " is damaged (" + why +
                  "); using the shipped defaults; it could not be set aside (" + failure +
                  "), so changes to settings will not be saved");
      } else {
        log.error("settings: " + playerFile.string() + " is damaged (" + why +
                  "); using the shipped defaults; kept as " + aside);
      }
      break;
    }
  }
  return s;
}

const Settings::Json* Settings::find(std::string_view key) const {
  // The order of this list gives the player's value precedence. The pointer returned leads into
  // one of these objects, and a successful set replaces player_, so do not hold it across one.
  for (const Json* layer : {&player_, &shipped_}) {
    auto it = layer->find(key);
    if (it != layer->end()) return &*it;
  }
  return nullptr;
}

bool Settings::getBool(std::string_view key, bool fallback) const {
  for (const Json* layer : {&player_, &shipped_}) {
    auto it = layer->find(key);
    // A value of another type does not end the search: with a player's "yes" over a shipped true,
    // the answer is true.
    if (it != layer->end() && it->is_boolean()) return it->get<bool>();
  }
  return fallback;
}

int Settings::getInt(std::string_view key, int fallback) const {
  for (const Json* layer : {&player_, &shipped_}) {
    auto it = layer->find(key);
    if (it == layer->end() || !inRange(key, *it)) continue;
    // is_number_integer is true for unsigned values as well, so this test comes first. Read as a
    // long long, 18446744073709551615 would become -1 and pass for an int.
    if (it->is_number_unsigned()) {
      if (it->get<unsigned long long>() <=
          static_cast<unsigned long long>(std::numeric_limits<int>::max())) {
        return static_cast<int>(it->get<unsigned long long>());
      }
    } else if (it->is_number_integer()) {
      const long long v = it->get<long long>();
      if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
        return static_cast<int>(v);
    } else if (it->is_number_float()) {
      const double d = it->get<double>();
      // 3.0 is taken as 3, while 2.5 is passed over. The limits are tested before the cast because
      // converting a double that an int cannot hold is undefined.
      if (std::floor(d) == d && d >= std::numeric_limits<int>::min() &&
          d <= std::numeric_limits<int>::max()) {
        return static_cast<int>(d);
      }
    }
  }
  return fallback;
}

double Settings::getDouble(std::string_view key, double fallback) const {
  for (const Json* layer : {&player_, &shipped_}) {
    auto it = layer->find(key);
    // A player's ads.fillRate of 2 is outside 0 to 1, so a shipped 0.5 is returned instead.
    if (it != layer->end() && it->is_number() && inRange(key, *it)) return it->get<double>();
  }
  return fallback;
}

std::string Settings::getString(std::string_view key, std::string_view fallback) const {
  for (const Json* layer : {&player_, &shipped_}) {
    auto it = layer->find(key);
    if (it != layer->end() && it->is_string()) return it->get<std::string>();
  }
  return std::string(fallback);
}

Settings::Json Settings::getJson(std::string_view key, const Json& fallback) const {
  const Json* v = find(key);
  return v ? *v : fallback;
}

bool Settings::set(const std::string& key, Json value, std::string* error) {
  if (key.empty()) {
    if (error) *error = "settings: an empty key";
    return false;
  }
  // The change is made on a copy that replaces player_ only once write succeeds, so a failed save
  // leaves memory unchanged. Type and range are not checked here but when the value is read.
  Json next = player_;
  next[key] = std::move(value);
  if (!write(next, error)) return false;
  player_ = std::move(next);
  return true;
}

bool Settings::unset(const std::string& key, std::string* error) {
  // With nothing to remove, this succeeds without touching the disk.
  if (!player_.contains(key)) return true;
  Json next = player_;
  next.erase(key);
  if (!write(next, error)) return false;
  player_ = std::move(next);
  return true;
}

bool Settings::write(const Json& values, std::string* error) {
  // log_ is null in a default-constructed Settings, and callers may pass no error. Logging comes
  // first because the text is then moved away.
  auto fail = [&](std::string why) {
    if (log_) log_->error(why);
    if (error) *error = std::move(why);
    return false;
  };
  if (playerFile_.empty()) return fail("settings: no player's file to write to");
  if (!writable_) {
    return fail("settings: " + playerFile_.string() +
                " was damaged and could not be set aside; not overwriting it");
  }
  std::error_code ec;
  const fs::path dir =
      playerFile_.parent_path().empty() ? fs::path(".") : playerFile_.parent_path();
  fs::create_directories(dir, ec);
  if (ec) return fail("settings: cannot create " + dir.string() + ": " + ec.message());

  // The temporary file sits beside the target because a rename cannot cross file systems.
  const fs::path temp = dir / (playerFile_.filename().string() + ".tmp");
  std::string why;
  const std::string bytes = values.dump(2) + "\n";
#ifdef __EMSCRIPTEN__
  // Kept where the store keeps its values before the page's own copy changes.
  if (!web::keepFile(playerFile_.string(), bytes, why)) return fail("settings: cannot keep " + playerFile_.string() + ": " + why);
#endif
  if (!writeSynced(temp, bytes, why)) {
    fs::remove(temp, ec);
    return fail("settings: cannot write " + temp.string() + ": " + why);
  }
  if (::rename(temp.c_str(), playerFile_.c_str()) != 0) {
    // errno is saved before the removal, whose own system calls could overwrite it.
    why = std::strerror(errno);
    fs::remove(temp, ec);
    return fail("settings: cannot replace " + playerFile_.string() + ": " + why);
  }
  // The rename itself is durable once the directory is synced.
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place, so a directory that cannot be opened or synced does not turn
  // the save into a failure.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace bf
