#pragma once
// The indicator component of a deer: keeps an on-screen and an off-screen marker image for it.
#include "platform/camera.h"
#include "platform/object.h"
#include "platform/ui.h"

class enemyNaviagtorScript : public bf::Component {
 public:
  bf::Ref<bf::Image> OnScreenSprite;   // private
  bf::Ref<bf::Image> OffScreenSprite;  // private
  bf::Ref<bf::GameObject> go;
  bf::Ref<bf::Camera> CC;  // private
  bool check = true;       // private

  // Hands over the two marker copies and the camera they are placed against.
  void setIndicators(bf::Ref<bf::GameObject> aa, bf::Ref<bf::GameObject> bb, bf::Ref<bf::Camera> cc);
  void SetNaviagtiojnOff();
  void SetNaviagtiojnON();
  void PlaceIndicators();
  void PlaceOffscreen(glm::vec3 screenpos);

 protected:
  void onUpdate() override;
};
