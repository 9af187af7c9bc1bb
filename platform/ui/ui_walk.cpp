/*
 * Collects the canvases that start a drawing pass and walks the objects below them. walkUi takes
 * the sorted list from rootCanvases and hands each canvas's object to walk, which calls back for a
 * parent before its children.
 */
#include "platform/ui/ui_walk.h"

#include <algorithm>

#include "platform/scene/engine.h"
#include "platform/ui/ui.h"

namespace bf::gfx {

std::vector<Canvas*> rootCanvases(const Engine& engine) {
  std::vector<Canvas*> out;
  // Without type information for Canvas there is nothing to look up.
  if (!TypeOf<Canvas>::info) return out;
  for (Component* c : engine.componentsOfType(*TypeOf<Canvas>::info, false)) {
    auto* canvas = static_cast<Canvas*>(c);
    if (!canvas->enabled() || !canvas->object().activeInHierarchy()) continue;
    bool nested = false;
    // A nested canvas is still visited, as part of its ancestor's walk.
    for (GameObject* p = canvas->object().parent(); p && !nested; p = p->parent())
      nested = p->getComponent<Canvas>();
    if (!nested) out.push_back(canvas);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

namespace {

void walk(GameObject& o, const std::function<void(GameObject&)>& fn) {
  // An inactive object cuts off its whole branch.
  if (!o.activeInHierarchy()) return;
  fn(o);
  // By index: a callback may not add children, but be safe against growth.
  for (size_t i = 0; i < o.children().size(); ++i) walk(*o.children()[i], fn);
}

}  // namespace

void walkUi(const Engine& engine, const std::function<void(GameObject&)>& fn) {
  for (Canvas* canvas : rootCanvases(engine)) walk(canvas->object(), fn);
}

}  // namespace bf::gfx
