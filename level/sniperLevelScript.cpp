/*
 * Creates a deer with the identity quaternion (glm takes w first), at the origin when there is no
 * point, and hands it over through its DearAiScript.
 */
#include "level/sniperLevelScript.h"

#include "actors/DearAiScript.h"
#include "platform/scene/engine.h"

bf::GameObject* sniperLevelScript::placeDeer(const bf::TemplateRef& tmpl, bf::GameObject* point) {
  glm::vec3 at = point ? point->position() : glm::vec3(0.0f);
  return engine().instantiate(tmpl, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void sniperLevelScript::handOver(bf::GameObject& deer) {
  handOverTo<DearAiScript>(deer, "DearAiScript");
}
