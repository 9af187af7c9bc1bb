#include "level/assaultLevelPlayerScript.h"

#include "actors/DearAiScript.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"

bf::GameObject* assaultLevelPlayerScript::placeDeer(const bf::TemplateRef& tmpl,
                                                    bf::GameObject* point) {
  return engine().instantiate(tmpl, point);
}

void assaultLevelPlayerScript::handOver(bf::GameObject& deer) {
  handOverTo<DearAiAssaultScript>(deer, "DearAiAssaultScript");
}

void assaultLevelPlayerScript::afterSpawnRun() {
  // The component comes with the assault player; until its type is registered and on the player
  // there is nothing to switch on.
  bf::GameObject* hunter = playerassault.get();
  const bf::TypeInfo* type = hunter ? engine().registry().find(kAmmunitionType) : nullptr;
  if (!type || !type->isComponent) return;
  if (bf::Component* ammunition = hunter->componentOfType(*type)) ammunition->setEnabled(true);
}
