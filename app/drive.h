#pragma once
// The drive protocol: one command a line in, exactly one answer line out.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/expr.h"

namespace bf {

// Splits at spaces; a JSON-quoted string is one word. False with a message on a broken quote.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& error);

class Drive {
 public:
  Drive(Program& program, double frameStep);

  // The answer to one line, or nothing for blank and comment lines.
  std::optional<std::string> handle(const std::string& line);
  bool quitRequested() const { return quit_; }

  // Advances one frame; the window front end replaces it to render and take screenshots.
  std::function<void()> advance;
  // Takes a screenshot of the next rendered frame; null when there is no window.
  std::function<bool(const std::string& file, std::string& error)> screenshot;

 private:
  std::string dispatch(const std::vector<std::string>& w);
  std::string cmdUntil(const std::vector<std::string>& w);
  std::string cmdPref(const std::vector<std::string>& w);
  std::string cmdLog();
  std::string cmdSync(const std::vector<std::string>& w);
  bool parseSeconds(const std::string& word, double& out, std::string& error) const;

  Program& program_;
  Engine& engine_;
  Expressions expr_;
  double frameStep_;
  bool quit_ = false;
};

}  // namespace bf
