#pragma once
// The game's lasting state, named once: typed accessors over the persistent store, the selections
// that outlive scene loads, and the weapon stat tables. Class-wide members only.
#include <string>
#include <vector>

namespace bf {
class Registry;
}

class GameConstants {
 public:
  // In memory only.
  static inline int levelSelected = 0;
  static inline int modeSelected = 0;  // 0 sniper, 1 assault
  static inline int weaponTypeSelected = 0;
  static inline std::string menuSelected;
  // The one stat-row buffer that both weapon-table look-ups empty, fill and return.
  static inline std::vector<std::string> perks;

  // Weapon tables: [gun 0-4][upgrade level 0-3][stat], stats in the order Power, recoil,
  // stability, MaxZoom, ReloadTime, Capacity, Cost. Registered under their field names
  // (sniper1Level1Power ... assault5Level4Cost).
  static constexpr int kGuns = 5;
  static constexpr int kLevels = 4;
  static constexpr int kStats = 7;
  static const char* const kStatNames[kStats];
  static std::string sniperTable[kGuns][kLevels][kStats];
  static std::string assaultTable[kGuns][kLevels][kStats];

  static int getCash();
  static void setCash(int cash);
  static void incrementCash(int cash);
  static void DecrementCash(int cash);
  // A reward in coins as the balance counts it: truncated toward zero, saturated at int's range.
  static int coinsFromReward(float coins);
  static int getSound();
  static void setSound(int i);
  static int getMusic();
  static void setMusic(int i);
  static int getRunawayCall();
  static void setRunawayCall(int i);
  static int getSniperLevel();
  static void setSniperLevel(int i);
  static void incrementSniperLevel();
  static int getAssaultLevel();
  static void setAssaultLevel(int i);
  static void incrementAssaultLevel();
  static int getModeSelected();
  static void setModeSelected(int i);
  static int getSniperLevelSelected();
  static void setSniperLevelSelected(int i);
  static int getAssaultLevelSelected();
  static void setAssaultLevelSelected(int i);
  static int getGunSniper();
  static void setGunSniper(int i);
  static int getGunAssault();
  static void setGunAssault(int i);
  static int getSniperUnlock(int i);
  static void setSniperUnlock(int i, int j);
  static int getAssaultUnlock(int i);
  static void setAssaultUnlock(int i, int j);
  static int GetSniperLevelUpdate(int i);
  static void SetSniperLevelUpdate(int i, int j);
  static int GetAssaultLevelUpdate(int i);
  static void SetAssaultLevelUpdate(int i, int j);
  // Second names for the upgrade-level keys (two arguments; not the progress accessors).
  static int GetSniperLevel(int i);
  static void SetSniperLevel(int i, int j);
  static int GetAssaultLevel(int i);
  static void SetAssaultLevel(int i, int j);
  static int getIndecators();
  static void setIndecators(int check);
  static void resetPlayerPreff();

  // Stat row of a gun at an upgrade level: the seven stats and "Level N"; empty when out of range.
  static std::vector<std::string>& getUpdatesSniper(int a, int b);
  static std::vector<std::string>& getUpdatesAssault(int a, int b);
};

namespace bf {
void registerStateTypes(Registry& registry);
}
