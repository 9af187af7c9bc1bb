// The assault player's ammunition: the read-out, the low-ammunition popup once a level, the
// rewarded video that refills the gun and adds to the "Bullet" bank through the ad manager's
// reward list, and the equipped assault gun kept alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_types.h"
#include "player/PlayerBulletAddScript.h"
#include "player/PlayerGunCheckPlayerScript.h"
#include "tests/ads/ads_fixture.h"
#include "tests/player/rig.h"

namespace {

class AmmunitionTest : public bf::test::AdsFixture {
 protected:
  AmmunitionTest() {
    rig = bf::test::AssaultRig::build(engine);
    gun = rig.guns[0];
    bf::GameObject* hud = engine.createObject("HUD");
    readout = bf::addComponent<bf::Text>(*engine.createObject("AmmoText", hud));
    popup = engine.createObject("AmmoPopup", hud);
    popup->setActive(false);
    ammo = bf::addComponent<PlayerBulletAddScript>(*rig.root);
    ammo->AmmoAmountText = readout->refAs<bf::Text>();
    ammo->AmmoPopup = popup->ref();
    // The assault level switches it on after its first spawn pause.
    ammo->setEnabled(false);
    initialise();
    rig.root->setActive(true);
    seconds(0.6);  // the input's start-up step sets weapon 1
  }

  // The gun's spare rounds as the player sees them, and the frame that reads them.
  void spare(int rounds) {
    gun->reserve = rounds;
    frames(1);
  }
  double timeScale() const { return engine.time().timeScale; }
  // The player watches the video to its end; its events reach the game in the next frame.
  void watch() {
    std::string error;
    ASSERT_TRUE(service.watch(&error)) << error;
    frames(1);
  }

  bf::test::AssaultRig rig;
  bf::Gun* gun = nullptr;
  bf::Text* readout = nullptr;
  bf::GameObject* popup = nullptr;
  PlayerBulletAddScript* ammo = nullptr;
};

TEST_F(AmmunitionTest, TheReadOutShowsLoadedAndSpareRoundsOnceSwitchedOn) {
  ASSERT_EQ(rig.handler->weapon(), 1);
  frames(1);
  EXPECT_EQ(readout->text, "");
  ammo->setEnabled(true);
  frames(1);
  EXPECT_EQ(readout->text, "30 / 90");
  gun->ammo = 7;
  frames(1);
  EXPECT_EQ(readout->text, "7 / 90");
  // No gun in the hands (before the holder shows one): nothing to count, not "0 / 0".
  rig.handler->SetWeapon(0);
  frames(1);
  EXPECT_EQ(readout->text, "");
}

TEST_F(AmmunitionTest, ThePopupComesOnceAtTwentySpareRoundsAndStopsTheGame) {
  ammo->setEnabled(true);
  spare(25);
  EXPECT_FALSE(popup->activeSelf());
  spare(20);
  EXPECT_TRUE(popup->activeSelf());
  EXPECT_EQ(timeScale(), 0.0);
  // The popup's close control: the scene hides it and restores the time scale.
  auto* closer = bf::addComponent<PlayerGunCheckPlayerScript>(*rig.root);
  closer->ResetTimeScale();
  popup->setActive(false);
  EXPECT_EQ(timeScale(), 1.0);
  spare(10);
  EXPECT_FALSE(popup->activeSelf());
  EXPECT_EQ(timeScale(), 1.0);
}

TEST_F(AmmunitionTest, NoSpareRoundsAtAllIsNoReasonForThePopup) {
  ammo->setEnabled(true);
  spare(0);
  EXPECT_FALSE(popup->activeSelf());
  spare(1);
  EXPECT_TRUE(popup->activeSelf());
}

TEST_F(AmmunitionTest, ARewardedVideoRefillsTheGunAndTwoAddThirtyRounds) {
  ammo->setEnabled(true);
  gun->ammo = 4;
  spare(20);  // the popup; the game stands still while the video loads in real time
  ASSERT_EQ(timeScale(), 0.0);
  ammo->getRewardedVideo();
  settle();
  ammo->getRewardedVideo();  // now loaded: shown
  watch();
  // Refill first (the 20 spare rounds into the magazine), then 15 rounds into the bank.
  EXPECT_EQ(gun->ammo, 24);
  EXPECT_EQ(gun->reserve, 15);
  ammo->getRewardedVideo();
  settle();
  ammo->getRewardedVideo();
  watch();
  EXPECT_EQ(gun->ammo, 30);
  EXPECT_EQ(gun->ammo + gun->reserve, 4 + 20 + 30);
  frames(1);
  EXPECT_EQ(readout->text, "30 / 24");
  EXPECT_EQ(timeScale(), 0.0) << "only the popup's close restores the time";
}

TEST_F(AmmunitionTest, ARewardWhileSwitchedOffPaysNothingAndWithoutABulletBankOnlyRefills) {
  gun->ammo = 10;
  plugin->onCompleteRewardedVideo.invoke();
  EXPECT_EQ(gun->ammo, 10) << "not yet in the reward list";
  ammo->setEnabled(true);
  rig.inventory->unitTypes = {"Grenade"};
  plugin->onCompleteRewardedVideo.invoke();
  EXPECT_EQ(gun->ammo, 30);
  EXPECT_EQ(gun->reserve, 70);
  ammo->setEnabled(false);
  gun->ammo = 10;
  plugin->onCompleteRewardedVideo.invoke();
  EXPECT_EQ(gun->ammo, 10) << "left the reward list when switched off";
}

TEST_F(AmmunitionTest, GivenBulletsWithoutAGunStayInTheBank) {
  rig.handler->SetWeapon(0);
  EXPECT_TRUE(rig.inventory->TryGiveUnits("Bullet", 15));
  EXPECT_EQ(rig.inventory->unitCount("Bullet"), 15);
  EXPECT_EQ(gun->reserve, 90);
  EXPECT_FALSE(rig.inventory->TryGiveUnits("Bullet", 0));
  EXPECT_FALSE(rig.inventory->TryGiveUnits("Arrow", 5));
}

// The equipped assault gun is the only one left once the rig's start event has run; weapon 1 is
// then that gun.
class EquippedGunTest : public ::testing::TestWithParam<int> {};

TEST_P(EquippedGunTest, OnlyTheStoredAssaultGunStays) {
  bf::test::GameState state;
  bf::Engine engine(bf::gameRegistry(), state.log);
  const int equipped = GetParam();
  state.store.setInt("AssaultGun", equipped);
  auto rig = bf::test::AssaultRig::build(engine, 5);
  auto* check = bf::addComponent<PlayerGunCheckPlayerScript>(*rig.root);
  for (bf::GameObject* g : rig.gunObjects) check->GunsUsed.push_back(g->ref());
  rig.handler->startMessages = {"OnAwake"};
  rig.root->setActive(true);
  for (int i = 0; i < 40; ++i) engine.frame(1.0 / 60);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(static_cast<bool>(check->GunsUsed[i]), i == equipped) << "gun " << i;
  }
  EXPECT_EQ(rig.handler->currentGun(), rig.guns[equipped]);
  EXPECT_TRUE(rig.gunObjects[equipped]->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Guns, EquippedGunTest, ::testing::Values(0, 2, 4));

}  // namespace
