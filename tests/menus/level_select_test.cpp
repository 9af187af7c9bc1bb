// The level select: levels opened up to the progress, the preselection of the newest open level,
// choosing another, the groups of the two modes, and a mode whose levels are all done.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/LevelSelectController.h"
#include "platform/animation/animation.h"
#include "tests/menus/menu_fixture.h"

namespace {

using bf::GameObject;
using ::testing::ElementsAre;

constexpr int kLevels = 8;

class LevelSelectTest : public bf::test::MenuFixture {
 public:
  LevelSelectTest() {
    panel = obj("LevelsMenu", nullptr, false);
    select = bf::addComponent<LevelSelectController>(*panel);
    for (int mode : {0, 1}) {
      GameObject* group = obj(mode == 0 ? "SniperSelect" : "AssaultSelect", panel, false);
      (mode == 0 ? select->SniperSelect : select->AssaultSelect) = group->ref();
      for (int i = 0; i < kLevels; ++i) {
        // The closed look a scene gives a button: image off, not interactable, marker shown.
        GameObject* b = obj("Level" + std::to_string(i + 1), group);
        bf::addComponent<bf::Image>(*b)->setEnabled(false);
        bf::addComponent<bf::Button>(*b)->interactable = false;
        auto* a = bf::addComponent<bf::Animator>(*b);
        a->setEnabled(false);
        obj("Closed", b);
        obj("Label", b);
        (mode == 0 ? select->SniperLevels : select->AssaultLevels).push_back(b->ref());
      }
    }
    loading = obj("LoadingScreen", nullptr, false);
    select->LoadingScreen = loading->ref();
  }
  void openPanel(int mode) {
    GameConstants::modeSelected = mode;
    panel->setActive(false);
    panel->setActive(true);
  }
  GameObject* button(int mode, int i) const {
    return (mode == 0 ? select->SniperLevels : select->AssaultLevels)[i].get();
  }
  // Each button as o (open), x (closed) or * (open and preselected: its animator runs).
  std::string looks(int mode) const {
    std::string out;
    for (int i = 0; i < kLevels; ++i) {
      GameObject* b = button(mode, i);
      bool image = b->getComponent<bf::Image>()->enabled();
      bool pressable = b->getComponent<bf::Button>()->interactable;
      bool marker = b->children().front()->activeSelf();
      bool running = b->getComponent<bf::Animator>()->enabled();
      if (image && pressable && !marker) {
        out += running ? '*' : 'o';
      } else if (!image && !pressable && marker && !running) {
        out += 'x';
      } else {
        out += '?';  // a mixed look
      }
    }
    return out;
  }

  GameObject* panel;
  GameObject* loading;
  LevelSelectController* select;
};

TEST_F(LevelSelectTest, OpensLevelsUpToTheProgressAndPreselectsTheNewest) {
  struct Case {
    int mode, progress;
    const char* looks;
    int preselected;
  };
  const Case cases[] = {
      {0, 0, "*xxxxxxx", 0},
      {0, 3, "ooo*xxxx", 3},
      {1, 5, "ooooo*xx", 5},
      {0, 7, "ooooooo*", 7},
      // Every level done: the progress is one past the last button; the last is preselected.
      {0, 8, "ooooooo*", 7},
      {1, 8, "ooooooo*", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + ", progress " + std::to_string(c.progress));
    state.store.setInt(c.mode == 0 ? "SniperLevel" : "AssaultLevel", c.progress);
    openPanel(c.mode);
    EXPECT_EQ(looks(c.mode), c.looks);
    EXPECT_EQ(GameConstants::levelSelected, c.preselected);
    EXPECT_EQ(state.store.getInt(c.mode == 0 ? "SniperLevelSelected" : "AssaultLevelSelected"),
              c.preselected);
  }
}

TEST_F(LevelSelectTest, ChoosingALevelStoresItForItsModeAndMovesTheMark) {
  state.store.setInt("SniperLevel", 3);
  state.store.setInt("AssaultLevelSelected", 2);
  openPanel(0);
  select->SelectLevel(1);
  EXPECT_EQ(looks(0), "o*ooxxxx");
  EXPECT_EQ(GameConstants::levelSelected, 1);
  EXPECT_EQ(state.store.getInt("SniperLevelSelected"), 1);
  EXPECT_EQ(state.store.getInt("AssaultLevelSelected"), 2);

  // Opened again, the panel preselects the newest open level, not the last choice.
  openPanel(0);
  EXPECT_EQ(looks(0), "ooo*xxxx");
  EXPECT_EQ(state.store.getInt("SniperLevelSelected"), 3);

  // Another mode value: only the in-memory choice changes.
  GameConstants::modeSelected = 4;
  select->SelectLevel(2);
  EXPECT_EQ(GameConstants::levelSelected, 2);
  EXPECT_EQ(state.store.getInt("SniperLevelSelected"), 3);
  EXPECT_EQ(looks(0), "ooo*xxxx");
}

TEST_F(LevelSelectTest, EachModeShowsItsOwnGroupAndHidesTheOther) {
  openPanel(0);
  EXPECT_TRUE(shown(select->SniperSelect.get()));
  EXPECT_FALSE(shown(select->AssaultSelect.get()));
  openPanel(1);
  EXPECT_TRUE(shown(select->AssaultSelect.get()));
  EXPECT_FALSE(shown(select->SniperSelect.get()));
  EXPECT_EQ(looks(1), "*xxxxxxx");
  openPanel(0);
  EXPECT_FALSE(shown(select->AssaultSelect.get()));
}

TEST_F(LevelSelectTest, TheHuntButtonShowsTheLoadingScreen) {
  openPanel(0);
  select->GoHunt();
  EXPECT_TRUE(shown(loading));
}

TEST_F(LevelSelectTest, AButtonWithoutItsPartsIsRefusedByName) {
  EXPECT_EQ(LevelSelectController::validate(*select), "");
  GameObject* bare = obj("Bare");
  select->AssaultLevels.push_back(bare->ref());
  EXPECT_EQ(LevelSelectController::validate(*select),
            "AssaultLevels[8] (/Bare) needs an Image, a Button and an Animator");
}

}  // namespace
