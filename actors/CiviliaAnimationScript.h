#pragma once
// A person of the level: an animator-driven walker that understands the deer's node messages
// with a few differences (no log, no facing or acceleration, message 8 only stops), follows its
// target with a lag of up to 0.3 s, and has a run-away call and a death pose. Nothing in the
// game drives it yet; level designers place civilians for the deer to face.
#include "platform/animation.h"
#include "platform/navigation.h"
#include "platform/object.h"
#include "platform/sequence.h"

class CiviliaAnimationScript : public bf::Component {
 public:
  bf::Ref<bf::GameObject> target;      // private
  bf::Ref<bf::GameObject> tempTarget;  // private
  bf::Ref<bf::NavAgent> NMG;           // private
  bool check = false;                  // private: dead

  static constexpr double kRefresh = 0.3;

  void setAgentSpeed(float speed);
  void messageFromNodeToTarget(bf::Ref<bf::GameObject> FunTarget, int state);
  void RunAwayCall(bf::Ref<bf::GameObject> t);
  void SetTarget(bf::Ref<bf::GameObject> t) { target = t; }
  void CallDeath();

 protected:
  void onCreate() override;

 private:
  void setAnim(int value);
  bf::Sequence refreshSequence();
  bf::Sequence lookAtSequence();
  bf::Sequence pauseSequence();
};
