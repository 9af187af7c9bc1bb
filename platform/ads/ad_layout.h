#pragma once
// Where the house ads sit on screen, and what a press on them does: pure geometry, so it can be
// checked without a GL context. Screen pixels, x to the right and y upwards from the lower-left
// corner, as the interface's.
//
// Ad sizes are density-independent points: they scale as the interface's 1280x720 reference
// resolution does, so a 400x45 banner is 400x45 pixels at 1280x720. Every place is inside the
// safe area (the screen less the platform's insets), as the interface's controls are; a form
// given only the screen takes the whole of it.
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/ads/ads.h"
#include "platform/ui/ui.h"

namespace bf {
class Engine;
}

namespace bf::gfx {

// Pixels per ad point in this safe area: the reference canvas's scale there.
float adScale(const Rect& safe);
float adScale(glm::vec2 screen);

// The banner's rectangle at its anchor, flush with the safe area's edges.
Rect bannerRect(ads::AdSize size, ads::AdPosition position, const Rect& safe);
Rect bannerRect(ads::AdSize size, ads::AdPosition position, glm::vec2 screen);

// The close control of a full-screen ad: a square box in the safe area's top-right corner.
Rect adCloseRect(const Rect& safe);
Rect adCloseRect(glm::vec2 screen);
// The panel a full-screen ad shows, inside the safe area.
Rect adPanelRect(const Rect& safe);

// The engine's safe area on its screen.
Rect safeAreaOf(const Engine& engine);

inline bool holds(const Rect& r, glm::vec2 p) {
  return p.x >= r.min.x && p.x < r.max.x && p.y >= r.min.y && p.y < r.max.y;
}

// What a press at a pixel meets among the ads on screen. A full-screen ad takes every press
// (the close control closes it, the rest of it is a tap on the ad); otherwise the topmost
// banner (the last to come on screen) under the pixel; otherwise nothing, and the press goes
// on to the interface.
struct AdPress {
  enum class Kind { None, Close, FullScreen, Banner };
  Kind kind = Kind::None;
  std::string unit;  // the banner's
};
AdPress adPressAt(const std::vector<ads::ShownBanner>& banners,
                  const std::optional<ads::FullScreenAd>& fullScreen, const Rect& safe,
                  glm::vec2 pixel);
AdPress adPressAt(const std::vector<ads::ShownBanner>& banners,
                  const std::optional<ads::FullScreenAd>& fullScreen, glm::vec2 screen,
                  glm::vec2 pixel);

}  // namespace bf::gfx
