#include "platform/engine.h"
#include "platform/gfx/ui_walk.h"
#include "platform/ui.h"
#include "platform/window.h"

namespace bf {

Button* buttonAt(Engine& engine, glm::vec2 pixel) {
  Button* hit = nullptr;
  glm::vec2 screen{static_cast<float>(engine.screenWidth()),
                   static_cast<float>(engine.screenHeight())};
  gfx::walkUi(engine, [&](GameObject& o) {
    auto* rect = o.getComponent<UiRect>();
    if (!rect || !rect->screenRect(screen).contains(pixel)) return;
    if (auto* button = o.getComponent<Button>()) {
      hit = button;
      return;
    }
    auto* image = o.getComponent<Image>();
    if (!image || !image->enabled() || image->color.a <= 0.0f) return;
    // An icon inside a button is part of the button; any other picture covers what is below.
    Button* owner = nullptr;
    for (GameObject* p = o.parent(); p && !owner; p = p->parent())
      owner = p->getComponent<Button>();
    hit = owner;
  });
  return hit;
}

}  // namespace bf
