/*
 * Turns a safe area or a plain screen size into rectangles for ads, and a pressed pixel into the
 * ad it hits. The overloads taking a screen wrap it in a rectangle from the origin and forward to
 * the safe-area ones, which do the work. Banners and the close box are sized through adScale, and
 * adPressAt tests presses against those same rectangles, so it needs the safe area the ads are
 * drawn with. Nothing here keeps state.
 */
#include "platform/ads/ad_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/engine.h"

namespace bf::gfx {

namespace {
Rect whole(glm::vec2 screen) { return {{0.0f, 0.0f}, screen}; }
}  // namespace

float adScale(const Rect& safe) {
  // The tighter axis decides, so ads keep their shape: 1024x768 gives min(0.8, 1.07) = 0.8. The
  // floor of 1 keeps the scale above zero for an empty area.
  return std::min(std::max(safe.size().x, 1.0f) / 1280.0f, std::max(safe.size().y, 1.0f) / 720.0f);
}
float adScale(glm::vec2 screen) { return adScale(whole(screen)); }

Rect safeAreaOf(const Engine& engine) {
  const Engine::Insets& in = engine.safeArea();
  const glm::vec2 screen{static_cast<float>(std::max(engine.screenWidth(), 1)),
                         static_cast<float>(std::max(engine.screenHeight(), 1))};
  Rect r{{static_cast<float>(in.left), static_cast<float>(in.bottom)},
         {screen.x - static_cast<float>(in.right), screen.y - static_cast<float>(in.top)}};
  // As the interface's canvases do: insets that leave no room give way.
  if (r.max.x - r.min.x < 1.0f) r.min.x = 0.0f, r.max.x = screen.x;
  // Each axis gives way on its own, so dropping the vertical insets leaves valid horizontal ones
  // in place.
  if (r.max.y - r.min.y < 1.0f) r.min.y = 0.0f, r.max.y = screen.y;
  return r;
}

Rect bannerRect(ads::AdSize size, ads::AdPosition position, glm::vec2 screen) {
  return bannerRect(size, position, whole(screen));
}

Rect bannerRect(ads::AdSize size, ads::AdPosition position, const Rect& safe) {
  using P = ads::AdPosition;
  const glm::vec2 screen = safe.size();
  float s = adScale(safe);
  // A negative size becomes an empty rectangle, which holds() never matches.
  glm::vec2 extent{std::max(size.width, 0) * s, std::max(size.height, 0) * s};
  // Column and row of the anchor: 0 left/bottom, 1 middle, 2 right/top.
  int col = 1, row = 1;
  switch (position) {
    case P::TopLeft:
      col = 0, row = 2;
      break;
    case P::Top:
      col = 1, row = 2;
      break;
    case P::TopRight:
      col = 2, row = 2;
      break;
    case P::Left:
      col = 0, row = 1;
      break;
    case P::Center:
      col = 1, row = 1;
      break;
    case P::Right:
      col = 2, row = 1;
      break;
    case P::BottomLeft:
      col = 0, row = 0;
      break;
    case P::Bottom:
      col = 1, row = 0;
      break;
    case P::BottomRight:
      col = 2, row = 0;
      break;
  }
  // Whole pixels keep the border crisp; a banner at an edge stays flush with it.
  extent = glm::vec2(std::round(extent.x), std::round(extent.y));
  // Half the free room times 0, 1 or 2 gives none, half or all of it. A 400x45 banner at Top on
  // 1280x720 starts at (440, 675).
  glm::vec2 min = safe.min + glm::vec2{(screen.x - extent.x) * 0.5f * col, (screen.y - extent.y) * 0.5f * row};
  min = glm::vec2(std::round(min.x), std::round(min.y));
  return {min, min + extent};
}

Rect adCloseRect(glm::vec2 screen) { return adCloseRect(whole(screen)); }

Rect adCloseRect(const Rect& safe) {
  float s = adScale(safe);
  float side = std::round(48.0f * s), margin = std::round(16.0f * s);
  glm::vec2 max{safe.max.x - margin, safe.max.y - margin};
  return {max - glm::vec2(side), max};
}

Rect adPanelRect(const Rect& safe) {
  // A tenth off each side: 1280x720 leaves a 1024x576 panel.
  const glm::vec2 inset = safe.size() * 0.1f;
  return {safe.min + inset, safe.max - inset};
}

AdPress adPressAt(const std::vector<ads::ShownBanner>& banners,
                  const std::optional<ads::FullScreenAd>& fullScreen, glm::vec2 screen,
                  glm::vec2 pixel) {
  return adPressAt(banners, fullScreen, whole(screen), pixel);
}

AdPress adPressAt(const std::vector<ads::ShownBanner>& banners,
                  const std::optional<ads::FullScreenAd>& fullScreen, const Rect& screen,
                  glm::vec2 pixel) {
  if (fullScreen) {
    return {holds(adCloseRect(screen), pixel) ? AdPress::Kind::Close : AdPress::Kind::FullScreen,
            {}};
  }
  // Banners come oldest first, so walking backwards finds the topmost where they overlap.
  for (auto it = banners.rbegin(); it != banners.rend(); ++it) {
    if (holds(bannerRect(it->size, it->position, screen), pixel))
      return {AdPress::Kind::Banner, it->unit};
  }
  return {};
}

}  // namespace bf::gfx
