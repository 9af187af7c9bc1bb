/*
 * Keeps the player's lasting state and the weapon upgrade tables. The getters and setters are thin
 * wrappers that read or write one named integer in Prefs, so nothing is cached here and a write is
 * seen by the next read. Cash changes go through a saturating sum. The tables hold text, and a row
 * is handed out through the single shared list perks, which each request refills.
 * registerStateTypes publishes the selections, the table cells and most of the functions by name.
 */
#include "state/GameConstants.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/log.h"
#include "platform/scene/registry.h"
#include "platform/services/store.h"

using bf::Prefs;

namespace {
// The index follows the prefix directly: "Sniper" and 2 give "Sniper2".
std::string keyed(const char* prefix, int index) { return prefix + std::to_string(index); }

// The balance saturates at the ends of its type instead of wrapping: a huge reward or a huge
// negative price never turns into a negative (or a small) balance.
int saturated(long long cash) {
  // The type is spelled out because the value is a long long and the limits are int, which clamp
  // could not deduce together. A balance of 2147483600 plus 100 is stored as 2147483647.
  return static_cast<int>(std::clamp<long long>(cash, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

// The order is that of the table columns; registerStateTypes pairs name and cell by the same
// index, so a column moved in one must be moved in the other.
const char* const GameConstants::kStatNames[kStats] = {"Power",      "recoil",   "stability", "MaxZoom",
                                                       "ReloadTime", "Capacity", "Cost"};

// Power, recoil, stability, max zoom, reload, capacity, cost; kept as text exactly as shown.
std::string GameConstants::sniperTable[kGuns][kLevels][kStats] = {
    {{"20", "5", "50", "45", "3", "1", "1150"},
     {"30", "4.5", "45", "40", "2.7", "2", "1150"},
     {"40", "4", "40", "30", "2.5", "3", "1250"},
     {"50", "3.5", "35", "30", "2", "4", "1450"}},
    {{"30", "4.75", "45", "40", "2.9", "2", "1250"},
     {"40", "4.30", "42", "35", "2.5", "3", "1250"},
     {"50", "3.9", "38", "27", "2.2", "4", "1350"},
     {"60", "3.2", "33", "20", "1.7", "5", "1550"}},
    {{"40", "4.55", "42", "40", "2.8", "2", "1350"},
     {"50", "4.20", "40", "32", "2.3", "3", "1350"},
     {"60", "3.75", "35.5", "25", "2", "4", "1450"},
     {"70", "3.0", "32", "15", "1.5", "5", "1650"}},
    {{"50", "4.30", "40", "38", "2.7", "2", "1450"},
     {"60", "4", "38", "30", "2.2", "3", "1450"},
     {"70", "3.7", "33", "20", "1.9", "5", "1550"},
     {"80", "2.9", "30", "17", "1.4", "5", "1750"}},
    {{"60", "4.20", "38", "35", "2.5", "3", "1550"},
     {"70", "3.9", "35", "28", "2.0", "4", "1550"},
     {"80", "3.65", "32", "17", "1.8", "5", "1650"},
     {"90", "2.75", "25", "12", "1", "6", "1850"}},
};

// The same columns as the sniper table. Max zoom is empty in every row, but the cell must stay, or
// reload, capacity and cost would each move one column to the left.
std::string GameConstants::assaultTable[kGuns][kLevels][kStats] = {
    {{"10", "3", "100", "", "1.5", "15", "750"},
     {"20", "2.5", "89", "", "1.3", "20", "950"},
     {"35", "2.3", "81", "", "0.9", "27", "1150"},
     {"40", "2", "71", "", "0.6", "30", "1450"}},
    {{"20", "2.9", "90", "", "1.4", "17", "750"},
     {"25", "2.6", "85", "", "1", "22", "1250"},
     {"38", "2.2", "76", "", "0.8", "30", "1250"},
     {"45", "1.8", "68", "", "0.59", "33", "1550"}},
    {{"25", "2.8", "90", "", "1.2", "20", "750"},
     {"27", "2.5", "83", "", "1", "26", "1350"},
     {"39", "2", "75", "", "0.8", "31", "1350"},
     {"47", "1.7", "66", "", "0.58", "34", "1650"}},
    {{"27", "2.7", "87", "", "1.1", "22", "850"},
     {"30", "2.4", "82", "", "0.9", "27", "1450"},
     {"40", "1.8", "72", "", "0.8", "32", "1450"},
     {"50", "1.6", "65", "", "0.57", "36", "1750"}},
    {{"30", "2.5", "86", "", "1", "23", "950"},
     {"37", "2", "81", "", "0.8", "27", "1350"},
     {"45", "1.9", "70", "", "0.7", "36", "1550"},
     {"55", "1.5", "63", "", "0.5", "40", "1850"}},
};

int GameConstants::getCash() { return Prefs::getInt("Cash"); }
void GameConstants::setCash(int cash) { Prefs::setInt("Cash", cash); }
// The sum is made in long long before it is cut to int, so the addition itself cannot overflow. A
// negative amount lowers the balance.
void GameConstants::incrementCash(int cash) {
  Prefs::setInt("Cash", saturated(static_cast<long long>(Prefs::getInt("Cash")) + cash));
}
// Subtracts in long long for the same reason, which also covers the lowest int, whose negation
// does not fit an int. There is no floor at zero: 100 less 250 stores -150.
void GameConstants::DecrementCash(int cash) {
  Prefs::setInt("Cash", saturated(static_cast<long long>(Prefs::getInt("Cash")) - cash));
}
int GameConstants::coinsFromReward(float coins) {
  // Must come first: NaN fails both comparisons below and would reach the cast.
  if (std::isnan(coins)) return 0;
  // Truncation toward zero, held to the range of the balance (a float past it would be undefined).
  if (coins >= 2147483648.0f) return std::numeric_limits<int>::max();
  // This bound is exactly the lowest int, while the upper one is one past the highest, since float
  // cannot hold 2147483647.
  if (coins <= -2147483648.0f) return std::numeric_limits<int>::min();
  // 12.9 becomes 12 and -3.7 becomes -3.
  return static_cast<int>(coins);
}
int GameConstants::getSound() { return Prefs::getInt("Sound"); }
void GameConstants::setSound(int i) { Prefs::setInt("Sound", i); }
int GameConstants::getMusic() { return Prefs::getInt("Music"); }
void GameConstants::setMusic(int i) { Prefs::setInt("Music", i); }
int GameConstants::getRunawayCall() { return Prefs::getInt("RunAwwayCall"); }
// The shot hooks store 1 here on every bullet strike. The key's spelling is part of the stored
// data: the getter and setter must agree on it, and values saved under it would not be found under
// another.
void GameConstants::setRunawayCall(int i) { Prefs::setInt("RunAwwayCall", i); }
// A single number for the whole mode, unlike GetSniperLevel(int) further down, which differs only
// by its capital and argument and reads one gun's upgrade level.
int GameConstants::getSniperLevel() { return Prefs::getInt("SniperLevel"); }
void GameConstants::setSniperLevel(int i) { Prefs::setInt("SniperLevel", i); }
void GameConstants::incrementSniperLevel() { Prefs::setInt("SniperLevel", Prefs::getInt("SniperLevel") + 1); }
int GameConstants::getAssaultLevel() { return Prefs::getInt("AssaultLevel"); }
void GameConstants::setAssaultLevel(int i) { Prefs::setInt("AssaultLevel", i); }
void GameConstants::incrementAssaultLevel() { Prefs::setInt("AssaultLevel", Prefs::getInt("AssaultLevel") + 1); }
int GameConstants::getModeSelected() { return Prefs::getInt("ModeSelected"); }
void GameConstants::setModeSelected(int i) { Prefs::setInt("ModeSelected", i); }
int GameConstants::getSniperLevelSelected() { return Prefs::getInt("SniperLevelSelected"); }
void GameConstants::setSniperLevelSelected(int i) { Prefs::setInt("SniperLevelSelected", i); }
int GameConstants::getAssaultLevelSelected() { return Prefs::getInt("AssaultLevelSelected"); }
void GameConstants::setAssaultLevelSelected(int i) { Prefs::setInt("AssaultLevelSelected", i); }
// A gun index counted from 0; the statistics hook and PlayerGunCheckPlayerScript use the gun
// indices in the same way.
int GameConstants::getGunSniper() { return Prefs::getInt("SniperGun"); }
void GameConstants::setGunSniper(int i) { Prefs::setInt("SniperGun", i); }
int GameConstants::getGunAssault() { return Prefs::getInt("AssaultGun"); }
void GameConstants::setGunAssault(int i) { Prefs::setInt("AssaultGun", i); }
// One key per gun. resetPlayerPreff writes 0 for a locked gun.
int GameConstants::getSniperUnlock(int i) { return Prefs::getInt(keyed("Sniper", i)); }
void GameConstants::setSniperUnlock(int i, int j) { Prefs::setInt(keyed("Sniper", i), j); }
int GameConstants::getAssaultUnlock(int i) { return Prefs::getInt(keyed("Assault", i)); }
void GameConstants::setAssaultUnlock(int i, int j) { Prefs::setInt(keyed("Assault", i), j); }
// The gun's upgrade level, counted from 0 as the rows of its table are. The stored number is not
// checked here; weaponTableStats clamps it before use.
int GameConstants::GetSniperLevelUpdate(int i) { return Prefs::getInt(keyed("SniperLevelUpdate", i)); }
void GameConstants::SetSniperLevelUpdate(int i, int j) { Prefs::setInt(keyed("SniperLevelUpdate", i), j); }
int GameConstants::GetAssaultLevelUpdate(int i) { return Prefs::getInt(keyed("AssaultLevelUpdate", i)); }
void GameConstants::SetAssaultLevelUpdate(int i, int j) { Prefs::setInt(keyed("AssaultLevelUpdate", i), j); }
// This and the three functions after it are second names for the upgrade levels and share their
// keys, so a write through either name is seen through both.
int GameConstants::GetSniperLevel(int i) { return GetSniperLevelUpdate(i); }
void GameConstants::SetSniperLevel(int i, int j) { SetSniperLevelUpdate(i, j); }
int GameConstants::GetAssaultLevel(int i) { return GetAssaultLevelUpdate(i); }
void GameConstants::SetAssaultLevel(int i, int j) { SetAssaultLevelUpdate(i, j); }
int GameConstants::getIndecators() { return Prefs::getInt("IndecatorsBC"); }
void GameConstants::setIndecators(int check) { Prefs::setInt("IndecatorsBC", check); }

// Writes over the cash, the upgrade levels and the locks of both kinds of gun. Other keys, such as
// sound, music and the level reached in each mode, keep their values.
void GameConstants::resetPlayerPreff() {
  Prefs::setInt("Cash", 5000);
  for (int i = 0; i < kGuns; ++i) Prefs::setInt(keyed("SniperLevelUpdate", i), 0);
  // Starts at 1, here and for the assault guns, so the entry of gun 0 is left as it is.
  for (int i = 1; i < kGuns; ++i) Prefs::setInt(keyed("Sniper", i), 0);
  for (int i = 0; i < kGuns; ++i) Prefs::setInt(keyed("AssaultLevelUpdate", i), 0);
  for (int i = 1; i < kGuns; ++i) Prefs::setInt(keyed("Assault", i), 0);
  bf::Log::global().error("Player progress reset: Cash 5000, upgrades 0, guns 1 to 4 of both kinds locked");
}

// Copies one table row into the shared list and returns that same list. The cells are copies, so
// changing the list leaves the table alone, but the next request for either kind replaces what an
// earlier caller still refers to.
static std::vector<std::string>& fillRow(const std::string (&table)[GameConstants::kGuns][GameConstants::kLevels]
                                                                   [GameConstants::kStats],
                                         int a, int b) {
  auto& perks = GameConstants::perks;
  perks.clear();
  // An index out of range returns the list already emptied, which callers can tell by its size;
  // weaponTableStats does so.
  if (a < 0 || a >= GameConstants::kGuns || b < 0 || b >= GameConstants::kLevels) return perks;
  for (int s = 0; s < GameConstants::kStats; ++s) perks.push_back(table[a][b][s]);
  // One entry follows the stats, with the level counted from 1 for display: sniper gun 0 at level
  // 0 ends in "1150", "Level 1".
  perks.push_back("Level " + std::to_string(b + 1));
  return perks;
}

// Rows of two guns cannot be compared through two of these references, as both name the same list;
// copy the first before asking for the second.
std::vector<std::string>& GameConstants::getUpdatesSniper(int a, int b) { return fillRow(sniperTable, a, b); }
std::vector<std::string>& GameConstants::getUpdatesAssault(int a, int b) { return fillRow(assaultTable, a, b); }

namespace bf {

// Publishes GameConstants under its name as a holder of static members: first the selections, then
// one field per table cell, then the functions.
void registerStateTypes(Registry& registry) {
  using G = GameConstants;
  auto h = registry.holder("GameConstants");
  h.staticField("levelSelected", &G::levelSelected)
      .staticField("modeSelected", &G::modeSelected)
      .staticField("weaponTypeSelected", &G::weaponTypeSelected)
      .staticField("menuSelected", &G::menuSelected)
      .staticField("perks", &G::perks, false);
  // Declared sniper before assault, then by level, then by gun, then by stat.
  for (int kind = 0; kind < 2; ++kind) {
    for (int level = 0; level < G::kLevels; ++level) {
      for (int gun = 0; gun < G::kGuns; ++gun) {
        for (int s = 0; s < G::kStats; ++s) {
          // Guns and levels count from 1 in the names but from 0 in the tables:
          // sniperTable[0][1][0] becomes "sniper1Level2Power".
          std::string name = std::string(kind == 0 ? "sniper" : "assault") + std::to_string(gun + 1) + "Level" +
                             std::to_string(level + 1) + G::kStatNames[s];
          // The field points at the table cell itself, so a value written through the registry
          // changes what later row requests copy.
          std::string* cell = kind == 0 ? &G::sniperTable[gun][level][s] : &G::assaultTable[gun][level][s];
          h.staticField(std::move(name), cell, false);
        }
      }
    }
  }
  // Each function is bound under its exact C++ name, capitals included, which is all that
  // separates getSniperLevel from GetSniperLevel.
  h.staticOp("getCash", &G::getCash)
      .staticOp("setCash", &G::setCash)
      .staticOp("incrementCash", &G::incrementCash)
      .staticOp("DecrementCash", &G::DecrementCash)
      .staticOp("getSound", &G::getSound)
      .staticOp("setSound", &G::setSound)
      .staticOp("getMusic", &G::getMusic)
      .staticOp("setMusic", &G::setMusic)
      .staticOp("getRunawayCall", &G::getRunawayCall)
      .staticOp("setRunawayCall", &G::setRunawayCall)
      .staticOp("getSniperLevel", &G::getSniperLevel)
      .staticOp("setSniperLevel", &G::setSniperLevel)
      .staticOp("incrementSniperLevel", &G::incrementSniperLevel)
      .staticOp("getAssaultLevel", &G::getAssaultLevel)
      .staticOp("setAssaultLevel", &G::setAssaultLevel)
      .staticOp("incrementAssaultLevel", &G::incrementAssaultLevel)
      .staticOp("getModeSelected", &G::getModeSelected)
      .staticOp("setModeSelected", &G::setModeSelected)
      .staticOp("getSniperLevelSelected", &G::getSniperLevelSelected)
      .staticOp("setSniperLevelSelected", &G::setSniperLevelSelected)
      .staticOp("getAssaultLevelSelected", &G::getAssaultLevelSelected)
      .staticOp("setAssaultLevelSelected", &G::setAssaultLevelSelected)
      .staticOp("getGunSniper", &G::getGunSniper)
      .staticOp("setGunSniper", &G::setGunSniper)
      .staticOp("getGunAssault", &G::getGunAssault)
      .staticOp("setGunAssault", &G::setGunAssault)
      .staticOp("getSniperUnlock", &G::getSniperUnlock)
      .staticOp("setSniperUnlock", &G::setSniperUnlock)
      .staticOp("getAssaultUnlock", &G::getAssaultUnlock)
      .staticOp("setAssaultUnlock", &G::setAssaultUnlock)
      .staticOp("GetSniperLevelUpdate", &G::GetSniperLevelUpdate)
      .staticOp("SetSniperLevelUpdate", &G::SetSniperLevelUpdate)
      .staticOp("GetAssaultLevelUpdate", &G::GetAssaultLevelUpdate)
      .staticOp("SetAssaultLevelUpdate", &G::SetAssaultLevelUpdate)
      .staticOp("GetSniperLevel", &G::GetSniperLevel)
      .staticOp("SetSniperLevel", &G::SetSniperLevel)
      .staticOp("GetAssaultLevel", &G::GetAssaultLevel)
      .staticOp("SetAssaultLevel", &G::SetAssaultLevel)
      .staticOp("getIndecators", &G::getIndecators)
      .staticOp("setIndecators", &G::setIndecators)
      .staticOp("resetPlayerPreff", &G::resetPlayerPreff)
      .staticOp("getUpdatesSniper", &G::getUpdatesSniper)
      .staticOp("getUpdatesAssault", &G::getUpdatesAssault);
}

}  // namespace bf
