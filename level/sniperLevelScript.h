#pragma once
// One sniper level: places the player, spawns the level's deer one by one after random pauses,
// counts the clock down once a second, counts the kills and ends the level through the level
// manager.
#include <vector>

#include "level/ModeController.h"
#include "level/gameLevelManagerScript.h"
#include "platform/camera.h"
#include "platform/object.h"
#include "platform/sequence.h"
#include "platform/ui.h"
#include "platform/value.h"

class sniperLevelScript : public bf::Component, public ModeController {
 public:
  bf::Ref<bf::GameObject> playersniper;
  bf::Ref<bf::GameObject> gameSpawners;
  std::vector<bf::Ref<bf::GameObject>> EnemySpawnpoint;
  std::vector<bf::TemplateRef> gorillaEnemy;
  int enemycount = 0;
  int counter = 0;   // private: deer spawned
  int counter1 = 0;  // private: deer killed
  int LevelTimer = 100;
  bf::Ref<bf::Text> timerText;
  bf::Ref<gameLevelManagerScript> GLMS;
  int spawnMax = 10;
  int spawnmin = 5;
  bool WaveEnemySpawnerCheck = false;
  bool OnActive = false;
  bf::TemplateRef OnscreenImage;
  bf::TemplateRef OffScreenImage;
  bf::Ref<bf::GameObject> parentOfIndicators;
  bf::Ref<bf::Camera> cameraPPP;
  bf::Ref<bf::GameObject> controlCanvas;
  float LevelCompleteCoins = 0.0f;
  bf::Ref<bf::Text> LevelEnemyCounterText;
  bool enemystatecheck = true;  // private
  bf::Ref<bf::GameObject> RunAwayNode;
  int nodeCounter = 0;  // private

  void levelEnemyHit();
  void LevelComplete();
  void LevelFail();
  void LevelFailDeactivateController() override;
  int enemyCount() const override { return enemycount; }
  bf::GameObject* playerObject() const override { return playersniper.get(); }

  // Scene-data checks made when the level is loaded.
  static std::string validate(const sniperLevelScript& level);

 protected:
  void onStart() override;

 private:
  bf::Sequence spawnSequence();
  bf::Sequence timerSequence();
  void spawnOne();
  void hideControls();
};
