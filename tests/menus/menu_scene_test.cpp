// The main-menu scene as shipped: the levels it offers against the hunt's, the bindings of its
// controls, every screen laid out inside the screen at 16:9 and 20:9, its controls clear of one
// another and of the banners its panels put up, and the scene played as a player plays it: with
// a finger (dialogs take every press), the back key, the shop's tabs and the locked levels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_types.h"
#include "ads/MediationSettings.h"
#include "ads/placements.h"
#include "app/program.h"
#include "menus/LevelSelectController.h"
#include "menus/MainMenu.h"
#include "menus/VolumeAdjustmentScript.h"
#include "menus/WeaponsMenuController.h"
#include "platform/audio/audio.h"
#include "platform/scene/engine.h"
#include "platform/ads/ads.h"
#include "platform/ads/ad_layout.h"
#include "platform/window/pointer.h"
#include "platform/input/input.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "tests/support/game_state.h"
#include "tests/support/services.h"

namespace {

using bf::GameObject;

// Loads the menu scene into an engine and checks it in three ways: by reading its bindings and
// data, by measuring the rectangles of what is shown, and by pressing it with a finger and the
// back key. The constructor loads the scene and runs one frame, so a test begins on a started main
// menu with its own store. The layout tests hide the canvas's children and show just the screen
// they measure. The play tests carry the state from press to press, so their steps depend on their
// order. The index below is the menu's place in the build list.
constexpr int kMenuScene = 1;

class MenuSceneTest : public ::testing::Test {
 public:
  MenuSceneTest()
      : engine(bf::gameRegistry(), state.log),
        library(bf::defaultScenesDir(), bf::gameRegistry()) {
    engine.setSceneLibrary(&library);
    bf::test::addWorldServices(engine);
    std::string error;
    // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor. After a failure here the test body still runs.
    EXPECT_TRUE(library.loadBuildList(error)) << error;
    EXPECT_TRUE(engine.loadSceneNow(kMenuScene))
        << (state.errors().empty() ? "" : state.errors().back());
    // One frame, so that the scene's components have started before a test looks at them.
    engine.frame(1.0 / 60);
  }
  GameObject* at(const std::string& path) const { return engine.findByPath(path); }
  bool shown(const std::string& path) const {
    GameObject* o = at(path);
    // A path that does not exist fails the test instead of just reading as hidden, so
    // EXPECT_FALSE(shown(...)) cannot pass on a misspelt path.
    EXPECT_NE(o, nullptr) << path;
    // Goes by the whole hierarchy: an object that is active itself but sits under a hidden panel
    // is not shown.
    return o && o->activeInHierarchy();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
  }
  // A finger put down at the centre of the object and lifted, as a player presses it.
  void press(const std::string& path) {
    GameObject* o = at(path);
    ASSERT_NE(o, nullptr) << path;
    bf::Rect r = o->getComponent<bf::UiRect>()->screenRect();
    glm::vec2 centre = (r.min + r.max) * 0.5f;
    bf::gfx::Pointer finger;
    // Sent as a touch at a point, not as a call on the button, so whatever lies on top there takes
    // it. No frame is run; a caller that needs one runs it after.
    finger.down(engine, centre);
    finger.up(engine, centre);
  }
  void backKey() {
    // The key is handled in the frame, so without the one below nothing would have happened yet
    // when the test looks.
    bf::inputOf(engine)->pressKey("back");
    frames(1);
  }
  // Every control (button or toggle) shown in the hierarchy under `root`.
  static void controls(GameObject& root, std::vector<bf::Component*>& out) {
    // A hidden object ends the walk, so its children are left out whatever their own flags say.
    if (!root.activeInHierarchy()) return;
    if (auto* b = root.getComponent<bf::Button>()) out.push_back(b);
    if (auto* t = root.getComponent<bf::Toggle>()) out.push_back(t);
    for (const auto& c : root.children()) controls(*c, out);
  }

  // The controls and boxes of one screen: everything with a button or a toggle, and the boxes
  // drawn from the panel picture, that is shown in the hierarchy under `root`.
  static void blocks(GameObject& root, std::vector<GameObject*>& out) {
    if (!root.activeInHierarchy()) return;
    auto* image = root.getComponent<bf::Image>();
    // A box counts while its image is enabled and uses the "panel" picture. Other images, such as
    // backgrounds, may lie under controls and are not gathered.
    bool box = image && image->enabled() && image->picture == "panel";
    if (root.getComponent<bf::UiRect>() &&
        (root.getComponent<bf::Button>() || root.getComponent<bf::Toggle>() || box))
      out.push_back(&root);
    for (const auto& c : root.children()) blocks(*c, out);
  }
  // Starts at b itself, so an object counts as its own ancestor. The overlap check relies on that
  // when the same object was gathered twice.
  static bool ancestor(const GameObject* a, const GameObject* b) {
    for (const GameObject* o = b; o; o = o->parent())
      if (o == a) return true;
    return false;
  }
  static bool overlap(const bf::Rect& a, const bf::Rect& b) {
    const float slack = 1.0f;  // touching edges are fine
    // Both axes must overlap by more than the slack. With one edge at 100 and the other rectangle
    // starting at 99.5, 99.5 + 1 is not below 100 and they count as apart; starting at 98, 99 is
    // below 100 and they overlap on that axis.
    return a.min.x + slack < b.max.x && b.min.x + slack < a.max.x && a.min.y + slack < b.max.y &&
           b.min.y + slack < a.max.y;
  }
  static std::string describe(const bf::Rect& r) {
    // Cut to whole pixels for the failure messages; the comparisons use the full values.
    auto n = [](float f) { return std::to_string(static_cast<int>(f)); };
    return "[" + n(r.min.x) + "," + n(r.min.y) + " - " + n(r.max.x) + "," + n(r.max.y) + "]";
  }
  // The banners that the screen's placements put up, by where they sit.
  static std::vector<bf::Rect> banners(GameObject& root, glm::vec2 screen) {
    // Computed from the placement settings and the given screen size, with no ad loaded or shown.
    std::vector<bf::Rect> out;
    // A std::function, because the lambda has to call itself for the children.
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
      if (!o.activeInHierarchy()) return;
      // The three placements are checked independently, so one object can add several banners; one
      // whose flag is off adds none.
      if (auto* b = o.getComponent<BannerEnableAndDisableScript>(); b && b->ShowBanner)
        out.push_back(bf::gfx::bannerRect(MediationSettings::bannerSize,
                                          MediationSettings::bannerPosition, screen));
      if (auto* b = o.getComponent<ExtraBigBannerLeftEnableAndDisableScript>();
          b && b->ShowExtraBigBanner)
        out.push_back(bf::gfx::bannerRect(MediationSettings::ExtraBigBannerSize,
                                          MediationSettings::ExtraBannerPositionLeft, screen));
      if (auto* b = o.getComponent<ExtraBigBannerRightEnableAndDisableScript>();
          b && b->ShowExtraBigBanner)
        out.push_back(bf::gfx::bannerRect(MediationSettings::ExtraBigBannerSize,
                                          MediationSettings::ExtraBannerPositionright, screen));
      for (const auto& c : o.children()) walk(*c);
    };
    walk(root);
    return out;
  }

  // Declared before the engine, which takes its log: members are built in this order and destroyed
  // in reverse, so the log outlives the engine.
  bf::test::GameState state;
  bf::Engine engine;
  bf::SceneLibrary library;
};

TEST_F(MenuSceneTest, TheLevelSelectOffersEveryLevelOfTheHunt) {
  // Read as plain data, so that the menu stays the loaded scene while the two are compared.
  std::ifstream f(bf::defaultScenesDir() / "hunt.json");
  nlohmann::json hunt = nlohmann::json::parse(f);
  // Sniper first, then assault. They stay 0 when no top-level object carries the level manager,
  // and the check for 8 sniper levels then fails.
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
  // Compared just when the hunt lists assault levels; an empty list leaves the check for eight
  // buttons above to stand alone.
  if (huntLevels[1] != 0) {
    EXPECT_EQ(select->AssaultLevels.size(), huntLevels[1]);
  }
  // Each level button chooses its own level.
  for (int mode = 0; mode < 2; ++mode) {
    const auto& buttons = mode == 0 ? select->SniperLevels : select->AssaultLevels;
    for (size_t i = 0; i < buttons.size(); ++i) {
      const auto& onClick = buttons[i]->getComponent<bf::Button>()->onClick;
      // The first binding is the click sound, the second the choice. An ASSERT, because onClick[1]
      // is read next.
      ASSERT_EQ(onClick.size(), 2u);
      EXPECT_EQ(onClick[1].operation, "SelectLevel");
      // The argument counts from 0: the first button passes 0, the eighth 7.
      EXPECT_EQ(*onClick[1].args[0].as<int>(), static_cast<int>(i));
    }
  }
  auto* shop = at("/Canvas/WeaponsMenu")->getComponent<WeaponsMenuController>();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->SniperPrices.size(), 5u);
  EXPECT_EQ(shop->AssaultPrices.size(), 5u);
}

TEST_F(MenuSceneTest, EveryControlClicksAndDoesSomething) {
  const bf::Component* click = at("/Audio/Click")->getComponent<bf::AudioSource>();
  // Counts lists of bindings, not objects: a button adds one, a switch two, for on and off.
  int controls = 0;
  engine.visit([&](GameObject& o) {
    // A button clicks as it is pressed; a switch after it has switched, so that switching the
    // sound off makes no sound.
    auto check = [&](const std::vector<bf::Binding>& list, bool clickFirst) {
      ++controls;
      // The click sound and at least one action. In a lambda ASSERT leaves just the lambda, so the
      // visit goes on to the next control.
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
  // Keeps the test from passing because the visit found few controls or none.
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
    // Without a follower the source would keep its own volume when the settings say off.
    ASSERT_NE(follower, nullptr) << o.path() << " plays at whatever volume the settings say";
    EXPECT_EQ(follower->ASSS.get(), source) << o.path();
    // The follower's flag picks the setting it reads, so it must agree with the kind of source; a
    // music source with the flag off would follow the sound setting.
    EXPECT_EQ(follower->SoundCheck, source->music) << o.path();
    // The menu sets the volume of the sources in these two lists when a setting is switched, so a
    // source missing from its list would not hear the switch.
    const auto& list = source->music ? menu->Music : menu->Sounds;
    EXPECT_TRUE(
        std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.get() == source; }))
        << o.path() << " is not switched by the menu";
  });
  // An exact number: adding a source to the scene means changing it here, besides giving the
  // source a follower and a place in the menu's list.
  EXPECT_EQ(sources, 2);
}

TEST_F(MenuSceneTest, EveryScreenFitsAndKeepsItsControlsApart) {
  // Each screen, opened as the player opens it, with the header over it where it shows.
  struct Screen {
    const char* name;
    std::vector<const char*> open;  // shown in this order; everything else in the canvas hidden
  };
  // Nine screens here and five more with the notice below make 14. With two modes and two screen
  // sizes that is 56 layouts, each checked in full.
  std::vector<Screen> screens = {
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
  // The notice line comes up over the screens whose presses it answers; it must cover nothing.
  for (const char* screen : {"/Canvas/MainPanel", "/Canvas/ModeMenu", "/Canvas/LevelsMenu",
                             "/Canvas/WeaponsMenu", "/Canvas/UpgradesMenu"})
    screens.push_back({"notice", {screen, "/Canvas/Header", "/Canvas/Notice", "/Canvas/Notice/Box"}});
  // Shown by hand, so that the settings box is measured with its privacy button in place.
  at("/Canvas/Settings/Box/PrivacyButton")->setActive(true);
  for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(2400, 1080)}) {
    engine.setScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    for (const Screen& s : screens) {
      for (int mode : {0, 1}) {
        SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(int(screen.x)) + "x" +
                     std::to_string(int(screen.y)) + ", mode " + std::to_string(mode));
        // Set before the panels are shown, because a panel such as the level select picks the
        // mode's group as it is enabled.
        GameConstants::modeSelected = mode;
        // Hides the direct children of the canvas alone; objects deeper down keep their own flags
        // from one round to the next.
        for (const auto& c : at("/Canvas")->children()) c->setActive(false);
        std::vector<GameObject*> shown;
        std::vector<bf::Rect> ads;
        for (const char* path : s.open) {
          GameObject* o = at(path);
          ASSERT_NE(o, nullptr) << path;
          // Shown before it is searched: blocks and banners skip what is hidden, so the other
          // order would find nothing.
          o->setActive(true);
          // The notice and its box are both on the list, so a box still active from an earlier
          // round can be gathered twice, once under the notice and once by itself.
          blocks(*o, shown);
          for (const bf::Rect& r : banners(*o, screen)) ads.push_back(r);
        }
        for (size_t i = 0; i < shown.size(); ++i) {
          bf::Rect a = shown[i]->getComponent<bf::UiRect>()->screenRect(screen);
          // Half a pixel of leeway for rounding in the layout.
          EXPECT_TRUE(a.min.x >= -0.5f && a.min.y >= -0.5f && a.max.x <= screen.x + 0.5f &&
                      a.max.y <= screen.y + 0.5f)
              << shown[i]->path() << " at " << describe(a) << " leaves the screen";
          for (const bf::Rect& ad : ads)
            EXPECT_FALSE(overlap(a, ad)) << shown[i]->path() << " at " << describe(a)
                                         << " lies under a banner at " << describe(ad);
          // Starting at i + 1 compares a pair once and no entry with itself.
          for (size_t j = i + 1; j < shown.size(); ++j) {
            // A box holds its own controls, so parent and child may overlap. The same object
            // gathered twice is passed over here too.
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

TEST_F(MenuSceneTest, AnOpenDialogTakesEveryPressUntilItIsClosed) {
  struct Case {
    const char* dialog;
    std::vector<const char*> under;  // the screen it opens over
  };
  const std::vector<Case> cases = {
      {"/Canvas/WeaponsAlert", {"/Canvas/WeaponsMenu"}},
      {"/Canvas/UpgradeAlert", {"/Canvas/UpgradesMenu"}},
      {"/Canvas/Settings", {"/Canvas/LevelsMenu"}},
      {"/Canvas/ExitConfirm", {"/Canvas/MainPanel"}},
      {"/Canvas/TermsPanel", {"/Canvas/MainPanel", "/Canvas/Settings"}},
  };
  for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(2400, 1080)}) {
    engine.setScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.dialog) + " at " + std::to_string(int(screen.x)));
      for (const auto& child : at("/Canvas")->children()) child->setActive(false);
      at("/Canvas/Header")->setActive(true);
      for (const char* p : c.under) at(p)->setActive(true);
      std::vector<bf::Component*> below;
      // Gathered before the dialog is shown, so the list holds the controls under it and none of
      // its own.
      controls(*at("/Canvas"), below);
      // Keeps the loop below from passing on an empty list; the header alone is not meant to be
      // enough.
      ASSERT_GT(below.size(), 2u);
      at(c.dialog)->setActive(true);
      std::vector<bf::Component*> own;
      controls(*at(c.dialog), own);
      ASSERT_FALSE(own.empty());
      std::string why;
      for (bf::Component* control : below)
        EXPECT_FALSE(bf::gfx::fingerReaches(engine, *control, why)) << control->object().path();
      // The other half of the rule: a dialog that blocked its own buttons as well could not be
      // closed.
      for (bf::Component* control : own)
        EXPECT_TRUE(bf::gfx::fingerReaches(engine, *control, why)) << why;
    }
  }
  // The press that was let through: the header's Settings under the shop's alert.
  engine.setScreenSize(1280, 720);
  for (const auto& child : at("/Canvas")->children()) child->setActive(false);
  for (const char* p : {"/Canvas/WeaponsMenu", "/Canvas/Header", "/Canvas/WeaponsAlert"}) at(p)->setActive(true);
  // The same press is made twice. Under the alert it must not reach the header; after OK has
  // closed the alert it opens the settings, which shows that the alert was what stopped it.
  press("/Canvas/Header/SettingsButton");
  EXPECT_FALSE(shown("/Canvas/Settings"));
  press("/Canvas/WeaponsAlert/Box/OkButton");
  EXPECT_FALSE(shown("/Canvas/WeaponsAlert"));
  press("/Canvas/Header/SettingsButton");
  EXPECT_TRUE(shown("/Canvas/Settings"));
}

TEST_F(MenuSceneTest, TheBackKeyClosesTheOpenDialogFirstThenTheScreenAndAsksBeforeLeaving) {
  // Stored after the scene has loaded, so that it replaces the coins the first run gave.
  state.store.setInt("Cash", 10);  // too few for any gun
  struct Step {
    const char* press;  // a control pressed by a finger, or null for the back key
    std::vector<const char*> open, closed;
  };
  // One continuous game, so a step relies on what the steps before left open. The deepest stack is
  // the terms over the settings over the level select; three back keys take them off one at a
  // time, from the top, and a fourth goes from the mode menu to the main panel without asking to
  // leave.
  const std::vector<Step> steps = {
      {nullptr, {"/Canvas/MainPanel", "/Canvas/ExitConfirm"}, {}},
      {nullptr, {"/Canvas/MainPanel"}, {"/Canvas/ExitConfirm"}},
      {"/Canvas/MainPanel/WeaponsButton", {"/Canvas/WeaponsMenu"}, {"/Canvas/MainPanel"}},
      {"/Canvas/WeaponsMenu/SniperTiles/Gun4", {"/Canvas/WeaponsMenu/BuyButton"}, {}},
      {"/Canvas/WeaponsMenu/BuyButton", {"/Canvas/WeaponsAlert"}, {"/Canvas/WeaponsMenu/AllWeapons"}},
      {nullptr, {"/Canvas/WeaponsMenu", "/Canvas/WeaponsMenu/AllWeapons"}, {"/Canvas/WeaponsAlert"}},
      {nullptr, {"/Canvas/MainPanel"}, {"/Canvas/WeaponsMenu"}},
      {"/Canvas/MainPanel/PlayButton", {"/Canvas/ModeMenu"}, {}},
      {"/Canvas/ModeMenu/SniperButton", {"/Canvas/LevelsMenu"}, {"/Canvas/ModeMenu"}},
      {"/Canvas/Header/SettingsButton", {"/Canvas/Settings"}, {}},
      {"/Canvas/Settings/Box/PrivacyButton", {"/Canvas/TermsPanel"}, {}},
      {nullptr, {"/Canvas/Settings", "/Canvas/LevelsMenu"}, {"/Canvas/TermsPanel"}},
      {nullptr, {"/Canvas/LevelsMenu"}, {"/Canvas/Settings"}},
      {nullptr, {"/Canvas/ModeMenu"}, {"/Canvas/LevelsMenu"}},
      {nullptr, {"/Canvas/MainPanel"}, {"/Canvas/ModeMenu", "/Canvas/ExitConfirm"}},
      {"/Canvas/MainPanel/UpgradesButton", {"/Canvas/UpgradesMenu"}, {}},
      {nullptr, {"/Canvas/MainPanel"}, {"/Canvas/UpgradesMenu"}},
  };
  at("/Canvas/Settings/Box/PrivacyButton")->setActive(true);  // the consent manager shows it
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& st = steps[i];
    SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + (st.press ? st.press : "back key"));
    if (st.press) {
      press(st.press);
      // A press runs no frame itself, while backKey does, so this gives both kinds of step one
      // frame before the check.
      frames(1);
    } else {
      backKey();
    }
    for (const char* p : st.open) EXPECT_TRUE(shown(p)) << p;
    for (const char* p : st.closed) EXPECT_FALSE(shown(p)) << p;
  }
  // The terms answer was kept: leaving the question by the back key answers nothing.
  EXPECT_FALSE(state.store.has("userConsent"));
}

TEST_F(MenuSceneTest, TheBackKeyClosesAFullScreenAdBeforeAnythingUnderIt) {
  // The scene on its own has no ad service, so the test adds one.
  bf::ads::HouseAds& service = bf::test::addHouseAds(engine);
  service.initialize("app");
  auto ad = service.createInterstitial("unit");
  ad->loadAd(bf::ads::AdRequest::Builder().build());
  // 90 frames are 1.5 s, time for the ad to load; the ASSERT below stops the test if it has not.
  frames(90);
  ASSERT_TRUE(ad->isLoaded());
  ad->show();
  ASSERT_TRUE(service.fullScreen().has_value());
  std::string why;
  // The ad has to stop fingers as well as the back key, and the reason given must name the ad, not
  // some panel of the menu.
  EXPECT_FALSE(bf::gfx::fingerReaches(engine, *at("/Canvas/MainPanel/PlayButton")->getComponent<bf::Button>(), why));
  EXPECT_EQ(why, "a full-screen ad lies over /Canvas/MainPanel/PlayButton");
  // One key press does one thing: the first closes the ad and must not also bring up the question
  // about leaving, which the second then does.
  backKey();
  EXPECT_FALSE(service.fullScreen().has_value());
  EXPECT_FALSE(shown("/Canvas/ExitConfirm"));
  backKey();
  EXPECT_TRUE(shown("/Canvas/ExitConfirm"));
}

TEST_F(MenuSceneTest, TheWeaponsShopOpensOnTheEquippedGunsAndItsTabsChangeNone) {
  // Owned are sniper guns 0, 1 and 3 and assault guns 0 and 2. Stored before the shop is opened,
  // because it shows the stored guns as it opens.
  for (int i : {0, 1, 3}) state.store.setInt("Sniper" + std::to_string(i), 1);
  for (int i : {0, 2}) state.store.setInt("Assault" + std::to_string(i), 1);
  state.store.setInt("SniperGun", 3);
  state.store.setInt("AssaultGun", 2);
  const std::string w = "/Canvas/WeaponsMenu";
  press("/Canvas/MainPanel/WeaponsButton");
  // Gun 3 is the equipped one. A shop that opened on its first gun would show Sniper0 instead.
  EXPECT_TRUE(shown(w + "/AllWeapons/Sniper3"));
  EXPECT_TRUE(shown(w + "/UpgradeButton"));
  // Ends on the assault tab, which the check for Assault2 after the loop needs. The stored guns
  // are compared after each tab, so a tab that equipped the first gun of its list would be caught
  // at once.
  for (const char* tab : {"/AssaultTab", "/SniperTab", "/AssaultTab"}) {
    SCOPED_TRACE(tab);
    press(w + tab);
    EXPECT_EQ(state.store.getInt("SniperGun"), 3);
    EXPECT_EQ(state.store.getInt("AssaultGun"), 2);
  }
  EXPECT_TRUE(shown(w + "/AllWeapons/Assault2"));
  // Another owned gun looked at is what its tab takes into the hunt.
  press(w + "/SniperTab");
  press(w + "/SniperTiles/Gun1");
  // Away and back again, so that the choice of gun 1 has to last through a change of tab. Just the
  // final value is checked, not the press that stores it.
  press(w + "/AssaultTab");
  press(w + "/SniperTab");
  EXPECT_EQ(state.store.getInt("SniperGun"), 1);
}

TEST_F(MenuSceneTest, NoControlResetsTheShop) {
  engine.visit([&](GameObject& o) {
    auto check = [&](const std::vector<bf::Binding>& list) {
      // Goes by the operation names, so if one of the two is renamed the name has to change here
      // too, or the check matches nothing.
      for (const bf::Binding& b : list)
        EXPECT_TRUE(b.operation != "ResetSettings" && b.operation != "resetPlayerPreff") << o.path();
    };
    if (auto* b = o.getComponent<bf::Button>()) check(b->onClick);
    if (auto* t = o.getComponent<bf::Toggle>()) {
      check(t->onTurnedOn);
      check(t->onTurnedOff);
    }
  });
}

TEST_F(MenuSceneTest, APressOnALockedLevelSaysWhatOpensIt) {
  // Progress 2 opens levels 1 to 3 (indices 0 to 2) and preselects index 2. Stored before the
  // panel opens, because the panel reads it then.
  state.store.setInt("SniperLevel", 2);
  press("/Canvas/MainPanel/PlayButton");
  press("/Canvas/ModeMenu/SniperButton");
  frames(1);
  const std::string levels = "/Canvas/LevelsMenu/SniperSelect";
  // Level 5 is index 4, past the progress of 2. The message counts from 1 and names the level just
  // before the pressed one, not the next one the player has to finish.
  press(levels + "/Level5");
  EXPECT_TRUE(shown("/Canvas/Notice/Box"));
  EXPECT_EQ(at("/Canvas/Notice/Box/Message")->getComponent<bf::Text>()->text, "Finish level 4 to open level 5.");
  // Still the preselected index: a press on a locked level must not change the choice.
  EXPECT_EQ(GameConstants::levelSelected, 2);
  // An open level is chosen, with no word.
  frames(200);
  // 200 frames are about 3.3 s, by which the notice must have gone. It has to be hidden here, or
  // the last check could not tell an old line from a new one.
  EXPECT_FALSE(shown("/Canvas/Notice/Box"));
  press(levels + "/Level2");
  // The button named Level2 chooses index 1.
  EXPECT_EQ(GameConstants::levelSelected, 1);
  EXPECT_FALSE(shown("/Canvas/Notice/Box"));
}

TEST_F(MenuSceneTest, APressForAVideoSaysSoBeforeItAsksWhenNoneIsLoaded) {
  for (const char* path : {"/Canvas/MainPanel/FreeCoinsButton", "/Canvas/WeaponsAlert/Box/WatchButton",
                           "/Canvas/UpgradeAlert/Box/WatchButton"}) {
    SCOPED_TRACE(path);
    const auto& onClick = at(path)->getComponent<bf::Button>()->onClick;
    std::vector<std::string> ops;
    // Described as "Type.operation", so the two searches below also pin the component, not just
    // the operation's name.
    for (const bf::Binding& b : onClick) ops.push_back(b.describe());
    // Both searches run over the same list, so comparing the iterators compares the places of the
    // bindings. The notice must come first, so that it judges whether a video is loaded before the
    // request is made.
    auto notice = std::find(ops.begin(), ops.end(), "MenuNotice.ShowIfNoVideo");
    auto video = std::find(ops.begin(), ops.end(), "MainMenu.getRewardedVideo");
    EXPECT_TRUE(notice != ops.end() && video != ops.end() && notice < video);
  }
  // The menu loaded on its own has no ad manager, and so no video: the press is answered.
  press("/Canvas/MainPanel/FreeCoinsButton");
  EXPECT_TRUE(shown("/Canvas/Notice/Box"));
}

TEST_F(MenuSceneTest, EveryScreensBackSitsInOnePlace) {
  const char* backs[] = {"/Canvas/ModeMenu/BackButton", "/Canvas/LevelsMenu/BackButton",
                         "/Canvas/WeaponsMenu/BackButton", "/Canvas/UpgradesMenu/BackButton",
                         "/Canvas/TermsPanel/BackButton"};
  for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(2400, 1080)}) {
    // Measured for the given size without showing the panels or resizing the engine. The first
    // button is the measure for the rest and is harmlessly compared with itself.
    bf::Rect first = at(backs[0])->getComponent<bf::UiRect>()->screenRect(screen);
    for (const char* b : backs) {
      bf::Rect r = at(b)->getComponent<bf::UiRect>()->screenRect(screen);
      // Compared exactly, with no leeway: a button moved by a fraction of a pixel on one screen
      // fails.
      EXPECT_EQ(r.min, first.min) << b;
      EXPECT_EQ(r.max, first.max) << b;
    }
  }
}

TEST_F(MenuSceneTest, TheConsentScreenAndTheMenuGiveTheSameSubtitle) {
  std::vector<std::string> subtitles;
  for (const char* file : {"consent.json", "menu.json"}) {
    std::ifstream f(bf::defaultScenesDir() / file);
    // Walks the scene data itself, so hidden objects count too, and an object called Subtitle is
    // found at whatever depth it sits.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
      if (o.value("name", "") == "Subtitle")
        for (const auto& c : o.value("components", nlohmann::json::array()))
          if (c["type"] == "Text") subtitles.push_back(c["text"]);
      for (const auto& child : o.value("children", nlohmann::json::array())) walk(child);
    };
    const nlohmann::json scene = nlohmann::json::parse(f);
    for (const auto& root : scene["objects"]) walk(root);
  }
  // Two in total, one expected from each scene. An ASSERT, because the next line reads both
  // entries and would run past the end if one were missing.
  ASSERT_EQ(subtitles.size(), 2u);
  EXPECT_EQ(subtitles[0], subtitles[1]);
}

}  // namespace
