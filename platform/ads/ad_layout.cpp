#include "platform/ads/ad_layout.h"

#include <algorithm>
#include <cmath>

namespace bf::gfx {

float adScale(glm::vec2 screen) {
  return std::sqrt(std::max(screen.x, 1.0f) / 1280.0f * (std::max(screen.y, 1.0f) / 720.0f));
}

Rect bannerRect(ads::AdSize size, ads::AdPosition position, glm::vec2 screen) {
  using P = ads::AdPosition;
  float s = adScale(screen);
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
  glm::vec2 min{(screen.x - extent.x) * 0.5f * col, (screen.y - extent.y) * 0.5f * row};
  // Whole pixels keep the border crisp.
  min = glm::vec2(std::round(min.x), std::round(min.y));
  return {min, min + glm::vec2(std::round(extent.x), std::round(extent.y))};
}

Rect adCloseRect(glm::vec2 screen) {
  float s = adScale(screen);
  float side = std::round(48.0f * s), margin = std::round(16.0f * s);
  glm::vec2 max{screen.x - margin, screen.y - margin};
  return {max - glm::vec2(side), max};
}

AdPress adPressAt(const std::vector<ads::ShownBanner>& banners,
                  const std::optional<ads::FullScreenAd>& fullScreen, glm::vec2 screen,
                  glm::vec2 pixel) {
  if (fullScreen) {
    return {holds(adCloseRect(screen), pixel) ? AdPress::Kind::Close : AdPress::Kind::FullScreen,
            {}};
  }
  for (auto it = banners.rbegin(); it != banners.rend(); ++it) {
    if (holds(bannerRect(it->size, it->position, screen), pixel))
      return {AdPress::Kind::Banner, it->unit};
  }
  return {};
}

}  // namespace bf::gfx
