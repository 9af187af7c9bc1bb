#pragma once
// The first-person player: the view that turns, fires and scopes from the input layer's actions
// (ShooterInput, both rigs), and the framework of the walking assault player:
//
//   FPPlayerEventHandler   the rig's hub: health, the current weapon's rounds, the refill, the
//                          weapon and run activities, and its listeners
//   FPInventory            unit banks by type name ("Bullet")
//   FPPlayerInventory      the player's own inventory, which gives units
//   FPPlayerDamageHandler  health, with damage by amount and damage by record
//   FPInput                ShooterInput plus walking, the start-up step and the pause message
//   FPController           walks a CharacterController by the input's movement
//
// One rig, one root object: the components find each other on the root and below it.
//
// A shot's aim: the gun's aim point is the camera, so the view turns the camera. ShooterInput
// turns `yawObject` (the rig) about the world's up axis and `pitchObject` (the camera) up and
// down; it reads its angles back from them each frame, so a level that places the rig (start
// point) turns the view with it.
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/input/input.h"
#include "platform/scene/object.h"
#include "platform/scene/registry.h"
#include "platform/scene/sequence.h"

namespace bf {

class Registry;
class Camera;
class Gun;
class WeaponHolder;
class CharacterController;
class FPPlayerDamageHandler;
class FPController;

// Look, fire and scope of a player rig from the input layer, while it is the active player.
class ShooterInput : public Component, public PlayerView {
 public:
  Ref<GameObject> yawObject;    // unset: this object
  Ref<GameObject> pitchObject;  // unset: the object of the first Camera below this one
  float minPitch = -85.0f;      // degrees, negative looks up
  float maxPitch = 85.0f;
  bool fireEnabled = true;

  // PlayerView.
  bool AimAt(glm::vec3 point) override;
  GameObject& viewObject() override { return object(); }
  Gun* viewGun() override;
  bool viewHunting() const override;
  int viewZoomLevel() const override;
  int viewZoomLevels() const override;

  // The view's camera, or null.
  Camera* camera() const;
  // Turns to the angles (pitch clamped), yaw on yawObject and pitch on pitchObject.
  void SetLook(float yawDegrees, float pitchDegrees);
  GameObject* yawTarget() const;
  GameObject* pitchTarget() const;
  // The angles as last read or set (degrees; pitch positive looks down).
  float yawDegrees() const { return yaw; }
  float pitchDegrees() const { return pitch; }

  static void registerType(Registry& registry);
  // The view's fields and operations, for it and for a rig's input built on it.
  template <class T>
  static TypeBuilder<T>& registerFields(TypeBuilder<T>& b);

 protected:
  void onEnable() override;
  void onDisable() override;
  void onUpdate() override;
  void readAngles();
  // Whether this view takes the input this frame.
  bool takesInput() const;

 private:
  // The angles as last read or set (degrees; pitch positive looks down).
  float yaw = 0.0f;
  float pitch = 0.0f;
};

// A component that wants the rig's events (register with the event handler).
class PlayerEventListener {
 public:
  virtual ~PlayerEventListener() = default;
  // "Refill", "SetWeapon", "Run", "StopRun", "Damage", "Dead".
  virtual void OnPlayerEvent(const std::string& event) = 0;
};

class FPPlayerEventHandler : public Component {
 public:
  // Operations called by name on every component of the rig's root when the handler starts
  // (the rig's start event).
  std::vector<std::string> startMessages;

  float Health();
  // Rounds loaded in the current weapon, and its spare rounds; 0 without one.
  int CurrentWeaponAmmoCount();
  int CurrentWeaponClipCount();
  Gun* currentGun() const;
  // Attempts: true when they did something.
  bool Refill();
  bool SetWeapon(int weapon);
  bool StartRun();
  void StopRun();
  void Register(Ref<Component> listener);
  void Unregister(Ref<Component> listener);
  // Tells every registered listener.
  void Send(const std::string& event);

  // The rig's walker, the current weapon (1 the first gun the holder still has, 0 none), whether
  // the run activity is on, and the registered listeners.
  FPController* walker() const { return controller.get(); }
  int weapon() const { return currentWeapon; }
  bool runActive() const { return running; }
  const std::vector<Ref<Component>>& eventListeners() const { return listeners; }

  static void registerType(Registry& registry);

 protected:
  void onCreate() override;
  void onStart() override;

 private:
  // Found at creation on the rig.
  Ref<FPPlayerDamageHandler> damageHandler;
  Ref<WeaponHolder> weaponHolder;
  Ref<FPController> controller;
  int currentWeapon = 0;
  bool running = false;
  std::vector<Ref<Component>> listeners;
};

// Unit banks: one count per unit type, in order.
class FPInventory : public Component {
 public:
  std::vector<std::string> unitTypes;
  std::vector<int> unitCounts;

  // Index of the first bank of that type, or -1.
  int bankOf(const std::string& unitType) const;
  int unitCount(const std::string& unitType);

  static std::string validate(const FPInventory& inventory);
};

// The player's inventory. Units of the guns' type are the current gun's spare rounds: given ones
// go to it when the rig has one; others (and these without a gun) stay in their bank.
class FPPlayerInventory : public FPInventory {
 public:
  std::string weaponUnitType = "Bullet";

  // False when there is no bank of that type or the amount is not positive.
  bool TryGiveUnits(const std::string& unitType, int amount);
};

// A hit as the framework's own damage sources make it.
struct DamageInfo {
  float damage = 0.0f;
  Ref<GameObject> source;
};

// The player's health. Damage by record lowers it and dies at 0 or below, once; damage by amount
// makes a record of the amount. A game adds its own reaction by overriding the two.
class FPPlayerDamageHandler : public Component {
 public:
  float MaxHealth = 100.0f;

  virtual void Damage(float amount);
  virtual void Damage(const DamageInfo& info);
  // Damage by record, for controls and the drive protocol.
  void DamageFrom(float amount, Ref<GameObject> source) {
    Damage(DamageInfo{amount, std::move(source)});
  }

  // Health now (MaxHealth at creation), and whether it has run out.
  float currentHealth() const { return CurrentHealth; }
  bool isDead() const { return dead; }

  static void registerType(Registry& registry);
  // The handler's fields and two entry points, for it and for a game's handler built on it.
  template <class T>
  static TypeBuilder<T>& registerFields(TypeBuilder<T>& b);

 protected:
  void onCreate() override;
  // The framework's part of a record: health, the hit's record, death and the rig's events.
  void applyRecord(const DamageInfo& info);

 private:
  float CurrentHealth = 100.0f;
  bool dead = false;
  float lastDamage = 0.0f;
  Ref<GameObject> lastSource;
};

// Walks the CharacterController on the same object: the movement input turned by the rig's facing,
// gravity, and the run activity's pace.
class FPController : public Component {
 public:
  float walkSpeed = 4.0f;  // metres a second
  float runMultiplier = 1.5f;
  float gravityScale = 2.0f;  // of the world's gravity
  bool running = false;
  glm::vec2 moveInput{0.0f};  // forward, right

  void SetMoveInput(glm::vec2 forwardRight);
  static constexpr float kStick = 1.0f;  // metres a second down while on the ground

  // Metres a second at full input now.
  float pace() const { return walkSpeed * (running ? runMultiplier : 1.0f); }
  // On the ground at the last step.
  bool onGround() const { return grounded; }

  static void registerType(Registry& registry);

 protected:
  void onCreate() override;
  void onUpdate() override;

 private:
  float fallSpeed = 0.0f;
  bool grounded = false;
  Ref<CharacterController> characterController;
  bool graced_ = false;
};

// The assault rig's input: ShooterInput, the walking, the start-up step and the pause message.
// Half a second of game time after it starts it registers with the rig's event handler, sets
// weapon 1 and starts the run activity.
class FPInput : public ShooterInput {
 public:
  std::string pauseMessage = "UpdatePause";  // called on the rig's root when a pause key is pressed
  float startUpDelay = 0.5f;

  // The start-up step has run.
  bool hasStartedUp() const { return startedUp; }

  static void registerType(Registry& registry);

 protected:
  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

 private:
  bool startedUp = false;
  Ref<FPPlayerEventHandler> handler;  // found at creation

  Sequence startUp();
};

// Where a shot should meet an object: the centre of the bounds of the solid colliders in its
// hierarchy that are active (what a bullet can strike), else its position; and how fast it moves
// (its navigation agent's velocity, else its rigid body's; world metres a game second).
struct AimTarget {
  glm::vec3 point{0.0f};
  glm::vec3 velocity{0.0f};
  bool hasColliders = false;
};
AimTarget aimTargetOf(const GameObject& object);
// Turns the active player's view so that its gun's bullet, fired now, meets the object (led for
// the flight and drop when it moves); false with the reason when there is no active player.
bool aimActivePlayerAt(InputActions& input, const GameObject& object, std::string& error);

template <class T>
TypeBuilder<T>& FPPlayerDamageHandler::registerFields(TypeBuilder<T>& b) {
  using D = FPPlayerDamageHandler;
  return b.field("MaxHealth", static_cast<float T::*>(&D::MaxHealth))
      .privateField("CurrentHealth", static_cast<float T::*>(&D::CurrentHealth))
      .privateField("dead", static_cast<bool T::*>(&D::dead))
      .privateField("lastDamage", static_cast<float T::*>(&D::lastDamage))
      .privateField("lastSource", static_cast<Ref<GameObject> T::*>(&D::lastSource))
      .op("Damage", static_cast<void (T::*)(float)>(static_cast<void (D::*)(float)>(&D::Damage)))
      .op("Damage", static_cast<void (T::*)(float, Ref<GameObject>)>(&D::DamageFrom));
}

void registerFpsTypes(Registry& registry);

}  // namespace bf
