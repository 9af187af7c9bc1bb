// The hunt's screens with the ad manager running, in both modes and at phone and tablet shapes: no
// banner the ad service puts on screen covers a read-out of the hunter's or a control, while
// hunting, paused, and on the end panels; and the pause panel takes the game banner off while its
// big banners take the corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsPlugin.h"
#include "platform/ads/ads.h"
#include "platform/ads/ad_layout.h"
#include "platform/ui/ui.h"
#include "tests/ads/ads_fixture.h"
#include "tests/level/mode_hunt.h"

namespace {

using bf::GameObject;

struct Screen {
  int w, h;
};
constexpr Screen kScreens[] = {{1280, 720}, {2400, 1080}, {1920, 1080}, {1024, 768}};

class HuntLayoutTest : public bf::test::ModeHuntTest {
 protected:
  HuntLayoutTest() : service(bf::test::addHouseAds(engine)) {
    bf::test::resetAdState();
    state.store.setInt("RemoteConfigCheck", 1);
    plugin = bf::addComponent<AdsPlugin>(*engine.createObject("AdsManager"));
    plugin->initiliazePlugin(true);
  }
  ~HuntLayoutTest() override { bf::test::resetAdState(); }

  // Into the level proper: past the story on the first level, down to the landing, and long
  // enough for the ads asked for on the way to come.
  void startLevel(int selected) {
    ASSERT_NO_FATAL_FAILURE(loadHunt(selected));
    if (selected == 0) {
      seconds(2.5);
      GameObject* skip = at("/AeroPlane/StoryCanvas/SkipButton");
      ASSERT_TRUE(skip && skip->activeInHierarchy());
      std::string why;
      ASSERT_TRUE(skip->getComponent<bf::Button>()->press(why)) << why;
    }
    for (int f = 0; f < 40 * kFps && shown("/Parashoot"); ++f) frames(1);
    ASSERT_FALSE(shown("/Parashoot")) << "no landing";
    settle();
  }
  void settle() { seconds(service.latency() + 0.3); }

  std::vector<std::string> unitsOnScreen() const {
    std::vector<std::string> out;
    for (const auto& b : service.bannersOnScreen()) out.push_back(b.unit);
    return out;
  }

  // What a banner must leave clear: every control, text and picture shown on the screen, short of
  // a panel's full-screen back and the deer markers, which follow the deer wherever they go.
  static void blocks(GameObject& o, glm::vec2 screen, std::vector<GameObject*>& out) {
    if (!o.activeInHierarchy() || o.name() == "Indicators") return;
    if (auto* r = o.getComponent<bf::UiRect>()) {
      bf::Rect rect = r->screenRect(screen);
      bool fullScreen = rect.size().x >= screen.x - 1 && rect.size().y >= screen.y - 1;
      auto* t = o.getComponent<bf::Text>();
      auto* i = o.getComponent<bf::Image>();
      bool drawn = o.getComponent<bf::Button>() || (t && t->enabled() && !t->text.empty()) ||
                   (i && i->enabled() && i->color.a > 0.0f);
      if (drawn && !fullScreen) out.push_back(&o);
    }
    for (const auto& c : o.children()) blocks(*c, screen, out);
  }

  // Every block clear of every banner on screen.
  void expectClear(const std::string& where) {
    SCOPED_TRACE(where);
    const glm::vec2 screen{static_cast<float>(engine.screenWidth()),
                           static_cast<float>(engine.screenHeight())};
    std::vector<GameObject*> shownBlocks;
    for (const auto& root : engine.roots()) blocks(*root, screen, shownBlocks);
    ASSERT_FALSE(shownBlocks.empty());
    for (const auto& banner : service.bannersOnScreen()) {
      const bf::Rect ad = bf::gfx::bannerRect(banner.size, banner.position, screen);
      for (GameObject* b : shownBlocks) {
        const bf::Rect r = b->getComponent<bf::UiRect>()->screenRect(screen);
        const bool overlap = r.min.x + 1 < ad.max.x && ad.min.x + 1 < r.max.x &&
                             r.min.y + 1 < ad.max.y && ad.min.y + 1 < r.max.y;
        EXPECT_FALSE(overlap) << b->path() << " [" << r.min.x << "," << r.min.y << " - " << r.max.x
                              << "," << r.max.y << "] lies under the banner " << banner.unit;
      }
    }
  }

  bf::ads::HouseAds& service;
  AdsPlugin* plugin = nullptr;
};

TEST_P(HuntLayoutTest, NoBannerCoversTheHuntersReadOutsOrAControl) {
  for (const Screen& s : kScreens) {
    const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
    SCOPED_TRACE(size);
    engine.setScreenSize(s.w, s.h);
    ASSERT_NO_FATAL_FAILURE(startLevel(0));
    ASSERT_TRUE(shown(sniper() ? "/ControlHints/Sniper/Box" : "/ControlHints/Assault/Box"));
    EXPECT_EQ(unitsOnScreen(), std::vector<std::string>{"house-test/gameplay-banner"});
    expectClear("hunting");

    manager().ActivatePause();
    settle();
    const auto paused = unitsOnScreen();
    EXPECT_EQ(paused.size(), 2u) << "the big banners, and the game banner gone from under them";
    EXPECT_EQ(std::count(paused.begin(), paused.end(), "house-test/gameplay-banner"), 0);
    expectClear("paused");
    manager().DeActivatePause();
    settle();
    EXPECT_EQ(unitsOnScreen(), std::vector<std::string>{"house-test/gameplay-banner"})
        << "back on resume";

    manager().LevelFailActivator(gameLevelManagerScript::kTime);
    settle();
    expectClear("failed");

    ASSERT_NO_FATAL_FAILURE(startLevel(1));
    killAll();
    seconds(2);
    settle();
    ASSERT_TRUE(shown("/Canvas/LevelComplete"));
    expectClear("completed");
  }
}

INSTANTIATE_TEST_SUITE_P(BothModes, HuntLayoutTest, ::testing::Values(0, 1), bf::test::modeName);

}  // namespace
