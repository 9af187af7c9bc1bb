#include "actors/enemyNaviagtorScript.h"

#include "platform/engine.h"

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
