#pragma once
// The hunt scene for a test in either mode (the parameter: 0 sniper, 1 assault): an engine over
// the real scenes with the test's store, the selected level of the mode, and helpers to run frames
// and read what the player sees. Frames are 1/60 s, so N seconds of game time are exactly 60*N
// frames.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "actors/DearAiScript.h"
#include "app/program.h"
#include "level/HuntLevelScript.h"
#include "level/assaultLevelPlayerScript.h"
#include "level/gameLevelManagerScript.h"
#include "level/sniperLevelScript.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/ui.h"
#include "tests/support/landing.h"
#include "tests/support/game_state.h"
#include "tests/support/services.h"

namespace bf::test {

class ModeHuntTest : public ::testing::TestWithParam<int> {
 public:
  static constexpr int kFps = 60;
  static constexpr int kHuntScene = 2;
  static constexpr int kLevels = 8;  // of each mode

  ModeHuntTest()
      : mode(GetParam()),
        engine(gameRegistry(), state.log),
        library(defaultScenesDir(), gameRegistry()) {
    engine.setSceneLibrary(&library);
    engine.random().seed(1);
    addWorldServices(engine);
    addBundledRemote(engine);  // the hunt scene fetches the remote switches too
  }

  // Loads the hunt with level `selected` of the mode, lets `tweak` change that level's scene
  // data before anything has started, runs the first frame and lands the parachute at once (unless
  // told not to), so that the level starts.
  void loadHunt(int selected, const std::function<void(HuntLevelScript&)>& tweak = {},
                bool landAtOnce = true) {
    std::string error;
    ASSERT_TRUE(library.loadBuildList(error)) << error;
    GameConstants::modeSelected = mode;
    GameConstants::levelSelected = selected;
    state.store.setInt(mode == 0 ? "SniperLevelSelected" : "AssaultLevelSelected", selected);
    selected_ = selected;
    ASSERT_TRUE(engine.loadSceneNow(kHuntScene)) << lastError();
    ASSERT_NE(at(levelPath()), nullptr) << levelPath();
    if (tweak) tweak(level());
    frames(1);
    if (landAtOnce) land();
  }

  // The parachute lands at once, as if the intro were over: the level starts in the first frame.
  void land() { landNow(engine); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / kFps);
  }
  void seconds(double s) { frames(static_cast<int>(std::lround(s * kFps))); }

  bool sniper() const { return mode == 0; }
  std::string levelPath(int index) const {
    return (sniper() ? "/Levels/SniperLevels/Sniper" : "/Levels/AssaultLevels/Assault") +
           std::to_string(index + 1);
  }
  std::string levelPath() const { return levelPath(selected_); }
  std::string playerPath() const { return sniper() ? "/SniperPlayer" : "/AssaultPlayer"; }
  const char* progressKey() const { return sniper() ? "SniperLevel" : "AssaultLevel"; }
  const char* otherProgressKey() const { return sniper() ? "AssaultLevel" : "SniperLevel"; }

  GameObject* at(const std::string& path) const { return engine.findByPath(path); }
  HuntLevelScript& level() const { return *at(levelPath())->getComponent<HuntLevelScript>(); }
  gameLevelManagerScript& manager() const {
    return *at("/GameManager")->getComponent<gameLevelManagerScript>();
  }

  bool shown(const std::string& path) const {
    GameObject* o = at(path);
    return o && o->activeInHierarchy();
  }
  std::string text(const std::string& path) const {
    GameObject* o = at(path);
    Text* t = o ? o->getComponent<Text>() : nullptr;
    return t ? t->text : "<no text at " + path + ">";
  }
  std::string clockText() const { return text(levelPath() + "/ControlCanvas/Clock"); }
  std::string counterText() const { return text(levelPath() + "/ControlCanvas/DeerCounter"); }
  int pref(const char* key) const { return state.store.getInt(key); }

  // The deer copies of the mode in scene order (assault deer sit under their spawn points).
  std::vector<GameObject*> deer() const {
    std::vector<GameObject*> out;
    const TypeInfo* type =
        sniper() ? TypeOf<DearAiScript>::info : TypeOf<DearAiAssaultScript>::info;
    for (Component* c : engine.componentsOfType(*type)) out.push_back(c->gameObject());
    return out;
  }
  // What the spawn sequence handed a deer copy, whichever mode's deer it is.
  struct Handed {
    GameObject* target;
    GameObject* runaway;
    Component* controller;
  };
  Handed handed(GameObject& d) const {
    // An assault deer made from the sniper deer keeps the sniper behaviour too, switched off.
    if (sniper()) {
      auto* ai = d.getComponent<DearAiScript>();
      return {ai->target.get(), ai->runawayTarget.get(), ai->level()};
    }
    auto* ai = d.getComponent<DearAiAssaultScript>();
    return {ai->target.get(), ai->runawayTarget.get(), ai->level()};
  }

  // Kills every deer of the level at once, as the deer behaviour reports them.
  void killAll() {
    for (int i = 0; i < level().enemycount; ++i) level().levelEnemyHit();
  }
  std::string lastError() const {
    auto e = state.errors();
    return e.empty() ? "" : e.back();
  }

  const int mode;
  GameState state;
  Engine engine;
  SceneLibrary library;

 private:
  int selected_ = 0;
};

inline std::string modeName(const ::testing::TestParamInfo<int>& info) {
  return info.param == 0 ? "Sniper" : "Assault";
}

}  // namespace bf::test
