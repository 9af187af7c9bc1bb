/*
 * Runs the program from text lines: each line is split into words, matched against the command
 * table and answered with one line starting with "ok" or "error". The table's usage strings drive
 * the word counts, the error messages and the help list, so a command's syntax is stated once.
 * Single-form commands are checked by dispatch, those with sub-commands by their handlers.
 * Commands that take time advance the engine frame by frame. A sync that must not block leaves a
 * pending answer instead, which pollPending delivers later. The expression reader, the held keys
 * and the quit flag last from line to line.
 */
#include "app/drive.h"

#include "app/drive_input.h"
#include "app/drive_services.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/window/pointer.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "platform/window/window.h"

namespace bf {

namespace {
// These three set the form of an answer: the first word tells success from failure, and what
// follows is the value or the message.
std::string ok() { return "ok"; }
std::string ok(const std::string& v) { return "ok " + v; }
std::string err(const std::string& m) { return "error " + m; }

using Number = NumberText;
Number readInt(const std::string& s, long long& out) { return readInteger(s, out); }
Number readDouble(const std::string& s, double& out) { return readReal(s, out); }

// Declared ahead because cmdWidget calls it, while its body stands near the end of the file.
std::string widgetCommand(Expressions& expr, Engine& engine, const std::string& cmd,
                          const std::vector<std::string>& w);

// The command a form is of: its first word.
std::string_view nameOf(const Drive::Command& c) {
  // For a usage of one word, such as "help", find gives npos and substr then takes the whole text.
  std::string_view u = c.usage;
  return u.substr(0, u.find(' '));
}

// A form's sub-command, the word after the name: one name, or several written a|b|c.
std::string_view subOf(const Drive::Command& c) {
  std::string_view u = c.usage;
  size_t from = u.find(' ');
  if (from == std::string_view::npos) return {};
  ++from;
  // When the sub-command is the last word, as in "ads close", the second find gives npos. The
  // length is then larger than what is left, and substr stops at the end of the text.
  return u.substr(from, u.find(' ', from) - from);
}

// Whether a line of that many words after the command's name fits the form: every word of it
// but a [WORD] must be there, and a WORD... stands for any number, none included.
bool fits(const Drive::Command& c, size_t args) {
  // The sub-command counts as a word here. "touch swipe X1 Y1 X2 Y2 SECONDS [ID]" gives least 6
  // and most 7, so six or seven words after "touch" fit. "call EXPR ARG..." gives least 1 with no
  // upper bound.
  size_t least = 0, most = 0;
  bool open = false;
  std::string_view u = c.usage;
  for (size_t at = u.find(' '); at != std::string_view::npos; at = u.find(' ', at + 1)) {
    std::string_view word = u.substr(at + 1, u.find(' ', at + 1) - at - 1);
    if (word.ends_with("..."))
      open = true;
    else if (!word.starts_with('['))
      ++least;
    ++most;
  }
  return args >= least && (open || args <= most);
}

// Whether `sub` is the name a form's sub-command has, or one of its names a|b|c.
bool namesSub(std::string_view subs, std::string_view sub) {
  // Compares whole names between the bars, so in "get|getf|gets" the word "getf" matches the
  // second name and "ge" matches none.
  for (size_t from = 0;;) {
    size_t bar = subs.find('|', from);
    if (subs.substr(from, bar - from) == sub) return true;
    if (bar == std::string_view::npos) return false;
    from = bar + 1;
  }
}
}  // namespace

// Splits at blanks outside quotes. The quotes stay in the words, since expressions need them and
// wordText decodes the plain texts later. New words are appended to whatever the vector holds, and
// after a failure it keeps those read so far.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  size_t i = 0;
  while (i < line.size()) {
    if (space(line[i])) {
      ++i;
      continue;
    }
    size_t start = i;
    // A quoted part may stand anywhere in a word, so the scan goes on after it: a"b c"d is one
    // word. Blanks between the quotes never reach the test for a space.
    while (i < line.size() && !space(line[i])) {
      if (line[i] != '"') {
        ++i;
        continue;
      }
      size_t end = quotedEnd(line, i);
      if (end == std::string::npos) {
        error = "unterminated string starting at column " + std::to_string(i + 1);
        return false;
      }
      i = end;
    }
    words.push_back(line.substr(start, i - start));
  }
  return true;
}

// Only a word that begins with a quote is decoded; any other is taken as it stands. The word ""
// therefore yields an empty text, which callers must expect.
bool wordText(const std::string& word, std::string& out, std::string& error) {
  if (word.empty() || word[0] != '"') {
    out = word;
    return true;
  }
  return unquote(word, out, error);
}

// One row a form, in the order `help` lists them.
const Drive::Command Drive::kCommands[] = {
    {"get EXPR", &Drive::cmdGet},
    {"set EXPR VALUE", &Drive::cmdSet},
    {"call EXPR ARG...", &Drive::cmdCall},
    {"tap EXPR", &Drive::cmdTap},
    {"link EXPR NAME", &Drive::cmdWidget},
    {"slide EXPR VALUE", &Drive::cmdWidget},
    {"drag EXPR DX DY", &Drive::cmdWidget},
    {"wheel EXPR NOTCHES", &Drive::cmdWidget},
    {"step [N]", &Drive::cmdStep},
    {"run SECONDS", &Drive::cmdRun},
    {"until EXPR VALUE [SECONDS]", &Drive::cmdUntil},
    {"sync [SECONDS]", &Drive::cmdSync},
    {"scene", &Drive::cmdScene},
    {"load INDEX|NAME", &Drive::cmdLoad},
    {"time", &Drive::cmdTime},
    {"pref get|getf|gets|has|del KEY", &Drive::cmdPref},
    {"pref set|setf|sets KEY VALUE", &Drive::cmdPref},
    {"log", &Drive::cmdLog},
    {"screenshot FILE", &Drive::cmdScreenshot},
    {"help", &Drive::cmdHelp},
    {"ads fill on|off", &Drive::cmdServices},
    {"ads latency SECONDS", &Drive::cmdServices},
    {"ads showing", &Drive::cmdServices},
    {"ads watch", &Drive::cmdServices},
    {"ads close", &Drive::cmdServices},
    {"remote set KEY VALUE", &Drive::cmdServices},
    {"remote unset KEY", &Drive::cmdServices},
    {"remote mode ok|error|throttle|slow", &Drive::cmdServices},
    {"input aim EXPR", &Drive::cmdInput},
    {"input aimat X Y Z", &Drive::cmdInput},
    {"input fire", &Drive::cmdInput},
    {"input zoom on|off", &Drive::cmdInput},
    {"input move FORWARD RIGHT", &Drive::cmdInput},
    {"input key NAME", &Drive::cmdInput},
    {"controller connect|disconnect", &Drive::cmdController},
    {"controller button NAME down|up", &Drive::cmdController},
    {"controller axis NAME VALUE", &Drive::cmdController},
    {"controller focus", &Drive::cmdController},
    {"key NAME down|up", &Drive::cmdKey},
    {"touch down|move X Y [ID]", &Drive::cmdTouch},
    {"touch up [ID]", &Drive::cmdTouch},
    {"touch tap X Y", &Drive::cmdTouch},
    {"touch swipe X1 Y1 X2 Y2 SECONDS [ID]", &Drive::cmdTouch},
    {"touch pinch X Y D1 D2 SECONDS", &Drive::cmdTouch},
    {"focus lost|gained", &Drive::cmdFocus},
    {"find TEXT", &Drive::cmdFind},
    {"screen W H", &Drive::cmdScreen},
    {"quit", &Drive::cmdQuit},
};

namespace {
// Counts a command's rows in the table; dispatch uses it to tell single-form commands from those
// with sub-commands.
size_t formsOf(std::string_view command) {
  return std::count_if(std::begin(Drive::kCommands), std::end(Drive::kCommands),
                       [&](const Drive::Command& c) { return nameOf(c) == command; });
}
}  // namespace

// Without a sub-command it lists all forms of the command. With one, it gives that form alone, so
// sub must be a name the table has for the command; otherwise the list after "usage:" stays empty.
std::string usageError(std::string_view command, std::string_view sub) {
  std::string forms;
  for (const Drive::Command& c : Drive::kCommands) {
    if (nameOf(c) != command) continue;
    if (sub.empty()) {
      forms += (forms.empty() ? "" : ", ") + std::string(c.usage);
    } else if (namesSub(subOf(c), sub)) {
      // Of a group of sub-commands, the one given: "pref get KEY".
      std::string_view u = c.usage;
      // The group of names is cut out and the given one put in its place. For "pref" and "getf",
      // at is 5, so "pref " is kept, "getf" is added and " KEY" follows, giving "usage: pref getf
      // KEY".
      size_t at = command.size() + 1;
      return err("usage: " + std::string(u.substr(0, at)) + std::string(sub) +
                 std::string(u.substr(at + subOf(c).size())));
    }
  }
  return err("usage: " + forms);
}

bool isSubCommand(std::string_view command, std::string_view sub) {
  return std::any_of(
      std::begin(Drive::kCommands), std::end(Drive::kCommands),
      [&](const Drive::Command& c) { return nameOf(c) == command && namesSub(subOf(c), sub); });
}

// Returns an empty string when the words fit, and otherwise a complete error answer to pass on.
// The first row with the sub-command decides, which is enough because no sub-command stands in two
// rows of one command.
std::string checkWords(const std::vector<std::string>& words, std::string_view command,
                       std::string_view sub) {
  for (const Drive::Command& c : Drive::kCommands) {
    if (nameOf(c) == command && namesSub(subOf(c), sub))
      return fits(c, words.size() - 1) ? std::string() : usageError(command, sub);
  }
  return unknownSubCommand(command, sub);
}

// Names the known sub-commands in table order, with groups left as written. For "remote" and "foo"
// the answer ends in (set, unset, mode).
std::string unknownSubCommand(std::string_view command, std::string_view sub) {
  std::string subs;
  for (const Drive::Command& c : Drive::kCommands) {
    if (nameOf(c) == command) subs += (subs.empty() ? "" : ", ") + std::string(subOf(c));
  }
  return err("unknown " + std::string(command) + " command " + jsonQuote(std::string(sub)) + " (" +
             subs + ")");
}

// The program's engine must exist already, because it is dereferenced here. The default advance
// captures this, so the object must stay at its address for as long as advance may be called.
Drive::Drive(Program& program, double frameStep)
    : program_(program), engine_(*program.engine), expr_(*program.engine), frameStep_(frameStep) {
  advance = [this] { engine_.frame(frameStep_); };
}

// No value means that there is nothing to answer yet: the line was blank or a comment, or its
// command left a pending answer. Past the first test there is at least one word, which dispatch
// relies on when it reads w[0].
std::optional<std::string> Drive::handle(const std::string& line) {
  size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos || line[first] == '#') return std::nullopt;
  std::vector<std::string> words;
  std::string error;
  // Messages repeat game text too (object names can be set): whatever it holds, one line leaves.
  if (!splitWords(line, words, error)) return oneLine(err(error));
  std::string answer = dispatch(words);
  // A command that set pending_ returned only a placeholder, which is dropped here; the real
  // answer comes from pollPending.
  if (pending_) return std::nullopt;
  return oneLine(answer);
}

// Meant to be called repeatedly. The pending check is dropped once it has answered, so each answer
// is delivered once.
std::optional<std::string> Drive::pollPending() {
  if (!pending_) return std::nullopt;
  std::optional<std::string> answer = pending_();
  if (!answer) return std::nullopt;
  pending_ = nullptr;
  return oneLine(*answer);
}

// Zero is accepted. A number too large for a double gets a message of its own, so it is not
// reported as malformed.
bool Drive::parseSeconds(const std::string& word, double& out, std::string& error) const {
  Number n = readDouble(word, out);
  if (n == Number::OutOfRange) {
    error = outOfDoubleRange(jsonQuote(word));
    return false;
  }
  if (n != Number::Ok || out < 0.0) {
    error = jsonQuote(word) + " is not a number of seconds (0 or more)";
    return false;
  }
  return true;
}

bool Drive::parseFrameCount(const std::string& word, long long& out, std::string& error) const {
  Number n = readInt(word, out);
  if (n == Number::Ok && out >= 0 && out <= frameLimit) return true;
  // A count too large even for long long is still reported as past the limit, unless it starts
  // with a minus. Large negative numbers therefore get the "not a frame count" message, like -1.
  if ((n == Number::Ok && out > frameLimit) || (n == Number::OutOfRange && word[0] != '-')) {
    error = jsonQuote(word) + " frames is past the limit of " + std::to_string(frameLimit) + " frames a command";
  } else {
    error = jsonQuote(word) + " is not a frame count (0 to " + std::to_string(frameLimit) + ")";
  }
  return false;
}

bool Drive::framesFor(const std::string& word, double seconds, long long& out, std::string& error) const {
  // Rounds up, so the run covers at least the time asked for: with a frame of 0.02 s, 0.05 s is
  // 2.5 and becomes 3 frames. The small subtraction absorbs rounding in the division: a quotient
  // of 3.0000000000000004 stays 3 and does not become 4.
  double frames = std::ceil(seconds / frameStep_ - 1e-6);
  // Compared as a double, before the conversion below, because a huge count would not fit a long
  // long.
  if (frames > static_cast<double>(frameLimit)) {
    error = jsonQuote(word) + " s is " + formatDouble(frames) + " frames of " + formatDouble(frameStep_) +
            " s, past the limit of " + std::to_string(frameLimit) + " frames a command";
    return false;
  }
  // Zero seconds rounds to zero, so no frame runs.
  out = frames > 0.0 ? static_cast<long long>(frames) : 0;
  return true;
}

// The command word may be quoted; its decoded form replaces w[0], so handlers that read the name
// there see plain text.
std::string Drive::dispatch(std::vector<std::string>& w) {
  std::string error;
  std::string cmd;
  if (!wordText(w[0], cmd, error)) return err(error);
  if (cmd.empty()) return err("the command is empty");
  w[0] = cmd;
  for (const Command& c : kCommands) {
    if (nameOf(c) != cmd) continue;
    // Every command refuses missing and extra words alike.
    if (formsOf(cmd) == 1 && !fits(c, w.size() - 1)) return usageError(cmd);
    // All rows of a command name the same handler, so the first can stand for them. With several
    // forms the word count depends on the sub-command, and the handler has to check it.
    return (this->*c.run)(w);
  }
  return err("unknown command " + jsonQuote(cmd));
}

// Handlers of single-form commands index w without a test of their own, since dispatch has already
// compared the word count with the usage.
std::string Drive::cmdGet(const std::vector<std::string>& w) {
  std::string error;
  Value v;
  if (!expr_.get(w[1], v, error)) return err(error);
  return ok(formatValue(v));
}

std::string Drive::cmdSet(const std::vector<std::string>& w) {
  std::string error;
  Value v;
  // The value is read before the target is touched, so a malformed value changes nothing.
  if (!expr_.parseArgument(w[2], v, error)) return err(error);
  if (!expr_.set(w[1], v, error)) return err(error);
  return ok();
}

std::string Drive::cmdCall(const std::vector<std::string>& w) {
  std::string error;
  std::vector<Value> args;
  // All arguments are read before the call, so a bad one prevents it altogether. They start at
  // w[2], hence i - 1 in the message: w[2] is argument 1.
  for (size_t i = 2; i < w.size(); ++i) {
    Value v;
    if (!expr_.parseArgument(w[i], v, error))
      return err("argument " + std::to_string(i - 1) + ": " + error);
    args.push_back(std::move(v));
  }
  Value result;
  bool hasResult = false;
  if (!expr_.call(w[1], args, result, hasResult, error)) return err(error);
  // The flag, not the value, tells whether the operation returns something; one without a result
  // answers with a bare "ok".
  return hasResult ? ok(formatValue(result)) : ok();
}

std::string Drive::cmdTap(const std::vector<std::string>& w) {
  std::string error;
  GameObject* o = nullptr;
  if (!expr_.object(w[1], o, error)) return err(error);
  // Where the control could be pressed at all, a finger at its centre must reach it: not under
  // an open dialog or a full-screen ad.
  auto reached = [&](const Component& c, bool pressable) {
    // A control that could not be pressed anyway skips the reach test, so the refusal comes from
    // press, with its own reason. Otherwise the test leaves its reason in error.
    return !pressable || gfx::fingerReaches(engine_, c, error);
  };
  // An object that has both is treated as a button; the toggle is looked for only when there is no
  // button.
  if (auto* button = o->getComponent<Button>()) {
    if (!reached(*button, o->activeInHierarchy() && button->interactable && button->enabled()))
      return err(error);
    if (!button->press(error)) return err(error);
    return ok();
  }
  // A toggle is pressed as a button is: it flips.
  if (auto* toggle = o->getComponent<Toggle>()) {
    if (!reached(*toggle, o->activeInHierarchy() && toggle->interactable && toggle->enabled()))
      return err(error);
    if (!toggle->press(error)) return err(error);
    return ok();
  }
  return err(o->path() + " has no button");
}

std::string Drive::cmdWidget(const std::vector<std::string>& w) {
  return widgetCommand(expr_, engine_, w[0], w);
}

std::string Drive::cmdStep(const std::vector<std::string>& w) {
  std::string error;
  long long n = 1;
  if (w.size() == 2 && !parseFrameCount(w[1], n, error)) return err(error);
  // The quit flag is tested before each frame, so a quit during the run ends it early, still with
  // "ok". A count of 0 runs no frame.
  for (long long i = 0; i < n && !quit_; ++i) advance();
  return ok();
}

std::string Drive::cmdRun(const std::vector<std::string>& w) {
  std::string error;
  double s;
  long long frames;
  if (!parseSeconds(w[1], s, error) || !framesFor(w[1], s, frames, error)) return err(error);
  for (long long i = 0; i < frames && !quit_; ++i) advance();
  return ok();
}

std::string Drive::cmdScene(const std::vector<std::string>&) {
  return ok(std::to_string(engine_.activeSceneIndex()) + " " +
            jsonQuote(engine_.activeSceneName()));
}

std::string Drive::cmdLoad(const std::vector<std::string>& w) {
  std::string error;
  long long index;
  bool loaded;
  const std::string& arg = w[1];
  // Only digits and minus signs make the word an index; "3D" is a name because of its letter, and
  // a lone "-" is one because it reads as no number. A scene whose name is all digits can be
  // reached by quoting it, since the quote fails this test.
  bool numeric = arg.find_first_not_of("-0123456789") == std::string::npos;
  if (Number n = readInt(arg, index); numeric && n != Number::NotANumber) {
    int count = engine_.sceneLibrary()->sceneCount();
    // The range is checked on the long long, before the cast to int, so a large index cannot wrap
    // round to a valid scene.
    if (n == Number::OutOfRange || index < 0 || index >= count) {
      return err("no scene with build index " + arg + " (the build list has " +
                 std::to_string(count) + ", 0 to " + std::to_string(count - 1) + ")");
    }
    loaded = engine_.loadScene(static_cast<int>(index));
  } else {
    std::string name;
    if (!wordText(arg, name, error)) return err(error);
    if (engine_.sceneLibrary()->indexOf(name) < 0) return err("no scene named " + jsonQuote(name));
    loaded = engine_.loadScene(name);
  }
  return loaded ? ok() : err("the scene load was refused");
}

std::string Drive::cmdTime(const std::vector<std::string>&) {
  const Time& t = engine_.time();
  return ok(formatDouble(t.timeScale) + " " + formatDouble(t.time) + " " +
            formatDouble(t.realtimeSinceStartup));
}

std::string Drive::cmdScreenshot(const std::vector<std::string>& w) {
  if (!screenshot) return err("screenshot needs the game window: start with --drive --window");
  std::string file, error;
  if (!wordText(w[1], file, error)) return err(error);
  if (!screenshot(file, error)) return err(error);
  return ok();
}

std::string Drive::cmdHelp(const std::vector<std::string>&) {
  ValueList commands;
  for (const Command& c : kCommands) commands.push_back(c.usage);
  return ok(formatValue(commands));
}

std::string Drive::cmdServices(const std::vector<std::string>& w) {
  return driveServiceCommand(engine_, w[0], w);
}

std::string Drive::cmdInput(const std::vector<std::string>& w) {
  return driveInputCommand(engine_, expr_, w);
}

std::string Drive::cmdScreen(const std::vector<std::string>& w) {
  int width = 0, height = 0;
  std::string error;
  // The two words are joined as "800x600" so that the size parser can judge them together. Its own
  // message is replaced by one that shows both words as given.
  if (!parseScreenSize(w[1] + "x" + w[2], width, height, error))
    return err("screen " + jsonQuote(w[1]) + " " + jsonQuote(w[2]) + ": each side is a whole number of pixels from " +
               std::to_string(kMinScreenSide) + " to " + std::to_string(kMaxScreenSide));
  // The present safe area has to fit the new size. This is tested before anything is resized, so a
  // refused size leaves the screen as it was.
  if (std::string misfit = safeAreaMisfit(engine_.safeArea(), width, height); !misfit.empty()) return err(misfit);
  // When a resize function is set it does the work and may fail; otherwise the engine is simply
  // told the new size.
  if (resize) {
    if (!resize(width, height, error)) return err(error);
  } else {
    engine_.setScreenSize(width, height);
  }
  return ok();
}

std::string Drive::cmdFind(const std::vector<std::string>& w) {
  std::string text, error;
  if (!wordText(w[1], text, error)) return err(error);
  ValueList paths;
  // Depth first, children in order, roots in order: scene order.
  std::vector<const GameObject*> stack;
  // Pushed in reverse because the stack gives back the last one first: for roots A and B, A is
  // popped first, and its children come before B.
  for (auto it = engine_.roots().rbegin(); it != engine_.roots().rend(); ++it)
    stack.push_back(it->get());
  while (!stack.empty()) {
    const GameObject* o = stack.back();
    stack.pop_back();
    // Matches any part of the name, with case counting. An empty text is found in every name and
    // so lists all objects. Inactive ones are not left out.
    if (o->name().find(text) != std::string::npos) paths.push_back(o->path());
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it)
      stack.push_back(it->get());
  }
  return ok(formatValue(paths));
}

std::string Drive::cmdQuit(const std::vector<std::string>&) {
  // Only raises the flag; the command itself still answers, and the frame loops see the flag
  // before their next frame.
  quit_ = true;
  return ok();
}

std::string Drive::cmdUntil(const std::vector<std::string>& w) {
  std::string error;
  Value want;
  if (!expr_.parseArgument(w[2], want, error)) return err(error);
  double limit = 600.0;
  long long maxFrames;
  if (w.size() == 4 && !parseSeconds(w[3], limit, error)) return err(error);
  // The text is passed only for the error message, so the default limit is spelled out here and
  // must agree with the 600.0 above.
  if (!framesFor(w.size() == 4 ? w[3] : "600", limit, maxFrames, error)) return err(error);
  std::string lastError;
  Value got;
  // What no frame can make readable is refused before any frame moves.
  if (!expr_.get(w[1], got, lastError) && !expr_.couldBecomeValid(w[1], error)) return err(error);
  // The value is tested before the first frame and again after the last, so a condition that holds
  // already answers 0 without moving the game. The answer is game time: a match after 5 frames of
  // 0.02 s gives 0.1.
  for (long long frames = 0;; ++frames) {
    if (expr_.get(w[1], got, lastError)) {
      if (valuesEqual(got, want)) return ok(formatDouble(static_cast<double>(frames) * frameStep_));
      // Cleared once the value is readable, so that the time-out message shows the last value and
      // not an older reading error.
      lastError.clear();
    }
    if (frames >= maxFrames || quit_) break;
    advance();
  }
  return err("timed out after " + formatDouble(limit) + " s: " + jsonQuote(w[1]) + " is " +
             (lastError.empty() ? formatValue(got) : "not readable (" + lastError + ")") + ", not " + formatValue(want));
}

std::string Drive::cmdController(const std::vector<std::string>& w) {
  return driveControllerCommand(engine_, w);
}

std::string Drive::cmdKey(const std::vector<std::string>& w) {
  std::string name, state, error;
  if (!wordText(w[1], name, error) || !wordText(w[2], state, error)) return err(error);
  if (state != "down" && state != "up") return err(jsonQuote(state) + " is neither down nor up");
  const bool down = state == "down";
  // A key pressed again while it is held repeats, as a held key does, and presses nothing new.
  std::string key = name;  // key names are the same in any case
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF. Held keys are stored in lower case, so "w" and "W" are the same key.
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto held = std::find(heldKeys_.begin(), heldKeys_.end(), key);
  const bool repeat = down && held != heldKeys_.end();
  if (!keyboardKey(engine_, name, down, repeat)) {
    return err("no key is named " + jsonQuote(name) +
               " (keys go by their platform names: Escape, W, Space, F11, Pause, \"AC Back\")");
  }
  // The list changes only after the key name was accepted. A repeated press adds no second entry,
  // so one release is enough to clear the key.
  if (down && held == heldKeys_.end()) heldKeys_.push_back(key);
  if (!down && held != heldKeys_.end()) heldKeys_.erase(held);
  return ok();
}

// Waits for background work to finish and then runs one frame, in which its main-thread
// continuations can run. The limit is real time, not game time.
std::string Drive::cmdSync(const std::vector<std::string>& w) {
  double limit = 10.0;
  std::string error;
  if (w.size() == 2 && !parseSeconds(w[1], limit, error)) return err(error);
  if (limit > syncLimitSeconds) {
    return err(jsonQuote(w.size() == 2 ? w[1] : "10") + " s is past the limit of " + formatDouble(syncLimitSeconds) +
               " s for sync");
  }
  auto timedOut = [this, limit] {
    return err(std::to_string(engine_.backgroundTasks()) + " background task(s) still running after " +
               formatDouble(limit) + " s");
  };
  if (waitsOnEventLoop) {
    // The background work answers on this thread's event loop, which a wait here would hold up:
    // the answer is left pending, and each poll looks again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    // The closure runs after this function has returned, so it keeps the deadline and the message
    // builder by value. Finished work is looked for before the deadline, so work that ends just in
    // time still succeeds.
    pending_ = [this, deadline, timedOut]() -> std::optional<std::string> {
      if (engine_.mainThread().tasksInFlight() == 0) {
        advance();
        return ok();
      }
      if (std::chrono::steady_clock::now() >= deadline) return timedOut();
      return std::nullopt;
    };
    // A placeholder that handle discards because pending_ is set.
    return {};
  }
  // Blocks this thread until the work is done or the limit has passed.
  if (!engine_.mainThread().waitUntilIdle(std::chrono::duration<double>(limit))) return timedOut();
  advance();
  return ok();
}

std::string Drive::cmdPref(const std::vector<std::string>& w) {
  // The command has two forms, so dispatch has not checked the words. The operation is looked at
  // first and then the count that belongs to it, after which w[2] may be read.
  if (w.size() < 2) return usageError("pref");
  const std::string& op = w[1];
  if (!isSubCommand("pref", op)) return err("unknown pref operation " + jsonQuote(op));
  if (auto e = checkWords(w, "pref", op); !e.empty()) return e;
  std::string key, error;
  if (!wordText(w[2], key, error)) return err(error);
  Store& store = program_.store();
  // A write that did not reach the file is no success, whatever memory says.
  auto written = [&](bool done, const char* what) {
    if (done) return ok();
    std::string why = store.lastError();
    return err(std::string("could not ") + what + " " + jsonQuote(key) + ": " +
               (why.empty() ? "the store refused it" : why));
  };
  if (op == "get") return ok(std::to_string(store.getInt(key)));
  if (op == "getf") return ok(formatFloat(store.getFloat(key)));
  if (op == "gets") return ok(jsonQuote(store.getString(key)));
  if (op == "has") return ok(store.has(key) ? "true" : "false");
  if (op == "del") return written(store.remove(key), "delete");
  // Only the set forms are left here, and checkWords made sure that they carry a value.
  const std::string& v = w[3];
  if (op == "set") {
    long long i;
    Number n = readInt(v, i);
    // The number is read as a long long and then held to the int range: 3000000000 reads well but
    // exceeds 2147483647, and the cast below would change it.
    if (n == Number::OutOfRange || (n == Number::Ok && (i < INT32_MIN || i > INT32_MAX))) {
      return err(outOfIntRange(jsonQuote(v)));
    }
    if (n != Number::Ok) return err(jsonQuote(v) + " is not an integer");
    return written(store.setInt(key, static_cast<int>(i)), "write");
  }
  if (op == "setf") {
    double d;
    Number n = readDouble(v, d);
    // A number can fit a double and still be too large for a float: 1e39 is refused, as the
    // largest float is about 3.4e38.
    if (n == Number::OutOfRange || (n == Number::Ok && std::abs(d) > std::numeric_limits<float>::max())) {
      return err(outOfFloatRange(jsonQuote(v)));
    }
    if (n != Number::Ok) return err(jsonQuote(v) + " is not a number");
    return written(store.setFloat(key, static_cast<float>(d)), "write");
  }
  // What remains is "sets". The value is taken as text, so 5 without quotes is stored as the text
  // "5".
  std::string s;
  if (!wordText(v, s, error)) return err(error);
  return written(store.setString(key, s), "write");
}

namespace {
// The player's other ways into the interface: a link's words pressed, a slider slid to a value,
// a list dragged by a finger or turned by the wheel. Each is refused, changing nothing, where the
// player could not do it (a hidden, disabled or not interactable part).
std::string widgetCommand(Expressions& expr, Engine& engine, const std::string& cmd,
                          const std::vector<std::string>& w) {
  std::string error;
  GameObject* o = nullptr;
  if (!expr.object(w[1], o, error)) return err(error);
  // A number argument in the float range.
  auto number = [&](const std::string& word, float& out) {
    // Reads as a double first so that the range can be judged before narrowing. On failure it
    // fills error and leaves out unset, so callers must stop there.
    double d;
    Number n = readDouble(word, d);
    if (n == Number::OutOfRange || (n == Number::Ok && std::abs(d) > std::numeric_limits<float>::max())) {
      error = outOfFloatRange(jsonQuote(word));
      return false;
    }
    if (n != Number::Ok) {
      error = jsonQuote(word) + " is not a number";
      return false;
    }
    out = static_cast<float>(d);
    return true;
  };
  // The object is tested before the component, so a hidden object is reported as such even when
  // its part is disabled too.
  auto usable = [&](const Component& c, const char* what) {
    if (!o->activeInHierarchy()) {
      error = o->path() + " is not active in the hierarchy";
      return false;
    }
    if (!c.enabled()) {
      error = std::string("the ") + what + " of " + o->path() + " is disabled";
      return false;
    }
    return true;
  };
  if (cmd == "link") {
    auto* rich = o->getComponent<RichText>();
    if (!rich) return err(o->path() + " has no rich text");
    std::string name;
    if (!wordText(w[2], name, error)) return err(error);
    if (!usable(*rich, "rich text")) return err(error);
    std::vector<std::string> names = rich->links();
    // The name is checked against the links in the text, so a misspelt one is refused with the
    // list of those that exist.
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      std::string list;
      for (const std::string& n : names) list += (list.empty() ? "" : ", ") + jsonQuote(n);
      return err("the text of " + o->path() + " has no link " + jsonQuote(name) +
                 (names.empty() ? " (it has none)" : " (it has " + list + ")"));
    }
    rich->clickLink(name);
    return ok();
  }
  if (cmd == "slide") {
    auto* slider = o->getComponent<Slider>();
    if (!slider) return err(o->path() + " has no slider");
    float v;
    if (!number(w[2], v)) return err(error);
    // No call to usable here: slideTo makes its own refusal and gives the reason in error.
    if (!slider->slideTo(v, error)) return err(error);
    // Answers with the value the slider holds afterwards, so the caller sees what was actually
    // set.
    return ok(formatFloat(slider->value));
  }
  // Wheel and drag both act on the scroll list; whatever is not "wheel" from here on is a drag.
  auto* list = o->getComponent<ScrollRect>();
  if (!list) return err(o->path() + " has no scroll list");
  if (cmd == "wheel") {
    float notches;
    if (!number(w[2], notches)) return err(error);
    if (!usable(*list, "scroll list")) return err(error);
    list->wheel(notches);
    return ok();
  }
  float dx, dy;
  if (!number(w[2], dx) || !number(w[3], dy)) return err(error);
  if (!usable(*list, "scroll list")) return err(error);
  // A finger put down in the middle of the list, moved by that many reference units, lifted.
  auto* rect = o->getComponent<UiRect>();
  if (!rect) return err(o->path() + " has no UiRect to drag in");
  list->refresh();
  Rect view = rect->screenRect();
  // The middle of the rectangle: corners (100, 200) and (300, 600) give (200, 400).
  glm::vec2 from = (view.min + view.max) * 0.5f;
  // The scale turns reference units into screen pixels for the present screen size: at a scale of
  // 2, a DY of 50 moves the finger 100 pixels.
  glm::vec2 to = from + glm::vec2(dx, dy) * rect->scale({static_cast<float>(engine.screenWidth()),
                                                         static_cast<float>(engine.screenHeight())});
  list->pointerDown(from);
  // Tested after the finger is down, because only then is it known whether the list took hold. A
  // refusal returns before any movement.
  if (!list->dragging()) return err("a drag in " + o->path() + " does not start: the list has no content to move");
  list->pointerMove(to);
  list->pointerUp(to);
  return ok();
}
}  // namespace

std::string Drive::cmdLog(const std::vector<std::string>&) {
  // The list is put together by hand as a JSON array of quoted lines, and it is [] when there are
  // none.
  std::string out = "[";
  bool first = true;
  for (const LogLine& l : program_.log.take()) {
    if (!first) out += ",";
    first = false;
    // A leading "E " or "I " keeps the level inside the text; lines of any level but Error count
    // as "I ".
    out += jsonQuote(std::string(l.level == LogLevel::Error ? "E " : "I ") + l.text);
  }
  return ok(out + "]");
}

}  // namespace bf
