#pragma once
// One of the look's settings on the settings screen: a slider for a device's look sensitivity or
// a toggle for the invert, which shows the stored value when it starts and stores what the
// player sets, in the player's settings file.
//
//   key      "input.lookSensitivity" (mouse), "input.touchSensitivity", "input.controllerSensitivity"
//            or "input.invertLook"
//   slider   the Slider of a sensitivity, as a multiple of the shipped default (1: the default);
//            its onValueChanged calls Store
//   toggle   the Toggle of the invert; its onTurnedOn and onTurnedOff call StoreOn and StoreOff
//
// A sensitivity whose key the shipped settings do not have (no device of that kind in this build)
// has nothing to be a multiple of: its slider is left not interactable.
#include <string>

#include "platform/scene/object.h"

namespace bf {

class Registry;

class LookSetting : public Component {
 public:
  std::string key;
  Ref<GameObject> slider;
  Ref<GameObject> toggle;

  void Store(float multiple);
  void StoreOn() { storeInvert(true); }
  void StoreOff() { storeInvert(false); }

 protected:
  void onStart() override;

 private:
  // The shipped default of the key, 0 when the shipped settings do not have it.
  double shippedDefault() const;
  void storeInvert(bool on);
  bool started_ = false;
};

void registerLookSettingTypes(Registry& registry);

}  // namespace bf
