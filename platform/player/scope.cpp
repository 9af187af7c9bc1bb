// The sniper scope: zoom by field of view.
#include <algorithm>
#include <cmath>

#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/drawables/drawables.h"
#include "platform/player/shooter.h"

namespace bf {

namespace {
// The camera set on the scope wins over one on the scope's own object. With neither the result is
// null, which both callers check.
Camera* scopeCamera(const SniperScope& s) {
  if (Camera* c = s.camera.get()) return c;
  return s.getComponent<Camera>();
}
}  // namespace

void SniperScope::onStart() {
  // Taken here because onLateUpdate later overwrites the camera's own value, and level 0 needs
  // this one to return to.
  if (Camera* cam = scopeCamera(*this)) plainFieldOfView = cam->fieldOfView;
  if (!weaponHolder) {
    if (auto* holder = object().getComponentInChildren<WeaponHolder>())
      weaponHolder = holder->object().ref();
  }
  if (zoomLevels.empty()) {
    engine().log().error("SniperScope on " + object().path() +
                         ": no zoom levels; the scope cannot zoom");
  }
}

// The narrowest level follows the held gun's max-zoom stat when it has one; the levels between
// are spaced evenly in magnification.
float SniperScope::targetFieldOfView() const {
  if (zoomLevel <= 0 || zoomLevels.empty()) return plainFieldOfView;
  const int n = static_cast<int>(zoomLevels.size());
  const int level = std::min(zoomLevel, n);
  float first = zoomLevels.front();
  float last = zoomLevels.back();
  Gun* gun = nullptr;
  if (GameObject* h = weaponHolder.get()) {
    if (auto* holder = h->getComponent<WeaponHolder>()) gun = holder->selectedGunComponent();
  }
  if (gun && gun->maxZoom > 0.0f && n > 1) {
    // With levels 30, 15 and 8, a maxZoom of 10 and a scale of 0.33, last becomes 3.3 instead of
    // 8. The min keeps a large stat from making the narrowest level wider than the first.
    last = std::min(first, gun->maxZoom * maxZoomScale);
  } else if (n == 1 || !gun || gun->maxZoom <= 0.0f) {
    return zoomLevels[level - 1];
  }
  if (level == 1) return first;
  float t = static_cast<float>(level - 1) / static_cast<float>(n - 1);
  // Each step multiplies the field of view by the same factor: going from 30 to 3.3 over three
  // levels, level 2 has t = 0.5 and gives about 9.95.
  return first * std::pow(last / first, t);
}

void SniperScope::SetZoomLevel(int level) {
  const int n = static_cast<int>(zoomLevels.size());
  // The clamp lets ZoomIn stop at the last level and ZoomOut at 0; with no levels the result is 0.
  zoomLevel = std::clamp(level, 0, n);
  showGun(zoomLevel == 0);
  // Uses the level's final field of view, not the eased one, so look speed changes at once: 30
  // over a plain 60 gives 0.5.
  sensitivityScale = plainFieldOfView > 0.0f ? targetFieldOfView() / plainFieldOfView : 1.0f;
}

void SniperScope::ZoomIn() {
  SetZoomLevel(zoomLevel + 1);
}
void SniperScope::ZoomOut() {
  SetZoomLevel(zoomLevel - 1);
}
void SniperScope::ToggleZoom() {
  SetZoomLevel(zoomLevel > 0 ? 0 : 1);
}
void SniperScope::SetZoom(bool on) {
  // Switching on keeps a deeper level that is already set.
  SetZoomLevel(on ? std::max(zoomLevel, 1) : 0);
}

// Only the gun's looks go: it stays live, so it fires from behind the scope.
void SniperScope::showGun(bool shown) {
  GameObject* gun = hideWhileScoped.get();
  if (!gun) gun = weaponHolder.get();
  if (!gun) return;
  std::vector<GameObject*> stack{gun};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    for (const auto& c : o->components()) {
      if (auto* mr = dynamic_cast<MeshRenderer*>(c.get())) mr->setEnabled(shown);
    }
    // Inactive children are walked too, so a gun switched on later under this object is already
    // hidden.
    for (const auto& child : o->children()) stack.push_back(child.get());
  }
}

void SniperScope::onLateUpdate() {
  Camera* cam = scopeCamera(*this);
  if (!cam) return;
  const float target = targetFieldOfView();
  const float dt = static_cast<float>(engine().time().unscaledDeltaTime);
  // The exponential makes the easing independent of frame rate: ease 12 over 1/60 s covers about
  // 18% of the gap. An ease of 0 or less jumps straight to the target.
  float k = ease > 0.0f ? 1.0f - std::exp(-ease * dt) : 1.0f;
  cam->fieldOfView += (target - cam->fieldOfView) * k;
  // Easing alone only approaches the target, so the last 0.05 degrees are snapped.
  if (std::abs(target - cam->fieldOfView) < 0.05f) cam->fieldOfView = target;
}

SniperScope* scopeOf(const GameObject& player) {
  return player.getComponentInChildren<SniperScope>();
}

}  // namespace bf
