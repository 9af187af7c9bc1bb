#pragma once
// The small mark at the centre of the unscoped sniper view, where an unscoped shot goes. Hidden
// while the scope is in (it has its own reticle), while a panel shows, and whenever the view is not
// drawn through the hunter's camera (the intro, the bullet camera).
//
// Scene data:
//   mark       the mark's image, shown and hidden here
//   view       the hunter's camera
//   scope      the scope on it
//   hideWhile  the pause and end panels
#include <vector>

#include "platform/scene/camera.h"
#include "platform/scene/object.h"
#include "platform/player/shooter.h"

class CentreMark : public bf::Component {
 public:
  bf::Ref<bf::GameObject> mark;
  bf::Ref<bf::Camera> view;
  bf::Ref<bf::SniperScope> scope;
  std::vector<bf::Ref<bf::GameObject>> hideWhile;

  static std::string validate(const CentreMark& m);

 protected:
  void onStart() override;
  void onLateUpdate() override;
};
