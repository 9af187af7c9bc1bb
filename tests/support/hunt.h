#pragma once
// The hunt scene for a test: an engine over the real scenes with the test's store, the selected
// sniper level, and helpers to run frames and read what the player sees. Frames are 1/60 s, so
// N seconds of game time are exactly 60*N frames.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "actors/DearAiScript.h"
#include "app/program.h"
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

constexpr int kFps = 60;
constexpr int kHuntScene = 2;
constexpr int kSniperLevels = 8;

class HuntTest : public ::testing::Test {
 public:
  HuntTest()
      : engine(gameRegistry(), state.log), library(defaultScenesDir(), gameRegistry()) {
    engine.setSceneLibrary(&library);
    engine.random().seed(1);
    addWorldServices(engine);
    addBundledRemote(engine);  // the hunt scene fetches the remote switches too
  }

  // Loads the hunt with level `selected` of the mode chosen, lets `tweak` change that sniper
  // level's scene data before anything has started, runs the first frame and lands the parachute
  // at once (unless told not to), so that the level starts.
  void loadHunt(int selected, const std::function<void(sniperLevelScript&)>& tweak = {},
                int mode = 0,
                bool landAtOnce = true) {
    std::string error;
    ASSERT_TRUE(library.loadBuildList(error)) << error;
    GameConstants::modeSelected = mode;
    GameConstants::levelSelected = selected;
    state.store.setInt(mode == 0 ? "SniperLevelSelected" : "AssaultLevelSelected", selected);
    selected_ = selected;
    ASSERT_TRUE(engine.loadSceneNow(kHuntScene)) << lastError();
    if (tweak) {
      ASSERT_GE(selected, 0);
      ASSERT_LT(selected, kSniperLevels);
      tweak(level());
    }
    frames(1);
    if (landAtOnce) land();
  }

  // The parachute lands at once, as if the intro were over: the level starts in the first frame.
  void land() { landNow(engine); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / kFps);
  }
  void seconds(double s) { frames(static_cast<int>(std::lround(s * kFps))); }

  std::string levelPath() const {
    return "/Levels/SniperLevels/Sniper" + std::to_string(selected_ + 1);
  }
  GameObject* at(const std::string& path) const { return engine.findByPath(path); }
  sniperLevelScript& level() const { return *at(levelPath())->getComponent<sniperLevelScript>(); }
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

  void press(const std::string& path) {
    GameObject* o = at(path);
    ASSERT_NE(o, nullptr) << path;
    Button* b = o->getComponent<Button>();
    ASSERT_NE(b, nullptr) << path;
    std::string reason;
    ASSERT_TRUE(b->press(reason)) << reason;
  }

  // The deer copies in the scene, oldest first.
  std::vector<GameObject*> deer() const {
    std::vector<GameObject*> out;
    for (Component* c : engine.componentsOfType(*TypeOf<DearAiScript>::info))
      out.push_back(c->gameObject());
    return out;
  }

  // Kills every deer of the level at once, as the deer behaviour reports them.
  void killAll() {
    for (int i = 0; i < level().enemycount; ++i) level().levelEnemyHit();
  }

  std::string lastError() const {
    auto e = state.errors();
    return e.empty() ? "" : e.back();
  }

  GameState state;
  Engine engine;
  SceneLibrary library;

 private:
  int selected_ = 0;
};

}  // namespace bf::test
