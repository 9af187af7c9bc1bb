// Guns, their bullets, the bullet-hit receiver base and the hit effect.
#include <algorithm>
#include <climits>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/audio/audio.h"
#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"
#include "platform/drawables/drawables.h"
#include "platform/player/shooter.h"

namespace bf {

namespace {

// Fires guns and flies their bullets until they hit something or run out of range. Gun::Fire
// spends a round, creates a bullet object carrying the gun's numbers and launches it; from then on
// the bullet's own update moves it one frame's arc at a time and casts a ray along that step. A
// strike places the hit effect, runs the registered hooks, calls the receivers on the struck
// object and ends the bullet. An action camera preset, when the bullet has one, is told of each
// stage. The aiming maths and the flight solve the same equation of motion, so they must change
// together.
constexpr glm::vec3 kEarthGravity{0.0f, -9.81f, 0.0f};
// A path is traced in chords of at most this many metres: short enough that a chord of a falling
// bullet stays within a few centimetres of its arc.
constexpr float kChordMetres = 20.0f;
// Each ray starts this far behind where the bullet is: a flight that ended exactly on a face
// would otherwise start the next ray inside that collider, which rays do not hit.
constexpr float kBackOff = 0.02f;

// The search starts at the object itself, so a camera on it wins over one further up; null when
// there is none up to the root.
GameObject* cameraObjectAbove(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent()) {
    if (p->getComponent<Camera>()) return const_cast<GameObject*>(p);
  }
  return nullptr;
}

bool live(const Component* c) {
  return c && c->isActiveAndEnabled();
}

DamageManager* damageAbove(GameObject* o) {
  for (; o; o = o->parent()) {
    if (auto* d = o->getComponent<DamageManager>()) return d;
  }
  return nullptr;
}

}  // namespace

// --- Gun
// -------------------------------------------------------------------------------------------

void Gun::onStart() {
  const auto& statsSource = engine().registry().library<ShooterHooks>().statsSource;
  if (statsKind >= 0 && statsSource) {
    if (statsSource(*this, statsKind, gunIndex)) {
      // A gun filled from the table starts with a full magazine, whatever ammo the scene gave it.
      ammo = magazine;
    } else {
      engine().log().error("Gun on " + object().path() + ": the weapon table has no gun " +
                           std::to_string(gunIndex) + " of kind " + std::to_string(statsKind) +
                           "; it keeps its scene stats");
    }
  }
  // The inner max keeps the upper bound from dropping below the lower one, for which std::clamp is
  // undefined. With a magazine of 30, a scene ammo of 45 becomes 30.
  ammo = std::clamp(ammo, 0, std::max(magazine, 0));
}

void Gun::onUpdate() {
  const double now = engine().time().time;
  // The epsilon lets a reload end on the frame that reaches its time even when rounding leaves the
  // clock a hair short.
  if (reloading && now + kTimeEpsilon >= reloadDoneAt_) {
    reloading = false;
    Refill();
  }
  // An empty gun reloads by itself. After a reload that has just ended, ammo is above 0 again, so
  // this does not start a second one.
  if (!reloading && ammo <= 0 && reserve > 0) Reload();
}

bool Gun::CanFire() const {
  return isActiveAndEnabled() && !reloading && ammo > 0 &&
         engine().time().time + kTimeEpsilon >= nextShotAt_;
}

bool Gun::Fire() {
  if (!CanFire()) {
    // Firing an empty gun asks for a reload instead; Reload itself refuses when one is running or
    // no spare rounds are left.
    if (isActiveAndEnabled() && ammo <= 0) Reload();
    return false;
  }
  Engine& e = engine();
  ammo -= 1;
  shotsFired += 1;
  // Counted from this shot's frame, not from when the shot was due, so lost time is not made up:
  // with an interval of 0.1 s and frames of 0.016 s, a held trigger fires every 7th frame, 0.112 s
  // apart.
  nextShotAt_ = e.time().time + fireInterval;
  if (!fireSound.empty()) {
    if (auto* source = getComponent<AudioSource>(); live(source)) source->PlayOneShot(fireSound);
  }

  const glm::vec3 origin = aimOrigin();
  const glm::vec3 dir = aimDirection();
  GameObject* obj = e.createObject("Bullet");
  obj->setPosition(origin);
  obj->lookAt(origin + dir);
  auto* bullet = addComponent<Bullet>(*obj);
  // The bullet gets its own copies of the gun's numbers, so changing the gun later does not alter
  // a shot in flight.
  bullet->damage = damage;
  bullet->hitForce = hitForce;
  bullet->velocity = dir * muzzleSpeed;
  bullet->gravity = bulletGravity();
  bullet->range = range;
  bullet->lookAheadDistance = lookAheadDistance;
  // The bullet's rays are told to ignore this root, as the shot starts at the shooter's own camera
  // or gun.
  bullet->shooter = object().root()->ref();
  if (useActionCamera) {
    ActionCamera* cam = actionCamera.get();
    // Only an unset or vanished camera is searched for. One that is assigned but disabled is not
    // replaced, and the bullet then flies without an action camera.
    if (!cam) cam = e.findObjectOfType<ActionCamera>(false);
    if (live(cam)) bullet->actionCamera = cam->refAs<ActionCamera>();
  }
  // The bullet itself, and a short faint trail behind it along its flight.
  if (TypeOf<MeshRenderer>::info) {
    GameObject* round = e.createObject("Round", obj);
    addComponent<MeshRenderer>(*round)->mesh = "bullet";
    GameObject* tracer = e.createObject("Tracer", obj);
    tracer->setLocalPosition({0.0f, 0.0f, -0.04f});
    auto* mr = addComponent<MeshRenderer>(*tracer);
    mr->mesh = "tracer";
    mr->color = {1.0f, 0.95f, 0.85f, 0.3f};
  }
  // Set before launch, so that whatever the preset does on the shot can already find this bullet.
  lastBullet = obj->ref();
  // Must come last: launch reads the position, velocity, gravity, range, shooter and camera set
  // above.
  bullet->launch();
  return true;
}

bool Gun::Reload() {
  if (reloading || ammo >= magazine || reserve <= 0) return false;
  reloading = true;
  reloadDoneAt_ = engine().time().time + reloadTime;
  return true;
}

// Moves spare rounds at once, without the reload time, and takes no more than fit or are left:
// magazine 30, ammo 12 and reserve 10 give ammo 22 and reserve 0. False when nothing moved.
bool Gun::Refill() {
  int room = std::max(magazine - ammo, 0);
  int moved = std::min(room, std::max(reserve, 0));
  if (moved <= 0) return false;
  ammo += moved;
  reserve -= moved;
  return true;
}

void Gun::AddRounds(int rounds) {
  if (rounds <= 0) return;
  // Added in 64 bits and capped, since a large gift on a large reserve would overflow int.
  reserve =
      static_cast<int>(std::min<long long>(static_cast<long long>(reserve) + rounds, INT_MAX));
}

glm::vec3 Gun::aimOrigin() const {
  if (GameObject* a = aimFrom.get()) return a->position();
  if (GameObject* c = cameraObjectAbove(object())) return c->position();
  return object().position();
}

// Picks its object in the same order as aimOrigin; if the two differed, a shot would start at one
// object and point along another.
glm::vec3 Gun::aimDirection() const {
  if (GameObject* a = aimFrom.get()) return a->forward();
  if (GameObject* c = cameraObjectAbove(object())) return c->forward();
  return object().forward();
}

glm::vec3 Gun::bulletGravity() const {
  PhysicsWorld* world = physicsOf(engine());
  return (world ? world->gravity : kEarthGravity) * gravityScale;
}

// Gives the point to aim the gun at, not where the bullet lands: it lies above a target that the
// bullet would fall short of. For a still target 100 m ahead on the level, at 100 m/s and gravity
// 9.81, the flight takes about 1 s and the result is about 4.92 m above the target.
glm::vec3 Gun::aimPoint(glm::vec3 point, glm::vec3 velocity) const {
  const glm::vec3 o = aimOrigin();
  const glm::vec3 g = bulletGravity();
  const float speed = std::max(muzzleSpeed, 1e-3f);
  // The bullet leaves at o along d at `speed` and falls: o + d*speed*t + g*t*t/2. It meets the
  // target at time t when d*speed*t = target(t) - o - g*t*t/2; a few rounds of fixed-point
  // iteration settle t for any target slower than the bullet.
  float t = glm::length(point - o) / speed;
  glm::vec3 need = point - o;
  for (int i = 0; i < 12; ++i) {
    need = point + velocity * t - o - 0.5f * g * t * t;
    t = glm::length(need) / speed;
  }
  return o + need;
}

float Gun::flightTime(glm::vec3 point) const {
  const float speed = std::max(muzzleSpeed, 1e-3f);
  glm::vec3 need = aimPoint(point, glm::vec3(0.0f)) - aimOrigin();
  float t = glm::length(need) / speed;
  // Capped at the time to cover the range at muzzle speed, since the bullet is removed about
  // there.
  return std::min(t, range / speed);
}

// --- Bullet
// ----------------------------------------------------------------------------------------

glm::vec3 Bullet::forward() const {
  float len = glm::length(velocity);
  // A bullet that has almost stopped has no usable direction, so the object's facing stands in and
  // the division by near zero is avoided.
  return len > 1e-6f ? velocity / len : object().forward();
}

void Bullet::launch() {
  shotOrigin = object().position();
  ActionCamera* cam = actionCamera.get();
  // Without a live camera or a preset from it, `preset` stays unset, and the later updates then
  // skip the look-ahead.
  if (!live(cam)) return;
  ActionPreset* chosen = cam->presetForBullet();
  if (!chosen) return;
  preset = chosen->refAs<ActionPreset>();
  Ref<GameObject> self = object().ref();
  chosen->Shoot(self);
  // The first look-ahead: the whole path, every receiver on it.
  for (const Found& f : lookAhead(range)) {
    // The preset is fetched anew for each receiver, because a callback may have ended it or
    // removed a receiver.
    if (ActionPreset* p = preset.get(); p && f.receiver)
      p->FirstDetected(self, f.receiver, f.point);
  }
}

namespace {

// The receivers among a ray's hits (nearest first), up to the first collider that is no target:
// the ground, a tree, a wall ends the path. Adds each receiver once; false when a blocker ended it.
bool collectReceivers(const std::vector<RaycastHit>& hits, float upTo,
                      std::vector<Bullet::Found>& found) {
  for (const RaycastHit& h : hits) {
    if (h.distance > upTo) return true;
    // Skipped before the blocker test below, or a body's outer collider would end the path before
    // the parts inside it.
    if (Bullet::passesThrough(h)) continue;
    GameObject* o = h.gameObject();
    bool any = false;
    if (o) {
      for (const auto& c : o->components()) {
        auto* r = dynamic_cast<BulletHitReceiver*>(c.get());
        if (!r) continue;
        any = true;
        // One receiver can be met again through a second collider or in the next chord; the first,
        // nearest point is kept.
        bool seen = std::any_of(found.begin(), found.end(),
                                [&](const Bullet::Found& f) { return f.receiver.get() == r; });
        if (!seen) found.push_back({r->refAs<BulletHitReceiver>(), h.point});
      }
    }
    if (!any) return false;
  }
  return true;
}

// Chords of a falling path that stay within 3 cm of its arc: g L^2 / (8 v^2) <= 0.03.
float chordFor(float speed, float gravity) {
  // With next to no gravity the path is straight, so one chord covers it all.
  if (gravity < 1e-4f) return 1e6f;
  // At 800 m/s and gravity 9.81 this gives about 125 m. Slow bullets get the 20 m floor, which
  // bounds the number of rays.
  return std::clamp(std::sqrt(8.0f * speed * speed * 0.03f / gravity), kChordMetres, 200.0f);
}

}  // namespace

std::vector<Bullet::Found> Bullet::lookAhead(float distance) const {
  std::vector<Found> found;
  PhysicsWorld* world = physicsOf(engine());
  if (!world || distance <= 0.0f) return found;
  RayQuery query;
  query.ignore = shooter.get();
  glm::vec3 p = object().position();
  glm::vec3 v = velocity;
  const float chordMax = chordFor(glm::length(v), glm::length(gravity));
  float left = distance;
  while (left > 1e-4f) {
    float speed = glm::length(v);
    if (speed < 1e-4f) break;
    float chord = std::min(left, chordMax);
    float dt = chord / speed;
    glm::vec3 next = p + v * dt + 0.5f * gravity * dt * dt;
    glm::vec3 seg = next - p;
    float len = glm::length(seg);
    if (len < 1e-6f) break;
    glm::vec3 dir = seg / len;
    // The length grows by the same back-off, so the ray still ends at the chord's end.
    auto hits = world->raycastAll(p - dir * kBackOff, dir, len + kBackOff, query);
    if (!collectReceivers(hits, len + kBackOff, found)) return found;
    p = next;
    v += gravity * dt;
    left -= chord;
  }
  return found;
}

// True for an object that has a DamageManager and no receiver of its own but has receivers below
// it. Its collider only wraps the body, so the bullet goes on to the parts that can be hit. With
// no receivers below, it stops the bullet like a wall.
bool Bullet::passesThrough(const RaycastHit& hit) {
  GameObject* o = hit.gameObject();
  if (!o || !o->getComponent<DamageManager>()) return false;
  for (const auto& c : o->components()) {
    if (dynamic_cast<BulletHitReceiver*>(c.get())) return false;
  }
  return o->getComponentInChildren<BulletHitReceiver>() != nullptr;
}

void Bullet::onUpdate() {
  advance(static_cast<float>(engine().time().deltaTime));
}

// One ray a frame: the frame's flight, stretched to the look-ahead distance while no receiver has
// been detected yet (over a few metres the arc is straight to within millimetres). Ray casts are
// what a bullet costs, so the look-ahead and the strike share it.
void Bullet::advance(float seconds) {
  // A struck bullet must not move or strike again, even if it is still updated before it goes.
  if (struck || seconds <= 0.0f) return;
  Ref<GameObject> self = object().ref();
  glm::vec3 p = object().position();
  // With constant gravity this step and the velocity change below are exact, so the arc does not
  // depend on the frame rate.
  glm::vec3 next = p + velocity * seconds + 0.5f * gravity * seconds * seconds;
  glm::vec3 seg = next - p;
  float len = glm::length(seg);
  PhysicsWorld* world = physicsOf(engine());
  if (world && len > 1e-6f) {
    const bool looking = !targetDetected && preset;
    glm::vec3 dir = seg / len;
    RayQuery query;
    query.ignore = shooter.get();
    // At 800 m/s a 0.016 s frame covers 12.8 m; with a look-ahead of 50 m the ray is 50 m long,
    // and the strike loop below uses only its first 12.8 m.
    float reach = looking ? std::max(len, lookAheadDistance) : len;
    std::vector<RaycastHit> hits =
        world->raycastAll(p - dir * kBackOff, dir, reach + kBackOff, query);
    if (looking) {
      std::vector<Found> ahead;
      collectReceivers(hits, lookAheadDistance + kBackOff, ahead);
      if (!ahead.empty()) {
        // Set before the callback, so a bullet reports a detected target once at most.
        targetDetected = true;
        if (ActionPreset* pr = preset.get())
          pr->TargetDetected(self, ahead.front().receiver, ahead.front().point);
        // The callback may have destroyed the bullet or made it strike; going on would touch a
        // dead object or hit twice.
        if (!self || struck) return;
      }
    }
    for (const RaycastHit& h : hits) {
      // Hits past this frame's flight belong to the look-ahead; a later frame's ray finds them
      // when the bullet gets there.
      if (h.distance > len + kBackOff) break;
      if (passesThrough(h)) continue;
      strike(h);
      return;
    }
  }
  object().setPosition(next);
  velocity += gravity * seconds;
  if (glm::length(velocity) > 1e-6f) object().lookAt(next + velocity);
  travelled += len;
  if (travelled >= range) remove();
}

void Bullet::strike(const RaycastHit& hit) {
  struck = true;
  hitPoint = hit.point;
  object().setPosition(hit.point);
  GameObject* target = hit.gameObject();
  // Held as references and collected first, because a hook or an earlier receiver may destroy some
  // of them; each is checked again before its call.
  std::vector<Ref<BulletHitReceiver>> receivers;
  if (target) {
    for (const auto& c : target->components()) {
      if (auto* r = dynamic_cast<BulletHitReceiver*>(c.get()))
        receivers.push_back(r->refAs<BulletHitReceiver>());
    }
  }
  // Blood needs both a receiver on the struck object and a DamageManager on it or above it; a
  // plain target with a receiver gives dust.
  const bool flesh = !receivers.empty() && damageAbove(target);
  HitEffect::place(engine(), hit.point, hit.normal, flesh ? 1 : 0);
  for (const auto& hook : engine().registry().library<ShooterHooks>().strike) {
    if (hook) hook(hit, *this);
  }
  for (const auto& r : receivers) {
    if (BulletHitReceiver* receiver = r.get()) receiver->OnHit(hit, *this);
  }
  // The preset hears of the hit after the receivers have reacted, so it sees the result of the
  // hit.
  if (!receivers.empty()) {
    if (ActionPreset* p = preset.get())
      p->TargetHited(object().ref(), receivers.front(), hit.point);
  }
  remove();
}

void Bullet::remove() {
  // Told while the bullet object still exists. Clearing the preset afterwards keeps a second call
  // from reporting the removal again.
  if (ActionPreset* p = preset.get()) p->BulletRemoved(object().ref());
  preset = {};
  engine().destroy(&object());
}

// --- Bullet-hit receiver -----------------------------------------------------------------------

void BulletHitReceiver::onCreate() {
  // A root set beforehand wins. Otherwise it is the nearest object with a DamageManager, this one
  // included, or the top of the hierarchy when none has one.
  if (rootObject) return;
  GameObject* o = &object();
  for (GameObject* p = o; p; p = p->parent()) {
    if (p->getComponent<DamageManager>()) {
      rootObject = p->ref();
      return;
    }
  }
  rootObject = o->root()->ref();
}

GameObject* BulletHitReceiver::root() const {
  return rootObject.get();
}

void BulletHitReceiver::OnHit(const RaycastHit& hit, Bullet& bullet) {
  PlayHitSound(hit.point);
  BaseOnHit(hit, bullet);
}

void BulletHitReceiver::OnHitAt(glm::vec3 point, Ref<Bullet> bullet) {
  Bullet* b = bullet.get();
  if (!b) {
    engine().log().error(typeName() + " on " + object().path() +
                         ": OnHit needs a bullet; none was given");
    return;
  }
  // Makes up a hit as if the bullet had met the point head on: the normal faces back along its
  // flight, and the distance is the straight line from where it was fired. The bullet is not
  // removed and no effect is placed.
  RaycastHit hit;
  hit.point = point;
  hit.normal = -b->forward();
  hit.distance = glm::length(point - b->shotOrigin);
  hit.collider = getComponent<Collider>();
  OnHit(hit, *b);
}

void BulletHitReceiver::PlayHitSound(glm::vec3 point) {
  if (hitSound.empty() || !TypeOf<AudioSource>::info) return;
  Engine& e = engine();
  // The sound gets an object of its own, so it does not depend on the receiver's object, which the
  // hit may destroy.
  GameObject* at = e.createObject("HitSound");
  at->setPosition(point);
  auto* source = addComponent<AudioSource>(*at);
  source->playOnEnable = false;
  source->volume = std::clamp(hitSoundVolume, 0.0f, 1.0f);
  source->PlayOneShot(hitSound);
  e.destroy(at, 3.0);
}

void BulletHitReceiver::BaseOnHit(const RaycastHit& hit, Bullet&) {
  hits += 1;
  lastHitPoint = hit.point;
}

// --- Hit effect --------------------------------------------------------------------------------

HitEffect* HitEffect::place(Engine& engine, glm::vec3 point, glm::vec3 normal, int kind) {
  GameObject* obj = engine.createObject(kind == 1 ? "BloodHit" : "DustHit");
  // A missing normal falls back to straight up, as normalizing a zero vector would give NaN.
  glm::vec3 n = glm::length(normal) > 1e-6f ? glm::normalize(normal) : glm::vec3(0, 1, 0);
  obj->setPosition(point + n * 0.05f);
  auto* effect = addComponent<HitEffect>(*obj);
  effect->kind = kind;
  if (TypeOf<MeshRenderer>::info) {
    GameObject* puff = engine.createObject("Puff", obj);
    auto* mr = addComponent<MeshRenderer>(*puff);
    mr->mesh = "puff";
    mr->color =
        kind == 1 ? glm::vec4(0.62f, 0.04f, 0.03f, 1.0f) : glm::vec4(0.72f, 0.64f, 0.50f, 1.0f);
    // Matches the scale onUpdate computes at age 0, so the first update does not make the puff
    // jump.
    puff->setLocalScale(glm::vec3(effect->size * 0.3f));
  }
  return effect;
}

void HitEffect::onUpdate() {
  age += static_cast<float>(engine().time().deltaTime);
  float t = lifetime > 0.0f ? std::clamp(age / lifetime, 0.0f, 1.0f) : 1.0f;
  // Bursts out fast, then settles and sinks away.
  float grow = 1.0f - (1.0f - t) * (1.0f - t);
  // Grows from 0.3 of the size, then shrinks to nothing over the last 30% of its life. At t = 0.5
  // grow is 0.75 and the scale 0.825 of size; at t = 0.85 it is about 0.49.
  float s = size * (0.3f + 0.7f * grow) * (t > 0.7f ? (1.0f - t) / 0.3f : 1.0f);
  // The floor keeps the scale from reaching zero on the last update.
  for (const auto& child : object().children()) child->setLocalScale(glm::vec3(std::max(s, 0.01f)));
  if (age >= lifetime) engine().destroy(&object());
}

}  // namespace bf
