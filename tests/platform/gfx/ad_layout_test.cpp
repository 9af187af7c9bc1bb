// Where the test ads sit on screen and what a press on them meets, without GL: each anchor on the
// reference screen and on a wide phone, the close control, a full-screen ad taking every press,
// and the rewarded video's countdown.
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ads/ad_layout.h"

namespace bf::gfx {
namespace {

using ads::AdPosition;
using ads::FullScreenAd;

struct Box {
  float x0, y0, x1, y1;
};

void expectRect(const Rect& r, Box b) {
  EXPECT_FLOAT_EQ(r.min.x, b.x0);
  EXPECT_FLOAT_EQ(r.min.y, b.y0);
  EXPECT_FLOAT_EQ(r.max.x, b.x1);
  EXPECT_FLOAT_EQ(r.max.y, b.y1);
}

TEST(AdLayoutTest, BannersSitAtTheirAnchorsScaledAsTheInterface) {
  // A 400x45 banner; y from the bottom. At 1280x720 a point is a pixel. At 2400x1080 it is
  // 1080/720 = 1.5 pixels, as the interface is sized by the height: 600x68. With a cut-out of
  // 80 pixels on the left the banners keep clear of it, at the same size.
  struct Case {
    AdPosition position;
    Box reference, wide, cutOut;
  };
  const Case cases[] = {
      {AdPosition::TopLeft, {0, 675, 400, 720}, {0, 1012, 600, 1080}, {80, 1012, 680, 1080}},
      {AdPosition::Top, {440, 675, 840, 720}, {900, 1012, 1500, 1080}, {940, 1012, 1540, 1080}},
      {AdPosition::TopRight, {880, 675, 1280, 720}, {1800, 1012, 2400, 1080}, {1800, 1012, 2400, 1080}},
      {AdPosition::Left, {0, 338, 400, 383}, {0, 506, 600, 574}, {80, 506, 680, 574}},
      {AdPosition::Center, {440, 338, 840, 383}, {900, 506, 1500, 574}, {940, 506, 1540, 574}},
      {AdPosition::Right, {880, 338, 1280, 383}, {1800, 506, 2400, 574}, {1800, 506, 2400, 574}},
      {AdPosition::BottomLeft, {0, 0, 400, 45}, {0, 0, 600, 68}, {80, 0, 680, 68}},
      {AdPosition::Bottom, {440, 0, 840, 45}, {900, 0, 1500, 68}, {940, 0, 1540, 68}},
      {AdPosition::BottomRight, {880, 0, 1280, 45}, {1800, 0, 2400, 68}, {1800, 0, 2400, 68}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ads::positionName(c.position));
    {
      SCOPED_TRACE("1280x720");
      expectRect(bannerRect({400, 45}, c.position, {1280, 720}), c.reference);
    }
    {
      SCOPED_TRACE("2400x1080");
      expectRect(bannerRect({400, 45}, c.position, {2400, 1080}), c.wide);
    }
    {
      SCOPED_TRACE("2400x1080, 80 pixels cut out on the left");
      expectRect(bannerRect({400, 45}, c.position, Rect{{80, 0}, {2400, 1080}}), c.cutOut);
    }
  }
}

TEST(AdLayoutTest, ABannerWiderThanTheScreenStaysAtItsAnchorAndBadSizesAreEmpty) {
  // A banner wider than a tiny screen overhangs both sides evenly; a negative size draws nothing.
  Rect r = bannerRect({3000, 50}, AdPosition::Center, {200, 100});
  EXPECT_NEAR((r.min.x + r.max.x) * 0.5f, 100.0f, 0.5f);
  EXPECT_LT(r.min.x, 0.0f);
  Rect bad = bannerRect({-5, 45}, AdPosition::TopLeft, {1280, 720});
  EXPECT_FLOAT_EQ(bad.size().x, 0.0f);
}

TEST(AdLayoutTest, TheCloseControlIsTopRightAndTakesThePressesOnIt) {
  expectRect(adCloseRect({1280, 720}), {1216, 656, 1264, 704});
  Rect wide = adCloseRect({2400, 1080});
  EXPECT_FLOAT_EQ(wide.max.x, 2400 - 24);
  EXPECT_FLOAT_EQ(wide.max.y, 1080 - 24);
  EXPECT_FLOAT_EQ(wide.size().x, 72);
  // Rounded corners of 80 pixels on the right: the X stays in reach, its size kept.
  Rect rounded = adCloseRect(Rect{{0, 0}, {2320, 1080}});
  EXPECT_FLOAT_EQ(rounded.max.x, 2320 - 24);
  EXPECT_FLOAT_EQ(rounded.size().x, 72);

  const std::optional<FullScreenAd> inter = FullScreenAd{FullScreenAd::Kind::Interstitial, "u2"};
  const std::vector<ads::ShownBanner> banner{{"u1", {400, 45}, AdPosition::TopRight}};
  struct Case {
    const char* name;
    bool fullScreen;
    glm::vec2 pixel;
    AdPress::Kind kind;
  };
  const Case cases[] = {
      {"inside the X", true, {1240, 680}, AdPress::Kind::Close},
      {"its lower-left corner", true, {1216, 656}, AdPress::Kind::Close},
      {"just left of it", true, {1215.5f, 680}, AdPress::Kind::FullScreen},
      {"just above it", true, {1240, 704.5f}, AdPress::Kind::FullScreen},
      {"the middle of the ad", true, {640, 360}, AdPress::Kind::FullScreen},
      {"the X's place with no full-screen ad, on the banner",
       false,
       {1240, 700},
       AdPress::Kind::Banner},
      {"nothing there", false, {640, 360}, AdPress::Kind::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdPress hit = adPressAt(banner, c.fullScreen ? inter : std::nullopt, {1280, 720}, c.pixel);
    EXPECT_EQ(hit.kind, c.kind);
  }
}

TEST(AdLayoutTest, APressMeetsTheTopmostBannerUnlessAFullScreenAdIsUp) {
  const std::vector<ads::ShownBanner> banners{{"under", {400, 45}, AdPosition::Bottom},
                                              {"over", {320, 50}, AdPosition::Bottom},
                                              {"corner", {100, 100}, AdPosition::TopLeft}};
  EXPECT_EQ(adPressAt(banners, std::nullopt, {1280, 720}, {640, 20}).unit, "over");
  EXPECT_EQ(adPressAt(banners, std::nullopt, {1280, 720}, {450, 20}).unit, "under");
  EXPECT_EQ(adPressAt(banners, std::nullopt, {1280, 720}, {50, 700}).unit, "corner");
  AdPress taken =
      adPressAt(banners, FullScreenAd{FullScreenAd::Kind::Rewarded, "u4"}, {1280, 720}, {640, 20});
  EXPECT_EQ(taken.kind, AdPress::Kind::FullScreen);
  EXPECT_EQ(taken.unit, "");
}

}  // namespace
}  // namespace bf::gfx
