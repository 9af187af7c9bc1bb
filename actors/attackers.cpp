/*
 * Runs an attacker's chase, strikes and death from one function, called at start and on every
 * update. It looks at death first, then uses the distance to the target to choose between chasing
 * and striking; the damage itself comes from a timed sequence, of which a flag allows one at a
 * time. The two concrete types differ only in the health component their strike hurts. Without a
 * target, only death is handled.
 */
#include "actors/attackers.h"
#include "actors/facing.h"
#include "actors/types.h"

#include <type_traits>

#include <glm/geometric.hpp>

#include "platform/player/first_person.h"
#include "platform/scene/registry.h"

void AttackerBehaviour::onStart() {
  if (auto* a = getComponent<bf::Animation>()) Anim = a->refAs<bf::Animation>();
  if (auto* n = getComponent<bf::NavAgent>()) NMA = n->refAs<bf::NavAgent>();
  if (auto* d = getComponent<bf::DamageManager>()) GDM = d->refAs<bf::DamageManager>();
  if (auto* e = getComponent<enemyNaviagtorScript>())
    ENS = e->refAs<enemyNaviagtorScript>();
  // Comes after the lookups because this first step already uses the components found above.
  TargetToMover();
}

void AttackerBehaviour::TargetToMover() {
  if (GDM && GDM->dead) {
    // Later updates end here while the body waits for removal, so the clip, the removal and the
    // report are not started again.
    if (deathcheck) return;
    if (NMA) NMA->setEnabled(false);
    crossFade(kDeath);
    deathcheck = true;
    if (ENS) {
      ENS->SetNaviagtiojnOff();
      ENS->setEnabled(false);
    }
    engine().destroy(&object(), kRemoveAfter);
    if (deathCall) {
      deathCall = false;
      if (sLS) sLS->levelEnemyHit();
    }
    return;
  }
  bf::GameObject* hunter = target.get();
  // A hunter not yet landed (or gone at the level's end) is not hunted.
  if (!hunter || !hunter->activeInHierarchy()) return;
  glm::vec3 to = hunter->position();
  float d = glm::distance(object().position(), to);
  // At 12 units it chases and at 5 it strikes. At 8 neither branch runs, so a chaser keeps running
  // to its last destination and a striker stays put; the gap stops it from flipping between the
  // two around a single limit.
  if (d > kChaseBeyond) {
    if (NMA) {
      // A strike left the agent off; back on, it stands on the mesh where the attacker is.
      if (!NMA->enabled()) NMA->setEnabled(true);
      // Sent again on every update, so the chase follows a moving hunter.
      NMA->SetDestination(to);
      NMA->speed = kChaseSpeed;
      NMA->acceleration = kChaseAcceleration;
    }
    crossFade(kRun);
    faceLevel(object(), to);
  } else if (d < kStrikeWithin) {
    if (NMA) NMA->setEnabled(false);
    crossFade(kAttack);
    // This branch runs on every update within reach; without the flag each one would start another
    // sequence and multiply the damage.
    if (hitcheck) startSequence(strikeSequence());
  }
}

// Strikes land 0.5 s and 1 s after the start. Only then is the flag released, so the next sequence
// begins with its own wait and the rhythm stays even.
bf::Sequence AttackerBehaviour::strikeSequence() {
  hitcheck = false;
  co_await bf::waitSeconds(kStrikeEvery);
  strike();
  co_await bf::waitSeconds(kStrikeEvery);
  strike();
  hitcheck = true;
}

namespace {
// The hunter's health holder: on the target object or below it.
template <class T>
T* healthOf(const bf::Ref<bf::GameObject>& target) {
  bf::GameObject* t = target.get();
  // A missing target gives null, which the callers test, so such a strike does nothing.
  return t ? t->getComponentInChildren<T>() : nullptr;
}
}  // namespace

void EnemyAIScript::strike() {
  if (auto* h = healthOf<HunterHealth>(target)) h->DecreaseHealth(damageAmount);
}

void EnemyAiAssaultScript::strike() {
  if (auto* h = healthOf<bf::FPPlayerDamageHandler>(target)) h->Damage(damageAmount);
}

void AttackerBehaviour::registerTypes(bf::Registry& registry) {
  using namespace bf;
  // A type cannot be passed as an ordinary argument, so an empty std::type_identity carries it and
  // D unpacks it. Both attackers thus register the same fields, and a field added here reaches
  // both. Standing inside a member function lets the lambda name the private fields.
  auto registerAs = [&registry](auto type, const char* name) {
    using D = typename decltype(type)::type;
    registry.component<D>(name)
        .field("damageAmount", memberOf<D>(&D::damageAmount))
        .privateField("Anim", memberOf<D>(&D::Anim))
        .field("target", memberOf<D>(&D::target))
        .privateField("NMA", memberOf<D>(&D::NMA))
        .privateField("GDM", memberOf<D>(&D::GDM))
        .privateField("ENS", memberOf<D>(&D::ENS))
        .privateField("sLS", memberOf<D>(&D::sLS))
        .privateField("deathcheck", memberOf<D>(&D::deathcheck))
        .privateField("hitcheck", memberOf<D>(&D::hitcheck))
        .privateField("deathCall", memberOf<D>(&D::deathCall))
        .op("TargetToMover", memberOf<D>(&D::TargetToMover))
        .op("SetTarget1", memberOf<D>(&D::SetTarget1))
        .info()
        .validate = [](const Component& c) -> std::string {
      // Found on its own object at its first activation; it cannot move, die or strike without them.
      const GameObject& o = c.object();
      // The marker component is not on this list, because every use of it is guarded and the
      // attacker works without it.
      std::string missing = missingCompanions({{o.getComponent<NavAgent>(), "NavAgent"},
                                               {o.getComponent<DamageManager>(), "DamageManager"},
                                               {o.getComponent<Animation>(), "Animation"}});
      return missing.empty() ? "" : "the attacker needs beside it on its object: " + missing;
    };
  };
  registerAs(std::type_identity<EnemyAIScript>{}, "EnemyAIScript");
  registerAs(std::type_identity<EnemyAiAssaultScript>{}, "EnemyAiAssaultScript");
}
