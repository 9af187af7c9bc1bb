/*
 * Describes the player's components to the registry: their names, their fields and the operations
 * that can be called by name. registerPlayerTypes is the entry point; it registers the framework's
 * input, touch, look and first-person types first, then the game's own. Each name string is tied
 * to a member pointer, so a renamed member needs only its pointer changed here, while a changed
 * string changes the name the registry knows.
 */
#include "player/types.h"

#include "platform/player/first_person.h"
#include "platform/input/input.h"
#include "platform/input/look_setting.h"
#include "platform/window/touch.h"
#include "platform/scene/registry.h"
#include "player/CentreMark.h"
#include "player/ControlHints.h"
#include "player/PlayerBulletAddScript.h"
#include "player/PlayerGunCheckPlayerScript.h"
#include "player/playerDamageHandlerScript.h"

// A static member rather than part of registerPlayerTypes, because only code inside the class may
// take pointers to its private fields, such as m_Inventory and CheckB1.
void PlayerBulletAddScript::registerType(bf::Registry& registry) {
  using B = PlayerBulletAddScript;
  registry.component<B>("PlayerBulletAddScript")
      .privateField("m_Inventory", &B::m_Inventory)
      .privateField("theInventory", &B::theInventory)
      .field("AmmoAmountText", &B::AmmoAmountText)
      .field("AmmoLessAdsButton", &B::AmmoLessAdsButton)
      .field("PlayerController", &B::PlayerController)
      .field("AmmoPopup", &B::AmmoPopup)
      .field("check", &B::check)
      .privateField("m_FPPlayer", &B::m_FPPlayer)
      .privateField("CheckB1", &B::CheckB1)
      .privateField("CheckB2", &B::CheckB2)
      .privateField("CheckH1", &B::CheckH1)
      .privateField("CheckH2", &B::CheckH2)
      .op("getRewardedVideo", &B::getRewardedVideo)
      .op("AddAmmo", &B::AddAmmo)
      .op("ShowBulletPopup", &B::ShowBulletPopup)
      .op("SetCheck", &B::SetCheck);
}

namespace bf {

void registerPlayerTypes(Registry& registry) {
  // The framework's types go in ahead of the components below, some of which build on them: the
  // assault damage handler derives from FPPlayerDamageHandler.
  registerInputTypes(registry);
  registerTouchTypes(registry);
  registerLookSettingTypes(registry);
  registerFpsTypes(registry);

  using S = playerDamageHandlerScript;
  registry.component<S>("playerDamageHandlerScript")
      .field("GLMS", &S::GLMS)
      .field("EffectBlood", &S::EffectBlood)
      .field("health", &S::health)
      .field("HealthSlider", &S::HealthSlider)
      .op("DecreaseHealth", &S::DecreaseHealth)
      .op("IncreaseHealth", &S::IncreaseHealth)
      .op("checkHealth", &S::checkHealth);

  using A = playerDamageHandlerAssaultScript;
  auto assault = registry.component<A>("playerDamageHandlerAssaultScript");
  // The inherited fields are added to the same entry before the game's three; without this call
  // the entry would list only what is named here.
  FPPlayerDamageHandler::registerFields(assault)
      .field("GLMS", &A::GLMS)
      .field("EffectBlood", &A::EffectBlood)
      .field("HealthSlider", &A::HealthSlider)
      .op("checkCurrentHealth", &A::checkCurrentHealth);

  PlayerBulletAddScript::registerType(registry);

  using G = PlayerGunCheckPlayerScript;
  registry.component<G>("PlayerGunCheckPlayerScript")
      .field("GunsUsed", &G::GunsUsed)
      .field("playerGunSpawn", &G::playerGunSpawn)
      .op("OnAwake", &G::OnAwake)
      .op("ResetTimeScale", &G::ResetTimeScale);

  registry.component<PlayerComponentHandlerScript>("PlayerComponentHandlerScript")
      .field("PauseMenu", &PlayerComponentHandlerScript::PauseMenu)
      .op("UpdatePause", &PlayerComponentHandlerScript::UpdatePause);

  using H = ControlHints;
  auto hints = registry.component<H>("ControlHints");
  hints.field("actions", &H::actions)
      .field("rows", &H::rows)
      .field("box", &H::box)
      .field("view", &H::view)
      .field("showWhile", &H::showWhile)
      .field("hideWhile", &H::hideWhile)
      .field("pausePanel", &H::pausePanel);
  // Hands the registry a check for this type. The cast is unchecked, so the function must only be
  // given components of the type whose info it is stored in.
  hints.info().validate = [](const Component& c) { return H::validate(static_cast<const H&>(c)); };

  using C = CentreMark;
  auto mark = registry.component<C>("CentreMark");
  mark.field("mark", &C::mark)
      .field("view", &C::view)
      .field("scope", &C::scope)
      .field("hideWhile", &C::hideWhile);
  // The same arrangement as for ControlHints, with the cast going to CentreMark.
  mark.info().validate = [](const Component& c) { return C::validate(static_cast<const C&>(c)); };
}

}  // namespace bf
