// The game's settings: the shipped defaults under the player's own file, typed getters, atomic
// writes, and a damaged player's file set aside with one error line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/services/remote_config.h"
#include "platform/services/settings.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Json = nlohmann::json;

// Reads in binary mode so the bytes compare exactly, which the damaged-file cases rely on. A file
// that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Names of the files in a directory, sorted.
std::vector<std::string> listDir(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // directory_iterator promises no order, so the lists could not be compared without this.
  std::sort(names.begin(), names.end());
  return names;
}

// Each test gets its own temporary directory with a shipped file in it and no player's file.
// load() reads whatever the two path members hold at that moment, so a test redirects it by
// assigning shipped or player first.
class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() {
    log.setEcho(false);
    shipped = dir.write("game/settings.json", R"({
      "ads.bannerUnit": "unit-1",
      "look.sensitivity": 1.5,
      "look.invert": false,
      "sound.music": true,
      "count": 3
    })");
    // Only the path is set here; neither the file nor its data directory exists until a test or
    // set() writes it. Tests that write "data/settings.json" through dir reach this same file.
    player = dir.path() / "data" / "settings.json";
  }
  bf::Settings load() { return bf::Settings::load(shipped, player, log); }
  // Drains the log and keeps the error lines. Taking empties it, so each call reports only what
  // was logged since the last one; a test that loads twice depends on that.
  std::vector<bf::LogLine> errors() {
    std::vector<bf::LogLine> out;
    for (auto& l : log.take()) {
      if (l.level == bf::LogLevel::Error) out.push_back(l);
    }
    return out;
  }

  bf::test::TempDir dir;
  bf::Log log;
  fs::path shipped;
  fs::path player;
};

TEST_F(SettingsTest, ThePlayersValuesOverTheShippedOnesWithTypedFallbacks) {
  // One key of each kind: a valid override, a value of the wrong type, and a key the shipped file
  // does not have.
  dir.write("data/settings.json", R"({"look.invert": true, "count": "many", "new.key": [1, 2]})");
  bf::Settings s = load();
  auto errs = errors();
  ASSERT_EQ(errs.size(), 1u) << "the mistyped value is named once";
  EXPECT_THAT(errs[0].text, HasSubstr(player.string()));
  EXPECT_THAT(errs[0].text, HasSubstr("count (a string where the shipped value is a number)"));

  // The fallbacks passed here differ from the expected values, so a getter that merely returned
  // its fallback would fail.
  EXPECT_TRUE(s.getBool("look.invert", false)) << "the player's value";
  EXPECT_TRUE(s.getBool("sound.music", false)) << "the shipped value";
  EXPECT_EQ(s.getInt("count", 0), 3)
      << "a player's value of the wrong type gives way to the shipped one";
  EXPECT_EQ(s.getString("ads.bannerUnit", ""), "unit-1");
  EXPECT_EQ(s.getDouble("look.sensitivity", 0), 1.5);
  // The stored 1.5 is neither truncated to 1 nor rounded to 2: the caller's fallback comes back.
  EXPECT_EQ(s.getInt("look.sensitivity", 7), 7) << "not a whole number";
  EXPECT_EQ(s.getString("missing", "fallback"), "fallback");
  EXPECT_EQ(s.getBool("ads.bannerUnit", true), true) << "a string is not a boolean";
  EXPECT_EQ(s.getJson("new.key"), Json::parse("[1,2]")) << "keys the shipped file lacks are kept";
  EXPECT_EQ(s.find("missing"), nullptr);
}

// Numbers are checked against their setting's range as they are read, as types are: a value
// outside it gives way to the shipped one (a time-out of 1e10 s used to overflow its conversion
// and fail every fetch at once), named in the one error line.
TEST_F(SettingsTest, NumbersOutsideTheirRangeGiveWayToTheShippedValues) {
  // Replaces the fixture's shipped file, so every key in the cases below has a valid shipped value
  // to fall back to.
  dir.write("game/settings.json", R"({"remoteConfig.connectTimeoutSeconds": 5, "remoteConfig.readTimeoutSeconds": 10,
      "remoteConfig.totalTimeoutSeconds": 20, "remoteConfig.maxBytes": 65536, "ads.latencySeconds": 1,
      "ads.fillRate": 1, "input.lookSensitivity": 0.12})");
  struct Case {
    const char* key;
    const char* value;  // the player's, as written in the file
    double shipped;
  };
  const Case cases[] = {
      {"remoteConfig.totalTimeoutSeconds", "1e10", 20},  {"remoteConfig.readTimeoutSeconds", "1e300", 10},
      {"remoteConfig.connectTimeoutSeconds", "0", 5},    {"remoteConfig.maxBytes", "-1", 65536},
      {"ads.fillRate", "1.5", 1},                        {"ads.latencySeconds", "-0.5", 1},
      {"input.lookSensitivity", "1000", 0.12},
  };
  std::string file = "{";
  // The values are spliced in unquoted so that they parse as JSON numbers. The text is one
  // character long only before the first entry, which therefore gets no comma:
  // {"remoteConfig.totalTimeoutSeconds": 1e10, "remoteConfig.readTimeoutSeconds": 1e300, and so
  // on.
  for (const Case& c : cases) file += std::string(file.size() > 1 ? ", " : "") + "\"" + c.key + "\": " + c.value;
  dir.write("data/settings.json", file + "}");
  bf::Settings s = load();
  auto errs = errors();
  // Seven bad values still make a single line, which must name each of them.
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_THAT(errs[0].text, HasSubstr("settings: " + player.string() + ": using the shipped values for "));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // No case ships -7, so getting it back would mean the shipped value was dropped along with the
    // player's.
    EXPECT_EQ(s.getDouble(c.key, -7), c.shipped);
    EXPECT_THAT(errs[0].text, HasSubstr(std::string(c.key) + " ("));
  }
  EXPECT_THAT(errs[0].text, HasSubstr("remoteConfig.totalTimeoutSeconds (10000000000.0, outside 0.1 to 600)"));
  EXPECT_EQ(s.getInt("remoteConfig.maxBytes", 7), 65536);

  // Within range the player's value holds; with no shipped value an outside one leaves the fallback.
  dir.write("data/settings.json", R"({"remoteConfig.totalTimeoutSeconds": 600, "ads.fillRate": 0})");
  bf::Settings edges = load();
  EXPECT_TRUE(errors().empty());
  // The limits themselves are allowed: 600 is the top of 0.1 to 600, and a fill rate of 0 is
  // accepted too.
  EXPECT_EQ(edges.getDouble("remoteConfig.totalTimeoutSeconds", -7), 600);
  EXPECT_EQ(edges.getDouble("ads.fillRate", -7), 0);
  dir.write("game/settings.json", "{}");
  dir.write("data/settings.json", R"({"ads.latencySeconds": 1e9})");
  EXPECT_EQ(load().getDouble("ads.latencySeconds", 1.25), 1.25);
}

TEST_F(SettingsTest, SetWritesThePlayersFileAtomicallyAndSurvivesAReload) {
  {
    // The inner scope ends this object before the reload, so the later values can only come from
    // the file.
    bf::Settings s = load();
    EXPECT_TRUE(errors().empty()) << "no player's file yet is no error";
    std::string error;
    ASSERT_TRUE(s.set("look.sensitivity", 2.25, &error)) << error;
    ASSERT_TRUE(s.set("look.invert", true, &error)) << error;
    EXPECT_EQ(s.getDouble("look.sensitivity", 0), 2.25);
    // Nothing has created the data directory before this point, so set() must have made it.
    EXPECT_EQ(listDir(player.parent_path()), (std::vector<std::string>{"settings.json"}))
        << "no temporary left";
    // Compared as parsed JSON, so key order and spacing in the file do not matter.
    EXPECT_EQ(Json::parse(readFile(player)),
              Json::parse(R"({"look.sensitivity": 2.25, "look.invert": true})"))
        << "only what the player changed";
  }
  bf::Settings again = load();
  EXPECT_EQ(again.getDouble("look.sensitivity", 0), 2.25);
  EXPECT_TRUE(again.getBool("look.invert", false));
  // Removes the player's entry from memory and from the file. The fallback of true below shows
  // that the false comes from the shipped file.
  ASSERT_TRUE(again.unset("look.invert"));
  EXPECT_FALSE(again.getBool("look.invert", true)) << "the shipped value applies again";
  EXPECT_EQ(Json::parse(readFile(player)), Json::parse(R"({"look.sensitivity": 2.25})"));
}

TEST_F(SettingsTest, AFailedWriteChangesNothingAndSaysWhy) {
  dir.write("blocker", "a file where the data directory should be");
  // The parent of this path is a regular file, so the directory cannot be created and the write
  // must fail.
  player = dir.path() / "blocker" / "settings.json";
  bf::Settings s = load();
  std::string error;
  EXPECT_FALSE(s.set("look.invert", true, &error));
  EXPECT_THAT(error, HasSubstr("blocker"));
  EXPECT_FALSE(s.getBool("look.invert", true)) << "memory keeps the old value";
  // One line in all: loading from this path logged nothing, and the failed set() logged the same
  // text it returned.
  auto errs = errors();
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_EQ(errs[0].text, error);

  // A default-constructed object has no file to write to, so set() fails and the value is not kept
  // in memory either.
  bf::Settings none;
  EXPECT_FALSE(none.set("a", 1));
  EXPECT_EQ(none.getInt("a", 9), 9);
}

TEST_F(SettingsTest, ADamagedPlayersFileFallsBackWithOneLineAndIsKeptAside) {
  struct Case {
    const char* name;
    std::string content;  // written as the player's file; "<dir>" makes it a directory
    std::string why;
  };
  // The binary case passes its length because the text begins with a zero byte and would otherwise
  // end up empty. The array is valid JSON, so it is refused for its shape and not by the parser.
  std::vector<Case> cases = {
      {"not JSON", R"({"look.invert": tru)", "not JSON"},
      {"cut short", R"({"look.invert": true,)", "parse error at line 1"},
      {"empty", "", "not JSON"},
      {"an array", R"([true, false])", "expected a JSON object of settings, found array"},
      {"binary", std::string("\0\xff\xfe\x01", 4), "not JSON"},
      {"a directory", "<dir>", "it is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so the counts below see only that case's files.
    bf::test::TempDir data;
    player = data.path() / "settings.json";
    if (c.content == "<dir>") {
      fs::create_directories(player / "inside");
    } else {
      data.write("settings.json", c.content);
    }
    bf::Settings s = load();
    auto errs = errors();
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_THAT(errs[0].text, HasSubstr(player.string()));
    EXPECT_THAT(errs[0].text, HasSubstr(c.why));
    EXPECT_FALSE(s.getBool("look.invert", true)) << "the shipped default";

    auto names = listDir(data.path());
    // A single entry means the damaged file was renamed, not copied, and that loading did not
    // write a new player's file.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_THAT(names[0], ::testing::StartsWith("settings.json.damaged-"));
    EXPECT_THAT(errs[0].text, HasSubstr("kept as " + names[0]));
    if (c.content != "<dir>") {
      EXPECT_EQ(readFile(data.path() / names[0]), c.content) << "kept as it was";
    }

    ASSERT_TRUE(s.set("sound.music", false)) << "a fresh player's file can be written";
    EXPECT_EQ(listDir(data.path()).size(), 2u);
  }
}

TEST_F(SettingsTest, TwoDamagedFilesInOneSecondAreBothKept) {
  // The loads follow at once on each other, so names told apart only by the second could clash and
  // lose a file. Each text carries its number to show which survived.
  for (int i = 0; i < 3; ++i) {
    dir.write("data/settings.json", "{broken " + std::to_string(i));
    load();
  }
  auto names = listDir(player.parent_path());
  ASSERT_EQ(names.size(), 3u);
  std::vector<std::string> contents;
  for (const auto& n : names) contents.push_back(readFile(player.parent_path() / n));
  // Sorted by content, since the order of the names need not be the order of writing.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"{broken 0", "{broken 1", "{broken 2"}));
}

TEST_F(SettingsTest, AMissingOrDamagedShippedFileLeavesTheFallbacks) {
  for (std::string content : {"", "<missing>", "[1]"}) {
    SCOPED_TRACE(content);
    bf::test::TempDir game;
    shipped = game.path() / "settings.json";
    if (content != "<missing>") game.write("settings.json", content);
    bf::Settings s = load();
    auto errs = errors();
    // A missing shipped file is an error, unlike a missing player's file, which is also absent
    // here and adds no line.
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_THAT(errs[0].text, HasSubstr(shipped.string()));
    EXPECT_EQ(s.getString("ads.bannerUnit", "built-in"), "built-in");
    EXPECT_TRUE(fs::exists(shipped) || content == "<missing>") << "the shipped file is never moved";
  }
}

}  // namespace
