/*
 * Builds a cover that asks for the phone to be turned and switches it by comparing the screen's
 * height with its width. addTurnPhoneScreen makes a canvas root with one child, which holds the
 * backdrop and both texts, and PortraitGuard on the root shows or hides that child at every
 * update.
 */
#include "platform/ui/turn_phone.h"

#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/ui/ui.h"

namespace bf {

void PortraitGuard::onUpdate() { follow(); }

void PortraitGuard::follow() {
  // The first child must be the covering screen. The root stays active while its child is hidden,
  // so the guard goes on being updated.
  if (object().children().empty()) return;
  object().children().front()->setActive(engine().screenHeight() > engine().screenWidth());
}

namespace {

GameObject& child(Engine& engine, GameObject& parent, const char* name, glm::vec2 anchorMin, glm::vec2 anchorMax,
                  glm::vec2 position, glm::vec2 size) {
  GameObject& o = *engine.createObject(name, &parent);
  auto* r = addComponent<UiRect>(o);
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->anchoredPosition = position;
  r->sizeDelta = size;
  return o;
}

void text(GameObject& o, const char* words, int size, glm::vec4 color) {
  auto* t = addComponent<Text>(o);
  t->text = words;
  t->fontSize = size;
  t->color = color;
}

}  // namespace

GameObject& addTurnPhoneScreen(Engine& engine) {
  GameObject& root = *engine.createObject("TurnYourPhone");
  // Laid out for an upright screen: the reference is a phone's portrait shape.
  auto* canvas = addComponent<Canvas>(root);
  // On a 1080 by 1920 screen without insets the scale is 1.5, so the 660 unit message is 990
  // pixels wide.
  canvas->referenceResolution = {720.0f, 1280.0f};
  canvas->sortingOrder = 1 << 20;  // over every canvas a scene has
  GameObject& screen = child(engine, root, "Screen", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  screen.setActive(false);
  addComponent<Image>(screen)->color = {0.10f, 0.14f, 0.11f, 1.0f};
  const glm::vec4 cream{0.95f, 0.88f, 0.7f, 1.0f};
  text(child(engine, screen, "Message", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {660, 90}), "Turn your phone", 60, cream);
  text(child(engine, screen, "Hint", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -30}, {660, 50}),
       "Brackenfell is played held sideways", 30, {0.85f, 0.8f, 0.65f, 1.0f});
  // Called at once so that the cover is right before the first update; the child must exist by
  // now.
  addComponent<PortraitGuard>(root)->follow();
  engine.scenes().keepOnLoad(root);
  return root;
}

void registerTurnPhoneTypes(Registry& registry) { registry.component<PortraitGuard>("PortraitGuard"); }

}  // namespace bf
