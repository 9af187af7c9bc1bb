#pragma once
// The first-person shooter kit: the weapon holder that shows and puts away the selected gun, and
// the assault player's crosshair.
#include <vector>

#include "platform/object.h"

namespace bf {

class Registry;

class WeaponHolder : public Component {
 public:
  std::vector<Ref<GameObject>> guns;  // one object per gun, shown while it is held
  int selectedGun = 0;
  bool gunShown = true;

  void PutAwaySelected();
  void BringBackSelected();
  void SelectGun(int index);
  GameObject* selected() const;

 protected:
  void onStart() override;

 private:
  void apply();
};

// Drawn while enabled; the level flow switches it off at the end of a level and during pause.
class Crosshair : public Component {
 public:
  float size = 24.0f;
};

void registerShooterTypes(Registry& registry);

}  // namespace bf
