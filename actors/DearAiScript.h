#pragma once
// The deer. It obeys the walking nodes' messages (walk on, turn back, run, stop, face something,
// pause, fail the level), flees to the level's run-away point once any shot has hit anything,
// and, when its damage receiver reports it dead, lies down, drops its markers, reports the kill
// once and is removed two seconds later.
//
// One behaviour for both modes, reporting to the level it is handed: sniper levels hand theirs
// to DearAiScript, assault levels to DearAiAssaultScript.
#include <string>

#include "actors/HuntLevel.h"
#include "actors/enemyNaviagtorScript.h"
#include "platform/animation/animation.h"
#include "platform/navigation/navigation.h"
#include "platform/scene/object.h"
#include "platform/scene/sequence.h"
#include "platform/player/shooter.h"

class DeerBehaviour : public bf::Component {
 public:
  bf::Ref<bf::GameObject> target;
  bf::Ref<bf::GameObject> runawayTarget;
  std::string WalkAnimation;
  std::string RunAnimation;
  std::string IdleAnimation;
  std::string DeathAnimation;

  // Movement modes, by an exact comparison: 1.5 walks, 0 stops, anything else runs.
  static constexpr float kWalk = 1.5f;

  void SetTarget1(bf::Ref<bf::GameObject> targett, bf::Ref<bf::GameObject> RunawayNodett,
                  bf::Ref<HuntLevel> sLSt);
  void SetTarget(bf::Ref<bf::GameObject> t) { target = t; }
  void setAgentSpeed(float speed);
  void messageFromNodeToTarget(bf::Ref<bf::GameObject> FunTarget, int state);
  void DeathCall();
  void RunAwayCall(bf::Ref<bf::GameObject>);
  // The death pose without a report; a later death is then neither handled nor reported.
  void CallDeath();

  // What it found beside it at its first activation, the level it reports to, and whether its
  // death has been handled.
  bf::Animation* animation() const { return Anim.get(); }
  bf::NavAgent* agent() const { return NMA.get(); }
  bf::DamageManager* damage() const { return GDM.get(); }
  enemyNaviagtorScript* indicator() const { return ENS.get(); }
  HuntLevel* level() const { return sLS.get(); }
  bool deathHandled() const { return check; }

  static constexpr double kRemoveAfter = 2.0;     // seconds of game time
  static constexpr double kLookEvery = 0.5;
  static constexpr double kPauseFor = 5.0;

  // Registers DearAiScript and DearAiAssaultScript: names, fields in their scene order, operations
  // (actors/register_types.cpp).
  static void registerTypes(bf::Registry& registry);

 protected:
  void onCreate() override;
  void onUpdate() override;

 private:
  bf::Ref<bf::Animation> Anim;
  bf::Ref<bf::NavAgent> NMA;
  bf::Ref<bf::DamageManager> GDM;
  bf::Ref<enemyNaviagtorScript> ENS;
  bf::Ref<HuntLevel> sLS;
  bool check = false;      // the death has been handled
  bool deathCall = true;   // the kill report is still to be sent
  bf::Ref<bf::GameObject> tempTarget;

  void crossFade(const std::string& clip);
  // Walk and run: the destination is taken once, now; a target that moves is not followed.
  void move(const char* line, float speed, float acceleration, const std::string& clip);
  bf::Sequence lookAtSequence();
  bf::Sequence pauseSequence();
};

class DearAiScript : public DeerBehaviour {};
class DearAiAssaultScript : public DeerBehaviour {};
