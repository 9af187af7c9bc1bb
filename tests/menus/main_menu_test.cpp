// The main menu: the first run, the panels and the back control through menuSelected, the
// rewarded video's coins, music and sound with the volume followers, and leaving the game.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "menus/MainMenu.h"
#include "menus/VolumeAdjustmentScript.h"
#include "platform/services/application.h"
#include "platform/audio/audio.h"
#include "tests/menus/menu_fixture.h"

namespace {

using bf::GameObject;
using bf::test::RecordingStore;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the main menu on hand-made panels and checks what it stores, which panel it leaves open,
// what a watched video pays and how loud the sources play. The tests call the menu's operations
// directly, as its buttons would, and read the outcome from the panels, the recording store and
// GameConstants. The store and GameConstants outlive the menu object, so a test that makes a
// second menu first resets GameConstants, destroys the old root and runs a frame.
class MainMenuTest : public bf::test::MenuFixture {
 public:
  // The menu's object and its panels; the menu is created (and so runs its first run) when
  // its object is shown.
  void makeMenu(bool active = true) {
    // Hidden while the panels are made and wired, so that the menu finds its references filled in
    // when it starts.
    root = obj("Menu", nullptr, false);
    main = obj("MainPanel", root);
    mode = obj("ModeMenu", root, false);
    weapons = obj("WeaponsMenu", root, false);
    upgrades = obj("UpgradesMenu", root, false);
    levels = obj("LevelsMenu", root, false);
    // Shown from the start, unlike the sub-panels, so that the first-run test can see the menu put
    // it away.
    loading = obj("LoadingScreen", root, true);
    header = text("HeaderCash", root);
    menu = bf::addComponent<MainMenu>(*root);
    menu->MainPanel = main->ref();
    menu->ModeMenu = mode->ref();
    menu->WeaponsMenu = weapons->ref();
    menu->UpgradesMenu = upgrades->ref();
    menu->LevelsMenu = levels->ref();
    menu->LoadingScreen = loading->ref();
    menu->HeaderCash = header->refAs<bf::Text>();
    if (active) root->setActive(true);
  }
  std::vector<std::string> open() const {
    std::vector<std::string> out;
    // The order here is the order of the returned names. The loading screen is left out, so it
    // does not count as an open panel.
    for (GameObject* p : {main, mode, weapons, upgrades, levels})
      if (shown(p)) out.push_back(p->name());
    return out;
  }
  // A sound source with a volume follower, under the menu.
  bf::AudioSource* source(const std::string& name, bool music) {
    // Hidden, so that the follower sets no volume until a test shows the object.
    GameObject* o = obj(name, root, false);
    auto* s = bf::addComponent<bf::AudioSource>(*o);
    s->playOnEnable = false;
    auto* f = bf::addComponent<VolumeAdjustmentScript>(*o);
    f->ASSS = s->refAs<bf::AudioSource>();
    // True ties the follower to "game Music", false to "game Sound".
    f->SoundCheck = music;
    return s;
  }
  void watchVideo() {
    // The first request gets a video loaded, settle gives the load time to finish, and the second
    // request puts it on screen.
    menu->getRewardedVideo();
    settle();
    menu->getRewardedVideo();
    frames(1);
    // A failed ASSERT leaves this helper but not the test that called it, so the balance checks
    // after it still run.
    ASSERT_TRUE(service.watch());
    frames(2);
  }

  // Unset until makeMenu runs, and stale between engine.destroy(root) and the next makeMenu.
  GameObject *root, *main, *mode, *weapons, *upgrades, *levels, *loading;
  bf::Text* header;
  MainMenu* menu;
};

TEST_F(MainMenuTest, TheFirstRunGivesTheStartingValuesOnce) {
  state.store.writes.clear();
  makeMenu();
  using W = RecordingStore::Write;
  using T = bf::Store::Type;
  // Order and number count too: "FirstTime" is written after the starting coins, guns and levels,
  // and a write too many fails the test.
  EXPECT_THAT(state.store.writes,
              ElementsAre(W{"Cash", T::Int, 300}, W{"Sniper0", T::Int, 1}, W{"Assault0", T::Int, 1},
                          W{"SniperGun", T::Int, 0}, W{"AssaultGun", T::Int, 0},
                          W{"SniperLevel", T::Int, 0}, W{"AssaultLevel", T::Int, 0},
                          W{"FirstTime", T::Int, 1}, W{"game Music", T::Float, 1},
                          W{"game Sound", T::Float, 1}));
  EXPECT_EQ(GameConstants::modeSelected, 1);
  EXPECT_THAT(takeLog(), ::testing::Contains("First Time Played Called"));
  frames(1);
  EXPECT_EQ(header->text, "300");
  EXPECT_FALSE(shown(loading));

  // A later run: the menu loads again and changes nothing stored; the mode starts at 0.
  state.store.writes.clear();
  // Puts the values in memory back as a restart of the program would, while the store keeps
  // "FirstTime" at 1.
  bf::test::resetGameConstants();
  engine.destroy(root);
  frames(1);
  makeMenu();
  frames(1);
  EXPECT_THAT(state.store.writes, IsEmpty());
  EXPECT_EQ(GameConstants::modeSelected, 0);
  EXPECT_THAT(takeLog(), ::testing::Not(::testing::Contains("First Time Played Called")));
}

TEST_F(MainMenuTest, BackClosesTheSubPanelThatMenuSelectedNames) {
  struct Case {
    const char* name;
    std::function<void(MainMenu&)> steps;
    std::vector<std::string> afterBack, afterSecondBack;
  };
  // One Back goes one panel up. After Play and SniperLevels menuSelected is "Level", so the first
  // Back opens the mode menu; it must also set the name anew, or the second Back could not reach
  // the main panel. On the main panel Back changes nothing.
  const std::vector<Case> cases = {
      {"before any sub-panel", [](MainMenu&) {}, {"MainPanel"}, {"MainPanel"}},
      {"mode menu", [](MainMenu& m) { m.PlayButton(); }, {"MainPanel"}, {"MainPanel"}},
      {"level select, then the mode menu",
       [](MainMenu& m) {
         m.PlayButton();
         m.SniperLevels();
       },
       {"ModeMenu"},
       {"MainPanel"}},
      {"weapons shop", [](MainMenu& m) { m.WeaponsButton(); }, {"MainPanel"}, {"MainPanel"}},
      {"upgrade shop", [](MainMenu& m) { m.UpgradesButton(); }, {"MainPanel"}, {"MainPanel"}},
      // The upgrade shop names itself when it opens, also from inside the weapons shop.
      {"upgrade shop from the weapons shop",
       [](MainMenu& m) {
         m.WeaponsButton();
         // The panels are switched by hand, without UpgradesButton, so the name can come just from
         // the controller on the upgrades panel. Were the weapons shop still named, Back would go
         // by a panel that is already hidden.
         m.WeaponsMenu->setActive(false);
         m.UpgradesMenu->setActive(true);
       },
       {"MainPanel"},
       {"MainPanel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the menuSelected that the case before left.
    bf::test::resetGameConstants();
    makeMenu();
    // Added while the upgrades panel is hidden, so it is first enabled when a case opens that
    // panel.
    bf::addComponent<UpgradeMenuController>(*upgrades);
    c.steps(*menu);
    menu->Back();
    EXPECT_EQ(open(), c.afterBack);
    menu->Back();
    EXPECT_EQ(open(), c.afterSecondBack);
    engine.destroy(root);
    frames(1);
  }
}

TEST_F(MainMenuTest, TheModeButtonsChooseTheModeAndOpenTheLevelSelect) {
  makeMenu();
  for (int m : {0, 1}) {
    menu->PlayButton();
    EXPECT_EQ(GameConstants::menuSelected, "Mode");
    m == 0 ? menu->SniperLevels() : menu->AssaultLevels();
    EXPECT_EQ(GameConstants::modeSelected, m);
    EXPECT_EQ(GameConstants::menuSelected, "Level");
    EXPECT_THAT(open(), ElementsAre("LevelsMenu"));
    // Back through both panels, so that the second mode starts from the main panel too.
    menu->BackLevelMenu();
    menu->BackModeMenu();
  }
}

TEST_F(MainMenuTest, AWatchedVideoPays200CoinsOnceWhileTheMenuIsEnabled) {
  // Marks the first run as done; otherwise the menu would overwrite the 50 coins with the starting
  // 300.
  state.store.setInt("FirstTime", 1);
  state.store.setInt("Cash", 50);
  makeMenu();
  frames(1);
  watchVideo();
  EXPECT_EQ(GameConstants::getCash(), 250);
  EXPECT_EQ(header->text, "250");
  EXPECT_THAT(plugin->onCompleteRewardedVideo.names(), ElementsAre("SetCashOnVideoClomplete"));

  // Closed and opened again, the menu is on the list once; closed, it is not paid.
  root->setActive(false);
  root->setActive(true);
  // Opening again must not add a second handler: with two, the next video would pay 400 instead of
  // 200.
  EXPECT_EQ(plugin->onCompleteRewardedVideo.size(), 1u);
  watchVideo();
  EXPECT_EQ(GameConstants::getCash(), 450);
  root->setActive(false);
  EXPECT_TRUE(plugin->onCompleteRewardedVideo.empty());
  // The video is requested and watched to its end here as well, but the hidden menu has left the
  // list, so the balance stays at 450.
  watchVideo();
  EXPECT_EQ(GameConstants::getCash(), 450);
}

TEST_F(MainMenuTest, MusicAndSoundSwitchesReachTheSourcesAndTheFollowers) {
  makeMenu();
  bf::AudioSource* music = source("Music", true);
  bf::AudioSource* click = source("Click", false);
  menu->Music = {music->refAs<bf::AudioSource>()};
  menu->Sounds = {click->refAs<bf::AudioSource>()};
  struct Case {
    void (*op)(MainMenu&);
    const char* key;
    float stored, musicVolume, soundVolume;
  };
  // The rows build on one another. Music and sound volumes go 0 and 1, then 0 and 0, then 1 and 0,
  // then 1 and 1, so each switch is also seen to leave the other setting alone.
  const Case cases[] = {
      {[](MainMenu& m) { m.TurnOffMusic(); }, "game Music", 0.0f, 0.0f, 1.0f},
      {[](MainMenu& m) { m.TurnOffSound(); }, "game Sound", 0.0f, 0.0f, 0.0f},
      {[](MainMenu& m) { m.TurnOnMusic(); }, "game Music", 1.0f, 1.0f, 0.0f},
      {[](MainMenu& m) { m.TurnOnSound(); }, "game Sound", 1.0f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + std::string(" ") + std::to_string(c.stored));
    c.op(*menu);
    // The default of -1 keeps a missing key from passing as a stored 0.
    EXPECT_EQ(state.store.getFloat(c.key, -1.0f), c.stored);
    EXPECT_EQ(music->volume, c.musicVolume);
    EXPECT_EQ(click->volume, c.soundVolume);
  }

  // A follower gives its source the stored volume when it is next enabled.
  menu->TurnOffMusic();
  bf::AudioSource* later = source("LaterMusic", true);
  bf::AudioSource* laterClick = source("LaterClick", false);
  // Half volume is what neither setting would give, so a follower that did nothing would show up.
  later->volume = laterClick->volume = 0.5f;
  later->object().setActive(true);
  laterClick->object().setActive(true);
  EXPECT_EQ(later->volume, 0.0f);
  EXPECT_EQ(laterClick->volume, 1.0f);

  // The integer settings are their own keys; nothing reads them.
  menu->GameMusic(3);
  menu->GameSound(2);
  EXPECT_EQ(state.store.getInt("Music"), 3);
  EXPECT_EQ(state.store.getInt("Sound"), 2);
}

TEST_F(MainMenuTest, ExitEndsTheApplicationAndLikeAndMoreChangeNothing) {
  makeMenu();
  // Added after the menu was made; ExitYes reaches it all the same.
  auto& app = engine.services().add(
      std::make_unique<bf::Application>(state.log, std::make_unique<bf::RecordingUrlOpener>()));
  // Drops the first-run writes, so that anything left comes from the two calls below.
  state.store.writes.clear();
  menu->LikeGameFun();
  menu->MoreGameFun();
  EXPECT_THAT(state.store.writes, IsEmpty());
  EXPECT_FALSE(app.quitRequested());
  EXPECT_THAT(static_cast<bf::RecordingUrlOpener&>(app.opener()).opened, IsEmpty());
  menu->ExitYes();
  EXPECT_TRUE(app.quitRequested());
}

}  // namespace
