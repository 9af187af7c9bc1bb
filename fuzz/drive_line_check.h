// The drive protocol's line reader and expressions on any input, shared by the fuzz target and by
// the test that replays what the fuzzer found. The input is up to 16 lines (split at '\n'), sent
// one by one to a driver on the hunt scene, up to the first that leaves a scene load pending;
// `load` lines are left out, and an input advances 12 frames at most. Each line must get exactly
// one clean answer line, or none when it is blank or a comment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/drive.h"
#include "app/program.h"
#include "tests/support/game_state.h"

namespace bf::fuzz {

// What is wrong with an answer to `line`, or "" when it is one line a client can read.
inline std::string badAnswer(std::string_view line, const std::optional<std::string>& answer) {
  size_t first = line.find_first_not_of(" \t\r");
  bool silent = first == std::string_view::npos || line[first] == '#';
  if (silent) return answer ? "an answer to a blank or comment line: " + *answer : "";
  if (!answer) return "no answer";
  const std::string& a = *answer;
  if (!(a == "ok" || a.rfind("ok ", 0) == 0 || a.rfind("error ", 0) == 0)) return "neither ok nor error: " + a;
  for (size_t i = 0; i < a.size();) {
    auto c = static_cast<unsigned char>(a[i]);
    if (c < 0x20 || c == 0x7F) return "control byte " + std::to_string(c) + " in the answer";
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > a.size()) return "not UTF-8 at byte " + std::to_string(i);
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(a[i + k]) & 0xC0) != 0x80) return "not UTF-8 at byte " + std::to_string(i);
    }
    i += n;
  }
  return "";
}

// One program on the hunt scene, kept across inputs (a load of the hunt costs far more than a
// line). The store is made fresh after any input that wrote it. When inputs changed the scene,
// the hunt is loaded again every `reloadEvery` inputs: a reload per changing input would cost most
// of the run, so inputs see a hunt that earlier inputs may have moved on (or left for another
// scene, which is fuzzed too until the next reload). A fault found on such a state is tried again
// from the start, and the message says whether it happens there too.
class DriveLineRig {
 public:
  static constexpr int kMaxLines = 16;
  static constexpr int kFramesAnInput = 12;  // a frame of the hunt is a third of a millisecond

  // 1: every input starts from the freshly loaded hunt (the replay test).
  explicit DriveLineRig(int reloadEvery = 1) : reloadEvery_(reloadEvery) { reset(); }

  // Runs one input; "" when every line was answered as it must be, else what went wrong.
  std::string check(const std::uint8_t* data, std::size_t size) {
    // An input that did not finish (an exception left it) may have changed anything.
    if (busy_ || (dirty_ && ++sinceReload_ >= reloadEvery_)) reset();
    bool fresh = !dirty_;
    std::string bad = run(data, size);
    if (bad.empty() || fresh) return bad;
    reset();
    std::string again = run(data, size);
    return bad + (again.empty() ? " [only after earlier inputs: from the start it answers well]"
                                : " [from the start too: " + again + "]");
  }

 private:
  std::string run(const std::uint8_t* data, std::size_t size) {
    if (storeDirty_) freshStore();
    if (drive_->quitRequested()) newDrive();
    busy_ = true;
    frames_ = 0;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (int n = 0; n < kMaxLines && !input.empty(); ++n) {
      size_t nl = input.find('\n');
      std::string line(input.substr(0, nl));
      input = nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1);
      if (isLoad(line)) continue;
      // The frames an input may still advance: what a command asks past them is refused.
      drive_->frameLimit = kFramesAnInput - frames_;
      std::optional<std::string> answer = drive_->handle(line);
      if (std::string bad = badAnswer(line, answer); !bad.empty()) return bad + " (line: " + jsonQuote(line) + ")";
      if (answer && answer->rfind("ok", 0) == 0) note(line);
      // A scene load (a tap or an operation asked for it) ends the input before its frame.
      if (drive_->quitRequested() || program_->engine->sceneLoadPending()) break;
    }
    program_->log.take();
    busy_ = false;
    return "";
  }

 private:
  // `load` lines are not sent: a load of the hunt takes half a second under the sanitizers, and
  // a run drifts into inputs that load it again and again. The protocol tests cover `load`.
  static bool isLoad(const std::string& line) {
    std::vector<std::string> words;
    std::string error, cmd;
    if (!splitWords(line, words, error) || words.empty()) return false;
    cmd = words[0];
    if (cmd.size() >= 2 && cmd[0] == '"' && !unquote(words[0], cmd, error)) return false;
    return cmd == "load";
  }

  // What a command that succeeded may have changed: the store only (a cheap reset), or the scene
  // and anything else (a reload). Frames advanced mark the scene changed by themselves.
  void note(const std::string& line) {
    std::vector<std::string> words;
    std::string error;
    if (!splitWords(line, words, error) || words.empty()) return;
    const std::string& cmd = words[0];
    for (const char* read : {"get", "scene", "time", "log", "help", "quit", "step", "run", "until", "sync"}) {
      if (cmd == read) return;
    }
    if (cmd == "pref") {
      storeDirty_ = true;
      return;
    }
    dirty_ = true;
  }

  void freshStore() {
    program_->replaceStore(makeMemoryStore());
    storeDirty_ = false;
  }

  void newDrive() {
    drive_ = std::make_unique<Drive>(*program_, program_->options.frameStep);
    drive_->advance = [this] {
      dirty_ = true;
      ++frames_;
      program_->engine->frame(program_->options.frameStep);
    };
    // Every input answers in milliseconds: a few frames at most, no wall-clock wait.
    drive_->frameLimit = kFramesAnInput;
    drive_->syncLimitSeconds = 0.05;
  }

  void reset() {
    drive_.reset();
    program_.reset();
    test::resetGameConstants();
    ProgramOptions options;
    options.drive = true;
    options.memoryStore = true;
    options.scene = "GamePlay Brackenfell";
    std::string error;
    program_ = Program::create(options, error);
    if (!program_ || !program_->loadStartScene(error)) {
      std::fprintf(stderr, "drive_line: the hunt scene did not start: %s\n", error.c_str());
      std::abort();
    }
    program_->log.setEcho(false);
    newDrive();
    drive_->handle("step");
    program_->log.take();
    dirty_ = storeDirty_ = false;
    sinceReload_ = 0;
  }

  std::unique_ptr<Program> program_;
  std::unique_ptr<Drive> drive_;
  const int reloadEvery_;
  int frames_ = 0;  // advanced by the input being run
  int sinceReload_ = 0;
  bool dirty_ = false;       // the scene or class-wide state may differ from the start
  bool storeDirty_ = false;  // the store may differ from the start
  bool busy_ = false;
};

}  // namespace bf::fuzz
