#include "actors/enemyNaviagtorScript.h"

#include <algorithm>

#include "platform/scene/engine.h"
#include "state/GameConstants.h"

void enemyNaviagtorScript::setIndicators(bf::Ref<bf::GameObject> aa, bf::Ref<bf::GameObject> bb,
                                         bf::Ref<bf::Camera> cc) {
  auto imageOf = [this](const bf::Ref<bf::GameObject>& o, const char* which) {
    bf::Image* image = o ? o->getComponent<bf::Image>() : nullptr;
    if (o && !image) engine().log().error("setIndicators on " + object().path() + ": the " + which + " marker " + o->path() + " has no Image");
    return image ? image->refAs<bf::Image>() : bf::Ref<bf::Image>();
  };
  OnScreenSprite = imageOf(aa, "on-screen");
  OffScreenSprite = imageOf(bb, "off-screen");
  if (aa) aa->setActive(true);
  if (bb) bb->setActive(true);
  CC = cc;
}

void enemyNaviagtorScript::SetNaviagtiojnOff() {
  if (OnScreenSprite) OnScreenSprite->setEnabled(false);
  if (OffScreenSprite) OffScreenSprite->setEnabled(false);
}

void enemyNaviagtorScript::SetNaviagtiojnON() {
  if (OnScreenSprite) OnScreenSprite->setEnabled(true);
  if (OffScreenSprite) OffScreenSprite->setEnabled(true);
}

void enemyNaviagtorScript::onUpdate() {
  if (GameConstants::getIndecators() == 1) {
    SetNaviagtiojnOff();
    check = true;
    return;
  }
  PlaceIndicators();
  if (check) {
    SetNaviagtiojnON();
    check = false;
  }
}

void enemyNaviagtorScript::PlaceIndicators() {
  // Nothing to place until the spawn sequence has handed over the markers and the camera.
  if (!CC || !go || !OnScreenSprite || !OffScreenSprite) return;
  glm::vec3 p = CC->worldToScreenPoint(go->position());
  float w = static_cast<float>(engine().screenWidth());
  float h = static_cast<float>(engine().screenHeight());
  bf::GameObject& on = OnScreenSprite->object();
  bf::GameObject& off = OffScreenSprite->object();
  if (p.z > 0 && p.x > 0 && p.x < w && p.y > 0 && p.y < h) {
    bf::setUiPosition(on, {p.x, p.y, 0.0f});
    on.setActive(true);
    off.setActive(false);
  } else {
    on.setActive(false);
    off.setActive(true);
    PlaceOffscreen(p);
  }
}

void enemyNaviagtorScript::PlaceOffscreen(glm::vec3 screenpos) {
  if (!OffScreenSprite) return;
  constexpr float kMargin = 10.0f;
  float w = static_cast<float>(engine().screenWidth());
  float h = static_cast<float>(engine().screenHeight());
  // The edges the marker keeps to: the safe area's, clear of a cut-out or a gesture bar.
  const bf::Engine::Insets& in = engine().safeArea();
  const float left = static_cast<float>(in.left) + kMargin, right = w - static_cast<float>(in.right) - kMargin;
  const float bottom = static_cast<float>(in.bottom) + kMargin, top = h - static_cast<float>(in.top) - kMargin;
  float x = screenpos.x;
  float y = screenpos.y;
  // Behind the camera the projection comes out mirrored: test the mirrored point.
  glm::vec3 t = screenpos.z < 0 ? -screenpos : screenpos;
  if (t.x > w) x = right;
  if (t.x < 0) x = left;
  if (t.y > h) y = top;
  if (t.y < 0) y = bottom;
  // Whatever the tests above kept, the marker never leaves the screen: a target on the edge or
  // behind the hunter would otherwise lose its marker just when it is out of view.
  x = std::clamp(x, left, std::max(left, right));
  y = std::clamp(y, bottom, std::max(bottom, top));
  bf::setUiPosition(OffScreenSprite->object(), {x, y, 0.0f});
}
