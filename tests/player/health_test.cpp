// The hunter's health in both forms: the blood-filter bands with their different bounds, the bar,
// and the two death tests, with a level manager whose failure panel shows what the check did.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/game_types.h"
#include "level/gameLevelManagerScript.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/player/shooter.h"
#include "platform/ui/ui.h"
#include "player/playerDamageHandlerScript.h"
#include "tests/player/rig.h"
#include "tests/support/game_state.h"

namespace {

// Health, then the filter's intensity from the sniper check and from the assault check; nothing
// where the value leaves the filter as it was.
struct BandCase {
  // Given in the tests as points out of 100, where the bar shows health divided by 100.
  float health;
  std::optional<float> sniper;
  std::optional<float> assault;
};

class BloodBands : public ::testing::TestWithParam<BandCase> {};

// At exactly 20 the sniper check finds no band, because both bounds are strict, while the assault
// check takes 20 into the band above and gives 0.8. The upper bound is outside the band in both,
// so 99 gives nothing in either.
TEST_P(BloodBands, SniperBoundsAreStrictAndAssaultIncludeTheirLowerBound) {
  const BandCase& c = GetParam();
  // An empty optional equals only another empty one, so a case that expects nothing fails if a
  // band is found, whatever its intensity.
  EXPECT_EQ(sniperBloodBand(c.health), c.sniper) << "sniper at " << c.health;
  EXPECT_EQ(assaultBloodBand(c.health), c.assault) << "assault at " << c.health;
}

INSTANTIATE_TEST_SUITE_P(Health, BloodBands,
                         ::testing::Values(BandCase{-1, {}, {}}, BandCase{0, {}, {}},
                                           BandCase{5, {}, {}}, BandCase{10, {}, 0.9f},
                                           BandCase{10.5f, 0.9f, 0.9f}, BandCase{19.9f, 0.9f, 0.9f},
                                           BandCase{20, {}, 0.8f}, BandCase{25, 0.8f, 0.8f},
                                           BandCase{50, {}, 0.5f}, BandCase{55, 0.5f, 0.5f},
                                           BandCase{80, {}, 0.2f}, BandCase{90, {}, 0.1f},
                                           BandCase{98.5f, 0.1f, 0.1f}, BandCase{99, {}, {}},
                                           BandCase{100, {}, {}}));

// A level manager with its failure panel, a blood filter and a health bar.
class HealthTest : public ::testing::Test {
 protected:
  // Runs before the constructors of the two fixtures below, which hand the manager, the filter and
  // the bar made here to their own handler.
  HealthTest() : engine(bf::gameRegistry(), state.log) {
    bf::GameObject* manager = engine.createObject("GameManager");
    glms = bf::addComponent<gameLevelManagerScript>(*manager);
    failPanel = engine.createObject("LevelFail");
    failPanel->setActive(false);
    glms->LevelFail = failPanel->ref();
    bf::GameObject* view = engine.createObject("View");
    filter = bf::addComponent<bf::BloodHitFilter>(*view);
    bar = bf::addComponent<bf::Image>(*engine.createObject("HealthBar"));
    // No level is shown: the test's levels are the handlers alone.
    GameConstants::modeSelected = -1;
  }

  // The panel starts hidden and only the level manager is given it, so an active panel means that
  // a health check ended the level.
  bool failed() const { return failPanel->activeSelf(); }

  bf::test::GameState state;
  bf::Engine engine;
  gameLevelManagerScript* glms = nullptr;
  bf::GameObject* failPanel = nullptr;
  bf::BloodHitFilter* filter = nullptr;
  bf::Image* bar = nullptr;
};

class SniperHealthTest : public HealthTest {
 protected:
  // The handler has a health of 100 without being set here; the numbers in the tests below count
  // down from that.
  SniperHealthTest() {
    handler = bf::addComponent<playerDamageHandlerScript>(*engine.createObject("SniperPlayer"));
    handler->GLMS = glms->refAs<gameLevelManagerScript>();
    handler->EffectBlood = filter->refAs<bf::BloodHitFilter>();
    handler->HealthSlider = bar->refAs<bf::Image>();
  }
  playerDamageHandlerScript* handler = nullptr;
};

TEST_F(SniperHealthTest, FiveLeftShowsOnTheBarAndKeepsTheFilter) {
  handler->DecreaseHealth(85);  // 15: the 10-20 band
  EXPECT_FLOAT_EQ(filter->LightReflect, 0.9f);
  // 0.42 is no band's intensity, so finding it again after the next hit proves that the check left
  // the filter alone.
  filter->LightReflect = 0.42f;
  // From 15 to 5, which is below the lowest band yet not below zero: no new intensity and no
  // failure, but the bar still follows, to 5 / 100 = 0.05.
  handler->DecreaseHealth(10);
  EXPECT_FLOAT_EQ(handler->health, 5.0f);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.05f);
  EXPECT_FLOAT_EQ(filter->LightReflect, 0.42f);
  EXPECT_FALSE(failed());
}

TEST_F(SniperHealthTest, ExactlyZeroLivesAndBelowZeroFailsTheLevel) {
  filter->LightReflect = 0.3f;
  handler->DecreaseHealth(100);
  EXPECT_FLOAT_EQ(handler->health, 0.0f);
  EXPECT_FALSE(failed());
  EXPECT_FLOAT_EQ(filter->LightReflect, 0.3f);
  // From 0 to -1. Only now is the health below zero, which fails the level and sets the filter to
  // full. The bar is not held at zero: -1 / 100 = -0.01.
  handler->DecreaseHealth(1);
  EXPECT_TRUE(failed());
  EXPECT_FLOAT_EQ(filter->LightReflect, 1.0f);
  EXPECT_FLOAT_EQ(bar->fillAmount, -0.01f);
}

TEST_F(SniperHealthTest, ExactlyTwentyLeavesTheFilterAndHealingRunsTheSameCheck) {
  filter->LightReflect = 0.6f;
  // 100 - 80 = 20, exactly on a bound, so the 0.6 set above stays. Healing by 15 then gives 35,
  // inside a band, and the filter changes to 0.7.
  handler->DecreaseHealth(80);
  EXPECT_FLOAT_EQ(filter->LightReflect, 0.6f);
  handler->IncreaseHealth(15);  // 35
  EXPECT_FLOAT_EQ(filter->LightReflect, 0.7f);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.35f);
}

class AssaultHealthTest : public HealthTest {
 protected:
  AssaultHealthTest() {
    rig = bf::test::AssaultRig::build<playerDamageHandlerAssaultScript>(engine);
    // The cast holds because build() was given this very type to make; change the two together.
    handler = static_cast<playerDamageHandlerAssaultScript*>(rig.damage);
    handler->GLMS = glms->refAs<gameLevelManagerScript>();
    handler->EffectBlood = filter->refAs<bf::BloodHitFilter>();
    handler->HealthSlider = bar->refAs<bf::Image>();
    // The rig is activated only after the handler has its manager, filter and bar.
    rig.root->setActive(true);
    bar->fillAmount = 0.77f;  // what a refreshed bar would not show
  }
  bf::test::AssaultRig rig;
  playerDamageHandlerAssaultScript* handler = nullptr;
};

TEST_F(AssaultHealthTest, AFrameworkRecordToExactlyZeroFailsTheLevel) {
  EXPECT_FLOAT_EQ(handler->currentHealth(), 100.0f);
  // Damage() has two forms: this one takes the framework's record, the other a plain number. Both
  // lower the same health and run the check, but only the number refreshes the bar.
  handler->Damage(bf::DamageInfo{80, {}});
  EXPECT_FLOAT_EQ(filter->LightReflect, 0.8f);  // exactly 20
  EXPECT_FALSE(failed());
  // From 20 to exactly 0, which is death here, while the sniper's handler lives on at 0.
  handler->Damage(bf::DamageInfo{20, {}});
  EXPECT_TRUE(failed());
  EXPECT_FLOAT_EQ(filter->LightReflect, 1.0f);
  EXPECT_TRUE(handler->isDead());
  // The record path refreshes no bar.
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.77f);
}

TEST_F(AssaultHealthTest, AnAttackersAmountLowersHealthRefreshesTheBarAndRunsTheCheck) {
  // 100 - 30 = 70, the lower bound of a band, which the assault check includes: the filter gets
  // 0.3. The rig's own handler must report the same 70, so the two do not keep separate counts.
  handler->Damage(30.0f);
  EXPECT_FLOAT_EQ(handler->currentHealth(), 70.0f);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.7f);
  EXPECT_FLOAT_EQ(filter->LightReflect, 0.3f);
  EXPECT_FLOAT_EQ(rig.handler->Health(), 70.0f);
  handler->Damage(70.0f);
  EXPECT_TRUE(failed());
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.0f);
}

TEST_F(AssaultHealthTest, DeathIsReportedToTheRigOnceAndLaterHitsChangeOnlyFilterAndBar) {
  // It is a component as well as a listener because the rig's handler takes a reference to a
  // component.
  struct Listener : bf::Component, bf::PlayerEventListener {
    std::vector<std::string> heard;
    void OnPlayerEvent(const std::string& e) override { heard.push_back(e); }
  };
  // The rig's root owns the listener from here on; the pointer is kept only to read what it heard.
  auto* listener = static_cast<Listener*>(rig.root->addComponent(std::make_unique<Listener>()));
  rig.handler->Register(listener->ref());
  // 100 - 120 = -20 is heard as the damage and then the death. The next 5 brings -25, so the bar
  // shows -0.25, and is heard as damage alone.
  handler->Damage(120.0f);
  handler->Damage(5.0f);
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"Damage", "Dead", "Damage"}));
  EXPECT_FLOAT_EQ(bar->fillAmount, -0.25f);
  // The level manager ends a level once: a second death shows nothing new.
  failPanel->setActive(false);
  // The panel was hidden by hand just before, so a second failure would show it again.
  handler->Damage(5.0f);
  EXPECT_FALSE(failed());
}

}  // namespace
