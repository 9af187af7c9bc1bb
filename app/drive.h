#pragma once
// The drive protocol: one command a line in, exactly one answer line out (docs/drive-protocol.md).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "platform/reflection/expr.h"

namespace bf {

// Splits at spaces; a JSON-quoted string is one word, or part of one ("/A B".active). False with
// a message on a broken quote.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& error);
// The text of a word: a JSON-quoted word is decoded, any other stands for itself.
bool wordText(const std::string& word, std::string& out, std::string& error);

// From the one table of commands (Drive::kCommands), for the commands with sub-commands, which
// check their own words:
// the answer to a wrong use: "error usage: " and every form of the command, or, given one of its
// sub-commands, that form ("pref get KEY", "ads fill on|off");
std::string usageError(std::string_view command, std::string_view sub = {});
// whether the command has that sub-command;
bool isSubCommand(std::string_view command, std::string_view sub);
// the usage error when the line's words do not fit that sub-command's form, else empty;
std::string checkWords(const std::vector<std::string>& words, std::string_view command,
                       std::string_view sub);
// the answer to a sub-command the command does not have, naming those it has.
std::string unknownSubCommand(std::string_view command, std::string_view sub);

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

  // Where nothing may block (a browser's page, whose background work answers on the same event
  // loop), a command that waits (`sync`) leaves its answer pending: handle() gives nothing, and
  // pollPending() gives the answer on the call that finds the wait over. One at a time.
  bool waitsOnEventLoop = false;
  bool pending() const { return static_cast<bool>(pending_); }
  std::optional<std::string> pollPending();

  // Advances one frame; the window front end replaces it to render and take screenshots.
  std::function<void()> advance;
  // Takes a screenshot of the next rendered frame; null when there is no window.
  std::function<bool(const std::string& file, std::string& error)> screenshot;
  // Makes the window that size for `screen W H`; null without a window, where the engine's
  // screen alone changes.
  std::function<bool(int width, int height, std::string& error)> resize;
  // The limits in force; the fuzz target lowers them so that every input answers quickly.
  long long frameLimit = kFrameLimit;
  double syncLimitSeconds = kSyncLimitSeconds;

  // The commands, a row for each form, in the order `help` lists them (drive.cpp): the one table
  // that dispatch, the usage errors and `help` read. A form is the command's name and its words,
  // where [WORD] may be left out and WORD... stands for any number; the words of a line are
  // checked against it before `run`. A command of several forms has sub-commands (its second
  // word, a|b for several of the same words), and its `run` checks them (checkWords).
  struct Command {
    const char* usage;
    std::string (Drive::*run)(const std::vector<std::string>& words);
  };
  static const Command kCommands[];

 private:
  std::string dispatch(std::vector<std::string>& w);
  // One a command of the table; the words are the line's, the command's own first.
  std::string cmdGet(const std::vector<std::string>& w);
  std::string cmdSet(const std::vector<std::string>& w);
  std::string cmdCall(const std::vector<std::string>& w);
  std::string cmdTap(const std::vector<std::string>& w);
  std::string cmdWidget(const std::vector<std::string>& w);
  std::string cmdStep(const std::vector<std::string>& w);
  std::string cmdRun(const std::vector<std::string>& w);
  std::string cmdUntil(const std::vector<std::string>& w);
  std::string cmdSync(const std::vector<std::string>& w);
  std::string cmdScene(const std::vector<std::string>& w);
  std::string cmdLoad(const std::vector<std::string>& w);
  std::string cmdTime(const std::vector<std::string>& w);
  std::string cmdPref(const std::vector<std::string>& w);
  std::string cmdLog(const std::vector<std::string>& w);
  std::string cmdScreenshot(const std::vector<std::string>& w);
  std::string cmdHelp(const std::vector<std::string>& w);
  std::string cmdServices(const std::vector<std::string>& w);
  std::string cmdInput(const std::vector<std::string>& w);
  std::string cmdController(const std::vector<std::string>& w);
  std::string cmdKey(const std::vector<std::string>& w);
  std::string cmdTouch(const std::vector<std::string>& w);  // drive_touch.cpp
  std::string cmdFocus(const std::vector<std::string>& w);
  std::string cmdFind(const std::vector<std::string>& w);
  std::string cmdScreen(const std::vector<std::string>& w);
  std::string cmdQuit(const std::vector<std::string>& w);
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
  std::function<std::optional<std::string>()> pending_;
};

}  // namespace bf
