#include "actors/DearAiScript.h"

#include "level/sniperLevelScript.h"

void DearAiScript::SetTarget1(bf::Ref<bf::GameObject> targett, bf::Ref<bf::GameObject> RunawayNodett,
                              bf::Ref<sniperLevelScript> sLSt) {
  target = targett;
  runawayTarget = RunawayNodett;
  sLS = sLSt;
}

void DearAiScript::onStart() {
  if (auto* ens = getComponent<enemyNaviagtorScript>()) ENS = ens->refAs<enemyNaviagtorScript>();
}
