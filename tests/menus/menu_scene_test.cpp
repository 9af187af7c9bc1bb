// The main-menu scene as shipped: the levels it offers against the hunt's, the bindings of its
// controls, and every screen laid out inside the screen at 16:9 and 20:9, its controls clear of
// one another and of the banners its panels put up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/MediationSettings.h"
#include "ads/placements.h"
#include "app/program.h"
#include "menus/LevelSelectController.h"
#include "menus/MainMenu.h"
#include "menus/VolumeAdjustmentScript.h"
#include "menus/WeaponsMenuController.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/gfx/ad_layout.h"
#include "platform/registry.h"
#include "platform/scene_loader.h"
#include "platform/ui.h"
#include "platform/ui_widgets.h"
#include "tests/support/game_state.h"

namespace {

using bf::GameObject;

// The scene's place in the build list, which the constructor loads before asking for the scene by
// this number.
constexpr int kMenuScene = 1;

// Loads the real scene files for each test, so a change to the scene data can fail these tests
// with no change in code. The static helpers collect what a screen shows and compare rectangles;
// the layout test at the end combines them.
class MenuSceneTest : public ::testing::Test {
 public:
  // The engine needs its library before it can load a scene by number. The checks are EXPECT
  // because the ASSERT macros return from the function, which a constructor does not allow.
  MenuSceneTest()
      : engine(bf::Registry::global(), state.log),
        library(bf::defaultScenesDir(), bf::Registry::global()) {
    engine.setSceneLibrary(&library);
    std::string error;
    EXPECT_TRUE(library.loadBuildList(error)) << error;
    EXPECT_TRUE(engine.loadSceneNow(kMenuScene))
        << (state.errors().empty() ? "" : state.errors().back());
    // One frame runs so that the scene's components have started before a test looks at them.
    engine.frame(1.0 / 60);
  }
  GameObject* at(const std::string& path) const { return engine.findByPath(path); }

  // The controls and boxes of one screen: everything with a button or a toggle, and the boxes
  // drawn from the panel picture, that is shown in the hierarchy under `root`.
  static void blocks(GameObject& root, std::vector<GameObject*>& out) {
    // A hidden object ends the walk for its whole branch, since nothing beneath it can be seen
    // either.
    if (!root.activeInHierarchy()) return;
    auto* image = root.getComponent<bf::Image>();
    bool box = image && image->enabled() && image->picture == "panel";
    // Objects without a UiRect are skipped because the caller asks each result for its rectangle.
    // A box is listed before the buttons inside it, and both stay in the list; the caller has to
    // excuse such nested pairs.
    if (root.getComponent<bf::UiRect>() &&
        (root.getComponent<bf::Button>() || root.getComponent<bf::Toggle>() || box))
      out.push_back(&root);
    for (const auto& c : root.children()) blocks(*c, out);
  }
  // The walk starts at b itself, so an object counts as its own ancestor.
  static bool ancestor(const GameObject* a, const GameObject* b) {
    for (const GameObject* o = b; o; o = o->parent())
      if (o == a) return true;
    return false;
  }
  static bool overlap(const bf::Rect& a, const bf::Rect& b) {
    // Two boxes must share more than one unit on both axes to count. With a ending at x 100, a
    // neighbour starting at 99.5 passes, since 100.5 is not below 100, while one starting at 98
    // overlaps.
    const float slack = 1.0f;  // touching edges are fine
    return a.min.x + slack < b.max.x && b.min.x + slack < a.max.x && a.min.y + slack < b.max.y &&
           b.min.y + slack < a.max.y;
  }
  static std::string describe(const bf::Rect& r) {
    // The cast drops the fraction, so a printed edge can differ from the real one by almost a
    // unit: 12.9 is shown as 12.
    auto n = [](float f) { return std::to_string(static_cast<int>(f)); };
    return "[" + n(r.min.x) + "," + n(r.min.y) + " - " + n(r.max.x) + "," + n(r.max.y) + "]";
  }
  // The banners that the screen's placements put up, by where they sit.
  static std::vector<bf::Rect> banners(GameObject& root, glm::vec2 screen) {
    std::vector<bf::Rect> out;
    // A std::function, because the lambda calls itself by name and an auto variable cannot be used
    // in its own initializer.
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
      if (!o.activeInHierarchy()) return;
      // A placement whose show flag is off adds no rectangle, although its object is active.
      if (auto* b = o.getComponent<BannerEnableAndDisableScript>(); b && b->ShowBanner)
        out.push_back(bf::gfx::bannerRect(MediationSettings::bannerSize,
                                          MediationSettings::bannerPosition, screen));
      if (auto* b = o.getComponent<ExtraBigBannerLeftEnableAndDisableScript>();
          b && b->ShowExtraBigBanner)
        out.push_back(bf::gfx::bannerRect(MediationSettings::ExtraBigBannerSize,
                                          MediationSettings::ExtraBannerPositionLeft, screen));
      // Left and right share one size and differ only in position. Both are tested separately, as
      // one object may carry several placements.
      if (auto* b = o.getComponent<ExtraBigBannerRightEnableAndDisableScript>();
          b && b->ShowExtraBigBanner)
        out.push_back(bf::gfx::bannerRect(MediationSettings::ExtraBigBannerSize,
                                          MediationSettings::ExtraBannerPositionright, screen));
      for (const auto& c : o.children()) walk(*c);
    };
    walk(root);
    return out;
  }

  // Members are built in this order, whatever the initializer list says. The state comes first
  // because the engine is given its log.
  bf::test::GameState state;
  bf::Engine engine;
  bf::SceneLibrary library;
};

TEST_F(MenuSceneTest, TheLevelSelectOffersEveryLevelOfTheHunt) {
  // The hunt scene is read as plain JSON, so its level counts are known without loading it into
  // the engine beside the menu.
  std::ifstream f(bf::defaultScenesDir() / "hunt.json");
  nlohmann::json hunt = nlohmann::json::parse(f);
  // Both counts stay 0 if no object carries the level manager, and the check for 8 sniper levels
  // then fails.
  size_t huntLevels[2] = {0, 0};
  for (const auto& o : hunt["objects"])
    for (const auto& c : o.value("components", nlohmann::json::array()))
      if (c["type"] == "gameLevelManagerScript") {
        huntLevels[0] = c["leveObjSniper"].size();
        huntLevels[1] = c["leveObjAssault"].size();
      }
  auto* select = at("/Canvas/LevelsMenu")->getComponent<LevelSelectController>();
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(huntLevels[0], 8u);
  EXPECT_EQ(select->SniperLevels.size(), huntLevels[0]);
  // Eight assault buttons; the hunt's assault levels, once it has them, are as many.
  EXPECT_EQ(select->AssaultLevels.size(), 8u);
  // An empty assault list in the hunt is accepted; the comparison starts to apply as soon as the
  // list has an entry.
  if (huntLevels[1] != 0) {
    EXPECT_EQ(select->AssaultLevels.size(), huntLevels[1]);
  }
  // Each level button chooses its own level.
  for (int mode = 0; mode < 2; ++mode) {
    const auto& buttons = mode == 0 ? select->SniperLevels : select->AssaultLevels;
    for (size_t i = 0; i < buttons.size(); ++i) {
      const auto& onClick = buttons[i]->getComponent<bf::Button>()->onClick;
      // Stops the test before index 1 is read from a shorter list. The first binding is the click
      // sound and the second chooses the level, counted from 0: the third button passes 2.
      ASSERT_EQ(onClick.size(), 2u);
      EXPECT_EQ(onClick[1].operation, "SelectLevel");
      EXPECT_EQ(*onClick[1].args[0].as<int>(), static_cast<int>(i));
    }
  }
  auto* shop = at("/Canvas/WeaponsMenu")->getComponent<WeaponsMenuController>();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->SniperPrices.size(), 5u);
  EXPECT_EQ(shop->AssaultPrices.size(), 5u);
}

TEST_F(MenuSceneTest, EveryControlClicksAndDoesSomething) {
  // Held as a plain Component so that it can be compared with a binding's target.
  const bf::Component* click = at("/Audio/Click")->getComponent<bf::AudioSource>();
  int controls = 0;
  engine.visit([&](GameObject& o) {
    // A button clicks as it is pressed; a switch after it has switched, so that switching the
    // sound off makes no sound.
    auto check = [&](const std::vector<bf::Binding>& list, bool clickFirst) {
      // Counts binding lists rather than objects, so a toggle adds two, one for each direction.
      ++controls;
      // Two bindings are the least a control can have: the click and something for it to do. A
      // failure leaves only this lambda, so the remaining controls are still checked.
      ASSERT_GE(list.size(), 2u) << o.path();
      const bf::Binding& b = clickFirst ? list.front() : list.back();
      EXPECT_EQ(b.operation, "Play") << o.path();
      EXPECT_EQ(b.target.get(), click) << o.path();
    };
    if (auto* b = o.getComponent<bf::Button>()) check(b->onClick, true);
    if (auto* t = o.getComponent<bf::Toggle>()) {
      check(t->onTurnedOn, false);
      check(t->onTurnedOff, false);
    }
  });
  // Guards against a walk that finds few controls or none, which would otherwise pass without
  // checking anything.
  EXPECT_GT(controls, 40);
}

TEST_F(MenuSceneTest, EverySoundFollowsItsSettingAndTheMenuSwitchesIt) {
  auto* menu = at("/MenuManager")->getComponent<MainMenu>();
  ASSERT_NE(menu, nullptr);
  int sources = 0;
  engine.visit([&](GameObject& o) {
    auto* source = o.getComponent<bf::AudioSource>();
    if (!source) return;
    ++sources;
    auto* follower = o.getComponent<VolumeAdjustmentScript>();
    ASSERT_NE(follower, nullptr) << o.path() << " plays at whatever volume the settings say";
    EXPECT_EQ(follower->ASSS.get(), source) << o.path();
    // The follower's flag must agree with the source's own. A mismatch would tie a music track to
    // the sound setting, or a click to the music setting.
    EXPECT_EQ(follower->SoundCheck, source->music) << o.path();
    // The source has to be in the menu's matching list as well. The follower applies the stored
    // volume on enabling, while this list is how a switch reaches a source that is already
    // enabled.
    const auto& list = source->music ? menu->Music : menu->Sounds;
    EXPECT_TRUE(
        std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.get() == source; }))
        << o.path() << " is not switched by the menu";
  });
  // Exact on purpose: adding a source to the scene means raising this number, after giving the
  // source a follower and a place in the menu's list.
  EXPECT_EQ(sources, 2);
}

TEST_F(MenuSceneTest, EveryScreenFitsAndKeepsItsControlsApart) {
  // Each screen, opened as the player opens it, with the header over it where it shows.
  struct Screen {
    const char* name;
    std::vector<const char*> open;  // shown in this order; everything else in the canvas hidden
  };
  const std::vector<Screen> screens = {
      {"main", {"/Canvas/MainPanel", "/Canvas/Header"}},
      {"mode", {"/Canvas/ModeMenu", "/Canvas/Header"}},
      {"levels", {"/Canvas/LevelsMenu", "/Canvas/Header"}},
      {"weapons", {"/Canvas/WeaponsMenu", "/Canvas/Header"}},
      {"upgrades", {"/Canvas/UpgradesMenu", "/Canvas/Header"}},
      {"settings", {"/Canvas/Settings", "/Canvas/Header"}},
      {"exit", {"/Canvas/ExitConfirm", "/Canvas/Header"}},
      {"privacy", {"/Canvas/TermsPanel"}},
      {"loading", {"/Canvas/LoadingScreen"}},
  };
  // Switched on so that its place is measured with the rest of the settings box; a hidden button
  // would be skipped by blocks.
  at("/Canvas/Settings/Box/PrivacyButton")->setActive(true);
  for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(2400, 1080)}) {
    engine.setScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    for (const Screen& s : screens) {
      for (int mode : {0, 1}) {
        SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(int(screen.x)) + "x" +
                     std::to_string(int(screen.y)) + ", mode " + std::to_string(mode));
        // Set before the panels open, because the level select picks its group from the mode when
        // it is enabled.
        GameConstants::modeSelected = mode;
        // Everything is hidden first, so nothing from the last round is measured and each panel
        // opened below is freshly enabled.
        for (const auto& c : at("/Canvas")->children()) c->setActive(false);
        std::vector<GameObject*> shown;
        std::vector<bf::Rect> ads;
        for (const char* path : s.open) {
          GameObject* o = at(path);
          ASSERT_NE(o, nullptr) << path;
          o->setActive(true);
          // Controls and banners of all the open panels go into the same two lists, so the header
          // is also checked against the panel beneath it and against that panel's banners.
          blocks(*o, shown);
          for (const bf::Rect& r : banners(*o, screen)) ads.push_back(r);
        }
        for (size_t i = 0; i < shown.size(); ++i) {
          bf::Rect a = shown[i]->getComponent<bf::UiRect>()->screenRect(screen);
          // Half a unit of tolerance lets a rectangle that meets the screen's edge pass despite
          // rounding.
          EXPECT_TRUE(a.min.x >= -0.5f && a.min.y >= -0.5f && a.max.x <= screen.x + 0.5f &&
                      a.max.y <= screen.y + 0.5f)
              << shown[i]->path() << " at " << describe(a) << " leaves the screen";
          for (const bf::Rect& ad : ads)
            EXPECT_FALSE(overlap(a, ad)) << shown[i]->path() << " at " << describe(a)
                                         << " lies under a banner at " << describe(ad);
          // Starting at i + 1 compares each pair once and never a control with itself.
          for (size_t j = i + 1; j < shown.size(); ++j) {
            // A button lies inside its box by design, so pairs where one contains the other in the
            // hierarchy are skipped.
            if (ancestor(shown[i], shown[j]) || ancestor(shown[j], shown[i])) continue;
            bf::Rect b = shown[j]->getComponent<bf::UiRect>()->screenRect(screen);
            EXPECT_FALSE(overlap(a, b)) << shown[i]->path() << " " << describe(a) << " overlaps "
                                        << shown[j]->path() << " " << describe(b);
          }
        }
      }
    }
  }
}

}  // namespace
