/*
 * Makes the level components known to the registry, so that scene data can name their types,
 * fields and operations. registerLevelTypes is the way in: it registers the level manager,
 * GameplayManager and then the two modes' controllers. The controllers share one generic lambda
 * that takes the mode's class, its player field and a callback for the fields whose order differs.
 * The registering functions of the manager and the controllers are static members, which gives
 * them access to the private fields they list.
 */
#include "level/types.h"

#include "level/GameplayManager.h"
#include "level/assaultLevelPlayerScript.h"
#include "level/gameLevelManagerScript.h"
#include "level/sniperLevelScript.h"
#include "platform/scene/registry.h"

// The text in each entry is the name scene data uses and the member pointer is where the value
// goes. The compiler does not compare the two, so renaming a member leaves the scene name as it
// was, and a swapped pair of the same type would still build. LevelFailActivator is overloaded, so
// a cast has to pick each version; both are registered under one name and differ in their
// parameter.
void gameLevelManagerScript::registerType(bf::Registry& registry) {
  using M = gameLevelManagerScript;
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
      .privateField("heldForLanding", &M::heldForLanding)
      .field("LevelFailReasonText", &M::LevelFailReasonText)
      .privateField("failReason", &M::failReason)
      .op("StartLevel", &M::StartLevel)
      .op("LevelCompleteActivator", &M::LevelCompleteActivator)
      .op("LevelFailActivator", static_cast<void (M::*)()>(&M::LevelFailActivator))
      .op("LevelFailActivator",
          static_cast<void (M::*)(const std::string&)>(&M::LevelFailActivator))
      .op("ActivatePause", &M::ActivatePause)
      .op("DeActivatePause", &M::DeActivatePause)
      .op("HomeJump", &M::HomeJump)
      .op("LevelRestart", &M::LevelRestart)
      .op("InGameInterstitialCall", &M::InGameInterstitialCall);
}

void HuntLevelScript::registerTypes(bf::Registry& registry) {
  using bf::memberOf;
  // A mode's level controller: its player field first, the shared fields in their order up to
  // controlCanvas, then the mode's own order of the rest (tail), and the five operations.
  auto registerController = [&registry]<class C, class Tail>(const char* name, const char* playerName,
                                                             bf::Ref<bf::GameObject> C::*playerField,
                                                             Tail tail) {
    // C is deduced from playerField, so the player field must be declared in the mode's own class.
    // If playerassault moved up into HuntLevelScript, C would become that abstract base. The
    // builder is kept in b because the chain is broken off for tail and taken up again afterwards.
    auto b = registry.component<C>(name);
    // A pointer such as &C::enemycount has the type of a HuntLevelScript member, because that
    // class declares it; memberOf turns it into a pointer to a member of C. A new field shared by
    // both modes has to be added here or in both tails, or scene data cannot set it.
    b.field(playerName, playerField)
        .field("gameSpawners", memberOf<C>(&C::gameSpawners))
        .field("EnemySpawnpoint", memberOf<C>(&C::EnemySpawnpoint))
        .field("gorillaEnemy", memberOf<C>(&C::gorillaEnemy))
        .field("enemycount", memberOf<C>(&C::enemycount))
        .privateField("counter", memberOf<C>(&C::counter))
        .privateField("counter1", memberOf<C>(&C::counter1))
        .field("LevelTimer", memberOf<C>(&C::LevelTimer))
        .field("timerText", memberOf<C>(&C::timerText))
        .field("GLMS", memberOf<C>(&C::GLMS))
        .field("spawnMax", memberOf<C>(&C::spawnMax))
        .field("spawnmin", memberOf<C>(&C::spawnmin))
        .field("WaveEnemySpawnerCheck", memberOf<C>(&C::WaveEnemySpawnerCheck))
        .field("OnActive", memberOf<C>(&C::OnActive))
        .field("OnscreenImage", memberOf<C>(&C::OnscreenImage))
        .field("OffScreenImage", memberOf<C>(&C::OffScreenImage))
        .field("parentOfIndicators", memberOf<C>(&C::parentOfIndicators))
        .field("cameraPPP", memberOf<C>(&C::cameraPPP))
        .field("controlCanvas", memberOf<C>(&C::controlCanvas))
        .privateField("levelStarted", memberOf<C>(&C::levelStarted));
    // Called between the shared fields and the operations, so the mode's own fields follow
    // levelStarted. The builder goes in by reference, and the callback adds to this same
    // registration.
    tail(b);
    b.op("levelEnemyHit", memberOf<C>(&C::levelEnemyHit))
        .op("BeginLevel", memberOf<C>(&C::BeginLevel))
        .op("LevelComplete", memberOf<C>(&C::LevelComplete))
        .op("LevelFail", memberOf<C>(&C::LevelFail))
        .op("LevelFailDeactivateController", memberOf<C>(&C::LevelFailDeactivateController));
    // The cast relies on this check being stored with C's own type and so being given components
    // of that type only. C::validate is the mode's one-argument form, which adds the name of its
    // player field for the messages.
    b.info().validate = [](const bf::Component& c) { return C::validate(static_cast<const C&>(c)); };
  };

  registerController("sniperLevelScript", "playersniper", &sniperLevelScript::playersniper, [](auto& b) {
    using S = sniperLevelScript;
    // A field left out of one tail is missing for that mode alone; both tails must cover the same
    // five members.
    b.field("LevelCompleteCoins", memberOf<S>(&S::LevelCompleteCoins))
        .field("LevelEnemyCounterText", memberOf<S>(&S::LevelEnemyCounterText))
        .privateField("enemystatecheck", memberOf<S>(&S::enemystatecheck))
        .field("RunAwayNode", memberOf<S>(&S::RunAwayNode))
        .privateField("nodeCounter", memberOf<S>(&S::nodeCounter));
  });
  // The same fields, the counter text, the speed-up guard and the reward before the spawn-point
  // index and the run-away point.
  registerController("assaultLevelPlayerScript", "playerassault", &assaultLevelPlayerScript::playerassault,
                     [](auto& b) {
                       using A = assaultLevelPlayerScript;
                       b.field("LevelEnemyCounterText", memberOf<A>(&A::LevelEnemyCounterText))
                           .privateField("enemystatecheck", memberOf<A>(&A::enemystatecheck))
                           .field("LevelCompleteCoins", memberOf<A>(&A::LevelCompleteCoins))
                           .privateField("nodeCounter", memberOf<A>(&A::nodeCounter))
                           .field("RunAwayNode", memberOf<A>(&A::RunAwayNode));
                     });
}

namespace bf {

// The level types become known to the registry through this call, so it has to run before a scene
// that names them is read.
void registerLevelTypes(Registry& registry) {
  gameLevelManagerScript::registerType(registry);

  registry.component<GameplayManager>("GameplayManager")
      .field("LevelText", &GameplayManager::LevelText)
      .field("LevelTypes", &GameplayManager::LevelTypes)
      .field("SniperLevels", &GameplayManager::SniperLevels)
      .field("AssaultLevels", &GameplayManager::AssaultLevels);

  HuntLevelScript::registerTypes(registry);
}

}  // namespace bf
