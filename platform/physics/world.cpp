// The physics world on Bullet's collision world. Bodies are moved by our own sweeps (the
// character controller, dynamic rigid bodies) rather than by Bullet's solver: the game needs
// contact-free triggers, ray casts and sliding characters, and a solver would only add
// springiness to those.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <btBulletCollisionCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>

#include "platform/scene/engine.h"
#include "platform/physics/physics.h"
#include "platform/drawables/drawables.h"

namespace bf {

namespace {

// Broadphase groups: a pair is looked at only when one side is a trigger and one side is part of
// a body, so static against static (and solid against solid) never costs a narrowphase.
constexpr int kStaticSolid = 1 << 6;
constexpr int kStaticTrigger = 1 << 7;
constexpr int kBodySolid = 1 << 8;
constexpr int kBodyTrigger = 1 << 9;

int maskOf(int group) {
  switch (group) {
    case kStaticSolid: return kBodyTrigger;
    case kStaticTrigger: return kBodySolid | kBodyTrigger;
    case kBodySolid: return kStaticTrigger | kBodyTrigger;
    default: return kStaticSolid | kStaticTrigger | kBodySolid | kBodyTrigger;
  }
}

btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

glm::vec3 lossyScale(const GameObject& o) {
  glm::vec3 s = o.localScale();
  for (const GameObject* p = o.parent(); p; p = p->parent()) s *= p->localScale();
  return glm::abs(s);
}

bool isUnder(const GameObject* o, const GameObject* root) {
  for (; o; o = o->parent()) {
    if (o == root) return true;
  }
  return false;
}

const Terrain* terrainFor(const TerrainCollider& c) {
  if (auto* t = c.object().getComponent<Terrain>()) return t;
  return c.object().getComponentInChildren<Terrain>();
}

}  // namespace

struct Collider::Body {
  Collider* collider = nullptr;
  std::shared_ptr<Life> life;
  uint32_t id = 0;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;  // terrain triangles
  btCollisionObject object;
  bool inWorld = false;
  btCollisionWorld* world = nullptr;  // while in it
  int group = 0;
  // What the shape was built from; rebuilt when any of it changes.
  glm::vec4 shapeKey{-1.0f};
  glm::vec3 scaleKey{-1.0f};
  uint64_t terrainKey = 0;
  // The object that receives trigger reports for this collider when it is not the trigger.
  GameObject* bodyObject = nullptr;
  bool partOfBody = false;
  uint64_t classifiedEpoch = 0;  // the hierarchy's structure when bodyObject was found
  // The collider's class, found once: the step looks at every collider and casts nothing.
  enum class Kind { Unknown, Box, Sphere, Character, Capsule, Terrain } kind = Kind::Unknown;
};

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  // Pairs are only wanted by the step's trigger pass: found there once, tree against tree, and
  // not again for every collider that moved (a herd's colliders move every frame).
  Impl() { broadphase.m_deferedcollide = true; }
  std::vector<Collider::Body*> bodies;
  uint32_t nextId = 1;
  std::unordered_set<uint64_t> overlaps;  // trigger pairs overlapping after the last step
  long long syncedFrame = -1;
};

namespace {

uint64_t pairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

using Kind = Collider::Body::Kind;

Kind kindOf(Collider& c) {
  if (dynamic_cast<BoxCollider*>(&c)) return Kind::Box;
  if (dynamic_cast<SphereCollider*>(&c)) return Kind::Sphere;
  if (dynamic_cast<CharacterController*>(&c)) return Kind::Character;
  if (dynamic_cast<CapsuleCollider*>(&c)) return Kind::Capsule;
  if (dynamic_cast<TerrainCollider*>(&c)) return Kind::Terrain;
  return Kind::Unknown;
}

Collider::Body::Kind& kindFor(Collider::Body& b) {
  if (b.kind == Kind::Unknown) b.kind = kindOf(*b.collider);
  return b.kind;
}

// Who is a body: the nearest Rigidbody up the hierarchy, or a character controller itself. Found
// again only after the hierarchy's structure changed somewhere.
void classify(Collider::Body& b) {
  if (b.classifiedEpoch == GameObject::structureEpoch()) return;
  b.classifiedEpoch = GameObject::structureEpoch();
  Collider& c = *b.collider;
  if (kindFor(b) == Kind::Character) {
    b.partOfBody = true;
    b.bodyObject = &c.object();
    return;
  }
  Rigidbody* rb = c.attachedRigidbody();
  b.partOfBody = rb != nullptr;
  b.bodyObject = rb ? &rb->object() : &c.object();
}

int groupOf(const Collider::Body& b) {
  bool trigger = b.collider->isTrigger;
  if (b.partOfBody) return trigger ? kBodyTrigger : kBodySolid;
  return trigger ? kStaticTrigger : kStaticSolid;
}

// The shape's transform in the world: the object's position and rotation, offset by center.
btTransform worldTransformOf(Collider::Body& b) {
  const Collider& c = *b.collider;
  const GameObject& o = c.object();
  btTransform t;
  t.setIdentity();
  const Kind kind = kindFor(b);
  if (kind == Kind::Terrain) return t;  // triangles are in world space
  glm::vec3 p = glm::vec3(o.localToWorld() * glm::vec4(c.center, 1.0f));
  t.setOrigin(bt(p));
  if (kind != Kind::Character) {  // a character stays upright
    glm::quat q = o.rotation();
    t.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
  }
  return t;
}

// (Re)builds the Bullet shape when the collider's dimensions, scale or ground changed.
bool buildShape(Collider::Body& b) {
  Collider& c = *b.collider;
  glm::vec3 scale = lossyScale(c.object());
  glm::vec4 key{0.0f};
  uint64_t tkey = 0;
  const Terrain* terrain = nullptr;
  switch (kindFor(b)) {
    case Kind::Box: key = glm::vec4(static_cast<BoxCollider&>(c).size, 1.0f); break;
    case Kind::Sphere: key = glm::vec4(static_cast<SphereCollider&>(c).radius, 0.0f, 0.0f, 2.0f); break;
    case Kind::Character: {
      auto& cc = static_cast<CharacterController&>(c);
      key = glm::vec4(cc.radius, cc.height, 0.0f, 3.0f);
      break;
    }
    case Kind::Capsule: {
      auto& cap = static_cast<CapsuleCollider&>(c);
      key = glm::vec4(cap.radius, cap.height, 0.0f, 4.0f);
      break;
    }
    case Kind::Terrain:
      terrain = terrainFor(static_cast<TerrainCollider&>(c));
      tkey = terrain ? terrain->shapeKey() : 1;
      key = glm::vec4(5.0f);
      break;
    case Kind::Unknown: break;
  }
  if (b.shape && key == b.shapeKey && scale == b.scaleKey && tkey == b.terrainKey) return false;
  b.shapeKey = key;
  b.scaleKey = scale;
  b.terrainKey = tkey;

  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;
  if (key.w == 1.0f) {
    glm::vec3 half = glm::max(glm::abs(glm::vec3(key)) * scale * 0.5f, glm::vec3(1e-3f));
    shape = std::make_unique<btBoxShape>(bt(half));
  } else if (key.w == 2.0f) {
    float r = std::max(std::abs(key.x) * std::max({scale.x, scale.y, scale.z}), 1e-3f);
    shape = std::make_unique<btSphereShape>(r);
  } else if (key.w == 3.0f || key.w == 4.0f) {
    float r = std::max(key.x * std::max(scale.x, scale.z), 1e-3f);
    float h = std::max(key.y * scale.y, 2.0f * r);
    shape = std::make_unique<btCapsuleShape>(r, h - 2.0f * r);
  } else if (terrain) {
    const auto& heights = terrain->heightGrid();
    const int n = terrain->gridSize();
    mesh = std::make_unique<btTriangleMesh>(true, false);
    mesh->preallocateVertices(n * n);
    mesh->preallocateIndices((n - 1) * (n - 1) * 6);
    auto v = [&](int i, int j) {
      return btVector3(terrain->gridX(i), heights[static_cast<size_t>(j) * n + i], terrain->gridZ(j));
    };
    // The same split as the drawn ground: each cell cut from (i, j) to (i + 1, j + 1).
    for (int j = 0; j + 1 < n; ++j) {
      for (int i = 0; i + 1 < n; ++i) {
        mesh->addTriangle(v(i, j), v(i + 1, j + 1), v(i + 1, j), false);
        mesh->addTriangle(v(i, j), v(i, j + 1), v(i + 1, j + 1), false);
      }
    }
    shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
  } else {
    // A terrain collider without a ground: a small box nobody meets, so the collider still exists.
    shape = std::make_unique<btSphereShape>(1e-3f);
  }
  b.object.setCollisionShape(shape.get());
  b.shape = std::move(shape);
  b.mesh = std::move(mesh);
  return true;
}

// Whether a world point lies inside the collider's shape (rays from inside do not hit it).
bool containsPoint(const Collider::Body& b, const btVector3& p) {
  const btCollisionShape* s = b.shape.get();
  btVector3 local = b.object.getWorldTransform().invXform(p);
  switch (s->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
      return std::abs(local.x()) < h.x() && std::abs(local.y()) < h.y() && std::abs(local.z()) < h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE:
      return local.length() < static_cast<const btSphereShape*>(s)->getRadius();
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* cap = static_cast<const btCapsuleShape*>(s);
      float hh = cap->getHalfHeight();
      btVector3 axis(0, std::clamp(local.y(), -hh, hh), 0);
      return (local - axis).length() < cap->getRadius();
    }
    default:
      return false;
  }
}

}  // namespace

// --- Collider ---------------------------------------------------------------------------------

bool Bounds::contains(glm::vec3 p) const {
  glm::vec3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

Collider::Collider() = default;

Collider::~Collider() {
  if (world_ && body_ && body_->inWorld) world_->remove(*this);
}

bool Collider::movesWithBody() const { return attachedRigidbody() != nullptr; }

Rigidbody* Collider::attachedRigidbody() const {
  for (GameObject* o = gameObject(); o; o = o->parent()) {
    if (auto* rb = o->getComponent<Rigidbody>()) return rb;
  }
  return nullptr;
}

void Collider::onEnable() {
  world_ = engine().services().need<PhysicsWorld>(engine().log(), [this] {
    return "Collider on " + object().path() +
           ": the engine has no physics service, so no collider takes part in physics";
  });
  if (world_) world_->add(*this);
}

void Collider::onDisable() {
  if (world_) world_->remove(*this);
}

Bounds Collider::bounds() const {
  if (!body_) {
    auto* self = const_cast<Collider*>(this);
    self->body_ = std::make_unique<Body>();
    self->body_->collider = self;
  }
  if (buildShape(*body_) && body_->world) {
    // A new shape: the world's cached pair data of the old one must go with it.
    body_->world->removeCollisionObject(&body_->object);
    body_->world->addCollisionObject(&body_->object, body_->group, maskOf(body_->group));
  }
  btVector3 lo, hi;
  body_->shape->getAabb(worldTransformOf(*body_), lo, hi);
  Bounds b;
  b.center = gl((lo + hi) * 0.5f);
  b.extents = gl((hi - lo) * 0.5f);
  return b;
}

int CharacterController::move(glm::vec3 motion) {
  if (!isActiveAndEnabled() || !world_) return None;
  flags_ = world_->moveCharacter(*this, motion, grounded_);
  return flags_;
}

// --- PhysicsWorld -----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(&engine) {
  engine.frameLoop().onFixedStep(this, [this](double seconds) { step(seconds); });
}

PhysicsWorld::Impl& PhysicsWorld::world() {
  // Bullet's world, with its pools, costs milliseconds: made for the first collider, so that a
  // program starting on a scene without any (the consent scene) does not wait for it.
  if (!impl_) {
    impl_ = std::make_unique<Impl>();
    impl_->world.setForceUpdateAllAabbs(false);
  }
  return *impl_;
}

PhysicsWorld::~PhysicsWorld() {
  engine_->frameLoop().remove(this);
  if (!impl_) return;
  for (Collider::Body* b : impl_->bodies) {
    impl_->world.removeCollisionObject(&b->object);
    b->inWorld = false;
    b->world = nullptr;
    b->collider->world_ = nullptr;
  }
}

size_t PhysicsWorld::colliderCount() const { return impl_ ? impl_->bodies.size() : 0; }

void PhysicsWorld::add(Collider& c) {
  if (!c.body_) {
    c.body_ = std::make_unique<Collider::Body>();
    c.body_->collider = &c;
  }
  Collider::Body& b = *c.body_;
  if (b.inWorld) return;
  Impl& impl = world();
  b.life = c.life();
  b.id = impl.nextId++;
  buildShape(b);
  classify(b);
  b.group = groupOf(b);
  b.object.setUserPointer(&b);
  b.object.setWorldTransform(worldTransformOf(b));
  b.object.setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                             (b.partOfBody ? btCollisionObject::CF_KINEMATIC_OBJECT
                                           : btCollisionObject::CF_STATIC_OBJECT));
  b.object.setActivationState(DISABLE_DEACTIVATION);
  impl.world.addCollisionObject(&b.object, b.group, maskOf(b.group));
  b.inWorld = true;
  b.world = &impl.world;
  impl.bodies.push_back(&b);
}

void PhysicsWorld::remove(Collider& c) {
  if (!c.body_ || !c.body_->inWorld) return;
  Collider::Body& b = *c.body_;
  impl_->world.removeCollisionObject(&b.object);
  b.inWorld = false;
  b.world = nullptr;
  std::erase(impl_->bodies, &b);
  // Leaving ends its overlaps without a report; coming back is a new entry.
  std::erase_if(impl_->overlaps, [&](uint64_t k) {
    return static_cast<uint32_t>(k) == b.id || static_cast<uint32_t>(k >> 32) == b.id;
  });
}

namespace {

// Brings every collider's shape, transform, group and body to what the scene says now.
void syncAll(PhysicsWorld::Impl& impl) {
  for (Collider::Body* b : impl.bodies) {
    bool reshaped = buildShape(*b);
    bool wasBody = b->partOfBody;
    GameObject* wasObject = b->bodyObject;
    classify(*b);
    int group = groupOf(*b);
    if (reshaped || group != b->group || wasBody != b->partOfBody || wasObject != b->bodyObject) {
      impl.world.removeCollisionObject(&b->object);
      b->group = group;
      b->object.setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                  (b->partOfBody ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                 : btCollisionObject::CF_STATIC_OBJECT));
      b->object.setWorldTransform(worldTransformOf(*b));
      impl.world.addCollisionObject(&b->object, group, maskOf(group));
      continue;
    }
    btTransform t = worldTransformOf(*b);
    const btTransform& old = b->object.getWorldTransform();
    if (t.getOrigin() != old.getOrigin() || t.getRotation() != old.getRotation()) {
      b->object.setWorldTransform(t);
      impl.world.updateSingleAabb(&b->object);
    }
  }
}

// Sweep results that ignore triggers, the mover's own body and surfaces it is leaving.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btVector3& from, const btVector3& to, const Collider::Body* self)
      : ClosestConvexResultCallback(from, to), self_(self), dir_((to - from).normalized()) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* b = static_cast<const Collider::Body*>(obj->getUserPointer());
    if (!b || b == self_ || b->collider->isTrigger) return false;
    if (self_ && b->partOfBody && b->bodyObject == self_->bodyObject) return false;
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Moving away from it, or along it (touching a wall while sliding down or past it).
    if (n.normalized().dot(dir_) > -0.01f) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
  }
  const Collider::Body* self_;
  btVector3 dir_;
};

struct Sweep {
  bool hit = false;
  float fraction = 1.0f;
  btVector3 normal{0, 1, 0};
};

Sweep sweep(btCollisionWorld& world, const btConvexShape* shape, const Collider::Body* self,
            const btVector3& from, const btVector3& to) {
  Sweep s;
  if ((to - from).length2() < 1e-12f) return s;
  btTransform a, b;
  a.setIdentity();
  b.setIdentity();
  if (self) {
    a.setRotation(self->object.getWorldTransform().getRotation());
    b.setRotation(a.getRotation());
  }
  a.setOrigin(from);
  b.setOrigin(to);
  SweepCallback cb(from, to, self);
  world.convexSweepTest(shape, a, b, cb, 0.0f);
  if (cb.hasHit()) {
    s.hit = true;
    s.fraction = cb.m_closestHitFraction;
    s.normal = cb.m_hitNormalWorld.normalized();
  }
  return s;
}

}  // namespace

void PhysicsWorld::step(double seconds) {
  if (!impl_) return;  // no collider yet
  Impl& impl = *impl_;
  const float dt = static_cast<float>(seconds);
  syncAll(impl);

  // Dynamic bodies fall and stop on what they meet.
  for (Collider::Body* b : impl.bodies) {
    Collider& c = *b->collider;
    if (c.isTrigger || dynamic_cast<CharacterController*>(&c)) continue;
    auto* rb = c.object().getComponent<Rigidbody>();
    if (!rb || rb->isKinematic || !b->shape->isConvex()) continue;
    if (rb->useGravity) rb->velocity += gravity * dt;
    btVector3 from = b->object.getWorldTransform().getOrigin();
    btVector3 motion = bt(rb->velocity * dt);
    Sweep s = sweep(impl.world, static_cast<btConvexShape*>(b->shape.get()), b, from, from + motion);
    btVector3 to = from + motion * s.fraction;
    if (s.hit) {
      to -= motion.normalized() * std::min(0.005f, motion.length() * s.fraction);
      glm::vec3 n = gl(s.normal);
      if (n.y > 0.7f) {
        rb->velocity = glm::vec3(0.0f);  // comes to rest on ground it could stand on
      } else {
        rb->velocity -= n * std::min(0.0f, glm::dot(rb->velocity, n));  // slides off steep faces
      }
    }
    glm::vec3 delta = gl(to - from);
    c.object().setPosition(c.object().position() + delta);
    btTransform t = b->object.getWorldTransform();
    t.setOrigin(to);
    b->object.setWorldTransform(t);
    impl.world.updateSingleAabb(&b->object);
  }

  // Trigger overlaps: new pairs since the last step are entries.
  impl.world.performDiscreteCollisionDetection();
  std::unordered_set<uint64_t> now;
  struct Entry {
    Collider::Body* a;
    Collider::Body* b;
  };
  std::vector<Entry> entries;
  btDispatcher* d = impl.world.getDispatcher();
  for (int i = 0; i < d->getNumManifolds(); ++i) {
    btPersistentManifold* m = d->getManifoldByIndexInternal(i);
    bool touching = false;
    for (int k = 0; k < m->getNumContacts() && !touching; ++k) touching = m->getContactPoint(k).getDistance() <= 0.0f;
    if (!touching) continue;
    auto* a = static_cast<Collider::Body*>(m->getBody0()->getUserPointer());
    auto* b = static_cast<Collider::Body*>(m->getBody1()->getUserPointer());
    if (!a || !b || !a->inWorld || !b->inWorld) continue;
    if (a->partOfBody && b->partOfBody && a->bodyObject == b->bodyObject) continue;  // one body
    uint64_t key = pairKey(a->id, b->id);
    if (!now.insert(key).second) continue;
    if (!impl.overlaps.count(key)) entries.push_back({a, b});
  }
  impl.overlaps = std::move(now);

  // Reports, after the step: each side hears of the other. A report may disable or destroy
  // things; a collider gone by its turn is skipped.
  auto deliver = [](GameObject& receiver, Collider& other) {
    std::vector<Ref<Component>> listeners;
    for (const auto& comp : receiver.components()) {
      if (dynamic_cast<TriggerListener*>(comp.get())) listeners.push_back(comp->ref());
    }
    auto otherLife = other.life();
    for (auto& l : listeners) {
      if (!otherLife->alive) return;
      if (Component* comp = l.get()) dynamic_cast<TriggerListener*>(comp)->onTriggerEnter(other);
    }
  };
  for (const Entry& e : entries) {
    Ref<Component> a(e.a->collider, e.a->life), b(e.b->collider, e.b->life);
    if (!a || !b) continue;
    auto* ca = static_cast<Collider*>(a.get());
    auto* cb = static_cast<Collider*>(b.get());
    GameObject* ra = ca->isTrigger ? &ca->object() : e.a->bodyObject;
    GameObject* rb = cb->isTrigger ? &cb->object() : e.b->bodyObject;
    Ref<GameObject> rbRef = rb->ref();
    deliver(*ra, *cb);
    if (a && b && rbRef) deliver(*rb, *ca);
  }
}

namespace {
int moveCharacterOnce(PhysicsWorld::Impl& impl, CharacterController& cc, glm::vec3 motion, bool& grounded);
}  // namespace

int PhysicsWorld::moveCharacter(CharacterController& cc, glm::vec3 motion, bool& grounded) {
  if (!impl_ || !cc.body_ || !cc.body_->inWorld) return CharacterController::None;
  Impl& impl = *impl_;
  if (impl.syncedFrame != engine_->time().frameCount) {
    syncAll(impl);
    impl.syncedFrame = engine_->time().frameCount;
  }
  Collider::Body& b = *cc.body_;
  if (buildShape(b)) {
    impl.world.removeCollisionObject(&b.object);
    impl.world.addCollisionObject(&b.object, b.group, maskOf(b.group));
  }
  b.object.setWorldTransform(worldTransformOf(b));  // where game code has put it by now
  // A long move (a slow frame) goes in pieces no longer than the step height, so that a slope it
  // can walk rises less than the lift in each piece.
  const float piece = std::max(cc.stepOffset * 0.9f, 0.05f);
  const float across = glm::length(glm::vec2(motion.x, motion.z));
  const int pieces = std::clamp(static_cast<int>(std::ceil(across / piece)), 1, 64);
  int flags = CharacterController::None;
  for (int i = 0; i < pieces; ++i) flags |= moveCharacterOnce(impl, cc, motion / static_cast<float>(pieces), grounded);
  if (!grounded) flags &= ~CharacterController::Below;
  return flags;
}

namespace {

int moveCharacterOnce(PhysicsWorld::Impl& impl, CharacterController& cc, glm::vec3 motion, bool& grounded) {
  Collider::Body& b = *cc.body();
  auto* shape = static_cast<btConvexShape*>(b.shape.get());
  const float skin = std::max(cc.skinWidth, 1e-4f);
  const float minUp = std::cos(glm::radians(std::clamp(cc.slopeLimit, 0.0f, 90.0f)));
  const btVector3 up(0, 1, 0);
  int flags = CharacterController::None;
  btVector3 start = b.object.getWorldTransform().getOrigin();
  btVector3 pos = start;

  // Up: the step height, plus any upward part of the motion.
  float lift = std::max(cc.stepOffset, 0.0f) + std::max(motion.y, 0.0f);
  if (lift > 0.0f) {
    Sweep s = sweep(impl.world, shape, &b, pos, pos + up * lift);
    if (s.hit) {
      lift = std::max(0.0f, lift * s.fraction - skin);
      if (motion.y > 0.0f) flags |= CharacterController::Above;
    }
    pos += up * lift;
  }
  float climbed = lift - std::max(motion.y, 0.0f);

  // Across: slide along what is in the way.
  btVector3 across(motion.x, 0.0f, motion.z);
  for (int iter = 0; iter < 4 && across.length2() > 1e-10f; ++iter) {
    Sweep s = sweep(impl.world, shape, &b, pos, pos + across);
    if (!s.hit) {
      pos += across;
      break;
    }
    float len = across.length();
    pos += across / len * std::max(0.0f, len * s.fraction - skin);
    // Whatever it met on the way across is in the way: ground it can walk is taken by the lift
    // above and the drop below, so that the edge of a step higher than stepOffset (whose contact
    // normal leans up on the round foot) does not let it slide up.
    flags |= CharacterController::Sides;
    btVector3 n = s.normal;
    n.setY(0.0f);
    if (n.length2() < 1e-8f) break;
    n.normalize();
    btVector3 rest = across * (1.0f - s.fraction);
    across = rest - n * rest.dot(n);
  }

  // Down: back the step height, plus any downward part of the motion.
  grounded = false;
  float drop = std::max(climbed, 0.0f) + std::max(-motion.y, 0.0f);
  btVector3 lifted = pos;
  for (int attempt = 0; attempt < 2 && drop > 0.0f; ++attempt) {
    Sweep s = sweep(impl.world, shape, &b, pos, pos - up * drop);
    if (!s.hit) {
      pos -= up * drop;
      break;
    }
    btVector3 landed = pos - up * std::max(0.0f, drop * s.fraction - skin);
    if (s.normal.y() >= minUp) {
      pos = landed;
      grounded = true;
      flags |= CharacterController::Below;
      break;
    }
    flags |= CharacterController::Sides;
    if (attempt == 0 && landed.y() > start.y() + 1e-3f && (lifted - start).length2() > 0.0f) {
      // Onto a slope too steep to climb: it does not go across, only down.
      btVector3 back(start.x(), lifted.y(), start.z());
      pos = back;
      continue;
    }
    pos = landed;
    break;
  }

  glm::vec3 delta = gl(pos - start);
  cc.object().setPosition(cc.object().position() + delta);
  btTransform t = b.object.getWorldTransform();
  t.setOrigin(pos);
  b.object.setWorldTransform(t);
  impl.world.updateSingleAabb(&b.object);
  return flags;
}

struct AllHits : btCollisionWorld::RayResultCallback {
  AllHits(const btVector3& from, const btVector3& to, const RayQuery& q) : from_(from), to_(to), query_(q) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* b = static_cast<const Collider::Body*>(obj->getUserPointer());
    if (!b || (b->collider->isTrigger && !query_.hitTriggers)) return false;
    if (query_.ignore && isUnder(b->collider->gameObject(), query_.ignore)) return false;
    return !containsPoint(*b, from_);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    auto* b = static_cast<Collider::Body*>(r.m_collisionObject->getUserPointer());
    btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    n.normalize();
    btVector3 dir = to_ - from_;
    if (n.dot(dir) > 0.0f) n = -n;  // ground triangles face the ray whichever side it comes from
    auto it = std::find_if(hits.begin(), hits.end(), [&](const auto& h) { return h.first == b; });
    if (it == hits.end()) {
      hits.push_back({b, {r.m_hitFraction, n}});
    } else if (r.m_hitFraction < it->second.first) {
      it->second = {r.m_hitFraction, n};
    }
    return m_closestHitFraction;  // keep looking: every collider along the ray
  }
  btVector3 from_, to_;
  RayQuery query_;
  std::vector<std::pair<Collider::Body*, std::pair<float, btVector3>>> hits;
};

}  // namespace

std::vector<RaycastHit> PhysicsWorld::raycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                 const RayQuery& query) const {
  std::vector<RaycastHit> out;
  float len = glm::length(direction);
  if (!impl_ || len < 1e-12f || !(maxDistance > 0.0f) || std::isnan(len)) return out;
  glm::vec3 dir = direction / len;
  float dist = std::min(maxDistance, 1.0e6f);
  syncAll(*impl_);
  btVector3 from = bt(origin), to = bt(origin + dir * dist);
  AllHits cb(from, to, query);
  impl_->world.rayTest(from, to, cb);
  for (auto& [b, h] : cb.hits) {
    RaycastHit hit;
    hit.distance = h.first * dist;
    hit.point = origin + dir * hit.distance;
    hit.normal = gl(h.second);
    hit.collider = b->collider;
    out.push_back(hit);
  }
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return out;
}

std::optional<RaycastHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                const RayQuery& query) const {
  auto all = raycastAll(origin, direction, maxDistance, query);
  if (all.empty()) return std::nullopt;
  return all.front();
}

PhysicsWorld* physicsOf(const Engine& engine) { return engine.services().find<PhysicsWorld>(); }

}  // namespace bf
