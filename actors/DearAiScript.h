#pragma once
// The deer of a sniper level. The spawn sequence hands it its targets before it is shown.
#include <string>

#include "actors/enemyNaviagtorScript.h"
#include "platform/object.h"

class sniperLevelScript;

class DearAiScript : public bf::Component {
 public:
  bf::Ref<bf::GameObject> target;
  bf::Ref<bf::GameObject> runawayTarget;
  bf::Ref<enemyNaviagtorScript> ENS;   // private
  bf::Ref<sniperLevelScript> sLS;      // private
  bool check = false;                  // private
  bool deathCall = true;               // private
  std::string WalkAnimation;
  std::string RunAnimation;
  std::string IdleAnimation;
  std::string DeathAnimation;
  bf::Ref<bf::GameObject> tempTarget;  // private

  void SetTarget1(bf::Ref<bf::GameObject> targett, bf::Ref<bf::GameObject> RunawayNodett,
                  bf::Ref<sniperLevelScript> sLSt);
  void SetTarget(bf::Ref<bf::GameObject> t) { target = t; }

 protected:
  void onStart() override;
};
