/*
 * Drives a first-person player: input turns the view, works the scope, fires the gun and walks the
 * body, while events tell the rest of the rig what happened. The parts find one another by
 * searching from the rig's root object, so they may sit on different children of it. Views join
 * the input service while enabled, and only the view it holds active acts on input. Weapon, run,
 * refill and damage changes go through the event handler, which updates its state first and then
 * sends a named event to its listeners. Start-up follows an order: references are gathered at
 * creation, and the first weapon and the run come after a delay.
 */
#include "platform/player/first_person.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/player/shooter.h"

namespace bf {

namespace {

// A null component gives an empty reference, so the result of a failed search can be stored
// without a check.
template <class T>
Ref<T> refOf(T* c) {
  return c ? c->template refAs<T>() : Ref<T>();
}

// Searches start here and not at the component's own object, since getComponentInChildren looks
// downwards and would miss a part on a sibling branch.
GameObject& rigRoot(const Component& c) {
  return *c.object().root();
}

}  // namespace

// --- ShooterInput
// ----------------------------------------------------------------------------------

GameObject* ShooterInput::yawTarget() const {
  GameObject* o = yawObject.get();
  return o ? o : &object();
}

// Falls back from the pitch object to the camera's object and then to the yaw object. In the last
// case one object carries both turns, which SetLook handles apart.
GameObject* ShooterInput::pitchTarget() const {
  if (GameObject* o = pitchObject.get()) return o;
  if (Camera* cam = camera()) return cam->gameObject();
  return yawTarget();
}

// A camera under the pitch object wins over one found elsewhere below this component.
Camera* ShooterInput::camera() const {
  if (GameObject* p = pitchObject.get()) {
    if (auto* c = p->getComponentInChildren<Camera>()) return c;
  }
  return object().getComponentInChildren<Camera>();
}

Gun* ShooterInput::viewGun() {
  return activeGunOf(rigRoot(*this));
}

// Without a scope both this and the number of levels are 0, so 0 alone does not tell a rig with no
// scope from one at its first level.
int ShooterInput::viewZoomLevel() const {
  const SniperScope* scope = scopeOf(rigRoot(*this));
  return scope ? scope->zoomLevel : 0;
}

int ShooterInput::viewZoomLevels() const {
  const SniperScope* scope = scopeOf(rigRoot(*this));
  return scope ? static_cast<int>(scope->zoomLevels.size()) : 0;
}

// A rig that has no crosshair at all is not held back by the crosshair test; only one that is
// present and switched off ends the hunt.
bool ShooterInput::viewHunting() const {
  if (!isActiveAndEnabled()) return false;
  // The level flow switches the crosshair off when the hunt stops for the player.
  if (auto* cross = rigRoot(*this).getComponentInChildren<Crosshair>();
      cross && !cross->isActiveAndEnabled()) {
    return false;
  }
  // Another camera that has the screen (the intro's) means the hunt has not begun; the action
  // camera that shows a shot is part of it.
  const Camera* drawn = Camera::active(engine());
  return drawn && (drawn == camera() || drawn->getComponent<ActionCamera>());
}

// Takes the angles from where the view really points, so a turn made by other code is kept and not
// undone by the next look input. Pitch is positive downwards: a forward of (0, 0.5, 0.866) gives
// yaw 0 and pitch -30, and (1, 0, 0) gives yaw 90 and pitch 0.
void ShooterInput::readAngles() {
  glm::vec3 f = pitchTarget()->forward();
  yaw = glm::degrees(std::atan2(f.x, f.z));
  pitch = glm::degrees(-std::asin(std::clamp(f.y, -1.0f, 1.0f)));
}

void ShooterInput::SetLook(float yawDegrees, float pitchDegrees) {
  // A non-finite angle would pass through the wrap and the clamp into the rotation, so the old
  // look is kept instead.
  if (!std::isfinite(yawDegrees) || !std::isfinite(pitchDegrees)) return;
  // Wraps yaw into -180 to 180, so it does not grow as the player keeps turning: 270 becomes -90.
  yaw = std::remainder(yawDegrees, 360.0f);
  pitch = std::clamp(pitchDegrees, minPitch, maxPitch);
  GameObject* y = yawTarget();
  GameObject* p = pitchTarget();
  if (p == y) {
    y->setRotation(quatFromEuler({pitch, yaw, 0.0f}));
    return;
  }
  // The yaw object stays upright and the pitch object gets both angles. The pitch object comes
  // second, because turning a yaw object above it would carry it along and spoil a rotation
  // already set.
  y->setRotation(quatFromEuler({0.0f, yaw, 0.0f}));
  p->setRotation(quatFromEuler({pitch, yaw, 0.0f}));
}

// Each round measures from the aim's origin as the last turn left it. True means that the view was
// turned towards the point; SetLook still holds the pitch within its limits.
bool ShooterInput::AimAt(glm::vec3 point) {
  Gun* gun = viewGun();
  // The aim's origin may sit off the turning axes; a few rounds settle it.
  for (int round = 0; round < 3; ++round) {
    glm::vec3 origin = gun ? gun->aimOrigin() : pitchTarget()->position();
    glm::vec3 d = point - origin;
    float len = glm::length(d);
    // Written as a negation so that a NaN length also stops here. A point on the origin gives no
    // direction: that is a failure in the first round, but after a turn has been made the aim
    // stands.
    if (!(len > 1e-4f)) return round > 0;
    d /= len;
    SetLook(glm::degrees(std::atan2(d.x, d.z)),
            glm::degrees(-std::asin(std::clamp(d.y, -1.0f, 1.0f))));
  }
  return true;
}

// Joining here and leaving in onDisable keeps a disabled view off the service's list, so the two
// must stay paired.
void ShooterInput::onEnable() {
  auto* in = engine().services().need<InputActions>(engine().log(), [this] {
    return "ShooterInput on " + object().path() + ": the engine has no input service, so the player takes no input";
  });
  if (in) in->addView(*this);
}

void ShooterInput::onDisable() {
  if (InputActions* in = inputOf(engine())) in->removeView(*this);
}

// Several views may be enabled at once, and this picks out the one in use. True also implies that
// the input service exists, which onUpdate relies on when it dereferences it.
bool ShooterInput::takesInput() const {
  InputActions* in = inputOf(engine());
  return in && in->activeView() == static_cast<const PlayerView*>(this);
}

void ShooterInput::onUpdate() {
  if (!takesInput()) return;
  InputActions& in = *inputOf(engine());
  SniperScope* scope = scopeOf(rigRoot(*this));
  // Must come before the look input is added, since SetLook below takes absolute angles. The look
  // is applied before firing, so a shot in this frame uses the new view.
  readAngles();
  // Looking slows only while the scope is up; a lowered scope leaves the scale at 1.
  float scale = scope && scope->scoped() ? scope->sensitivityScale : 1.0f;
  glm::vec2 look = in.takeLook(scale);
  if (look.x != 0.0f || look.y != 0.0f) SetLook(yaw + look.x, pitch + look.y);
  if (scope) {
    switch (in.takeScope()) {
      case InputActions::Scope::Toggle:
        scope->ToggleZoom();
        break;
      case InputActions::Scope::In:
        scope->SetZoom(true);
        break;
      case InputActions::Scope::Out:
        scope->SetZoom(false);
        break;
      case InputActions::Scope::Closer:
        scope->ZoomIn();
        break;
      case InputActions::Scope::Wider:
        scope->ZoomOut();
        break;
      case InputActions::Scope::Level:
        scope->SetZoomLevel(in.zoomLevelAsked());
        break;
      case InputActions::Scope::None:
        break;
    }
  }
  if (fireEnabled) {
    // A press fires once; a held trigger goes on firing only an automatic gun.
    const bool pressed = in.takeFire() > 0;
    Gun* gun = viewGun();
    // Several presses counted in one frame still make a single call to Fire.
    if (gun && (pressed || (in.fireHeld() && gun->automatic))) gun->Fire();
    if (gun && in.takeReload()) gun->Reload();
  }
}

// --- aiming at an object ------------------------------------------------------------------------

namespace {
// An inactive object cuts off its whole branch. Triggers and disabled colliders are left out, as
// they are no solid part of the target.
void gatherBounds(const GameObject& o, bool& any, glm::vec3& lo, glm::vec3& hi) {
  if (!o.activeInHierarchy()) return;
  for (const auto& c : o.components()) {
    auto* col = dynamic_cast<const Collider*>(c.get());
    if (!col || col->isTrigger || !col->enabled()) continue;
    Bounds b = col->bounds();
    // The first box replaces the zeros that lo and hi start with; merging with them would stretch
    // the bounds to the world's origin.
    lo = any ? glm::min(lo, b.min()) : b.min();
    hi = any ? glm::max(hi, b.max()) : b.max();
    any = true;
  }
  for (const auto& child : o.children()) gatherBounds(*child, any, lo, hi);
}
}  // namespace

// Aims at the middle of the solid bounds, not at the object's position, which may lie at its feet:
// colliders spanning heights 0 to 1 and 1 to 2 give a height of 1. With no colliders the position
// has to do.
AimTarget aimTargetOf(const GameObject& object) {
  AimTarget t;
  glm::vec3 lo{0.0f}, hi{0.0f};
  gatherBounds(object, t.hasColliders, lo, hi);
  t.point = t.hasColliders ? (lo + hi) * 0.5f : object.position();
  if (auto* agent = object.getComponentInChildren<NavAgent>();
      agent && agent->isActiveAndEnabled()) {
    // A live agent's velocity comes before the body's. A kinematic body's velocity is not used.
    t.velocity = agent->velocity();
  } else if (auto* body = object.getComponentInChildren<Rigidbody>(); body && !body->isKinematic) {
    t.velocity = body->velocity;
  }
  return t;
}

// Writes to error only when it returns false, so a caller's earlier text survives a success.
bool aimActivePlayerAt(InputActions& input, const GameObject& object, std::string& error) {
  PlayerView* view = input.activeView();
  if (!view) {
    error = "no player is active (no player view is live in the loaded scenes)";
    return false;
  }
  AimTarget t = aimTargetOf(object);
  Gun* gun = view->viewGun();
  // The gun works out the point from the target's velocity as well as its place; with no gun in
  // view the velocity goes unused and the view turns to the target's middle.
  glm::vec3 point = gun ? gun->AimPoint(t.point, t.velocity) : t.point;
  if (!input.aimAt(point)) {
    error = "the view of " + view->viewObject().path() + " cannot turn to " + object.path();
    return false;
  }
  return true;
}

// --- FPPlayerEventHandler
// --------------------------------------------------------------------------

void FPPlayerEventHandler::onCreate() {
  GameObject& root = rigRoot(*this);
  damageHandler = refOf(root.getComponentInChildren<FPPlayerDamageHandler>());
  weaponHolder = refOf(root.getComponentInChildren<WeaponHolder>());
  controller = refOf(root.getComponentInChildren<FPController>());
}

void FPPlayerEventHandler::onStart() {
  for (const std::string& message : startMessages) {
    // A message that reaches no component is logged, so a misspelt name shows up at start; the
    // messages after it are still sent.
    if (sendMessage(rigRoot(*this), message) == 0) {
      engine().log().error("FPPlayerEventHandler on " + object().path() + ": no component of " +
                           rigRoot(*this).path() + " has a public operation " + message +
                           " of no arguments (startMessages)");
    }
  }
}

float FPPlayerEventHandler::Health() {
  return damageHandler ? damageHandler->currentHealth() : 0.0f;
}

Gun* FPPlayerEventHandler::currentGun() const {
  // Weapon 0 means put away. The holder may still have a gun selected then, but it must not count
  // as in hand, so ammunition reads 0 and a refill fails.
  if (currentWeapon <= 0) return nullptr;
  if (WeaponHolder* holder = weaponHolder.get()) return holder->selectedGunComponent();
  return nullptr;
}

int FPPlayerEventHandler::CurrentWeaponAmmoCount() {
  Gun* g = currentGun();
  return g ? g->AmmoCount() : 0;
}

int FPPlayerEventHandler::CurrentWeaponClipCount() {
  Gun* g = currentGun();
  return g ? g->ClipCount() : 0;
}

bool FPPlayerEventHandler::Refill() {
  Gun* g = currentGun();
  if (!g || !g->Refill()) return false;
  Send("Refill");
  return true;
}

// Takes 0 to put the weapon away, or a number from 1. A negative number, or one beyond the guns
// that are left, returns false and changes nothing.
bool FPPlayerEventHandler::SetWeapon(int weapon) {
  WeaponHolder* holder = weaponHolder.get();
  if (!holder) return false;
  if (weapon == 0) {
    currentWeapon = 0;
    holder->PutAwaySelected();
    Send("SetWeapon");
    return true;
  }
  // Weapons count from 1 among the guns the holder still has (a rig may have given some away).
  int seen = 0;
  for (size_t i = 0; i < holder->guns.size(); ++i) {
    if (!holder->guns[i]) continue;
    // With guns {A, empty, C}, weapon 2 skips the empty slot and selects index 2, so the weapon
    // number and the slot index can differ.
    if (++seen != weapon) continue;
    holder->SelectGun(static_cast<int>(i));
    holder->BringBackSelected();
    // Set before the event goes out, so that a listener asking for the current gun gets the new
    // one.
    currentWeapon = weapon;
    Send("SetWeapon");
    return true;
  }
  return false;
}

bool FPPlayerEventHandler::StartRun() {
  running = true;
  // The flag is kept here and on the controller, and StopRun clears both; a change to one alone
  // would leave them disagreeing.
  if (FPController* c = controller.get()) c->running = true;
  Send("Run");
  return true;
}

void FPPlayerEventHandler::StopRun() {
  running = false;
  if (FPController* c = controller.get()) c->running = false;
  Send("StopRun");
}

void FPPlayerEventHandler::Register(Ref<Component> listener) {
  if (!listener) return;
  for (const Ref<Component>& l : listeners) {
    // A second registration is dropped, so that a listener hears each event once.
    if (l.get() == listener.get()) return;
  }
  listeners.push_back(std::move(listener));
}

// Also sweeps out references whose component is gone. An empty listener therefore removes just
// those.
void FPPlayerEventHandler::Unregister(Ref<Component> listener) {
  Component* c = listener.get();
  listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                 [&](const Ref<Component>& l) { return !l || l.get() == c; }),
                  listeners.end());
}

void FPPlayerEventHandler::Send(const std::string& event) {
  // A listener may register or leave while it hears of the event.
  std::vector<Ref<Component>> now = listeners;
  // Going through the copy, a listener removed during the event still hears it, and one added
  // hears only the next. A component that has gone, or that is no PlayerEventListener, is passed
  // over by the cast.
  for (const Ref<Component>& l : now) {
    if (auto* listener = dynamic_cast<PlayerEventListener*>(l.get()))
      listener->OnPlayerEvent(event);
  }
}

// --- inventories
// -----------------------------------------------------------------------------------

int FPInventory::bankOf(const std::string& unitType) const {
  // The index found here pairs a type with its count; if a type is listed twice, the first entry
  // is used.
  auto it = std::find(unitTypes.begin(), unitTypes.end(), unitType);
  return it == unitTypes.end() ? -1 : static_cast<int>(it - unitTypes.begin());
}

int FPInventory::unitCount(const std::string& unitType) {
  int i = bankOf(unitType);
  // The counts may be fewer than the types, so the index is checked against them too.
  return i >= 0 && i < static_cast<int>(unitCounts.size()) ? unitCounts[i] : 0;
}

std::string FPInventory::validate(const FPInventory& inventory) {
  if (inventory.unitCounts.size() == inventory.unitTypes.size()) return "";
  return "unitCounts has " + std::to_string(inventory.unitCounts.size()) + " entries for " +
         std::to_string(inventory.unitTypes.size()) + " unitTypes: give one count per unit type";
}

// The type must be listed in unitTypes, even the weapon's own type. Units of that type go straight
// to the gun in hand and leave the bank as it was; with the weapon put away they are banked like
// others.
bool FPPlayerInventory::TryGiveUnits(const std::string& unitType, int amount) {
  int bank = bankOf(unitType);
  if (bank < 0 || amount <= 0) return false;
  if (unitType == weaponUnitType) {
    auto* handler = rigRoot(*this).getComponentInChildren<FPPlayerEventHandler>();
    if (Gun* gun = handler ? handler->currentGun() : nullptr) {
      gun->AddRounds(amount);
      return true;
    }
  }
  if (bank >= static_cast<int>(unitCounts.size())) unitCounts.resize(bank + 1, 0);
  // Added in a wider type and then capped, since an int would overflow: 2147483000 + 1000 is
  // stored as 2147483647.
  long long sum = static_cast<long long>(unitCounts[bank]) + amount;
  unitCounts[bank] = static_cast<int>(std::min<long long>(sum, INT32_MAX));
  return true;
}

// --- damage
// ----------------------------------------------------------------------------------------

void FPPlayerDamageHandler::onCreate() {
  CurrentHealth = MaxHealth;
}

void FPPlayerDamageHandler::Damage(float amount) {
  Damage(DamageInfo{amount, {}});
}

void FPPlayerDamageHandler::Damage(const DamageInfo& info) {
  applyRecord(info);
}

// Both forms of Damage end here. The health is changed before the events go out, so listeners read
// the new value, and the blow that kills sends Damage first and then Dead.
void FPPlayerDamageHandler::applyRecord(const DamageInfo& info) {
  if (!std::isfinite(info.damage)) return;
  lastDamage = info.damage;
  lastSource = info.source;
  // Negative damage heals, but not past the maximum: 90 of 100 with damage -30 gives 100, not 120.
  // There is no lower stop, so health can go below 0.
  CurrentHealth = std::min(CurrentHealth - info.damage, MaxHealth);
  auto* handler = rigRoot(*this).getComponentInChildren<FPPlayerEventHandler>();
  if (handler) handler->Send("Damage");
  if (CurrentHealth <= 0.0f && !dead) {
    // Set before sending, so that damage dealt by a listener in answer to the event cannot
    // announce the death twice.
    dead = true;
    if (handler) handler->Send("Dead");
  }
}

// --- walking
// ---------------------------------------------------------------------------------------

void FPController::onCreate() {
  characterController = refOf(getComponent<CharacterController>());
}

// x is forward and y is right, each limited to -1 to 1. The input lasts until the next call; a
// non-finite one is ignored and the former input stays.
void FPController::SetMoveInput(glm::vec2 forwardRight) {
  if (!std::isfinite(forwardRight.x) || !std::isfinite(forwardRight.y)) return;
  moveInput = glm::clamp(forwardRight, glm::vec2(-1.0f), glm::vec2(1.0f));
}

void FPController::onUpdate() {
  CharacterController* cc = characterController.get();
  if (!cc || !cc->isActiveAndEnabled()) return;
  double dt = engine().time().deltaTime;
  if (dt <= 0.0) return;
  // Along the ground: the rig's facing without its pitch.
  glm::vec3 f = object().forward();
  f.y = 0.0f;
  float len = glm::length(f);
  // Looking straight up or down leaves nothing along the ground to normalise, so a fixed heading
  // stands in and avoids a division by zero.
  f = len > 1e-5f ? f / len : glm::vec3(0.0f, 0.0f, 1.0f);
  // A quarter turn of the heading about the vertical: facing (0, 0, 1) gives right as (1, 0, 0).
  glm::vec3 right{f.z, 0.0f, -f.x};
  glm::vec2 in = moveInput;
  // Input (1, 1) has length 1.41 and becomes about (0.71, 0.71); shorter input keeps its length,
  // so a half push still walks at half pace.
  if (glm::length(in) > 1.0f) in = glm::normalize(in);  // no faster on a diagonal
  glm::vec3 walk = (f * in.x + right * in.y) * pace();
  PhysicsWorld* world = physicsOf(engine());
  // Positive means downwards here, as does fallSpeed, hence the change of sign.
  float g = world ? -world->gravity.y : 9.81f;
  // On the ground a little push down keeps it there down a slope; off it, it falls.
  fallSpeed = grounded ? kStick : fallSpeed + g * gravityScale * static_cast<float>(dt);
  glm::vec3 motion =
      walk * static_cast<float>(dt) + glm::vec3(0.0f, -fallSpeed * static_cast<float>(dt), 0.0f);
  // Walk and fall go in one move, so the ground report read next covers both.
  cc->move(motion);
  // The controller reports no ground for the frame in which the push down sinks it into its skin
  // width; one frame of grace keeps a walker on level ground grounded.
  bool wasGrounded = grounded;
  grounded = cc->isGrounded();
  // Reports of yes, no, yes, no stay grounded throughout. After yes, no, no the second no ends the
  // grace, and the fall speed starts to build in the next frame.
  if (!grounded && wasGrounded && !graced_) {
    grounded = true;
    graced_ = true;
  } else {
    graced_ = false;
  }
}

// --- FPInput
// ---------------------------------------------------------------------------------------

void FPInput::onCreate() {
  handler = refOf(rigRoot(*this).getComponentInChildren<FPPlayerEventHandler>());
}

void FPInput::onStart() {
  startSequence(startUp());
}

Sequence FPInput::startUp() {
  co_await waitSeconds(startUpDelay);
  startedUp = true;
  // Read after the wait, as the handler may have been destroyed meanwhile. startedUp is set in
  // either case.
  FPPlayerEventHandler* h = handler.get();
  if (!h) co_return;
  // Registered ahead of the two calls below, so that this component is already on the list when
  // their events are sent.
  h->Register(ref());
  h->SetWeapon(1);
  h->StartRun();
}

void FPInput::onUpdate() {
  // The base turns the view first, before this frame's walking input is handed over.
  ShooterInput::onUpdate();
  InputActions* in = inputOf(engine());
  FPController* walker =
      handler ? handler->walker() : rigRoot(*this).getComponentInChildren<FPController>();
  bool mine = takesInput();
  // The controller keeps its last input, so a view that loses control has to send zero or its body
  // would walk on. The service pointer is used only when takesInput has shown it to exist.
  if (walker) walker->SetMoveInput(mine ? in->move() : glm::vec2(0.0f));
  if (mine && !pauseMessage.empty() && (in->keyPressed("pause") || in->keyPressed("back"))) {
    sendMessage(rigRoot(*this), pauseMessage);
  }
}

// --- registration
// ----------------------------------------------------------------------------------

template <class T>
TypeBuilder<T>& ShooterInput::registerFields(TypeBuilder<T>& b) {
  // A template on the registered type, so that ShooterInput and FPInput list the same inherited
  // members under the same names. It returns the builder, which lets FPInput chain its own fields
  // after them.
  return b.field("yawObject", memberOf<T>(&ShooterInput::yawObject))
      .field("pitchObject", memberOf<T>(&ShooterInput::pitchObject))
      .field("minPitch", memberOf<T>(&ShooterInput::minPitch))
      .field("maxPitch", memberOf<T>(&ShooterInput::maxPitch))
      .field("fireEnabled", memberOf<T>(&ShooterInput::fireEnabled))
      .privateField("yaw", memberOf<T>(&ShooterInput::yaw))
      .privateField("pitch", memberOf<T>(&ShooterInput::pitch))
      .op("AimAt", memberOf<T>(&ShooterInput::AimAt))
      .op("SetLook", memberOf<T>(&ShooterInput::SetLook));
}

void ShooterInput::registerType(Registry& registry) {
  auto look = registry.component<ShooterInput>("ShooterInput");
  registerFields(look);
}

void FPInput::registerType(Registry& registry) {
  auto input = registry.component<FPInput>("FPInput");
  registerFields(input)
      .field("pauseMessage", &FPInput::pauseMessage)
      .field("startUpDelay", &FPInput::startUpDelay)
      .privateField("startedUp", &FPInput::startedUp)
      .privateField("handler", &FPInput::handler);
}

void FPPlayerEventHandler::registerType(Registry& registry) {
  using H = FPPlayerEventHandler;
  registry.component<H>("FPPlayerEventHandler")
      .field("startMessages", &H::startMessages)
      .privateField("damageHandler", &H::damageHandler)
      .privateField("weaponHolder", &H::weaponHolder)
      .privateField("controller", &H::controller)
      .privateField("currentWeapon", &H::currentWeapon)
      .privateField("running", &H::running)
      .privateField("listeners", &H::listeners)
      .op("Health", &H::Health)
      .op("CurrentWeaponAmmoCount", &H::CurrentWeaponAmmoCount)
      .op("CurrentWeaponClipCount", &H::CurrentWeaponClipCount)
      .op("Refill", &H::Refill)
      .op("SetWeapon", &H::SetWeapon)
      .op("StartRun", &H::StartRun)
      .op("StopRun", &H::StopRun)
      .op("Register", &H::Register)
      .op("Unregister", &H::Unregister);
}

void FPController::registerType(Registry& registry) {
  registry.component<FPController>("FPController")
      .field("walkSpeed", &FPController::walkSpeed)
      .field("runMultiplier", &FPController::runMultiplier)
      .field("gravityScale", &FPController::gravityScale)
      .field("running", &FPController::running)
      .privateField("moveInput", &FPController::moveInput)
      .privateField("fallSpeed", &FPController::fallSpeed)
      .privateField("grounded", &FPController::grounded)
      .privateField("characterController", &FPController::characterController)
      .op("SetMoveInput", &FPController::SetMoveInput);
}

void FPPlayerDamageHandler::registerType(Registry& registry) {
  auto damage = registry.component<FPPlayerDamageHandler>("FPPlayerDamageHandler");
  registerFields(damage);
}

void registerFpsTypes(Registry& registry) {
  ShooterInput::registerType(registry);
  FPInput::registerType(registry);
  FPPlayerEventHandler::registerType(registry);

  // The validate hook is assigned through info(), which ends the chain, so further fields or
  // operations have to go before it.
  registry.component<FPInventory>("FPInventory")
      .field("unitTypes", &FPInventory::unitTypes)
      .field("unitCounts", &FPInventory::unitCounts)
      .op("unitCount", &FPInventory::unitCount)
      .info()
      .validate = [](const Component& c) {
    return FPInventory::validate(static_cast<const FPInventory&>(c));
  };
  registry.component<FPPlayerInventory>("FPPlayerInventory")
      .field("unitTypes", memberOf<FPPlayerInventory>(&FPInventory::unitTypes))
      .field("unitCounts", memberOf<FPPlayerInventory>(&FPInventory::unitCounts))
      .field("weaponUnitType", &FPPlayerInventory::weaponUnitType)
      .op("unitCount", memberOf<FPPlayerInventory>(&FPInventory::unitCount))
      .op("TryGiveUnits", &FPPlayerInventory::TryGiveUnits)
      .info()
      .validate = [](const Component& c) {
    // The cast to the base is enough, because the check reads only the two lists that both
    // inventories share.
    return FPInventory::validate(static_cast<const FPInventory&>(c));
  };

  FPController::registerType(registry);
  FPPlayerDamageHandler::registerType(registry);
}

}  // namespace bf
