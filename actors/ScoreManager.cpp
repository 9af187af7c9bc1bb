/*
 * Turns each kill's points and shot distance into a score and draws the labels for it. AddScore
 * updates the total, the best distance and the time of the kill. The update drops the middle label
 * once its time is up, and the late update draws what remains, so an expired label is gone before
 * that frame's drawing.
 */
#include "actors/ScoreManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/scene/engine.h"
#include "platform/ui/labels.h"

namespace {

int saturate(long long v) { return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); }

// Distances are shown rounded down, as whole numbers.
std::string metres(float distance) {
  double d = std::floor(static_cast<double>(distance));
  // An infinite or NaN distance has no whole number to show; the clamp below keeps the cast within
  // the range of long long.
  if (!std::isfinite(d)) return "0";
  return std::to_string(static_cast<long long>(std::clamp(d, -9e18, 9e18)));
}

}  // namespace

void ScoreManager::onStart() {
  Score = 0;
  BestDistance = 0.0f;
}

void ScoreManager::AddScore(int score, float distance) {
  lastestDistance = distance;
  double tenths = static_cast<double>(distance) * 0.1;
  // Every full ten units add the base points once more. For score 10 at distance 625, t is 62, the
  // base is 10 * 63 = 630, and the factor 2 makes it 1260.
  long long t = std::isfinite(tenths) ? static_cast<long long>(std::clamp(tenths, -1e15, 1e15)) : 0;
  // Wide arithmetic, saturated once: a freak distance must not wrap the score negative.
  double base = static_cast<double>(score) * static_cast<double>(t + 1);
  // The limits are exclusive: a shot at exactly 500 still counts once, and one at exactly 1000
  // counts double.
  int factor = distance > 1500 ? 10 : distance > 1000 ? 5 : distance > 500 ? 2 : 1;
  double plus = std::clamp(base * factor, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX));
  scorePlus = saturate(static_cast<long long>(plus));
  Score = saturate(static_cast<long long>(Score) + scorePlus);
  if (distance > BestDistance) BestDistance = distance;
  showdistance = true;
  timeTemp = static_cast<float>(engine().time().time);
}

void ScoreManager::onUpdate() {
  if (showdistance && engine().time().time >= static_cast<double>(timeTemp) + kShowSeconds) {
    showdistance = false;
  }
}

std::vector<ScoreManager::Label> ScoreManager::labels() const {
  std::vector<Label> out = {
      {{20, 20, 300, 40}, "SCORE " + std::to_string(Score), 35, false},
      {{20, 60, 300, 40}, "BEST " + metres(BestDistance) + " M.", 20, false},
  };
  if (showdistance) {
    const glm::vec2 gui = bf::guiSize(engine());
    const float w = gui.x, h = gui.y;
    // Half the box size is taken off the centre: a 1280 by 720 screen puts the corner at 490, 310.
    out.push_back({{w / 2 - 150, h / 2 - 50, 300, 100},
                   metres(lastestDistance) + " M.\n+" + std::to_string(scorePlus), 35, true});
  }
  return out;
}

void ScoreManager::onLateUpdate() {
  bf::Labels* out = bf::Labels::of(engine());
  if (!out) return;
  for (const Label& l : labels()) {
    out->gui(l.rect, l.text, l.fontSize, {0, 0, 0, 1}, l.centred ? "center" : "middle-left");
  }
}
