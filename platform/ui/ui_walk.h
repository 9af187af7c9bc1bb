#pragma once
// The order the user interface is drawn in, written once: canvases by sortingOrder (scene order
// among equals), each depth first, parents before children, only objects active in the
// hierarchy. The renderer draws in this order and the pointer finds the topmost control with it.
#include <functional>
#include <vector>

namespace bf {
class Engine;
class GameObject;
class Canvas;
}  // namespace bf

namespace bf::gfx {

// The canvases to draw: enabled, active in the hierarchy, and not inside another canvas.
std::vector<Canvas*> rootCanvases(const Engine& engine);
// Visits every object of the interface in drawing order.
void walkUi(const Engine& engine, const std::function<void(GameObject&)>& fn);

}  // namespace bf::gfx
