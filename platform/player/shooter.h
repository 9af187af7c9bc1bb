#pragma once
// The shooter kit: the weapon holder that shows and puts away the selected gun, the guns and their
// bullets, the damage receiver of every target, the bullet-hit receiver base, the action camera
// that shows a shot (with its presets), the sniper scope, the assault player's crosshair and the
// blood-hit screen filter.
//
// A shot, in order:
//   Gun::Fire            a bullet object is made at the aim point (the camera), flying along the
//                        aim's forward at the gun's muzzle speed, falling under its gravity
//   Bullet launch        the action camera (when one is active) picks a preset for this bullet;
//                        the preset's Shoot hook runs; the first look-ahead traces the whole path
//                        and calls FirstDetected once for each receiver on it, nearest first
//   each frame (scaled)  the bullet moves; the first time its look-ahead (lookAheadDistance along
//                        the path) finds a receiver, TargetDetected runs, once a bullet
//   strike               the first collider the bullet's ray meets (triggers are not hit, nor a
//                        target's own collider around its body colliders; passesThrough): a hit
//                        effect at the point, then every strike hook (the game's run-away call),
//                        then every receiver on the collider's object gets OnHit, then the
//                        preset's TargetHited for the first of them; the bullet is gone
//   nothing hit          past its range or lifetime the bullet is removed (the preset's
//                        BulletRemoved hook)
#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/object.h"
#include "platform/physics/physics.h"

namespace bf {

class Registry;
template <class T>
class TypeBuilder;
class Camera;
class Gun;
class Bullet;
class ActionCamera;
class BulletHitReceiver;
class ActionPreset;

// What the game fills in for the kit, once, in the library of the registry its engines are made
// with (Registry::library<ShooterHooks>()): the kit reads them from its own engine's registry.
struct ShooterHooks {
  // The store's equipped gun of a kind (WeaponHolder::equippedKind).
  std::function<int(int kind)> equippedGun;
  // The game's weapon tables: fills damage, fireInterval, maxZoom, reloadTime and magazine for
  // kind and index at the stored upgrade level; false when it has no row.
  std::function<bool(Gun& gun, int kind, int index)> statsSource;
  // Run on every strike, whatever the collider, after the hit effect is placed and before the
  // receivers hear of it (the game's run-away call).
  std::vector<std::function<void(const RaycastHit& hit, Bullet& bullet)>> strike;
};

class WeaponHolder : public Component {
 public:
  std::vector<Ref<GameObject>> guns;  // one object per gun, shown while it is held
  int selectedGun = 0;
  bool gunShown = true;
  // -1: selectedGun as set; 0 or 1: at start, the equipped sniper or assault gun of the store
  // (ShooterHooks::equippedGun).
  int equippedKind = -1;

  void PutAwaySelected();
  void BringBackSelected();
  void SelectGun(int index);
  GameObject* selected() const;
  // The Gun on the selected gun object (or below it), else null.
  Gun* selectedGunComponent() const;

 protected:
  void onStart() override;

 private:
  void apply();
};

// The gun that fires for a player object: an active, enabled Gun in its hierarchy, else the Gun
// of its weapon holder's selected gun; null when it has none.
Gun* activeGunOf(const GameObject& player);

// Drawn while enabled; the level flow switches it off at the end of a level and during pause.
class Crosshair : public Component {
 public:
  float size = 24.0f;
};

// What a kill is reported to, when the scene has one: the game's score keeper implements it.
class KillScoreSink {
 public:
  virtual ~KillScoreSink() = default;
  virtual void AddScore(int score, float distance) = 0;
};

// The damage receiver of every target. Hit points go down with each hit; at zero or below the
// dead flag rises, once and for good, and the kill goes to the scene's score keeper. Hit points
// set from outside (a level script, the drive protocol) count too, at the next frame.
class DamageManager : public Component {
 public:
  int hitPoints = 100;
  int scoreValue = 10;       // points of a kill, before the score keeper's distance bonus
  int deathKind = 1;         // 2 scores five times the value
  float hitDuration = 0.5f;  // seconds of game time the hit flag stays up after a hit
  bool dead = false;
  bool hit = false;
  bool bodyHit = false;  // the last hit struck a body collider
  int lastSuffix = 0;
  float lastDistance = 0.0f;
  glm::vec3 lastForce{0.0f};
  int lastDamage = 0;

  void ApplyDamage(int damage, glm::vec3 force, float distance, int suffix);
  void BodyHit() { bodyHit = true; }

 protected:
  void onUpdate() override;

 private:
  void checkDeath();
  double hitUntil_ = 0.0;
};

// A gun. Its stats come from the scene, or, with statsKind 0 (sniper) or 1 (assault), from the
// weapon tables at start: the row of gunIndex at the stored upgrade level of that gun gives
// damage (power), the time between shots (recoil time x recoilToInterval), the scope's narrowest
// field of view (max zoom), reload time and magazine size (capacity). The store's side (the
// table look-up and the upgrade level) is the game's: it fills ShooterHooks::statsSource.
//
// Ammunition: `ammo` rounds are loaded, `reserve` rounds are spare. A shot takes one loaded
// round; an empty magazine reloads from the reserve (reloadTime seconds of game time) by itself,
// or when Reload() is called.
class Gun : public Component {
 public:
  int damage = 25;
  int hitForce = 100;
  float fireInterval = 1.0f;        // game seconds between shots
  bool automatic = false;           // fires while the trigger is held, not once a press
  int magazine = 5;                 // rounds a full magazine holds
  int ammo = 5;                     // rounds loaded
  int reserve = 30;                 // spare rounds
  float reloadTime = 2.0f;          // game seconds
  float muzzleSpeed = 320.0f;       // metres a second
  float gravityScale = 1.0f;        // of the world's gravity, on the bullet
  float range = 600.0f;             // metres a bullet flies before it is removed
  float lookAheadDistance = 12.0f;  // metres of path a flying bullet looks ahead for receivers
  float maxZoom = 0.0f;             // max-zoom stat of the weapon table (0: none)
  float recoilToInterval = 0.2f;    // recoil-time stat to seconds between shots
  int statsKind = -1;               // -1: the fields as set; 0 sniper, 1 assault: the weapon table
  int gunIndex = 0;                 // 0 to 4 within its kind
  std::string fireSound = "Gunshot";
  Ref<GameObject> aimFrom;         // shots start here along its forward; unset: the camera above
  Ref<ActionCamera> actionCamera;  // unset: the first active action camera of the scene
  bool useActionCamera = true;     // false: this gun's bullets are never shown by an action camera

  // One pull of the trigger: true when a bullet left the gun (loaded, not reloading, not within
  // fireInterval of the last shot, the gun active).
  bool Fire();
  bool CanFire() const;
  // Starts a reload when the magazine is not full and there is reserve; true when one started.
  bool Reload();
  // Fills the magazine from the reserve at once (a refill); true when a round moved.
  bool Refill();
  // Adds spare rounds (saturating; a negative count does nothing).
  void AddRounds(int rounds);
  int AmmoCount() { return ammo; }
  int ClipCount() { return reserve; }

  // Aiming, for anything that wants a shot to meet a target.
  glm::vec3 aimOrigin() const;
  glm::vec3 aimDirection() const;
  glm::vec3 bulletGravity() const;
  // Game seconds a bullet takes to a point, drop included (range / speed when out of reach).
  float flightTime(glm::vec3 point) const;
  // The point to turn the aim towards so that a bullet fired now meets a target now at `point`
  // moving at `velocity` (world metres a game second): led for the flight and raised for the drop.
  glm::vec3 aimPoint(glm::vec3 point, glm::vec3 velocity) const;
  glm::vec3 AimPoint(glm::vec3 point, glm::vec3 velocity) { return aimPoint(point, velocity); }

  // A reload is running; shots fired; the last bullet fired (null once it is gone).
  bool isReloading() const { return reloading; }
  int shots() const { return shotsFired; }
  const Ref<GameObject>& lastBulletFired() const { return lastBullet; }

  static void registerType(Registry& registry);

 protected:
  void onStart() override;
  void onUpdate() override;

 private:
  bool reloading = false;
  int shotsFired = 0;
  Ref<GameObject> lastBullet;
  double nextShotAt_ = -1e9;
  double reloadDoneAt_ = 0.0;
};

// A bullet in flight. Made by Gun::Fire (or by anything that sets its fields and calls launch()).
class Bullet : public Component {
 public:
  int damage = 0;
  int hitForce = 0;
  glm::vec3 velocity{0.0f};
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  glm::vec3 shotOrigin{0.0f};  // where the bullet was created
  float range = 600.0f;
  float lookAheadDistance = 12.0f;
  float travelled = 0.0f;
  bool targetDetected = false;  // the in-flight look-ahead has found a receiver
  bool struck = false;
  Ref<GameObject> shooter;         // colliders of this hierarchy are never hit
  Ref<ActionCamera> actionCamera;  // the camera that shows this bullet, if any
  Ref<ActionPreset> preset;        // chosen for this bullet, if any
  glm::vec3 hitPoint{0.0f};

  // Unit direction of flight now.
  glm::vec3 forward() const;
  // Picks the preset, runs its Shoot hook and the first look-ahead. Called once, by Fire.
  void launch();
  // Moves the bullet by `seconds` of game time, striking what its path meets.
  void advance(float seconds);

  // The receivers on the bullet's path within `distance` metres from where it is now, nearest
  // first, with their points; the path ends at the first collider that carries no receiver.
  struct Found {
    Ref<BulletHitReceiver> receiver;
    glm::vec3 point;
  };
  std::vector<Found> lookAhead(float distance) const;
  // A target's own collider (on the object with its damage receiver) that carries no receiver
  // while its body colliders below do: the bullet passes through it to strike those. It is there
  // for the target's movement and trigger volumes.
  static bool passesThrough(const RaycastHit& hit);

 protected:
  void onUpdate() override;

 private:
  void strike(const RaycastHit& hit);
  void remove();
};

// The base of every component that wants to hear of a bullet striking its object's collider.
class BulletHitReceiver : public Component {
 public:
  Ref<GameObject> rootObject;  // the target; unset: the nearest object upwards with a DamageManager
  std::string hitSound;        // played at the hit point; empty: none
  float hitSoundVolume = 1.0f;

  // The kit calls this when a bullet strikes the collider on this object.
  virtual void OnHit(const RaycastHit& hit, Bullet& bullet);
  // The same for the drive protocol and scene controls: a strike at a point.
  void OnHitAt(glm::vec3 point, Ref<Bullet> bullet);
  GameObject* root() const;

  // The base's own record of hits: how many, and where the last one struck.
  int hitCount() const { return hits; }
  glm::vec3 lastHit() const { return lastHitPoint; }

  static void registerType(Registry& registry);
  // The receiver's fields and OnHit, for it and for a game's receiver built on it, under the same
  // names (in platform/player/shooter_registration.h).
  template <class R>
  static TypeBuilder<R>& registerFields(TypeBuilder<R>& b);

 protected:
  void onCreate() override;
  // The hit sound, at a point of the world.
  void PlayHitSound(glm::vec3 point);
  // The base's own handling of a hit: counts it and remembers where.
  void BaseOnHit(const RaycastHit& hit, Bullet& bullet);

 private:
  int hits = 0;
  glm::vec3 lastHitPoint{0.0f};
};

// Where a bullet struck: a dust puff on the ground and things, blood on a target. It grows and
// fades over its lifetime in game time, then removes itself.
class HitEffect : public Component {
 public:
  int kind = 0;  // 0 dust, 1 blood
  float lifetime = 0.8f;
  float size = 0.6f;
  float age = 0.0f;

  // Places one at a point, facing along the normal.
  static HitEffect* place(Engine& engine, glm::vec3 point, glm::vec3 normal, int kind);

 protected:
  void onUpdate() override;
};

// A camera preset: the four hooks the kit calls for a bullet, and the removal hook. The base's
// detection hooks set the camera's detected flag and remember the receiver's root; its hit hook
// sets the hit flag and remembers the point; its Shoot does nothing; its removal hook cuts short
// a view still running for a bullet that hit nothing it had detected (kViewAfterAMiss).
class ActionPreset : public Component {
 public:
  static constexpr float kViewAfterAMiss = 2.0f;  // real seconds, as long as after a hit
  Ref<ActionCamera> ActionCam;

  virtual void Shoot(Ref<GameObject> bullet);
  virtual void FirstDetected(Ref<GameObject> bullet, Ref<BulletHitReceiver> target,
                             glm::vec3 point);
  virtual void TargetDetected(Ref<GameObject> bullet, Ref<BulletHitReceiver> target,
                              glm::vec3 point);
  virtual void TargetHited(Ref<GameObject> bullet, Ref<BulletHitReceiver> target, glm::vec3 point);
  virtual void BulletRemoved(Ref<GameObject> bullet);
};

// The second camera that shows a shot. While an action view runs it takes the screen (its
// Camera, on the same object, is enabled; give it the highest depth) and follows or awaits the
// bullet as the presets direct; durations are real seconds. Slow motion eases the global time
// scale (halving the remaining difference each frame) or sets it at once, holds it, then eases
// back to 1.
class ActionCamera : public Component {
 public:
  // Presets and the choice of one per bullet.
  std::vector<Ref<ActionPreset>> presets;
  int presetIndex = 0;
  bool randomPreset = false;
  // Settings.
  float targetFieldOfView = 40.0f;
  float savedFieldOfView = 40.0f;  // from the camera at start
  bool inAction = false;
  Ref<GameObject> trackedObject;
  Ref<GameObject> followedObject;
  bool followMode = false;
  float followLength = 4.0f;  // the base follow distance
  float followDistanceMultiplier = 1.0f;
  glm::vec3 cameraOffset{0.0f};
  glm::vec3 lookAtPoint{0.0f};
  bool detected = false;
  bool hit = false;
  Ref<GameObject> detectedObject;  // root of the receiver last detected
  glm::vec3 hitPoint{0.0f};
  glm::vec3 goalPosition{0.0f};
  float positionEase = 6.0f;     // per real second
  float fieldOfViewEase = 4.0f;  // per real second

  // The preset for a new bullet (fixed entry or random), or null when the list has none.
  ActionPreset* presetForBullet();
  float followDistance() const { return followLength * followDistanceMultiplier; }

  // Operations of the presets.
  virtual void SetPosition(glm::vec3 position, bool blend);
  virtual void SetPositionBehind(glm::vec3 point, bool blend);
  virtual void OpenActionView(float realSeconds);
  virtual void SlowMotion(float timeScale, float realSeconds);
  virtual void SlowMotionAtOnce(float timeScale, float realSeconds);
  virtual void SetFieldOfView(float value, bool blend);
  virtual void RestoreFieldOfView();
  // Ends the view now: hands the screen back and resets every setting.
  virtual void EndActionView();
  // Ends the view and holds the slow motion no longer than realSeconds from now.
  void EndActionViewWithin(float realSeconds);

  Camera* camera() const;
  glm::vec3 backward() const;
  // Where the camera at `eye` looks during an action view: at the look-at point, turned just
  // enough to keep all of the detected target in the picture.
  glm::vec3 framedDirection(glm::vec3 eye) const;
  // A slow motion is running or easing back.
  bool slowMotionOn() const { return slowMotion; }

  static void registerType(Registry& registry);

 protected:
  void onCreate() override;
  void onLateUpdate() override;

 private:
  // The running view and slow motion, in real time.
  double actionEndsAt = 0.0;
  float slowMotionScale = 1.0f;
  double slowMotionUntil = 0.0;
  bool slowMotion = false;
  bool slowMotionEasing = false;
  Ref<ActionPreset> currentPreset;

  void stepTimeScale();
  void place(glm::vec3 position, bool blend);
  void beginSlowMotion(float timeScale, float realSeconds, bool eased);
  Ref<GameObject> ridingWith_;  // the tracked object as it was at the last frame, and where
  glm::vec3 ridingFrom_{0.0f};
  glm::vec3 chaseBack_{0.0f};  // behind what follow mode follows, held while it lasts
};

// The sniper scope on the rig's camera: zoom levels by field of view. Level 0 is the plain view;
// levels 1..N are zoomLevels (fields of view, widest first). While zoomed, the scope's view is
// drawn with its round mask and reticle and the meshes of `hideWhileScoped` (else the weapon
// holder's object) are not drawn; the gun itself stays live and fires.
class SniperScope : public Component {
 public:
  std::vector<float> zoomLevels{30.0f, 15.0f, 8.0f};
  float maxZoomScale = 0.33f;  // narrowest level = the gun's max-zoom stat x this, when it has one
  int zoomLevel = 0;
  float plainFieldOfView = 60.0f;  // from the camera at start
  float ease = 12.0f;              // per real second, towards the level's field of view
  float sensitivityScale = 1.0f;   // read by the input layer: look speed while zoomed (fov ratio)
  Ref<Camera> camera;              // unset: the Camera on this object
  Ref<GameObject> hideWhileScoped;
  Ref<GameObject> weaponHolder;  // unset: the first WeaponHolder below this object

  bool scoped() const { return zoomLevel > 0; }
  void ZoomIn();
  void ZoomOut();
  void ToggleZoom();
  void SetZoom(bool on);  // on: the first level when not zoomed; off: the plain view
  void SetZoomLevel(int level);
  float targetFieldOfView() const;

 protected:
  void onStart() override;
  void onLateUpdate() override;

 private:
  void showGun(bool shown);
};

// The scope of a player object, or null.
SniperScope* scopeOf(const GameObject& player);

// The blood-hit screen filter: a red veil over the view of the camera it sits on, by intensity.
class BloodHitFilter : public Component {
 public:
  float LightReflect = 0.0f;  // 0..1
};

void registerShooterTypes(Registry& registry);

}  // namespace bf
