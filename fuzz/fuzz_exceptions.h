// An exception that escapes a fuzz target ends the program, which is a finding; with
// BF_FUZZ_EXCEPTIONS=DIR set, the first input of each kind of exception message is saved in DIR
// (with the message beside it, NAME.txt) instead and the run goes on, so that one known fault in someone else's code does not stop a
// long run from finding the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace bf::fuzz {

inline void exceptionEscaped(const char* target, const std::exception& e, const std::uint8_t* data, std::size_t size) {
  const char* dir = std::getenv("BF_FUZZ_EXCEPTIONS");
  if (!dir) {
    std::fprintf(stderr, "%s: an exception escaped: %s\n", target, e.what());
    std::abort();
  }
  // One input per kind of message: the digits and quoted parts of a message vary with the input.
  std::string kind;
  bool quoted = false;
  for (const char* c = e.what(); *c; ++c) {
    if (*c == '\'') quoted = !quoted;
    else if (!quoted && !(*c >= '0' && *c <= '9')) kind += *c;
  }
  std::filesystem::path file = std::filesystem::path(dir) / ("exception-" + std::to_string(std::hash<std::string>{}(kind)));
  if (std::filesystem::exists(file)) return;  // also across the processes of a fork run
  std::filesystem::create_directories(dir);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::ofstream(file.string() + ".txt") << e.what() << "\n";
}

}  // namespace bf::fuzz
