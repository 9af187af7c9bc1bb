#pragma once
// Remembers which way a deer walks along its chain of walking nodes: true towards the NextNode
// ends, false towards the PreviousNode ends.
#include "platform/scene/object.h"

class walkingStateScript : public bf::Component {
 public:
  bool walkState = false;
  void ChangeState(bool state) { walkState = state; }
  bool GetWalkingState() { return walkState; }
};
