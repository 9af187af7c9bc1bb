#pragma once
// The drive protocol: one command a line in, exactly one answer line out (docs/drive-protocol.md).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/expr.h"

namespace bf {

// Splits at spaces; a JSON-quoted string is one word, or part of one ("/A B".active). False with
// a message on a broken quote.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& error);

class Drive {
 public:
  // The most frames one command may advance: `step N`, and `run` or `until` seconds divided by
  // the frame step. A count past it is refused, so that no command can go on for hours.
  static constexpr long long kFrameLimit = 1'000'000;
  // The longest wall-clock wait of `sync`.
  static constexpr double kSyncLimitSeconds = 3600.0;

  Drive(Program& program, double frameStep);

  // The answer to one line, always a single line, or nothing for blank and comment lines.
  std::optional<std::string> handle(const std::string& line);
  bool quitRequested() const { return quit_; }

  // Advances one frame; the window front end replaces it to render and take screenshots.
  std::function<void()> advance;
  // Takes a screenshot of the next rendered frame; null when there is no window.
  std::function<bool(const std::string& file, std::string& error)> screenshot;
  // The limits in force; the fuzz target lowers them so that every input answers quickly.
  long long frameLimit = kFrameLimit;
  double syncLimitSeconds = kSyncLimitSeconds;

 private:
  std::string dispatch(const std::vector<std::string>& w);
  std::string cmdUntil(const std::vector<std::string>& w);
  std::string cmdPref(const std::vector<std::string>& w);
  std::string cmdLog();
  std::string cmdSync(const std::vector<std::string>& w);
  std::string cmdKey(const std::vector<std::string>& w);
  bool parseSeconds(const std::string& word, double& out, std::string& error) const;
  bool parseFrameCount(const std::string& word, long long& out, std::string& error) const;
  // Frames that SECONDS last, rounded up (within a millionth of a frame); refused past the limit.
  bool framesFor(const std::string& word, double seconds, long long& out, std::string& error) const;

  Program& program_;
  Engine& engine_;
  Expressions expr_;
  double frameStep_;
  bool quit_ = false;
  std::vector<std::string> heldKeys_;  // by the names `key` was given them
};

}  // namespace bf
