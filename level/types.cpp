/*
 * Describes the level classes to the registry under fixed names, pairing each name with a pointer
 * to a field or method. The level manager and GameplayManager are written out directly, while the
 * two level controllers share registerController, which handles what they have in common. What
 * differs between them comes in as arguments: the class, its name, its player field, and a lambda
 * that adds five fields in that mode's order. registerLevelTypes is the entry point and makes the
 * four registrations one after another.
 */
#include "level/types.h"

#include "level/GameplayManager.h"
#include "level/assaultLevelPlayerScript.h"
#include "level/gameLevelManagerScript.h"
#include "level/sniperLevelScript.h"
#include "platform/registry.h"

namespace bf {

namespace {

// A member of the shared controller as a member of the registered class.
template <class D, class M, class B>
M D::*as(M B::*member) {
  // The type of &C::member names the class that declares the member, not C, so an inherited member
  // has a pointer to a member of the base. The cast turns it into a pointer to a member of D,
  // which is valid because D derives from B. M can also be a function type, so the same helper
  // serves the fields and the operations such as levelEnemyHit.
  return static_cast<M D::*>(member);
}

// A mode's level controller: its player field first, the shared fields in their order up to
// controlCanvas, then the mode's own order of the rest (tail), and the five operations.
template <class C, class Tail>
void registerController(Registry& registry, const char* name, const char* playerName,
                        Ref<GameObject> C::*playerField, Tail tail) {
  // The builder is kept in a named variable because the registration is split: the chain below,
  // then tail, then the operations all continue on the same b.
  auto b = registry.component<C>(name);
  b.field(playerName, playerField)
      .field("gameSpawners", as<C>(&C::gameSpawners))
      .field("EnemySpawnpoint", as<C>(&C::EnemySpawnpoint))
      .field("gorillaEnemy", as<C>(&C::gorillaEnemy))
      .field("enemycount", as<C>(&C::enemycount))
      .privateField("counter", as<C>(&C::counter))
      .privateField("counter1", as<C>(&C::counter1))
      .field("LevelTimer", as<C>(&C::LevelTimer))
      .field("timerText", as<C>(&C::timerText))
      .field("GLMS", as<C>(&C::GLMS))
      .field("spawnMax", as<C>(&C::spawnMax))
      .field("spawnmin", as<C>(&C::spawnmin))
      .field("WaveEnemySpawnerCheck", as<C>(&C::WaveEnemySpawnerCheck))
      .field("OnActive", as<C>(&C::OnActive))
      .field("OnscreenImage", as<C>(&C::OnscreenImage))
      .field("OffScreenImage", as<C>(&C::OffScreenImage))
      .field("parentOfIndicators", as<C>(&C::parentOfIndicators))
      .field("cameraPPP", as<C>(&C::cameraPPP))
      .field("controlCanvas", as<C>(&C::controlCanvas));
  // This has to stay between controlCanvas and the operations. For the sniper level the field
  // after controlCanvas is therefore LevelCompleteCoins, for the assault level
  // LevelEnemyCounterText.
  tail(b);
  b.op("levelEnemyHit", as<C>(&C::levelEnemyHit))
      .op("LevelComplete", as<C>(&C::LevelComplete))
      .op("LevelFail", as<C>(&C::LevelFail))
      .op("LevelFailDeactivateController", as<C>(&C::LevelFailDeactivateController));
  // The cast down to C is unchecked, so this function must only be given components of class C. It
  // calls the class's own static validate, which for sniperLevelScript adds the name of its player
  // field.
  b.info().validate = [](const Component& c) { return C::validate(static_cast<const C&>(c)); };
}

}  // namespace

void registerLevelTypes(Registry& registry) {
  using M = gameLevelManagerScript;
  // The names are string literals, separate from the C++ identifiers: renaming a member leaves its
  // registered name as it was. LevelComplete and LevelFail are fields of this class, but
  // operations of the two controllers.
  registry.component<M>("gameLevelManagerScript")
      .field("leveObjSniper", &M::leveObjSniper)
      .field("leveObjAssault", &M::leveObjAssault)
      .field("levelObjectActivate", &M::levelObjectActivate)
      .field("LevelCompleteObjectiveText", &M::LevelCompleteObjectiveText)
      .field("LevelCompleteResultText", &M::LevelCompleteResultText)
      .field("LevelCompleteCoinsText", &M::LevelCompleteCoinsText)
      .field("LevelFailObjectiveText", &M::LevelFailObjectiveText)
      .field("LevelComplete", &M::LevelComplete)
      .field("LevelFail", &M::LevelFail)
      .field("LevelPause", &M::LevelPause)
      .field("ActionCamera", &M::ActionCamera)
      .privateField("levelendcheck", &M::levelendcheck)
      .field("LoadingScreen", &M::LoadingScreen)
      .field("AssaultController", &M::AssaultController)
      .field("SniperController", &M::SniperController)
      .op("StartLevel", &M::StartLevel)
      .op("LevelCompleteActivator", &M::LevelCompleteActivator)
      .op("LevelFailActivator", &M::LevelFailActivator)
      .op("ActivatePause", &M::ActivatePause)
      .op("DeActivatePause", &M::DeActivatePause)
      .op("HomeJump", &M::HomeJump)
      .op("LevelRestart", &M::LevelRestart)
      .op("InGameInterstitialCall", &M::InGameInterstitialCall);

  registry.component<GameplayManager>("GameplayManager")
      .field("LevelText", &GameplayManager::LevelText)
      .field("LevelTypes", &GameplayManager::LevelTypes)
      .field("SniperLevels", &GameplayManager::SniperLevels)
      .field("AssaultLevels", &GameplayManager::AssaultLevels);

  registerController<sniperLevelScript>(
      registry, "sniperLevelScript", "playersniper", &sniperLevelScript::playersniper, [](auto& b) {
        using S = sniperLevelScript;
        // The lambda takes auto& because the builder's type depends on the class, and by reference
        // so that the fields go to the caller's builder.
        b.field("LevelCompleteCoins", as<S>(&S::LevelCompleteCoins))
            .field("LevelEnemyCounterText", as<S>(&S::LevelEnemyCounterText))
            .privateField("enemystatecheck", as<S>(&S::enemystatecheck))
            .field("RunAwayNode", as<S>(&S::RunAwayNode))
            .privateField("nodeCounter", as<S>(&S::nodeCounter));
      });
  // The same fields, the counter text, the speed-up guard and the reward before the spawn-point
  // index and the run-away point.
  registerController<assaultLevelPlayerScript>(
      registry, "assaultLevelPlayerScript", "playerassault",
      &assaultLevelPlayerScript::playerassault, [](auto& b) {
        using A = assaultLevelPlayerScript;
        // These are the same five members as in the sniper registration; only their order differs,
        // which is why each mode passes its own lambda.
        b.field("LevelEnemyCounterText", as<A>(&A::LevelEnemyCounterText))
            .privateField("enemystatecheck", as<A>(&A::enemystatecheck))
            .field("LevelCompleteCoins", as<A>(&A::LevelCompleteCoins))
            .privateField("nodeCounter", as<A>(&A::nodeCounter))
            .field("RunAwayNode", as<A>(&A::RunAwayNode));
      });
}

}  // namespace bf
