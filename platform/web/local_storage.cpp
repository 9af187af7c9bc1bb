/*
 * Keeps strings and whole files in the browser's localStorage. The JavaScript functions hand
 * results back as buffers allocated on the module's heap, and the C++ wrappers copy and free them.
 * keepFile escapes a file's bytes into text before storing it, and restoreFile reverses that and
 * writes the file back under the same path.
 */
#include "platform/web/local_storage.h"

#include <emscripten.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace bf::web {

namespace {

// Each returns null on success or a malloc'd message.
EM_JS(char*, js_storage_set, (const char* key, const char* value), {
  try {
    // setItem throws when the quota is exceeded or storage is blocked; catching it here lets the
    // caller get an error string.
    localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 0;
  } catch (e) {
    const text = String(e && e.name ? e.name + ": " + e.message : e);
    // lengthBytesUTF8 leaves out the terminating NUL, hence the extra byte.
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
  }
});

EM_JS(char*, js_storage_remove, (const char* key), {
  try {
    localStorage.removeItem(UTF8ToString(key));
    return 0;
  } catch (e) {
    const text = String(e && e.name ? e.name + ": " + e.message : e);
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
  }
});

// Null when the key is absent.
EM_JS(char*, js_storage_get, (const char* key), {
  let value = null;
  try {
    value = localStorage.getItem(UTF8ToString(key));
  } catch (e) {
    // Storage that cannot be read looks the same as an absent key. A stored empty string still
    // returns a buffer, so storageGet can tell it from absence.
    value = null;
  }
  if (value === null) return 0;
  const size = lengthBytesUTF8(value) + 1;
  const out = _malloc(size);
  stringToUTF8(value, out, size);
  return out;
});

// The keys with that prefix, each followed by a NUL, the whole ended by a second NUL.
EM_JS(char*, js_storage_keys, (const char* prefix), {
  const p = UTF8ToString(prefix);
  let text = "";
  try {
    for (let i = 0; i < localStorage.length; i++) {
      const k = localStorage.key(i);
      if (k !== null && k.startsWith(p)) text += k + String.fromCharCode(0);
    }
  } catch (e) {
  }
  text += String.fromCharCode(0);
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

// Takes ownership of a non-null buffer; the copy ends at the first NUL.
std::string take(char* text) {
  std::string s(text);
  std::free(text);
  return s;
}

}  // namespace

bool storageSet(const std::string& key, const std::string& value, std::string& error) {
  if (char* why = js_storage_set(key.c_str(), value.c_str())) {
    error = take(why);
    return false;
  }
  return true;
}

// Removing an absent key succeeds. As in storageSet, error is written only on failure.
bool storageRemove(const std::string& key, std::string& error) {
  if (char* why = js_storage_remove(key.c_str())) {
    error = take(why);
    return false;
  }
  return true;
}

std::optional<std::string> storageGet(const std::string& key) {
  if (char* value = js_storage_get(key.c_str())) return take(value);
  return std::nullopt;
}

std::vector<std::string> storageKeys(const std::string& prefix) {
  char* text = js_storage_keys(prefix.c_str());
  std::vector<std::string> keys;
  // Steps over each key and its NUL until it meets an empty one: for keys a and bc, p stands at 0,
  // 2 and then 5, where the loop ends.
  for (const char* p = text; *p; p += keys.back().size() + 1) keys.emplace_back(p);
  std::free(text);
  return keys;
}

namespace {
// Bytes of any value as text that localStorage holds: each byte past ASCII and NUL and '%' as %XX.
std::string fileText(const std::string& bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    // NUL would cut the C string short, and bytes past ASCII need not be valid UTF-8. '%' is
    // escaped so that decoding is unambiguous. Byte 0xE9 becomes %E9.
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
}  // namespace

bool keepFile(const std::string& path, const std::string& bytes, std::string& error) {
  return storageSet("brackenfell-file:" + path, fileText(bytes), error);
}

void restoreFile(const std::string& path) {
  std::optional<std::string> text = storageGet("brackenfell-file:" + path);
  // Without a stored copy, a file already at the path stays untouched.
  if (!text) return;
  std::string bytes;
  for (size_t i = 0; i < text->size(); ++i) {
    // Needs two digits after the '%'. For %25 it appends byte 0x25, and skipping two more
    // characters lets the loop continue after the escape.
    if ((*text)[i] == '%' && i + 2 < text->size()) {
      bytes += static_cast<char>(std::stoi(text->substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      bytes += (*text)[i];
    }
  }
  std::error_code ec;
  // The error_code overload keeps a failure here from throwing.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace bf::web
