#pragma once
// A person of the level: an animator-driven walker that understands the deer's node messages
// with a few differences (no log, no facing or acceleration, message 8 only stops), follows its
// target with a lag of up to 0.3 s, and has a run-away call and a death pose. Nothing in the
// game drives it yet; level designers place civilians for the deer to face.
#include "platform/animation/animation.h"
#include "platform/navigation/navigation.h"
#include "platform/scene/object.h"
#include "platform/scene/sequence.h"

class CiviliaAnimationScript : public bf::Component {
 public:
  static constexpr double kRefresh = 0.3;

  void setAgentSpeed(float speed);
  void messageFromNodeToTarget(bf::Ref<bf::GameObject> FunTarget, int state);
  void RunAwayCall(bf::Ref<bf::GameObject> t);
  void SetTarget(bf::Ref<bf::GameObject> t) { target = t; }
  void CallDeath();

  // Whom it follows.
  bf::GameObject* following() const { return target.get(); }

  static void registerType(bf::Registry& registry);  // in actors/register_types.cpp

 protected:
  void onCreate() override;

 private:
  bf::Ref<bf::GameObject> target;
  bf::Ref<bf::GameObject> tempTarget;
  bf::Ref<bf::NavAgent> NMG;
  bool check = false;  // dead

  void setAnim(int value);
  bf::Sequence refreshSequence();
  bf::Sequence lookAtSequence();
  bf::Sequence pauseSequence();
};
