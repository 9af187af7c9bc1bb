#pragma once
// The named pictures that Image components show, painted by code: mostly white, so that the
// Image colour tints them. A picture with a border is drawn nine-sliced (corners keep their size).
#include <cstdint>
#include <string>
#include <vector>

namespace bf::gfx {

struct Picture {
  std::string name;
  int width = 0;
  int height = 0;
  int border = 0;             // nine-slice border in pixels; 0 stretches the whole picture
  std::vector<uint8_t> rgba;  // rows from the top
};

// All pictures: panel, button, marker, arrow (right), arrow_left, arrow_up, arrow_down,
// crosshair, scope, circle, ring, card (a rounded panel with a shadow), pill (round-ended bar),
// knob, checkbox, checkbox_rim, check, gradient, vignette.
const std::vector<Picture>& pictures();

}  // namespace bf::gfx
