/*
 * Makes the actor components known to the registry, tying a string name to each class and then
 * further names to pointers to its fields and operations. registerActorTypes is the entry point:
 * it handles the smallest types itself and hands the rest to static functions of their own
 * classes, which may name non-public members. The deer and the walking nodes each come in two
 * classes, one per mode, and the two share a single generic list of members. Both also install
 * checks that examine a component and return a message, where an empty string means there is
 * nothing to report.
 */
#include "actors/types.h"

#include <algorithm>
#include <type_traits>

#include "actors/CiviliaAnimationScript.h"
#include "actors/DearAiScript.h"
#include "actors/HuntLevel.h"
#include "actors/ScoreManager.h"
#include "actors/attackers.h"
#include "actors/enemyNaviagtorScript.h"
#include "actors/movers.h"
#include "actors/walkingNodes.h"
#include "actors/walkingStateScript.h"
#include "actors/wanderers.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"

namespace bf {

namespace {

// How far the ground may lie above or below a walking node: as far as its trigger volumes reach
// (the levels lay their nodes at height 0 over rolling ground, in triggers 80 m tall), so that a
// deer walking the ground there passes through one. A node without a trigger keeps the default.
NavMeshReach nodeReach(const GameObject& node) {
  NavMeshReach reach;
  // Tells whether a trigger has been met yet. The first one overwrites the default reach instead
  // of being compared with it, so a default larger than the trigger cannot win; later triggers can
  // only widen the result.
  bool any = false;
  const float y = node.position().y;
  for (const auto& c : node.components()) {
    auto* trigger = dynamic_cast<const Collider*>(c.get());
    // Solid colliders and other components do not count. A node hears of a deer through its
    // triggers, so these alone set the reach.
    if (!trigger || !trigger->isTrigger) continue;
    const Bounds b = trigger->bounds();
    reach.above = any ? std::max(reach.above, y - b.min().y) : y - b.min().y;
    reach.below = any ? std::max(reach.below, b.max().y - y) : b.max().y - y;
    any = true;
  }
  // A trigger lying wholly above or below the node makes one of the two differences negative: with
  // the node at 0 and a trigger from 10 to 20, y - b.min().y is -10. Such a side is taken as a
  // reach of 0.
  reach.above = std::max(reach.above, 0.0f);
  reach.below = std::max(reach.below, 0.0f);
  return reach;
}

}  // namespace

}  // namespace bf

// Registers both deer classes from one list, so a member added here appears in both modes. Being a
// member of DeerBehaviour, the function can name that class's non-public members, which a free
// function could not.
void DeerBehaviour::registerTypes(bf::Registry& registry) {
  using namespace bf;
  // The first argument is an empty tag whose nested type is the deer class, so D is known at
  // compile time and no deer has to be constructed to register it.
  auto registerAs = [&registry](auto type, const char* name) {
    using D = typename decltype(type)::type;
    registry.component<D>(name)
        .privateField("Anim", memberOf<D>(&D::Anim))
        .field("target", memberOf<D>(&D::target))
        .field("runawayTarget", memberOf<D>(&D::runawayTarget))
        .privateField("NMA", memberOf<D>(&D::NMA))
        .privateField("GDM", memberOf<D>(&D::GDM))
        .privateField("ENS", memberOf<D>(&D::ENS))
        .privateField("sLS", memberOf<D>(&D::sLS))
        .privateField("check", memberOf<D>(&D::check))
        .privateField("deathCall", memberOf<D>(&D::deathCall))
        .field("WalkAnimation", memberOf<D>(&D::WalkAnimation))
        .field("RunAnimation", memberOf<D>(&D::RunAnimation))
        .field("IdleAnimation", memberOf<D>(&D::IdleAnimation))
        .field("DeathAnimation", memberOf<D>(&D::DeathAnimation))
        .privateField("tempTarget", memberOf<D>(&D::tempTarget))
        .op("SetTarget1", memberOf<D>(&D::SetTarget1))
        .op("messageFromNodeToTarget", memberOf<D>(&D::messageFromNodeToTarget))
        .op("setAgentSpeed", memberOf<D>(&D::setAgentSpeed))
        .op("DeathCall", memberOf<D>(&D::DeathCall))
        .op("RunAwayCall", memberOf<D>(&D::RunAwayCall))
        .op("SetTarget", memberOf<D>(&D::SetTarget))
        .op("CallDeath", memberOf<D>(&D::CallDeath))
        .info()
        .validate = [](const Component& c) -> std::string {
      // The deer finds these on its own object at its first activation and cannot do without them.
      const GameObject& o = c.object();
      // Each pointer found by getComponent counts as true and a null one as false. A deer without
      // a NavAgent and an Animation, for example, yields "NavAgent, Animation", in the order
      // listed here.
      std::string missing = missingCompanions({{o.getComponent<NavAgent>(), "NavAgent"},
                                               {o.getComponent<DamageManager>(), "DamageManager"},
                                               {o.getComponent<Animation>(), "Animation"},
                                               {o.getComponent<enemyNaviagtorScript>(), "enemyNaviagtorScript"},
                                               {o.getComponent<walkingStateScript>(), "walkingStateScript"}});
      // An empty string is the passing answer, so the introduction is added only when a companion
      // is lacking.
      return missing.empty() ? "" : "the deer needs beside it on its object: " + missing;
    };
  };
  registerAs(std::type_identity<DearAiScript>{}, "DearAiScript");
  registerAs(std::type_identity<DearAiAssaultScript>{}, "DearAiAssaultScript");
}

// This template is declared in the header but defined here, so it can be instantiated only from
// this file; a further node type has to be registered here too. N is the concrete node class and
// Deer the behaviour it messages.
template <class Deer>
template <class N>
void WalkingNode<Deer>::registerAs(bf::Registry& registry, const char* name) {
  using namespace bf;
  auto b = registry.component<N>(name);
  // The members are declared in WalkingNode<Deer>, so &N::State has the type of a pointer into
  // that base, not into N. That is why each one goes through memberOf<N>.
  b.field("State", memberOf<N>(&N::State))
      .field("NextNode", memberOf<N>(&N::NextNode))
      .field("PreviousNode", memberOf<N>(&N::PreviousNode))
      .field("Civilian", memberOf<N>(&N::Civilian))
      .privateField("tempTrans", memberOf<N>(&N::tempTrans));
  // Taken by reference, so that the two checks set below land in the registered entry and not in a
  // copy of it.
  TypeInfo& info = b.info();
  // Uses the same table of needs as the nodes themselves. A node with State 3 and no PreviousNode
  // gives "a node of kind 3 without NextNode and PreviousNode sends nothing"; kinds 4, 8 and 9,
  // which send the node itself, and inert kinds give no message.
  info.warn = [](const Component& c) -> std::string {
    const auto& node = static_cast<const N&>(c);
    std::string lacks = N::missing(node);
    return lacks.empty() ? "" : "a node of kind " + std::to_string(node.State) + " without " + lacks +
                                    " sends nothing";
  };
  // Deer are sent to the nodes: one off the ground's mesh is a place no deer reaches.
  info.validate = [](const Component& c) { return offNavMesh(c.object(), nodeReach(c.object())); };
}

void enemyNaviagtorScript::registerType(bf::Registry& registry) {
  // The compiler checks the member pointers but not the strings beside them, so renaming a member
  // means changing both. The unusual spellings are the names under which these members are
  // registered.
  registry.component<enemyNaviagtorScript>("enemyNaviagtorScript")
      .privateField("OnScreenSprite", &enemyNaviagtorScript::OnScreenSprite)
      .privateField("OffScreenSprite", &enemyNaviagtorScript::OffScreenSprite)
      .field("go", &enemyNaviagtorScript::go)
      .privateField("CC", &enemyNaviagtorScript::CC)
      .privateField("check", &enemyNaviagtorScript::check)
      .op("setIndicators", &enemyNaviagtorScript::setIndicators)
      .op("SetNaviagtiojnOff", &enemyNaviagtorScript::SetNaviagtiojnOff)
      .op("SetNaviagtiojnON", &enemyNaviagtorScript::SetNaviagtiojnON)
      .op("PlaceIndicators", &enemyNaviagtorScript::PlaceIndicators)
      .op("PlaceOffscreen", &enemyNaviagtorScript::PlaceOffscreen);
}

// Five operations carry the same names as operations of the deer, among them
// messageFromNodeToTarget and CallDeath, but they are bound to this class's own methods.
void CiviliaAnimationScript::registerType(bf::Registry& registry) {
  registry.component<CiviliaAnimationScript>("CiviliaAnimationScript")
      .privateField("target", &CiviliaAnimationScript::target)
      .privateField("tempTarget", &CiviliaAnimationScript::tempTarget)
      .privateField("NMG", &CiviliaAnimationScript::NMG)
      .privateField("check", &CiviliaAnimationScript::check)
      .op("setAgentSpeed", &CiviliaAnimationScript::setAgentSpeed)
      .op("messageFromNodeToTarget", &CiviliaAnimationScript::messageFromNodeToTarget)
      .op("RunAwayCall", &CiviliaAnimationScript::RunAwayCall)
      .op("SetTarget", &CiviliaAnimationScript::SetTarget)
      .op("CallDeath", &CiviliaAnimationScript::CallDeath);
}

void ScoreManager::registerType(bf::Registry& registry) {
  registry.component<ScoreManager>("ScoreManager")
      .field("skin", &ScoreManager::skin)
      .field("Score", &ScoreManager::Score)
      .field("BestDistance", &ScoreManager::BestDistance)
      .privateField("lastestDistance", &ScoreManager::lastestDistance)
      .privateField("timeTemp", &ScoreManager::timeTemp)
      .privateField("showdistance", &ScoreManager::showdistance)
      .privateField("scorePlus", &ScoreManager::scorePlus)
      .op("AddScore", &ScoreManager::AddScore);
}

// Some of these fields are rewritten while the creature runs, so a value set beforehand is only a
// start. With timethink at 50 and state at its initial 0, the creature heads for the given
// targetPosition for 50 updates and makes its first random choice in the next one.
void Enemy::registerType(bf::Registry& registry) {
  registry.component<Enemy>("Enemy")
      .field("GravityMult", &Enemy::GravityMult)
      .field("Slip", &Enemy::Slip)
      .privateField("fallvelocity", &Enemy::fallvelocity)
      .privateField("moveDirection", &Enemy::moveDirection)
      .field("Myself", &Enemy::Myself)
      .field("Speed", &Enemy::Speed)
      .field("targetPosition", &Enemy::targetPosition)
      .field("timethink", &Enemy::timethink)
      .field("RunPose", &Enemy::RunPose)
      .field("IdlePose", &Enemy::IdlePose)
      .privateField("state", &Enemy::state)
      .privateField("characterController", &Enemy::characterController)
      .field("DistanceToGround", &Enemy::DistanceToGround)
      .privateField("isGrounded", &Enemy::isGrounded)
      .op("GroundChecking", &Enemy::GroundChecking);
}

// OnActive is registered as a plain field, yet onUpdate recomputes it each time, so a value
// written from outside lasts only until the next update.
void EnemySpawner::registerType(bf::Registry& registry) {
  registry.component<EnemySpawner>("EnemySpawner")
      .field("Objectman", &EnemySpawner::Objectman)
      .field("TimeSpawn", &EnemySpawner::TimeSpawn)
      .field("MaxObject", &EnemySpawner::MaxObject)
      .field("PlayerTag", &EnemySpawner::PlayerTag)
      .field("PlayerEnter", &EnemySpawner::PlayerEnter)
      .privateField("timetemp", &EnemySpawner::timetemp)
      .privateField("indexSpawn", &EnemySpawner::indexSpawn)
      .privateField("spawnList", &EnemySpawner::spawnList)
      .field("OnActive", &EnemySpawner::OnActive)
      .privateField("ObjectsNumber", &EnemySpawner::ObjectsNumber)
      .op("ObjectExistCheck", &EnemySpawner::ObjectExistCheck)
      .op("DetectGround", &EnemySpawner::DetectGround);
}

void ObjectMoveToScript::registerType(bf::Registry& registry) {
  registry.component<ObjectMoveToScript>("ObjectMoveToScript")
      .field("MoveToPoints", &ObjectMoveToScript::MoveToPoints)
      .privateField("counter", &ObjectMoveToScript::counter);
}

namespace bf {

void registerActorTypes(Registry& registry) {
  // The deer's and attackers' sLS and their SetTarget1 take the level controller of either mode.
  registry.interfaceType<HuntLevel>("HuntLevel");
  enemyNaviagtorScript::registerType(registry);
  // Registered in place because all its members are public and the class has no registration
  // function of its own.
  registry.component<walkingStateScript>("walkingStateScript")
      .field("walkState", &walkingStateScript::walkState)
      .op("ChangeState", &walkingStateScript::ChangeState)
      .op("GetWalkingState", &walkingStateScript::GetWalkingState);
  DeerBehaviour::registerTypes(registry);
  // The class is named twice: before the colons it selects the inherited function, and with it the
  // deer type, and in the brackets it makes the component the concrete node class instead of the
  // WalkingNode template.
  CivilianWalkingNodeScript::registerAs<CivilianWalkingNodeScript>(registry, "CivilianWalkingNodeScript");
  civilianwalkingNodeAssaultScript::registerAs<civilianwalkingNodeAssaultScript>(
      registry, "civilianwalkingNodeAssaultScript");
  CiviliaAnimationScript::registerType(registry);

  AttackerBehaviour::registerTypes(registry);

  ScoreManager::registerType(registry);

  Enemy::registerType(registry);
  EnemySpawner::registerType(registry);

  ObjectMoveToScript::registerType(registry);
  registry.component<roateAlongZScript>("roateAlongZScript")
      .field("rotateSpeedz", &roateAlongZScript::rotateSpeedz);
  // The field is called rotateSpeedz here as well; the string follows the spelling of the member,
  // not the axis in the class name.
  registry.component<rotatealongYScript>("rotatealongYScript")
      .field("rotateSpeedz", &rotatealongYScript::rotateSpeedz);
  registry.component<rotationScriptHelper>("rotationScriptHelper")
      .field("rotateSpeedx", &rotationScriptHelper::rotateSpeedx)
      .field("rotateSpeedy", &rotationScriptHelper::rotateSpeedy)
      .field("rotateSpeedz", &rotationScriptHelper::rotateSpeedz);
}

}  // namespace bf
