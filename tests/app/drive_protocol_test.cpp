// The drive protocol in process, for what a script file cannot carry: raw bytes in a line, lines
// the script reader keeps to itself (comments), 120 KB lines, a store that refuses writes, and
// frames counted one by one.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/drive.h"
#include "app/program.h"
#include "state/GameConstants.h"
#include "tests/support/game_state.h"
#include "tests/support/silent_server.h"
#include "tests/support/temp_dir.h"

namespace bf {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Whether every byte sequence in s is well-formed UTF-8.
bool validUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length of the sequence: 0xC3 >> 5 is 6, so two bytes; 0xE2
    // >> 4 is 0xE, so three; 0xF0 >> 3 is 0x1E, so four. A continuation byte such as 0x80 fits
    // none of them and gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // Refusing 0 also keeps the loop from standing still, since i would not advance. The second
    // half catches a sequence cut off by the end: a lone 0xC3 needs two bytes and has one.
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      // Continuation bytes have the form 10xxxxxx, so masking with 0xC0 must leave 0x80.
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

// What a client needs of every answer: one line of text it can split and parse.
void expectOneCleanLine(const std::string& line, const std::string& answer) {
  // "ok" may stand alone, but "error" must be followed by a space and so by its reason.
  EXPECT_TRUE(answer.rfind("ok", 0) == 0 || answer.rfind("error ", 0) == 0) << answer;
  // Read as unsigned char: with a signed char, the bytes of a multi-byte character would be
  // negative and count as control bytes below 0x20.
  for (unsigned char c : answer) {
    ASSERT_FALSE(c < 0x20 || c == 0x7F) << "control byte " << int(c) << " in the answer to " << ::testing::PrintToString(line);
  }
  EXPECT_TRUE(validUtf8(answer)) << ::testing::PrintToString(answer);
}

// The memory store, which can be told to refuse writes the way a full disk does.
class RefusingStore : public test::RecordingStore {
 public:
  // Switched by the test through a reference while the program owns the store.
  bool refuse = false;
  // The refusal comes first in the condition, so a refused write does not reach the memory store
  // and the old value can still be read.
  bool setInt(std::string_view key, int value) override { return !refuse && RecordingStore::setInt(key, value); }
  bool setFloat(std::string_view key, float value) override {
    return !refuse && RecordingStore::setFloat(key, value);
  }
  bool setString(std::string_view key, std::string_view value) override {
    return !refuse && RecordingStore::setString(key, value);
  }
  bool remove(std::string_view key) override { return !refuse && RecordingStore::remove(key); }
  // The drive puts this text after the colon in its "could not write" answer, which is how the
  // test knows that the store's own reason gets through.
  std::string lastError() const override { return refuse ? "database or disk is full" : ""; }
};

// Files may not grow past the limit while it lives; SIGXFSZ is ignored, so a write that would
// grow one fails with EFBIG as it does on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Done before the limit is lowered, because the default action of SIGXFSZ ends the process.
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Lowers the soft limit alone. The hard limit keeps its value, so the destructor can raise the
    // soft one again without privileges.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // Undone in reverse order: the limit is lifted while the signal is still ignored. Both
    // settings hold for the whole process, so the object should live no longer than the write
    // under test.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t oldHandler_;
};

// Runs a Program with a Drive on top and counts the frames the drive asks for. ask() is the usual
// way in: it wants an answer and checks its form. Tests that expect no answer call
// drive_->handle() directly. Tests may call start() again to get a program with other options.
class DriveProtocolTest : public ::testing::Test {
 protected:
  // The hunt scene (or the first of scenesDir) loaded and its first frame run, as scripts start.
  void start(const fs::path& dataDir = {}, const fs::path& scenesDir = {},
             const std::function<void(ProgramOptions&)>& adjust = {}) {
    // The drive was built on the program and goes first. Both are empty in SetUp, but hold the
    // earlier run when a test calls start() a second time.
    drive_.reset();
    program_.reset();
    // The game constants outlast a Program, so values from an earlier run would otherwise show up
    // in this one.
    test::resetGameConstants();
    ProgramOptions options;
    options.drive = true;
    // Without a data directory the store is kept in memory; giving one selects the store on disk,
    // which the full-disk test needs.
    options.memoryStore = dataDir.empty();
    options.dataDir = dataDir;
    options.scenesDir = scenesDir;
    options.scene = scenesDir.empty() ? "GamePlay Brackenfell" : "0";
    // Runs after the defaults are filled in, so a caller can override them, as the remote-server
    // test does with the scene.
    if (adjust) adjust(options);
    std::string error;
    program_ = Program::create(options, error);
    ASSERT_NE(program_, nullptr) << error;
    program_->log.setEcho(false);
    ASSERT_TRUE(program_->loadStartScene(error)) << error;
    drive_ = std::make_unique<Drive>(*program_, options.frameStep);
    // Takes the place of the drive's own way of advancing, so that every frame a command causes
    // passes through the counter.
    drive_->advance = [this] {
      ++frames_;
      program_->engine->frame(1.0 / 60.0);
    };
    ASSERT_EQ(ask("step"), "ok");
    // The first frame belongs to the start and is left out, so tests count from zero.
    frames_ = 0;
  }
  void SetUp() override { start(); }
  void TearDown() override { test::resetGameConstants(); }

  std::string ask(const std::string& line) {
    // handle() gives no value for a comment, a blank line or an answer still pending. Here that is
    // a failure, and the empty string returned makes the caller's comparison fail as well.
    std::optional<std::string> answer = drive_->handle(line);
    if (!answer) {
      ADD_FAILURE() << "no answer to " << ::testing::PrintToString(line);
      return "";
    }
    expectOneCleanLine(line, *answer);
    return *answer;
  }

  // Declared before drive_, so it is destroyed after it, the same order start() uses.
  std::unique_ptr<Program> program_;
  std::unique_ptr<Drive> drive_;
  long long frames_ = 0;
};

TEST_F(DriveProtocolTest, CommentAndBlankLinesGetNoAnswerWhateverFollows) {
  // Several of these hold a quote without its partner, which would be an error if the line were
  // split into words before the # was noticed. The NUL case gives its length of 3, as a plain
  // literal would end at the NUL.
  const std::string lines[] = {
      "# a \"quote",        "#",   "#\"",          "# \x1b[2J \xff\xfe", std::string("#\0\"", 3),
      "   # indented \"too", "",    "   ",          "\t\r",
  };
  for (const std::string& line : lines) {
    EXPECT_EQ(drive_->handle(line), std::nullopt) << ::testing::PrintToString(line);
  }
  // A line that only holds a # inside a word is a command.
  EXPECT_EQ(ask("get#"), "error unknown command \"get#\"");
}

// A line as sent and the whole answer it must get.
struct Echo {
  std::string line;
  std::string answer;
};

TEST_F(DriveProtocolTest, InputEchoedInAnAnswerIsJsonQuoted) {
  const Echo cases[] = {
      {"frob\x1b[2J", "error unknown command \"frob\\u001b[2J\""},
      {"\x1b", "error unknown command \"\\u001b\""},
      {"frob\x7f", "error unknown command \"frob\\u007f\""},
      {std::string("get /a\0b", 8), "error no object \"/a\\u0000b\""},
      {"get /caf\xff\xfe", "error no object \"/caf\xEF\xBF\xBD\xEF\xBF\xBD\""},
      // A broken sequence is replaced; a whole one is kept as it is.
      {"get /\xC3\xA9t\xC3", "error no object \"/\xC3\xA9t\xEF\xBF\xBD\""},
      {"get /a\"b\".c", "error no object \"/a\\\"b\\\"\""},
      {"get \"/a\\u0007\"", "error no object \"/a\\u0007\""},
      {"get \"/a\\ud800\"", "error \"\\\"/a\\\\ud800\\\"\" is not a JSON string"},
      {"set /Canvas.tag \"\\u001b\"", "error tag \"\\u001b\" is not declared"},
      {"get gameLevelManagerScript.leveObjSniper[\x01]",
       "error index \"\\u0001\" is not an integer in \"gameLevelManagerScript.leveObjSniper[\\u0001]\""},
      {"pref frob\x1b K", "error unknown pref operation \"frob\\u001b\""},
      {"run \x1b", "error \"\\u001b\" is not a number of seconds (0 or more)"},
      {"\"\"", "error the command is empty"},
  };
  for (const Echo& c : cases) EXPECT_EQ(ask(c.line), c.answer) << ::testing::PrintToString(c.line);
}

TEST_F(DriveProtocolTest, GameTextWithControlCharactersStaysOnOneLine) {
  // The escapes are decoded on the way in, so the object's name really holds a line break and an
  // ESC; reading the children has to encode them again.
  ASSERT_EQ(ask("set /Canvas/LevelCaption.name \"Cap\\ntion\\u001b\""), "ok");
  EXPECT_THAT(ask("get /Canvas.children"), HasSubstr("\"/Canvas/Cap\\ntion\\u001b\""));
  ASSERT_EQ(ask("pref sets K \"a\\r\\nb\\u0000\""), "ok");
  EXPECT_EQ(ask("pref gets K"), "ok \"a\\r\\nb\\u0000\"");
  // An error that names the object, as the game wrote it, is made one line too.
  ASSERT_EQ(ask("set /Canvas/SniperController.active true"), "ok");
  // A button that cannot be pressed makes the tap fail at a point where the error names the
  // object.
  ASSERT_EQ(ask("set /Canvas/SniperController/PauseButton.interactable false"), "ok");
  ASSERT_EQ(ask("set /Canvas/SniperController/PauseButton.name \"P\\nB\""), "ok");
  EXPECT_EQ(ask("tap /Canvas/SniperController/P\nB"), "error the button of /Canvas/SniperController/P\\u000aB is not interactable");
}

TEST_F(DriveProtocolTest, RandomBytesAlwaysGetOneCleanLine) {
  // A fixed seed: the standard defines the sequence of mt19937, so a failing line comes back on
  // the next run.
  std::mt19937 random(7);
  const std::string starts[] = {"", "get ", "set /Canvas.name ", "call GameConstants.setCash ", "tap ", "pref sets K "};
  for (int i = 0; i < 400; ++i) {
    // Takes the six beginnings in turn, so the 400 lines give each of them 66 or 67 tries and the
    // random bytes reach the argument parsers as well as the command lookup.
    std::string line = starts[i % std::size(starts)];
    int n = 1 + static_cast<int>(random() % 40);
    for (int k = 0; k < n; ++k) {
      char c = static_cast<char>(random() % 256);
      // A line break separates commands, so a line of the protocol cannot contain one.
      line += c == '\n' ? ' ' : c;
    }
    std::optional<std::string> answer = drive_->handle(line);
    // Works out independently whether the line is blank or a comment. The npos test must come
    // first, since the next condition indexes with this position.
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') {
      EXPECT_EQ(answer, std::nullopt);
      continue;
    }
    ASSERT_TRUE(answer) << ::testing::PrintToString(line);
    expectOneCleanLine(line, *answer);
  }
}

// nested(3) is "[[[1]]]"; with closed set to false the right-hand brackets are left off.
std::string nested(int depth, const std::string& inner = "1", bool closed = true) {
  return std::string(depth, '[') + inner + (closed ? std::string(depth, ']') : "");
}

TEST_F(DriveProtocolTest, ValuesNestMostSixtyFourLevelsDeep) {
  // With nested(65) the first 64 brackets are allowed, and the one at character 65 is where the
  // parser stops. The longer values fail at the same place.
  const std::string tooDeep = "a list nested deeper than 64 levels (at character 65 of the value)";
  // 60,000 levels: a 120 KB line, refused without going down all of them.
  for (const std::string& value : {nested(60000), nested(60000, "", false), nested(65), nested(65, "\"x\",[]")}) {
    // Traces the length, since the text itself may be 120 KB.
    SCOPED_TRACE(value.size());
    // A value can arrive through set, call and until. All three must stop at the same depth, and
    // the call adds which argument it was.
    EXPECT_EQ(ask("set GameConstants.levelSelected " + value), "error " + tooDeep);
    EXPECT_EQ(ask("call GameConstants.setCash " + value), "error argument 1: " + tooDeep);
    EXPECT_EQ(ask("until GameConstants.levelSelected " + value), "error " + tooDeep);
  }
  // 64 levels are a value; it is only of the wrong type here.
  EXPECT_THAT(ask("set GameConstants.levelSelected " + nested(64)),
              StartsWith("error levelSelected: expected an integer, got list [[[["));
  // With a time-out of 0 s the value is compared and the command gives up without a frame, which
  // the frame count below relies on.
  EXPECT_EQ(ask("until GameConstants.levelSelected " + nested(64) + " 0"),
            "error timed out after 0 s: \"GameConstants.levelSelected\" is 0, not " + nested(64));
  // None of the refused writes above may have changed the value.
  EXPECT_EQ(ask("get GameConstants.levelSelected"), "ok 0");
  EXPECT_EQ(frames_, 0);
}

// A command and its full answer. Rows are run in order and may depend on what the rows before them
// did.
struct Exchange {
  std::string command;
  std::string answer;
};

// The members of the engine's audio, animation, navigation and damage components, on a scene of
// their own. (The scripts cover those of objects, UI parts, components and cameras on the hunt.)
TEST_F(DriveProtocolTest, EngineComponentsAnswerTheirMembers) {
  test::TempDir scenes;
  // The build list gives the scene its index; start() loads scene "0" when it is given a scenes
  // directory.
  scenes.write("build.json", R"({"scenes": [{"name": "Members", "file": "members.json"}]})");
  scenes.write("members.json", R"({"name": "Members", "objects": [
    {"name": "Radio", "components": [{"type": "AudioSource", "volume": 0.5, "pitch": 2}]},
    {"name": "Deer", "components": [
      {"type": "Animator", "rig": "deer", "parameters": ["int anim = 2", "bool DeathCheck", "float speed", "trigger jump"],
       "states": ["Idle", "Walk"], "transitions": ["Idle -> Walk when anim == 1 over 0"]},
      {"type": "DamageManager", "hitPoints": 30}]},
    {"name": "Walker", "components": [{"type": "Animation", "rig": "deer", "clips": ["Walk", "Run"], "clip": "Walk"},
                                      {"type": "NavAgent", "speed": 3.5, "acceleration": 8}]}
  ]})");
  // Replaces the hunt scene that SetUp loaded; `scenes` lives to the end of the test, longer than
  // any command here needs its files.
  start({}, scenes.path());
  // Later rows read what earlier ones set. The Animator starts with anim at 2, so it stays in Idle
  // until a row sets anim to 1; the transition takes no time, and `until` sees Walk after one
  // frame, 1/60 s. Damage of 40 against 30 hit points raises the hit flag, and a step is run
  // before dead is read. Rows that expect an error are followed by a read where the old value
  // matters, as with speed, still 1.5.
  const Exchange table[] = {
      // Audio source: volume and pitch, on the part and on its object.
      {"get /Radio.volume", "ok 0.5"},
      {"get /Radio:AudioSource.pitch", "ok 2"},
      {"set /Radio.volume 0.25", "ok"},
      {"get /Radio:AudioSource.volume", "ok 0.25"},
      // Animator: its parameters as params.NAME, read and written in their own kinds.
      {"get /Deer.params.anim", "ok 2"},
      {"get /Deer:Animator.params.DeathCheck", "ok false"},
      {"get /Deer.params.speed", "ok 0"},
      {"set /Deer.params.speed 1.5", "ok"},
      {"get /Deer:Animator.params.speed", "ok 1.5"},
      {"set /Deer:Animator.params.jump true", "ok"},
      {"get /Deer.params.jump", "ok true"},
      {"get Animator.state", "ok \"Idle\""},
      {"set /Deer.params.anim 1", "ok"},
      {"until /Deer:Animator.state \"Walk\" 1", "ok 0.016666666666666666"},
      {"get /Deer.params.nope", "error /Deer:Animator has no parameter \"nope\" (it has anim, DeathCheck, speed, jump)"},
      {"get /Deer.params", "error params is followed by a parameter's name: params.NAME (it has anim, DeathCheck, speed, jump)"},
      {"get /Deer.params[0]", "error params is followed by a parameter's name: params.NAME"},
      {"set /Deer.params.anim true", "error params.anim is an int: expected an integer"},
      {"set /Deer.params.DeathCheck 1", "error params.DeathCheck is a bool: expected true or false"},
      {"set /Deer.params.speed 1e300", "error params.speed: 1e+300 is out of the float range (-3.4028235e+38 to 3.4028235e+38)"},
      {"set /Deer.params.nope 1", "error /Deer:Animator has no parameter \"nope\" (it has anim, DeathCheck, speed, jump)"},
      {"set /Deer:Animator.params 1", "error params cannot be set; set params.NAME"},
      {"set /Deer.params 1", "error params cannot be set; set params.NAME"},
      {"get /Deer.params.speed", "ok 1.5"},
      // Clip-list animation: the clip it last cross-faded to.
      {"get /Walker.clip", "ok \"Walk\""},
      {"call /Walker:Animation.CrossFade \"Run\"", "ok"},
      {"get /Walker:Animation.clip", "ok \"Run\""},
      // Navigation agent: enabled, speed, acceleration and destination (here with no surface to walk).
      {"get /Walker:NavAgent.enabled", "ok true"},
      {"get /Walker.speed", "ok 3.5"},
      {"set /Walker:NavAgent.speed 2", "ok"},
      {"get /Walker:NavAgent.speed", "ok 2"},
      {"get /Walker:NavAgent.acceleration", "ok 8"},
      {"set /Walker:NavAgent.enabled false", "ok"},
      {"get /Walker:NavAgent.enabled", "ok false"},
      {"get /Walker:NavAgent.destination", "ok [0,0,0]"},
      // Damage receiver: hit points, and the dead and hit flags, which read but do not write.
      {"get /Deer.hitPoints", "ok 30"},
      {"get /Deer:DamageManager.dead", "ok false"},
      {"get /Deer:DamageManager.hit", "ok false"},
      {"call /Deer:DamageManager.ApplyDamage 40 [0,0,0] 10 0", "ok"},
      {"get /Deer.hit", "ok true"},
      {"step", "ok"},
      {"get /Deer:DamageManager.dead", "ok true"},
      {"set /Deer:DamageManager.dead false", "error dead is private and cannot be set"},
      {"set /Deer.hitPoints 100", "ok"},
      {"get /Deer:DamageManager.hitPoints", "ok 100"},
  };
  for (const Exchange& e : table) EXPECT_EQ(ask(e.command), e.answer) << e.command;
  // Refused commands answer the client and leave nothing in the game's log.
  EXPECT_EQ(ask("log"), "ok []");
}

// A write, the error it gets from a refusing store, and a read whose answer must stay the same.
struct Write {
  std::string command;
  std::string refused;
  std::string check;  // a read that shows nothing changed
  std::string before;
};

TEST_F(DriveProtocolTest, AStoreWriteThatDoesNotTakeAnswersAnError) {
  auto store = std::make_unique<RefusingStore>();
  // Taken before the store is moved away. Moving the unique_ptr passes on the pointer, not the
  // object, so the reference stays good while the program owns the store.
  RefusingStore& refusing = *store;
  // Written while the store still accepts writes, to give the delete case something to keep.
  ASSERT_TRUE(store->setInt("Kept", 7));
  program_->replaceStore(std::move(store));
  const Write cases[] = {
      {"pref set Cash 5", "error could not write \"Cash\": database or disk is full", "pref has Cash", "ok false"},
      {"pref setf Level 1.5", "error could not write \"Level\": database or disk is full", "pref has Level", "ok false"},
      {"pref sets Name \"five\"", "error could not write \"Name\": database or disk is full", "pref has Name", "ok false"},
      {"pref del Kept", "error could not delete \"Kept\": database or disk is full", "pref get Kept", "ok 7"},
  };
  for (const Write& c : cases) {
    refusing.refuse = true;
    EXPECT_EQ(ask(c.command), c.refused);
    EXPECT_EQ(ask(c.check), c.before) << c.command;
    refusing.refuse = false;
    EXPECT_EQ(ask(c.command), "ok");
    // The same command, once allowed, must change what the check reads; otherwise the unchanged
    // value above would prove nothing.
    EXPECT_NE(ask(c.check), c.before) << c.command;
  }
}

TEST_F(DriveProtocolTest, AFullDiskIsReportedWithTheStoresReason) {
  test::TempDir tmp;
  // A data directory selects the store on disk, since the memory store has no file to limit.
  start(tmp.path() / "data");
  ASSERT_EQ(ask("pref sets Save \"small\""), "ok");
  // Two mebibytes against a limit of 512 KiB: the value cannot fit, however the store lays out its
  // file.
  const std::string big = "pref sets Save \"" + std::string(2 * 1024 * 1024, 'y') + "\"";
  {
    // The inner block ends the limit before the last command. The small value was written earlier
    // and must still be readable while the limit holds.
    FileSizeLimit limit(512 * 1024);
    EXPECT_EQ(ask(big), "error could not write \"Save\": database or disk is full");
    EXPECT_EQ(ask("pref gets Save"), "ok \"small\"");
  }
  // One failed write must not leave the store unusable: with room again, the next one succeeds.
  EXPECT_EQ(ask("pref set After 1"), "ok");
}

// A command and the number of engine frames it must cause.
struct Frames {
  std::string command;
  long long frames;
};

// The consent scene fetches the remote switches in its first frame, here from a server that takes
// the connection and never answers: frames go on while the fetch waits, and it fails after its
// read time-out with the switch as it was.
TEST_F(DriveProtocolTest, ARemoteServerThatNeverAnswersHoldsUpNoFrame) {
  test::SilentServer silent;
  test::TempDir data;
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before start() reads it.
  std::ofstream(data.path() / "settings.json")
      << R"({"remoteConfig.readTimeoutSeconds": 3, "remoteConfig.totalTimeoutSeconds": 4})";
  start(data.path(), {}, [&](ProgramOptions& o) {
    // Applied after the defaults, so this replaces the hunt scene with the first one in the build
    // list.
    o.scene = "0";
    o.remoteConfig = silent.url();
  });
  ASSERT_EQ(ask("pref set RemoteConfigCheck 1"), "ok");
  ask("log");
  EXPECT_EQ(ask("step 100"), "ok");
  // The count shows that the frames really ran while the request was open, rather than being put
  // off until it ended.
  EXPECT_EQ(frames_, 100);
  std::string waiting = ask("log");
  EXPECT_THAT(waiting, Not(HasSubstr("Fetch encountered an error."))) << "the fetch was still waiting";
  // Twenty seconds leave ample room for the three-second read time-out, so an error from sync
  // itself would mean that the fetch did not end.
  EXPECT_EQ(ask("sync 20"), "ok");
  std::string ended = ask("log");
  EXPECT_THAT(ended, HasSubstr("Fetch encountered an error."));
  EXPECT_THAT(ended, HasSubstr("Fetch failed for unknown reason"));
  EXPECT_EQ(ask("pref get RemoteConfigCheck"), "ok 1");
}

// Where nothing may block (the browser's page), `sync` leaves its answer pending and each poll
// looks again: the frame moves only once the background work is in, or the time is up.
TEST_F(DriveProtocolTest, ASyncThatMustNotBlockAnswersWhenAPollFindsTheWorkDone) {
  drive_->waitsOnEventLoop = true;
  Engine& engine = *program_->engine;
  // The test stands in for the background work: it opens a task by hand and decides with
  // endBackgroundTask() when it is done.
  engine.beginBackgroundTask();
  // No value here means "not yet" rather than "a comment", and pending() tells the two apart.
  // ask() would report it as a failure.
  EXPECT_EQ(drive_->handle("sync 60"), std::nullopt);
  EXPECT_TRUE(drive_->pending());
  EXPECT_EQ(drive_->pollPending(), std::nullopt);
  EXPECT_EQ(frames_, 0) << "no frame while the work is out";
  engine.endBackgroundTask();
  EXPECT_EQ(drive_->pollPending(), "ok");
  EXPECT_EQ(frames_, 1);
  EXPECT_FALSE(drive_->pending());
  EXPECT_EQ(drive_->pollPending(), std::nullopt) << "one answer only";

  engine.beginBackgroundTask();
  // With 0 s the time is already up at the first poll. The error names the one task still open,
  // and no frame is run, so the count stays at 1.
  EXPECT_EQ(drive_->handle("sync 0"), std::nullopt);
  EXPECT_EQ(drive_->pollPending(), "error 1 background task(s) still running after 0 s");
  EXPECT_EQ(frames_, 1);
  // Closes the task opened by hand, so that the count is back to zero.
  engine.endBackgroundTask();
  // What is refused at once is answered at once.
  EXPECT_EQ(ask("sync 1e300"), "error \"1e300\" s is past the limit of 3600 s for sync");
  EXPECT_FALSE(drive_->pending());
}

TEST_F(DriveProtocolTest, RunAdvancesItsSecondsInFramesRoundedUp) {
  // At 60 frames a second, 1.505 s is 90.3 frames and becomes 91. 0.01666667 s is 1.0000002
  // frames, within the tolerance, so 1; 0.0166667 s is 1.000002 frames, just outside it, so 2.
  const Frames cases[] = {
      {"run 0.01", 1},   {"run 1.505", 91},     {"run 1", 60},         {"run 0", 0},        {"run 2.5", 150},
      // Within a millionth of a frame over a whole number is that number; more is one frame more.
      {"run 0.0166666", 1}, {"run 0.01666667", 1}, {"run 0.0166667", 2}, {"run 0.03333334", 2}, {"run 0.017", 2},
      {"step", 1},       {"step 0", 0},         {"step 7", 7},
  };
  for (const Frames& c : cases) {
    frames_ = 0;
    EXPECT_EQ(ask(c.command), "ok");
    EXPECT_EQ(frames_, c.frames) << c.command;
  }
}

TEST_F(DriveProtocolTest, NoCommandAdvancesPastTheFrameLimit) {
  // Lowered so that the limit can be reached in a short test.
  drive_->frameLimit = 100;
  // 1.6666 s is 99.996 frames, rounded up to 100 and allowed; 1.68 s is 100.8, so 101 and refused.
  // A command past the limit is refused whole, with 0 frames, not cut to 100. levelSelected stays
  // 0, so the allowed `until` uses up all its time.
  const Frames cases[] = {
      {"step 100", 100},
      {"step 101", 0},
      {"run 1.6666", 100},
      {"run 1.68", 0},
      {"until GameConstants.levelSelected 1 1.6666", 100},
      {"until GameConstants.levelSelected 1 1.68", 0},
  };
  for (const Frames& c : cases) {
    frames_ = 0;
    std::string answer = ask(c.command);
    EXPECT_EQ(frames_, c.frames) << c.command << " -> " << answer;
    if (c.frames == 0) {
      EXPECT_THAT(answer, HasSubstr("past the limit of 100 frames a command"));
    }
  }
}

TEST(DriveStart, AStartSceneIndexPastTheRangeIsRefused) {
  test::TempDir tmp;
  // The first is too large for 32 bits, and the second is 2 to the power 64, which would wrap to 0
  // in unsigned 64-bit arithmetic and pass for the first scene.
  for (const char* scene : {"99999999999", "18446744073709551616", "3", "-1"}) {
    SCOPED_TRACE(scene);
    fs::path out = tmp.path() / "out", err = tmp.path() / "err";
    // Runs the real program through the shell. Standard input is /dev/null, so a start that was
    // wrongly accepted would find no commands and could not wait for one.
    std::string command = std::string(BF_GAME_BINARY) + " --drive --data-dir " + (tmp.path() / "data").string() +
                          " --scene " + scene + " </dev/null >" + out.string() + " 2>" + err.string();
    int status = std::system(command.c_str());
    // The exit status has a meaning only if the process ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::stringstream o, e;
    o << std::ifstream(out).rdbuf();
    e << std::ifstream(err).rdbuf();
    // Standard output is where the answers go, so the refusal must be on standard error alone.
    EXPECT_EQ(o.str(), "");
    EXPECT_THAT(e.str(), HasSubstr(std::string("--scene ") + scene + ": no scene with that build index"));
  }
}

// The answers of the game in drive mode with the window (offscreen) to a script, one a line.
std::vector<std::string> driveWithWindow(const fs::path& dir, const std::vector<std::string>& script) {
  // The lambda joins the lines and is called on the spot. The temporary stream closes with this
  // statement, so the script is complete before the game reads it.
  std::ofstream(dir / "script") << [&] {
    std::string all;
    for (const std::string& line : script) all += line + "\n";
    return all;
  }();
  // SDL's offscreen video and dummy audio drivers let the window exist on a machine without a
  // display or a sound device.
  std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(BF_GAME_BINARY) +
                        " --drive --window --data-dir " + (dir / "data").string() + " <" + (dir / "script").string() +
                        " >" + (dir / "answers").string() + " 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::vector<std::string> answers;
  std::ifstream in(dir / "answers");
  for (std::string line; std::getline(in, line);) answers.push_back(line);
  return answers;
}

// A screenshot that cannot be taken is refused before the frame moves, and leaves no file.
TEST(DriveWindow, ARefusedScreenshotChangesNothing) {
  test::TempDir tmp;
  const fs::path shots = tmp.path() / "shots";
  fs::create_directories(shots / "folder");
  struct Case {
    std::string file;
    std::string answer;
  };
  const Case refused[] = {
      {"\"\"", "error screenshot needs a file name"},
      {(shots / "missing" / "a.png").string(),
       "error cannot write the screenshot to \"" + (shots / "missing" / "a.png").string() + "\": No such file or directory"},
      {(shots / "folder").string(), "error cannot write the screenshot to \"" + (shots / "folder").string() + "\": it is a directory"},
  };
  // Each screenshot is followed by `time`, so a frame that slipped through shows up next to the
  // command that caused it.
  std::vector<std::string> script = {"time"};
  for (const Case& c : refused) script.insert(script.end(), {"screenshot " + c.file, "time"});
  script.insert(script.end(), {"screenshot " + (shots / "frame.png").string(), "time"});
  std::vector<std::string> answers = driveWithWindow(tmp.path(), script);
  // One answer a line: 1 + 3 * 2 + 2 = 9. The indexes below depend on this.
  ASSERT_EQ(answers.size(), script.size()) << ::testing::PrintToString(answers);
  const std::string before = answers[0];
  // Case i has its refusal at 1 + 2i and its time at 2 + 2i; for i = 1 these are answers 3 and 4.
  for (size_t i = 0; i < std::size(refused); ++i) {
    EXPECT_EQ(answers[1 + 2 * i], refused[i].answer);
    EXPECT_EQ(answers[2 + 2 * i], before) << "a refused screenshot moved the game on";
  }
  EXPECT_EQ(answers[answers.size() - 2], "ok");
  EXPECT_EQ(answers.back(), "ok 1 0.016666666666666666 0.016666666666666666") << "one frame for the picture";
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(shots)) files.push_back(entry.path().filename().string());
  // A directory is listed in no particular order, so the names are sorted before comparing.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"folder", "frame.png"})) << "no half-written file is left";
  std::ifstream png(shots / "frame.png", std::ios::binary);
  char magic[8] = {};
  png.read(magic, 8);
  // A PNG file begins with the byte 0x89 followed by the letters PNG, hence the offset of one.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

}  // namespace
}  // namespace bf

// --- The screen: --size, --safe-area and `screen W H` ------------------------------------------
namespace bf {
namespace {

TEST(DriveStart, AScreenOptionThatIsNoneIsRefusedBeforeAnythingOpens) {
  test::TempDir tmp;
  struct Case {
    std::string options;
    std::string message;
  };
  // The safe-area cases with numbers: 500 on either side of 1280 leaves 280, less than the
  // quarter, 320; 300 off a height of 360 leaves 60, less than 90. The first of them also shows
  // that the screen is 1280x720 when no --size is given.
  const Case cases[] = {
      {"--size 2400", "--size: the screen size \"2400\" is not WIDTHxHEIGHT in pixels (as 2400x1080)"},
      {"--size 2400x", "--size: the screen size \"2400x\" is not WIDTHxHEIGHT"},
      {"--size -5x720", "--size: the screen size \"-5x720\" is not WIDTHxHEIGHT"},
      {"--size 1280.5x720", "--size: the screen size \"1280.5x720\" is not WIDTHxHEIGHT"},
      {"--size 8x720", "--size: the screen size \"8x720\" is out of range: each side from 16 to 16384 pixels"},
      {"--size 99999x720", "--size: the screen size \"99999x720\" is out of range"},
      {"--safe-area 80,0,0", "--safe-area: the safe area \"80,0,0\" is not four whole pixel counts LEFT,TOP,RIGHT,BOTTOM"},
      {"--safe-area 80,0,0,0,0", "--safe-area: the safe area \"80,0,0,0,0\" is not four whole pixel counts"},
      {"--safe-area -1,0,0,0", "--safe-area: the safe area \"-1,0,0,0\" is not four whole pixel counts"},
      {"--safe-area 500,0,500,0", "--safe-area: the safe area 500,0,500,0 leaves less than a quarter of a 1280x720 screen"},
      {"--size 640x360 --safe-area 0,0,0,300", "--safe-area: the safe area 0,0,0,300 leaves less than a quarter of a 640x360"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const fs::path data = tmp.path() / "data", out = tmp.path() / "out", err = tmp.path() / "err";
    std::string command = std::string(BF_GAME_BINARY) + " --drive --data-dir " + data.string() + " " + c.options +
                          " </dev/null >" + out.string() + " 2>" + err.string();
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    // A malformed option ends with status 2, while a scene index that does not exist ends with 1.
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::stringstream o, e;
    o << std::ifstream(out).rdbuf();
    e << std::ifstream(err).rdbuf();
    EXPECT_EQ(o.str(), "");
    EXPECT_THAT(e.str(), HasSubstr("brackenfell: " + c.message));
    // The data directory is not created beforehand, so finding it would mean that the program had
    // begun to open its store before it judged the options.
    EXPECT_FALSE(fs::exists(data)) << "nothing made for a refused start";
  }
}

// Width and height of a PNG file, from its header.
std::pair<int, int> pngSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Zeroed, so a missing or short file gives sizes that cannot match and the comparison fails.
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  // PNG stores its numbers with the high byte first. After the 8-byte signature and the 8 bytes of
  // length and type that open the header chunk, the width is at 16 and the height at 20; the bytes
  // 0, 0, 2, 128 make 2 * 256 + 128 = 640.
  auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
  return {be(16), be(20)};
}

TEST(DriveWindow, TheWindowTakesTheSizeItIsStartedWithAndTheSizeItIsTurnedTo) {
  test::TempDir tmp;
  const fs::path a = tmp.path() / "a.png", b = tmp.path() / "b.png", c = tmp.path() / "c.png";
  // Ten commands, so ten answers: the pictures are at 0, 2 and 8, the sizes at 1 and 4 to 7, and
  // the two reads of the turn-your-phone screen at 3 and 9.
  std::ofstream(tmp.path() / "script") << "screenshot " << a.string() << "\nscreen 360 640\nscreenshot " << b.string()
                                       << "\nget /TurnYourPhone/Screen.activeInHierarchy\nscreen 0 640\nscreen 720 "
                                          "300\nscreen 640 50\nscreen 960 400\nscreenshot "
                                       << c.string() << "\nget /TurnYourPhone/Screen.activeInHierarchy\n";
  std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(BF_GAME_BINARY) +
                        " --drive --window --size 640x360 --safe-area 0,0,0,40 --data-dir " +
                        (tmp.path() / "data").string() + " <" + (tmp.path() / "script").string() + " >" +
                        (tmp.path() / "answers").string() + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::vector<std::string> answers;
  std::ifstream in(tmp.path() / "answers");
  for (std::string line; std::getline(in, line);) answers.push_back(line);
  ASSERT_EQ(answers.size(), 10u) << ::testing::PrintToString(answers);
  EXPECT_EQ(answers[0], "ok");
  EXPECT_EQ(answers[1], "ok");
  EXPECT_EQ(answers[3], "ok true") << "upright: the turn-your-phone screen";
  EXPECT_EQ(answers[4], "error screen \"0\" \"640\": each side is a whole number of pixels from 16 to 16384");
  EXPECT_EQ(answers[5], "ok") << "40 of 300 pixels is room enough";
  // 50 - 40 leaves 10 pixels of height, less than the quarter, 12.5. At 720x300 the same margin
  // leaves 260 and is accepted.
  EXPECT_EQ(answers[6], "error the safe area 0,0,0,40 leaves less than a quarter of a 640x50 screen");
  EXPECT_EQ(answers[9], "ok false") << "turned back";
  EXPECT_EQ(pngSize(a), std::make_pair(640, 360));
  EXPECT_EQ(pngSize(b), std::make_pair(360, 640));
  // The last picture has the size of the last accepted command; the refused sizes before it left
  // no trace.
  EXPECT_EQ(pngSize(c), std::make_pair(960, 400));
}

}  // namespace
}  // namespace bf
