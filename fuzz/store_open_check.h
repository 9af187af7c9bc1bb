// One round of the store's open on arbitrary bytes, shared by the fuzz target and by the test
// that replays what the fuzzer found. Input: [u16 little-endian length N][N bytes of database
// file][the rest: the write journal].
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"
#include "platform/services/store.h"

namespace bf::fuzz {

// Opens dir (emptied first) holding the input's files; the store must either start, setting a
// damaged file aside, or refuse with a reason, and a store that started must read, write and keep
// what it wrote across a close. Returns what went wrong, with the store's log, or "" when all held.
inline std::string checkStoreOpen(const std::filesystem::path& dir, const std::uint8_t* data,
                                  std::size_t size) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);

  const std::size_t head = std::min<std::size_t>(size, 2);
  std::size_t dbSize = size >= 2 ? (data[0] | (data[1] << 8)) : 0;
  const std::uint8_t* rest = data + head;
  const std::size_t restSize = size - head;
  dbSize = std::min(dbSize, restSize);
  auto put = [&](const char* name, const std::uint8_t* bytes, std::size_t n) {
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(n));
  };
  if (dbSize > 0) put("brackenfell.db", rest, dbSize);
  if (restSize > dbSize) put("brackenfell.db-writes-1", rest + dbSize, restSize - dbSize);

  Log log;
  log.setEcho(false);
  auto failure = [&](const std::string& what) {
    std::string out = what;
    for (const LogLine& line : log.take()) out += "\n  log: " + line.text;
    return out;
  };
  {
    Store::OpenResult result = Store::open(dir, log);
    if (!result.store) {
      return result.error.empty() ? failure("open refused without a reason") : "";
    }
    Store& store = *result.store;
    (void)store.getInt("Cash");
    (void)store.getString("Name");
    if (!store.setInt("Cash", 5) || store.getInt("Cash") != 5) return failure("a write did not take");
    if (!store.remove("Name") || store.has("Name")) return failure("a removal did not take");
  }
  Store::OpenResult again = Store::open(dir, log);
  if (!again.store) return failure("the reopen failed: " + again.error);
  if (again.store->getInt("Cash") != 5) return failure("a write was lost across a close");
  return "";
}

}  // namespace bf::fuzz
