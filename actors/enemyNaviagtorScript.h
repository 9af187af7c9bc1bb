#pragma once
// The indicator component of a deer: keeps an on-screen and an off-screen marker image for it.
#include "platform/scene/camera.h"
#include "platform/scene/object.h"
#include "platform/ui/ui.h"

class enemyNaviagtorScript : public bf::Component {
 public:
  bf::Ref<bf::GameObject> go;

  // Hands over the two marker copies and the camera they are placed against.
  void setIndicators(bf::Ref<bf::GameObject> aa, bf::Ref<bf::GameObject> bb, bf::Ref<bf::Camera> cc);
  void SetNaviagtiojnOff();
  void SetNaviagtiojnON();
  void PlaceIndicators();
  void PlaceOffscreen(glm::vec3 screenpos);

  // The two markers and the camera it was handed.
  bf::Image* onScreenMarker() const { return OnScreenSprite.get(); }
  bf::Image* offScreenMarker() const { return OffScreenSprite.get(); }
  bf::Camera* markerCamera() const { return CC.get(); }

  static void registerType(bf::Registry& registry);  // in actors/register_types.cpp

 protected:
  void onUpdate() override;

 private:
  bf::Ref<bf::Image> OnScreenSprite;
  bf::Ref<bf::Image> OffScreenSprite;
  bf::Ref<bf::Camera> CC;
  bool check = true;
};
