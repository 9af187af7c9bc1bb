#include "app/drive.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/ui.h"

namespace bf {

namespace {
std::string ok() { return "ok"; }
std::string ok(const std::string& v) { return "ok " + v; }
std::string err(const std::string& m) { return "error " + m; }

bool parseInt(const std::string& s, long long& out) {
  auto res = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && res.ec == std::errc() && res.ptr == s.data() + s.size();
}
bool parseDouble(const std::string& s, double& out) {
  auto res = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && res.ec == std::errc() && res.ptr == s.data() + s.size() && std::isfinite(out);
}
}  // namespace

bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    size_t start = i;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] == '\\') {
          i += 2;
          continue;
        }
        if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        }
        ++i;
      }
      if (!closed) {
        error = "unterminated string starting at column " + std::to_string(start + 1);
        return false;
      }
      // A quoted path may go on with steps: "/A B".active
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    }
    words.push_back(line.substr(start, i - start));
  }
  return true;
}

Drive::Drive(Program& program, double frameStep)
    : program_(program), engine_(*program.engine), expr_(*program.engine), frameStep_(frameStep) {
  advance = [this] { engine_.frame(frameStep_); };
}

std::optional<std::string> Drive::handle(const std::string& line) {
  std::vector<std::string> words;
  std::string error;
  if (!splitWords(line, words, error)) return err(error);
  if (words.empty() || words[0][0] == '#') return std::nullopt;
  return dispatch(words);
}

bool Drive::parseSeconds(const std::string& word, double& out, std::string& error) const {
  if (!parseDouble(word, out) || out < 0.0) {
    error = "\"" + word + "\" is not a number of seconds (0 or more)";
    return false;
  }
  return true;
}

// A quoted expression word ("/A B/C".x) stands for the path inside the quotes.
static std::string unquoteExpr(const std::string& w) {
  if (w.empty() || w[0] != '"') return w;
  size_t end = 1;
  while (end < w.size() && w[end] != '"') end += (w[end] == '\\') ? 2 : 1;
  try {
    std::string path = nlohmann::json::parse(w.substr(0, end + 1)).get<std::string>();
    return path + w.substr(end + 1);
  } catch (const nlohmann::json::exception&) {
    return w;
  }
}

std::string Drive::dispatch(const std::vector<std::string>& w) {
  const std::string& cmd = w[0];
  auto argc = [&](size_t min, size_t max, const char* usage) -> std::optional<std::string> {
    if (w.size() - 1 < min || w.size() - 1 > max) return err(std::string("usage: ") + usage);
    return std::nullopt;
  };
  std::string error;
  if (cmd == "get") {
    if (auto e = argc(1, 1, "get EXPR")) return *e;
    Value v;
    if (!expr_.get(unquoteExpr(w[1]), v, error)) return err(error);
    return ok(formatValue(v));
  }
  if (cmd == "set") {
    if (auto e = argc(2, 2, "set EXPR VALUE")) return *e;
    Value v;
    if (!expr_.parseArgument(w[2], v, error)) return err(error);
    if (!expr_.set(unquoteExpr(w[1]), v, error)) return err(error);
    return ok();
  }
  if (cmd == "call") {
    if (w.size() < 2) return err("usage: call EXPR ARG...");
    std::vector<Value> args;
    for (size_t i = 2; i < w.size(); ++i) {
      Value v;
      if (!expr_.parseArgument(w[i], v, error)) return err("argument " + std::to_string(i - 1) + ": " + error);
      args.push_back(std::move(v));
    }
    Value result;
    bool hasResult = false;
    if (!expr_.call(unquoteExpr(w[1]), args, result, hasResult, error)) return err(error);
    return hasResult ? ok(formatValue(result)) : ok();
  }
  if (cmd == "tap") {
    if (auto e = argc(1, 1, "tap EXPR")) return *e;
    GameObject* o = nullptr;
    if (!expr_.object(unquoteExpr(w[1]), o, error)) return err(error);
    auto* button = o->getComponent<Button>();
    if (!button) return err(o->path() + " has no button");
    if (!button->press(error)) return err(error);
    return ok();
  }
  if (cmd == "step") {
    if (auto e = argc(0, 1, "step [N]")) return *e;
    long long n = 1;
    if (w.size() == 2 && (!parseInt(w[1], n) || n < 0)) return err("\"" + w[1] + "\" is not a frame count (0 or more)");
    for (long long i = 0; i < n && !quit_; ++i) advance();
    return ok();
  }
  if (cmd == "run") {
    if (auto e = argc(1, 1, "run SECONDS")) return *e;
    double s;
    if (!parseSeconds(w[1], s, error)) return err(error);
    long long frames = static_cast<long long>(std::ceil(s / frameStep_ - 1e-6));
    for (long long i = 0; i < frames && !quit_; ++i) advance();
    return ok();
  }
  if (cmd == "until") return cmdUntil(w);
  if (cmd == "sync") return cmdSync(w);
  if (cmd == "scene") {
    if (auto e = argc(0, 0, "scene")) return *e;
    return ok(std::to_string(engine_.activeSceneIndex()) + " " + jsonQuote(engine_.activeSceneName()));
  }
  if (cmd == "load") {
    if (auto e = argc(1, 1, "load INDEX|NAME")) return *e;
    long long index;
    bool ok1;
    if (parseInt(w[1], index)) {
      if (index < 0 || index >= engine_.sceneLibrary()->sceneCount()) {
        return err("no scene with build index " + w[1] + " (the build list has " +
                   std::to_string(engine_.sceneLibrary()->sceneCount()) + ")");
      }
      ok1 = engine_.loadScene(static_cast<int>(index));
    } else {
      std::string name = w[1];
      if (name[0] == '"') {
        try {
          name = nlohmann::json::parse(name).get<std::string>();
        } catch (const nlohmann::json::exception&) {
          return err("bad scene name " + w[1]);
        }
      }
      if (engine_.sceneLibrary()->indexOf(name) < 0) return err("no scene named " + jsonQuote(name));
      ok1 = engine_.loadScene(name);
    }
    return ok1 ? ok() : err("the scene load was refused");
  }
  if (cmd == "time") {
    if (auto e = argc(0, 0, "time")) return *e;
    const Time& t = engine_.time();
    return ok(formatDouble(t.timeScale) + " " + formatDouble(t.time) + " " + formatDouble(t.realtimeSinceStartup));
  }
  if (cmd == "pref") return cmdPref(w);
  if (cmd == "log") {
    if (auto e = argc(0, 0, "log")) return *e;
    return cmdLog();
  }
  if (cmd == "screenshot") {
    if (auto e = argc(1, 1, "screenshot FILE")) return *e;
    if (!screenshot) return err("screenshot needs the game window: start with --drive --window");
    std::string file = w[1];
    if (file[0] == '"') {
      try {
        file = nlohmann::json::parse(file).get<std::string>();
      } catch (const nlohmann::json::exception&) {
        return err("bad file name " + w[1]);
      }
    }
    if (!screenshot(file, error)) return err(error);
    return ok();
  }
  if (cmd == "input" || cmd == "ads" || cmd == "remote") {
    return err("\"" + cmd + "\" is not available yet in this build of the game");
  }
  if (cmd == "quit") {
    quit_ = true;
    return ok();
  }
  return err("unknown command \"" + cmd + "\"");
}

std::string Drive::cmdUntil(const std::vector<std::string>& w) {
  if (w.size() < 3 || w.size() > 4) return err("usage: until EXPR VALUE [SECONDS]");
  std::string error;
  Value want;
  if (!expr_.parseArgument(w[2], want, error)) return err(error);
  double limit = 600.0;
  if (w.size() == 4 && !parseSeconds(w[3], limit, error)) return err(error);
  std::string expr = unquoteExpr(w[1]);
  long long maxFrames = static_cast<long long>(std::ceil(limit / frameStep_ - 1e-6));
  std::string lastError;
  Value got;
  for (long long frames = 0;; ++frames) {
    if (expr_.get(expr, got, lastError)) {
      if (valuesEqual(got, want)) return ok(formatDouble(static_cast<double>(frames) * frameStep_));
      lastError.clear();
    }
    if (frames >= maxFrames || quit_) break;
    advance();
  }
  return err("timed out after " + formatDouble(limit) + " s: " + w[1] + " is " +
             (lastError.empty() ? formatValue(got) : "not readable (" + lastError + ")") + ", not " + formatValue(want));
}

std::string Drive::cmdSync(const std::vector<std::string>& w) {
  if (w.size() > 2) return err("usage: sync [SECONDS]");
  double limit = 10.0;
  std::string error;
  if (w.size() == 2 && !parseSeconds(w[1], limit, error)) return err(error);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
  while (engine_.backgroundTasks() > 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      return err(std::to_string(engine_.backgroundTasks()) + " background task(s) still running after " +
                 formatDouble(limit) + " s");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  advance();
  return ok();
}

std::string Drive::cmdPref(const std::vector<std::string>& w) {
  if (w.size() < 3) return err("usage: pref get|getf|gets|has|del KEY, pref set|setf|sets KEY VALUE");
  const std::string& op = w[1];
  std::string key = w[2];
  if (key[0] == '"') {
    try {
      key = nlohmann::json::parse(key).get<std::string>();
    } catch (const nlohmann::json::exception&) {
      return err("bad key " + w[2]);
    }
  }
  Store& store = *program_.store;
  bool isRead = op == "get" || op == "getf" || op == "gets" || op == "has" || op == "del";
  bool isWrite = op == "set" || op == "setf" || op == "sets";
  if (!isRead && !isWrite) return err("unknown pref operation \"" + op + "\"");
  if (isRead && w.size() != 3) return err("usage: pref " + op + " KEY");
  if (isWrite && w.size() != 4) return err("usage: pref " + op + " KEY VALUE");
  if (op == "get") return ok(std::to_string(store.getInt(key)));
  if (op == "getf") return ok(formatFloat(store.getFloat(key)));
  if (op == "gets") return ok(jsonQuote(store.getString(key)));
  if (op == "has") return ok(store.has(key) ? "true" : "false");
  if (op == "del") {
    store.remove(key);
    return ok();
  }
  const std::string& v = w[3];
  if (op == "set") {
    long long i;
    if (!parseInt(v, i) || i < INT32_MIN || i > INT32_MAX) return err("\"" + v + "\" is not an integer");
    store.setInt(key, static_cast<int>(i));
    return ok();
  }
  if (op == "setf") {
    double d;
    if (!parseDouble(v, d)) return err("\"" + v + "\" is not a number");
    store.setFloat(key, static_cast<float>(d));
    return ok();
  }
  std::string s = v;
  if (s[0] == '"') {
    try {
      s = nlohmann::json::parse(s).get<std::string>();
    } catch (const nlohmann::json::exception&) {
      return err("bad string " + v);
    }
  }
  store.setString(key, s);
  return ok();
}

std::string Drive::cmdLog() {
  std::string out = "[";
  bool first = true;
  for (const LogLine& l : program_.log.take()) {
    if (!first) out += ",";
    first = false;
    out += jsonQuote(std::string(l.level == LogLevel::Error ? "E " : "I ") + l.text);
  }
  return ok(out + "]");
}

}  // namespace bf
