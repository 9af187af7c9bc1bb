#pragma once
// Menu components on small hand-made panels: the ad manager of AdsFixture started up, objects
// made by path, and the class-wide menu state back at program start before and after.
#include <gtest/gtest.h>

#include <string>

#include "menus/AlertDialogController.h"
#include "menus/UpgradeMenuController.h"
#include "platform/scene/registry.h"
#include "platform/ui/ui.h"
#include "tests/ads/ads_fixture.h"

namespace bf::test {

inline void resetMenuState() {
  AlertDialogController::MessageText.clear();
  UpgradeMenuController::GunTypeSelected = 0;
}

class MenuFixture : public AdsFixture {
 public:
  MenuFixture() {
    resetMenuState();
    initialise();
  }
  ~MenuFixture() override { resetMenuState(); }

  // An object under `parent` (a root when null), shown or not.
  GameObject* obj(const std::string& name, GameObject* parent = nullptr, bool active = true) {
    GameObject* o = engine.createObject(name, parent);
    o->setActive(active);
    return o;
  }
  Text* text(const std::string& name, GameObject* parent = nullptr) {
    return addComponent<Text>(*obj(name, parent));
  }
  static bool shown(const GameObject* o) { return o && o->activeSelf(); }
};

}  // namespace bf::test
