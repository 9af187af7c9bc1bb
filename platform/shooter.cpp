#include "platform/shooter.h"

#include "platform/engine.h"
#include "platform/registry.h"

namespace bf {

GameObject* WeaponHolder::selected() const {
  if (selectedGun < 0 || selectedGun >= static_cast<int>(guns.size())) return nullptr;
  return guns[selectedGun].get();
}

void WeaponHolder::apply() {
  for (size_t i = 0; i < guns.size(); ++i) {
    if (GameObject* g = guns[i].get()) g->setActive(gunShown && static_cast<int>(i) == selectedGun);
  }
}

void WeaponHolder::onStart() { apply(); }

void WeaponHolder::PutAwaySelected() {
  gunShown = false;
  apply();
}

void WeaponHolder::BringBackSelected() {
  gunShown = true;
  apply();
}

void WeaponHolder::SelectGun(int index) {
  if (index < 0 || index >= static_cast<int>(guns.size())) {
    engine().log().error("WeaponHolder on " + object().path() + ": no gun " + std::to_string(index) +
                         " (it holds " + std::to_string(guns.size()) + ")");
    return;
  }
  selectedGun = index;
  apply();
}

void registerShooterTypes(Registry& registry) {
  registry.component<WeaponHolder>("WeaponHolder")
      .field("guns", &WeaponHolder::guns)
      .field("selectedGun", &WeaponHolder::selectedGun)
      .privateField("gunShown", &WeaponHolder::gunShown)
      .op("PutAwaySelected", &WeaponHolder::PutAwaySelected)
      .op("BringBackSelected", &WeaponHolder::BringBackSelected)
      .op("SelectGun", &WeaponHolder::SelectGun);
  registry.component<Crosshair>("Crosshair").field("size", &Crosshair::size);
}

}  // namespace bf
