#pragma once
// What the two modes' level controllers share: placing the player, spawning the level's deer one
// by one after random pauses, the clock counted down once a second, the kill count and the end of
// the level through the level manager. A mode says only where its player is, how a new deer is
// placed and handed its targets, what follows each spawn run and how much the last pause shortens
// (Rules and the virtual steps below); its fields and their scene names are registered per mode.
#include <string>
#include <vector>

#include "actors/HuntLevel.h"
#include "level/ModeController.h"
#include "level/gameLevelManagerScript.h"
#include "platform/scene/camera.h"
#include "platform/scene/object.h"
#include "platform/scene/sequence.h"
#include "platform/ui/ui.h"
#include "platform/scene/value.h"

class HuntLevelScript : public HuntLevel, public ModeController {
 public:
  bf::Ref<bf::GameObject> gameSpawners;
  std::vector<bf::Ref<bf::GameObject>> EnemySpawnpoint;
  std::vector<bf::TemplateRef> gorillaEnemy;
  int enemycount = 0;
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
  bf::Ref<bf::GameObject> RunAwayNode;

  void levelEnemyHit() override;
  void LevelComplete();
  void LevelFail() override;
  void LevelFailDeactivateController() override;
  void BeginLevel() override;
  int enemyCount() const override { return enemycount; }
  bf::GameObject* playerObject() const override { return player().get(); }

  // The mode's player object field (playersniper, playerassault).
  virtual const bf::Ref<bf::GameObject>& player() const = 0;

  // Deer spawned and killed, whether the last pause is still to be shortened, and whether the
  // hunt has begun.
  int spawned() const { return counter; }
  int killed() const { return counter1; }
  bool speedUpPending() const { return enemystatecheck; }
  bool hasBegun() const { return levelStarted; }

  // Registers sniperLevelScript and assaultLevelPlayerScript (level/register_types.cpp).
  static void registerTypes(bf::Registry& registry);

  // Scene-data checks made when the level is loaded; playerField names the player's field. Spawn
  // points must stand on the level's navigation mesh.
  static std::string validate(const HuntLevelScript& level, const char* playerField);
  // The start point stands on the level's ground (within kStartOnGroundWithin).
  static std::string startOnGround(const HuntLevelScript& level);
  // The run-away point stands on the mesh, outside every fail node's trigger, and the way to it
  // from every spawn point and walking node crosses none: fleeing deer never fail the level.
  static std::string runAwayClearOfFailNodes(const HuntLevelScript& level);
  static constexpr float kStartOnGroundWithin = 0.15f;  // metres
  static constexpr float kDeerRadius = 0.6f;            // of the deer's body, widening a trigger
  static constexpr int kFailKind = 8;                   // the walking node that fails the level

 protected:
  struct Rules {
    bool counterTextBeforeSequences;  // else after both have started
    int speedUpMax;                   // taken off spawnMax and spawnmin for the last pause
    int speedUpMin;
  };
  explicit HuntLevelScript(Rules rules) : rules_(rules) {}

  void onStart() override;

  // Copies the template for a spawn point (null when the point is gone: logged, and the deer
  // comes all the same); null when the copy failed.
  virtual bf::GameObject* placeDeer(const bf::TemplateRef& tmpl, bf::GameObject* point) = 0;
  // Hands the new deer the player, the run-away point and this controller.
  virtual void handOver(bf::GameObject& deer) = 0;
  // What follows every run of the spawn sequence, with a deer or without.
  virtual void afterSpawnRun() {}

  // The deer behaviour Deer on the copy, given its targets and this controller; a copy without one
  // is named in the log.
  template <class Deer>
  void handOverTo(bf::GameObject& deer, const char* deerType) {
    if (auto* ai = deer.getComponent<Deer>()) {
      ai->SetTarget1(player(), RunAwayNode, refAs<HuntLevel>());
    } else {
      logMissing(deer, deerType);
    }
  }

 private:
  int counter = 0;   // deer spawned
  int counter1 = 0;  // deer killed
  bool enemystatecheck = true;
  int nodeCounter = 0;
  bool levelStarted = false;  // the hunt has begun

  bf::Sequence spawnSequence();
  bf::Sequence timerSequence();
  void spawnOne();
  void hideControls();
  void writeRemaining(int remaining);
  void logMissing(bf::GameObject& deer, const char* what);
  Rules rules_;
};
