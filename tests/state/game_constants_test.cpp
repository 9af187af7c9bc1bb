// The progress store's keys and the weapon tables, checked against a recording memory store.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "platform/scene/registry.h"
#include "state/GameConstants.h"
#include "tests/support/game_state.h"

namespace {

using G = GameConstants;
using bf::Store;
using Write = bf::test::RecordingStore::Write;
using Row = std::vector<std::string>;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every test gets a new fixture, so writes and log lines recorded by one test never reach the
// next.
class GameConstantsTest : public ::testing::Test {
 protected:
  bf::test::GameState state;
  // An alias into `state`, so it must stay declared after it: members are initialised in
  // declaration order.
  bf::test::RecordingStore& store = state.store;
};

TEST_F(GameConstantsTest, FreshStoreReadsZeroForEveryKey) {
  // Pairs each getter with its name so that a failure in the shared loop says which one broke.
  // `std::function` lets plain static functions and the capturing lambdas below sit in one list.
  std::vector<std::pair<const char*, std::function<int()>>> getters = {
      {"getCash", G::getCash},
      {"getSound", G::getSound},
      {"getMusic", G::getMusic},
      {"getRunawayCall", G::getRunawayCall},
      {"getSniperLevel", G::getSniperLevel},
      {"getAssaultLevel", G::getAssaultLevel},
      {"getModeSelected", G::getModeSelected},
      {"getSniperLevelSelected", G::getSniperLevelSelected},
      {"getAssaultLevelSelected", G::getAssaultLevelSelected},
      {"getGunSniper", G::getGunSniper},
      {"getGunAssault", G::getGunAssault},
      {"getIndecators", G::getIndecators},
  };
  // The lambdas capture `i` by value because they run after this loop has ended; a reference would
  // dangle by then.
  for (int i = 0; i < G::kGuns; ++i) {
    getters.push_back({"getSniperUnlock", [i] { return G::getSniperUnlock(i); }});
    getters.push_back({"getAssaultUnlock", [i] { return G::getAssaultUnlock(i); }});
    getters.push_back({"GetSniperLevelUpdate", [i] { return G::GetSniperLevelUpdate(i); }});
    getters.push_back({"GetAssaultLevelUpdate", [i] { return G::GetAssaultLevelUpdate(i); }});
    getters.push_back({"GetSniperLevel", [i] { return G::GetSniperLevel(i); }});
    getters.push_back({"GetAssaultLevel", [i] { return G::GetAssaultLevel(i); }});
  }
  for (const auto& [name, get] : getters) EXPECT_EQ(get(), 0) << name;
  EXPECT_THAT(store.writes, IsEmpty()) << "reading must not write defaults";
}

// Each accessor pair against the one key it owns: the setter writes exactly that key as an
// integer, the getter reads it back from the store.
TEST_F(GameConstantsTest, AccessorsUseTheirExactKeys) {
  struct Case {
    const char* key;
    std::function<void(int)> set;
    std::function<int()> get;
  };
  // Keys are matched to the letter, odd spellings included, so tidying a name such as
  // "RunAwwayCall" in the constants fails here. "SniperLevelUpdate2" and "AssaultLevelUpdate1"
  // each appear twice because two accessor pairs share one key: what SetSniperLevelUpdate(2, v)
  // stores is also what GetSniperLevel(2) reads.
  std::vector<Case> cases = {
      {"Cash", G::setCash, G::getCash},
      {"Sound", G::setSound, G::getSound},
      {"Music", G::setMusic, G::getMusic},
      {"RunAwwayCall", G::setRunawayCall, G::getRunawayCall},
      {"SniperLevel", G::setSniperLevel, G::getSniperLevel},
      {"AssaultLevel", G::setAssaultLevel, G::getAssaultLevel},
      {"ModeSelected", G::setModeSelected, G::getModeSelected},
      {"SniperLevelSelected", G::setSniperLevelSelected, G::getSniperLevelSelected},
      {"AssaultLevelSelected", G::setAssaultLevelSelected, G::getAssaultLevelSelected},
      {"SniperGun", G::setGunSniper, G::getGunSniper},
      {"AssaultGun", G::setGunAssault, G::getGunAssault},
      {"IndecatorsBC", G::setIndecators, G::getIndecators},
      {"Sniper0", [](int v) { G::setSniperUnlock(0, v); }, [] { return G::getSniperUnlock(0); }},
      {"Sniper3", [](int v) { G::setSniperUnlock(3, v); }, [] { return G::getSniperUnlock(3); }},
      {"Assault4", [](int v) { G::setAssaultUnlock(4, v); }, [] { return G::getAssaultUnlock(4); }},
      {"SniperLevelUpdate2", [](int v) { G::SetSniperLevelUpdate(2, v); },
       [] { return G::GetSniperLevelUpdate(2); }},
      {"SniperLevelUpdate2", [](int v) { G::SetSniperLevel(2, v); },
       [] { return G::GetSniperLevel(2); }},
      {"AssaultLevelUpdate1", [](int v) { G::SetAssaultLevelUpdate(1, v); },
       [] { return G::GetAssaultLevelUpdate(1); }},
      {"AssaultLevelUpdate1", [](int v) { G::SetAssaultLevel(1, v); },
       [] { return G::GetAssaultLevel(1); }},
      // No separator and no leading zeros, also past the fifth gun.
      {"Sniper12", [](int v) { G::setSniperUnlock(12, v); }, [] { return G::getSniperUnlock(12); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Drops what the previous case recorded, since the check below expects exactly one write.
    store.writes.clear();
    c.set(7);
    EXPECT_THAT(store.writes, ElementsAre(Write{c.key, Store::Type::Int, 7}));
    // Changes the value behind the accessor's back, using a number other than the 7 just set. A
    // getter that returned a remembered value would give 7 and fail.
    store.setInt(c.key, 41);
    EXPECT_EQ(c.get(), 41);
  }
}

TEST_F(GameConstantsTest, UpgradeLevelsAndProgressAreDifferentKeys) {
  // The one-argument progress accessors and the two-argument upgrade-level ones differ only by
  // the case of their first letter.
  G::setSniperLevel(5);
  // With gun 0 this goes to "SniperLevelUpdate0", while the call above goes to "SniperLevel". The
  // values 5, 2, 6 and 3 all differ, so a mix-up between any two keys shows in the checks.
  G::SetSniperLevel(0, 2);
  G::setAssaultLevel(6);
  G::SetAssaultLevel(0, 3);
  EXPECT_EQ(G::getSniperLevel(), 5);
  EXPECT_EQ(G::GetSniperLevel(0), 2);
  EXPECT_EQ(store.getInt("SniperLevel"), 5);
  EXPECT_EQ(store.getInt("SniperLevelUpdate0"), 2);
  EXPECT_EQ(G::getAssaultLevel(), 6);
  EXPECT_EQ(store.getInt("AssaultLevelUpdate0"), 3);

  // Through the registry too, where the drive protocol and the scenes call them by name.
  const bf::TypeInfo* type = bf::gameRegistry().find("GameConstants");
  ASSERT_NE(type, nullptr);
  // Operations are looked up by exact name and argument count. The null checks are asserts because
  // both pointers are dereferenced below.
  const bf::OperationInfo* progress = type->operation("setSniperLevel", 1);
  const bf::OperationInfo* upgrade = type->operation("SetSniperLevel", 2);
  ASSERT_NE(progress, nullptr);
  ASSERT_NE(upgrade, nullptr);
  store.writes.clear();
  progress->invoke(nullptr, {bf::Value(4)});
  // The gun comes first and the level second: {3, 1} must write 1 to "SniperLevelUpdate3". Swapped
  // arguments would write 3 to "SniperLevelUpdate1". The instance is null because these operations
  // are static.
  upgrade->invoke(nullptr, {bf::Value(3), bf::Value(1)});
  EXPECT_THAT(store.writes, ElementsAre(Write{"SniperLevel", Store::Type::Int, 4},
                                        Write{"SniperLevelUpdate3", Store::Type::Int, 1}));
}

// Each case starts from a balance of 100 and applies one call. Results outside the int range must
// stop at its nearest end, while a balance below zero is allowed: 100 - 150 gives -50.
TEST_F(GameConstantsTest, CashAndProgressArithmetic) {
  struct Case {
    const char* name;
    std::function<void()> act;
    int expected;
  };
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  // The extremes are chosen around the starting 100. Taking away kMin means adding 2147483648,
  // which overflows and must give kMax; negating kMin first would itself overflow. Adding kMin
  // gives -2147483548 and taking away kMax gives -2147483547, both still in range, so those two
  // must come out exact and not clamped.
  std::vector<Case> cases = {
      {"incrementCash adds", [] { G::incrementCash(250); }, 350},
      {"incrementCash saturates instead of wrapping", [] { G::incrementCash(kMax); }, kMax},
      {"DecrementCash of the most negative price saturates", [] { G::DecrementCash(kMin); }, kMax},
      {"incrementCash of the most negative amount stops at the bottom", [] { G::incrementCash(kMin); }, kMin + 100},
      {"DecrementCash of the largest price does not wrap", [] { G::DecrementCash(kMax); }, 100 - kMax},
      {"incrementCash with a negative argument lowers", [] { G::incrementCash(-30); }, 70},
      {"DecrementCash subtracts", [] { G::DecrementCash(40); }, 60},
      {"DecrementCash with a negative argument raises", [] { G::DecrementCash(-30); }, 130},
      {"nothing stops the balance below zero", [] { G::DecrementCash(150); }, -50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.setInt("Cash", 100);
    c.act();
    EXPECT_EQ(store.getInt("Cash"), c.expected);
  }

  // The lower end needs its own start value, as no single call from 100 can get below kMin. Here
  // kMin + 5 - 10 would land five below the range.
  store.setInt("Cash", kMin + 5);
  G::DecrementCash(10);
  EXPECT_EQ(store.getInt("Cash"), kMin) << "a debt past the range stops at its end";

  store.setInt("SniperLevel", 3);
  store.setInt("AssaultLevel", 0);
  G::incrementSniperLevel();
  G::incrementAssaultLevel();
  G::incrementAssaultLevel();
  EXPECT_EQ(store.getInt("SniperLevel"), 4);
  EXPECT_EQ(store.getInt("AssaultLevel"), 2);
}

TEST_F(GameConstantsTest, ResetWritesItsKeysInOrderAndLeavesTheRestAlone) {
  // Every other key of the game holds a value the reset must not touch.
  const std::vector<std::string> untouchedInts = {"SniperGun",
                                                  "AssaultGun",
                                                  "SniperLevel",
                                                  "AssaultLevel",
                                                  "ModeSelected",
                                                  "SniperLevelSelected",
                                                  "AssaultLevelSelected",
                                                  "Sound",
                                                  "Music",
                                                  "FirstTime",
                                                  "TermsShown",
                                                  "userConsent",
                                                  "RemoteConfigCheck",
                                                  "IndecatorsBC",
                                                  "RunAwwayCall"};
  // The value 3 also makes gun 3 the equipped one in both modes, which the check on the equipped
  // gun after the reset relies on.
  for (const auto& k : untouchedInts) store.setInt(k, 3);
  store.setFloat("game Music", 1.0f);
  store.setFloat("game Sound", 0.0f);
  // Every per-gun key gets a non-zero value first, so a zero found afterwards can only come from
  // the reset.
  for (int i = 0; i < G::kGuns; ++i) {
    G::setSniperUnlock(i, 1);
    G::setAssaultUnlock(i, 1);
    G::SetSniperLevelUpdate(i, 2);
    G::SetAssaultLevelUpdate(i, 3);
  }
  // The setup's own writes and log lines are discarded here, because the checks below compare the
  // complete write list and the exact number of log lines.
  store.writes.clear();
  state.log.take();

  G::resetPlayerPreff();

  // The list is compared whole and in order: a missing, extra or reordered write fails. It comes
  // to 1 + 5 + 4 + 5 + 4 = 19 writes.
  std::vector<Write> expected = {{"Cash", Store::Type::Int, 5000}};
  for (int i = 0; i <= 4; ++i)
    expected.push_back({"SniperLevelUpdate" + std::to_string(i), Store::Type::Int, 0});
  // Ownership starts from gun 1, unlike the upgrade levels, which start from 0. Gun 0 therefore
  // stays owned after a reset, though its upgrade level goes back to zero.
  for (int i = 1; i <= 4; ++i)
    expected.push_back({"Sniper" + std::to_string(i), Store::Type::Int, 0});
  for (int i = 0; i <= 4; ++i)
    expected.push_back({"AssaultLevelUpdate" + std::to_string(i), Store::Type::Int, 0});
  for (int i = 1; i <= 4; ++i)
    expected.push_back({"Assault" + std::to_string(i), Store::Type::Int, 0});
  EXPECT_EQ(store.writes, expected);

  // The equipped gun stays even though its owned flag was just cleared.
  EXPECT_EQ(G::getGunSniper(), 3);
  EXPECT_EQ(G::getSniperUnlock(3), 0);
  for (const auto& k : untouchedInts) EXPECT_EQ(store.getInt(k), 3) << k;
  EXPECT_EQ(G::getSniperUnlock(0), 1);
  EXPECT_EQ(G::getAssaultUnlock(0), 1);
  EXPECT_EQ(store.getFloat("game Music"), 1.0f);

  auto lines = state.log.take();
  // A reset logs exactly one line, at error level, even when it succeeds. The size is asserted
  // first because the next line indexes the list.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, bf::LogLevel::Error);
}

// Look-ups take a zero-based gun and then a zero-based level, and give eight strings: power,
// recoil, stability, zoom, reload time, capacity, cost and a label counted from one, so level 3
// reads "Level 4". Values stay text, which is why "4.30" keeps its zero. Assault rows hold an
// empty zoom but keep its place, so later columns do not shift. An index out of range on either
// side gives an empty row.
TEST_F(GameConstantsTest, StatRowLookups) {
  struct Case {
    const char* name;
    std::function<Row&()> lookup;
    Row expected;
  };
  // The lambdas spell out `Row&` because a deduced return type would be a copy, not the reference
  // that `lookup` has to return.
  std::vector<Case> cases = {
      {"sniper 0 at 0",
       []() -> Row& { return G::getUpdatesSniper(0, 0); },
       {"20", "5", "50", "45", "3", "1", "1150", "Level 1"}},
      {"sniper 1 at 1 keeps its trailing zero",
       []() -> Row& { return G::getUpdatesSniper(1, 1); },
       {"40", "4.30", "42", "35", "2.5", "3", "1250", "Level 2"}},
      {"sniper 4 at 3",
       []() -> Row& { return G::getUpdatesSniper(4, 3); },
       {"90", "2.75", "25", "12", "1", "6", "1850", "Level 4"}},
      {"assault 0 at 0",
       []() -> Row& { return G::getUpdatesAssault(0, 0); },
       {"10", "3", "100", "", "1.5", "15", "750", "Level 1"}},
      {"assault 4 at 3",
       []() -> Row& { return G::getUpdatesAssault(4, 3); },
       {"55", "1.5", "63", "", "0.5", "40", "1850", "Level 4"}},
      {"sniper level past 3", []() -> Row& { return G::getUpdatesSniper(1, 4); }, {}},
      {"sniper gun past 4", []() -> Row& { return G::getUpdatesSniper(5, 0); }, {}},
      {"assault gun past 4", []() -> Row& { return G::getUpdatesAssault(5, 0); }, {}},
      {"negative gun", []() -> Row& { return G::getUpdatesAssault(-1, 0); }, {}},
      {"negative level", []() -> Row& { return G::getUpdatesSniper(0, -1); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A full row first, so an out-of-range look-up has to empty the buffer itself.
    G::getUpdatesSniper(2, 2);
    EXPECT_EQ(c.lookup(), c.expected);
  }
}

TEST_F(GameConstantsTest, LookupsShareOneBuffer) {
  // The returned reference is to `G::perks` itself, so it lasts only until the next look-up of
  // either weapon kind. `held` is fetched once and then changes under the later calls; a caller
  // that needs two rows at once must copy the first.
  Row& held = G::getUpdatesSniper(0, 0);
  EXPECT_EQ(&held, &G::perks);
  G::getUpdatesSniper(0, 1);
  EXPECT_THAT(held, ElementsAre("30", "4.5", "45", "40", "2.7", "2", "1150", "Level 2"));
  Row& other = G::getUpdatesAssault(2, 0);
  EXPECT_EQ(&other, &held);
  EXPECT_EQ(held[6], "750");
  // A failed look-up also empties the row that earlier callers still hold, so indexing `held`
  // after this would be out of bounds.
  G::getUpdatesAssault(9, 9);
  EXPECT_THAT(held, IsEmpty());
}

TEST_F(GameConstantsTest, TableFieldsAreRegisteredByName) {
  const bf::TypeInfo* type = bf::gameRegistry().find("GameConstants");
  ASSERT_NE(type, nullptr);
  // Returns a marker text when the field is missing or is not a string, so the comparison prints
  // the cause instead of dereferencing null.
  auto read = [&](const char* name) -> std::string {
    const bf::FieldInfo* f = type->field(name);
    if (!f) return "<missing " + std::string(name) + ">";
    bf::Value v = f->get(nullptr);
    const auto* s = v.as<std::string>();
    return s ? *s : "<not a string>";
  };
  // Field names count guns and levels from one, while the look-ups count from zero:
  // sniper1Level1Power is the first entry of getUpdatesSniper(0, 0).
  EXPECT_EQ(read("sniper1Level1Power"), "20");
  EXPECT_EQ(read("sniper3Level2recoil"), "4.20");
  EXPECT_EQ(read("sniper3Level4recoil"), "3.0");
  EXPECT_EQ(read("sniper4Level3Capacity"), "5");
  EXPECT_EQ(read("sniper5Level2ReloadTime"), "2.0");
  EXPECT_EQ(read("assault2Level4ReloadTime"), "0.59");
  EXPECT_EQ(read("assault1Level1MaxZoom"), "");
  EXPECT_EQ(read("assault5Level4Cost"), "1850");

  // All 280, in declaration order: sniper before assault, then level, then gun, then stat.
  const char* stats[] = {"Power",      "recoil",   "stability", "MaxZoom",
                         "ReloadTime", "Capacity", "Cost"};
  // Builds 2 kinds x 4 levels x 5 guns x 7 stats = 280 names. The nesting sets the order, so all
  // five guns of level 1 come before any of level 2, although the gun stands before the level in
  // the name.
  std::vector<std::string> expected;
  for (const char* kind : {"sniper", "assault"}) {
    for (int level = 1; level <= 4; ++level) {
      for (int gun = 1; gun <= 5; ++gun) {
        for (const char* stat : stats) {
          expected.push_back(kind + std::to_string(gun) + "Level" + std::to_string(level) + stat);
        }
      }
    }
  }
  std::vector<std::string> registered;
  for (const auto& f : type->fields) {
    // Other fields of the type are skipped, but any new field whose name starts with either
    // lowercase prefix joins the list and fails the comparison.
    if (f.name.starts_with("sniper") || f.name.starts_with("assault")) registered.push_back(f.name);
  }
  EXPECT_EQ(registered, expected);
  for (const auto& name : expected) {
    const bf::FieldInfo* f = type->field(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_FALSE(f->settable) << name << ": the tables never change";
  }
}

}  // namespace

// The fraction is dropped towards zero, so -2.5 gives -2 and not -3. 2147483648 is one past the
// largest int and must clamp; the largest int has no exact float, so this is the first float above
// the range. Converting an out-of-range or NaN float straight to int is undefined in C++, so those
// cases have to be settled before the cast, with NaN giving 0.
TEST_F(GameConstantsTest, RewardsBecomeCoinsByTruncationWithinTheBalancesRange) {
  const struct {
    float coins;
    int expected;
  } cases[] = {
      {150.75f, 150},          {-2.5f, -2},
      {3e9f, std::numeric_limits<int>::max()},
      {-3e9f, std::numeric_limits<int>::min()},
      {2147483648.0f, std::numeric_limits<int>::max()},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), std::numeric_limits<int>::max()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coins);
    EXPECT_EQ(G::coinsFromReward(c.coins), c.expected);
  }
}
