// The rigs of the game's animals and people and their clips, all procedural: a clip is a function
// of time that turns the parts of a rig about their pivots. Pivots are the joints the meshes are
// built round (creature_meshes.cpp and meshes.cpp): an animal's shoulders, hips, knees, hocks and
// neck, a person's hips, shoulders and neck.
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "content/register_content.h"
#include "platform/animation/animation.h"
#include "platform/scene/registry.h"

namespace bf {

namespace {

constexpr float kPi = glm::pi<float>();

enum DeerPart {
  kDeerBody, kDeerNeck, kDeerHead, kDeerTail,
  kDeerLegFL, kDeerLegFR, kDeerLegBL, kDeerLegBR,
  kDeerShinFL, kDeerShinFR, kDeerShinBL, kDeerShinBR
};
enum BearPart {
  kBearBody, kBearHead,
  kBearLegFL, kBearLegFR, kBearLegBL, kBearLegBR,
  kBearShinFL, kBearShinFR, kBearShinBL, kBearShinBR
};
enum HumanPart { kHumanBody, kHumanHead, kHumanArmL, kHumanArmR, kHumanLegL, kHumanLegR };

// The joints of the deer (a hind at scale 1: withers 1.2 m, 1.8 m from nose to tail): the legs
// hang from the shoulders and hips, the shins from the knees and hocks, the head from the top of
// the neck. The meshes are built round these points.
Rig deerRig() {
  return Rig{"deer",
             {{"body", {0.0f, 1.0f, 0.0f}},
              {"neck", {0.0f, 1.12f, 0.42f}},
              {"head", {0.0f, 1.52f, 0.65f}, kDeerNeck},
              {"tail", {0.0f, 1.13f, -0.64f}},
              {"legFL", {-0.10f, 1.02f, 0.36f}},
              {"legFR", {0.10f, 1.02f, 0.36f}},
              {"legBL", {-0.11f, 1.04f, -0.44f}},
              {"legBR", {0.11f, 1.04f, -0.44f}},
              {"shinFL", {-0.095f, 0.44f, 0.38f}, kDeerLegFL},
              {"shinFR", {0.095f, 0.44f, 0.38f}, kDeerLegFR},
              {"shinBL", {-0.11f, 0.46f, -0.58f}, kDeerLegBL},
              {"shinBR", {0.11f, 0.46f, -0.58f}, kDeerLegBR}},
             {}};
}

// A brown bear on all fours: 1.1 m at the hump, 2 m long, its head low in front.
Rig bearRig() {
  return Rig{"bear",
             {{"body", {0.0f, 0.80f, 0.0f}},
              {"head", {0.0f, 0.92f, 0.66f}},
              {"legFL", {-0.21f, 0.92f, 0.45f}},
              {"legFR", {0.21f, 0.92f, 0.45f}},
              {"legBL", {-0.21f, 0.90f, -0.52f}},
              {"legBR", {0.21f, 0.90f, -0.52f}},
              {"shinFL", {-0.21f, 0.36f, 0.48f}, kBearLegFL},
              {"shinFR", {0.21f, 0.36f, 0.48f}, kBearLegFR},
              {"shinBL", {-0.21f, 0.34f, -0.58f}, kBearLegBL},
              {"shinBR", {0.21f, 0.34f, -0.58f}, kBearLegBR}},
             {}};
}

Rig humanRig() {
  return Rig{"human",
             {{"body", {0.0f, 0.95f, 0.0f}},
              {"head", {0.0f, 1.52f, 0.0f}},
              {"armL", {-0.25f, 1.47f, 0.0f}},
              {"armR", {0.25f, 1.47f, 0.0f}},
              {"legL", {-0.11f, 0.95f, 0.0f}},
              {"legR", {0.11f, 0.95f, 0.0f}}},
             {}};
}

// Degrees about x (pitch: positive swings a hanging limb backwards and a head down), y (yaw:
// positive to the right) and z (roll: positive tips the top to the left).
glm::quat turn(float pitch, float yaw = 0.0f, float roll = 0.0f) {
  return glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) *
         glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0)) *
         glm::angleAxis(glm::radians(roll), glm::vec3(0, 0, 1));
}

float cycle(double t, double period, float phase = 0.0f) {
  return std::sin(static_cast<float>(t / period) * 2.0f * kPi + phase);
}

float ease(float x) {
  x = std::fmin(std::fmax(x, 0.0f), 1.0f);
  return x * x * (3.0f - 2.0f * x);
}

// --- four legs ---

// One leg's step: on the ground (stance) the hoof stays put while the body passes over it, so the
// leg turns steadily from reaching forward to trailing behind; in the air (swing, the last
// `swing` of the cycle) it comes forward again with the joint below folded, the fold peaking
// halfway. `fold` is the shin's turn at the peak: positive folds a knee back (a foreleg),
// negative folds a hock forward (a hind leg).
struct Stride {
  double period;
  float reach;  // degrees either side of hanging straight
  float swing;  // share of the cycle in the air
};

void step(Pose& p, int leg, int shin, double t, const Stride& s, float phase, float fold,
          float lean = 0.0f) {
  float u = static_cast<float>(t / s.period) + phase;
  u -= std::floor(u);
  float stance = 1.0f - s.swing;
  float angle, bend = 0.0f;
  if (u < stance) {
    angle = -s.reach + 2.0f * s.reach * (u / stance);
  } else {
    float v = (u - stance) / s.swing;
    angle = s.reach - 2.0f * s.reach * ease(v);
    bend = std::sin(v * kPi);
  }
  p.local[leg].rotation = turn(angle + lean);
  p.local[shin].rotation = turn(fold * bend);
}

// --- deer ---

void deerWalk(double t, Pose& p) {
  // The deer's four-beat walk: left hind, left fore, right hind, right fore.
  const Stride s{1.0, 20.0f, 0.4f};
  step(p, kDeerLegBL, kDeerShinBL, t, s, 0.0f, -45.0f);
  step(p, kDeerLegFL, kDeerShinFL, t, s, 0.25f, 55.0f);
  step(p, kDeerLegBR, kDeerShinBR, t, s, 0.5f, -45.0f);
  step(p, kDeerLegFR, kDeerShinFR, t, s, 0.75f, 55.0f);
  p.local[kDeerBody].offset = {0.0f, 0.015f * cycle(t, 0.5, 0.3f), 0.0f};
  p.local[kDeerBody].rotation = turn(0.0f, 0.0f, 1.5f * cycle(t, 1.0));
  // The neck nods with each step of the forelegs.
  p.local[kDeerNeck].rotation = turn(4.0f * cycle(t, 0.5, 1.2f));
  p.local[kDeerHead].rotation = turn(-3.0f * cycle(t, 0.5, 1.2f));
  p.local[kDeerTail].rotation = turn(5.0f, 6.0f * cycle(t, 1.0));
}

void deerRun(double t, Pose& p) {
  // A gallop: the hind legs push off together, the forelegs reach out together half a stride
  // later, and for a moment all four are off the ground. The tail is up: the white rump shows.
  const Stride s{0.55, 36.0f, 0.55f};
  step(p, kDeerLegBL, kDeerShinBL, t, s, 0.0f, -60.0f);
  step(p, kDeerLegBR, kDeerShinBR, t, s, 0.08f, -60.0f);
  step(p, kDeerLegFL, kDeerShinFL, t, s, 0.5f, 70.0f);
  step(p, kDeerLegFR, kDeerShinFR, t, s, 0.58f, 70.0f);
  float rock = cycle(t, s.period, 0.9f);
  p.local[kDeerBody].rotation = turn(5.0f * rock);
  p.local[kDeerBody].offset = {0.0f, 0.05f + 0.06f * cycle(t, s.period, 2.4f), 0.0f};
  p.local[kDeerNeck].rotation = turn(-12.0f - 7.0f * rock);
  p.local[kDeerHead].rotation = turn(14.0f + 4.0f * rock);
  p.local[kDeerTail].rotation = turn(70.0f + 10.0f * rock);
}

void deerIdle(double t, Pose& p) {
  p.local[kDeerBody].offset = {0.0f, 0.008f * cycle(t, 3.0), 0.0f};
  p.local[kDeerNeck].rotation = turn(2.0f * cycle(t, 3.0, 1.0f), 4.0f * cycle(t, 6.0));
  p.local[kDeerHead].rotation = turn(2.0f * cycle(t, 3.0, 2.0f), 5.0f * cycle(t, 6.0, 0.5f));
  // A flick of the tail now and then.
  float flick = std::fmax(0.0f, cycle(t, 3.0, 0.4f) - 0.8f) * 5.0f;
  p.local[kDeerTail].rotation = turn(8.0f + 25.0f * flick, 12.0f * flick);
}

void deerLook(double t, Pose& p) {
  // Head up, a look to the left, then to the right, then back.
  float up = ease(static_cast<float>(t / 0.4)) * (1.0f - ease(static_cast<float>((t - 1.6) / 0.4)));
  float side = 40.0f * std::sin(static_cast<float>(t / 2.0) * 2.0f * kPi);
  p.local[kDeerNeck].rotation = turn(-16.0f * up, 0.45f * side * up);
  p.local[kDeerHead].rotation = turn(6.0f * up, 0.55f * side * up);
  p.local[kDeerTail].rotation = turn(20.0f * up);
}

void deerEat(double t, Pose& p) {
  // The neck right down, the forelegs a little apart, the jaw working.
  float chew = 3.0f * cycle(t, 0.5);
  p.local[kDeerBody].rotation = turn(7.0f);
  p.local[kDeerBody].offset = {0.0f, -0.04f, 0.0f};
  p.local[kDeerNeck].rotation = turn(92.0f, 4.0f * cycle(t, 2.5));
  p.local[kDeerHead].rotation = turn(28.0f + chew);
  p.local[kDeerLegFL].rotation = turn(-9.0f, 0.0f, -5.0f);
  p.local[kDeerLegFR].rotation = turn(-9.0f, 0.0f, 5.0f);
  p.local[kDeerShinFL].rotation = turn(4.0f);
  p.local[kDeerShinFR].rotation = turn(4.0f);
  p.local[kDeerLegBL].rotation = turn(-7.0f);
  p.local[kDeerLegBR].rotation = turn(-7.0f);
}

void deerDeath(double t, Pose& p) {
  // Knees give, then the deer rolls onto its side and lies there, neck and legs slack.
  float buckle = ease(static_cast<float>(t / 0.35));
  float fall = ease(static_cast<float>((t - 0.25) / 0.75));
  p.local[kDeerBody].rotation = turn(0.0f, 0.0f, 88.0f * fall);
  p.local[kDeerBody].offset = {-0.62f * fall, -0.25f * buckle - 0.55f * fall, 0.0f};
  for (int leg : {kDeerLegFL, kDeerLegFR}) p.local[leg].rotation = turn(-25.0f * buckle * (1.0f - fall) - 14.0f * fall);
  for (int shin : {kDeerShinFL, kDeerShinFR}) p.local[shin].rotation = turn(90.0f * buckle * (1.0f - fall) + 25.0f * fall);
  for (int leg : {kDeerLegBL, kDeerLegBR}) p.local[leg].rotation = turn(22.0f * buckle * (1.0f - fall) + 18.0f * fall);
  for (int shin : {kDeerShinBL, kDeerShinBR}) p.local[shin].rotation = turn(-70.0f * buckle * (1.0f - fall) - 20.0f * fall);
  p.local[kDeerNeck].rotation = turn(35.0f * fall, 0.0f, -20.0f * fall);
  p.local[kDeerHead].rotation = turn(20.0f * fall, 0.0f, -15.0f * fall);
}

// --- bear ---

void bearIdle(double t, Pose& p) {
  float breath = cycle(t, 3.4);
  p.local[kBearBody].offset = {0.0f, 0.01f * breath, 0.0f};
  p.local[kBearHead].rotation = turn(6.0f + 4.0f * cycle(t, 3.4, 1.0f), 12.0f * cycle(t, 7.0));
}

void bearWalk(double t, Pose& p) {
  // A pacing amble: both legs of a side nearly together, the head swinging low.
  const Stride s{1.2, 18.0f, 0.4f};
  step(p, kBearLegBL, kBearShinBL, t, s, 0.0f, -35.0f);
  step(p, kBearLegFL, kBearShinFL, t, s, 0.1f, 45.0f);
  step(p, kBearLegBR, kBearShinBR, t, s, 0.5f, -35.0f);
  step(p, kBearLegFR, kBearShinFR, t, s, 0.6f, 45.0f);
  p.local[kBearBody].rotation = turn(0.0f, 2.0f * cycle(t, 1.2), 3.0f * cycle(t, 1.2));
  p.local[kBearHead].rotation = turn(8.0f, 8.0f * cycle(t, 1.2, 1.0f));
}

void bearRun(double t, Pose& p) {
  // The bear's gallop: a rolling bound, the back humping and stretching.
  const Stride s{0.6, 30.0f, 0.45f};
  step(p, kBearLegBL, kBearShinBL, t, s, 0.0f, -40.0f);
  step(p, kBearLegBR, kBearShinBR, t, s, 0.1f, -40.0f);
  step(p, kBearLegFL, kBearShinFL, t, s, 0.45f, 50.0f);
  step(p, kBearLegFR, kBearShinFR, t, s, 0.55f, 50.0f);
  float rock = cycle(t, s.period, 0.9f);
  p.local[kBearBody].rotation = turn(5.0f * rock);
  p.local[kBearBody].offset = {0.0f, 0.01f + 0.03f * cycle(t, s.period, 2.2f), 0.0f};
  p.local[kBearHead].rotation = turn(4.0f - 8.0f * rock);
}

// Turns the body by `r` about a point of its own (a rearing bear turns about its hips).
void turnBodyAbout(Pose& p, glm::quat r, glm::vec3 point, glm::vec3 pivot) {
  p.local[0].rotation = r;
  p.local[0].offset += (point - pivot) - r * (point - pivot);
}

void bearStrike(double t, Pose& p) {
  // Up on its hind legs, swiping down with one forepaw and then the other.
  const glm::vec3 pivot = bearRig().parts[kBearBody].pivot;
  const glm::vec3 hips{0.0f, 0.90f, -0.52f};
  float up = 0.75f + 0.25f * cycle(t, 0.8, -0.5f * kPi);
  float rear = -48.0f * up;
  turnBodyAbout(p, turn(rear), hips, pivot);
  p.local[kBearLegBL].rotation = turn(-rear - 8.0f);
  p.local[kBearLegBR].rotation = turn(-rear - 8.0f);
  p.local[kBearShinBL].rotation = turn(-14.0f);
  p.local[kBearShinBR].rotation = turn(-14.0f);
  float left = std::fmax(0.0f, cycle(t, 0.8)), right = std::fmax(0.0f, -cycle(t, 0.8));
  p.local[kBearLegFL].rotation = turn(-70.0f + 75.0f * left, 0.0f, -12.0f);
  p.local[kBearLegFR].rotation = turn(-70.0f + 75.0f * right, 0.0f, 12.0f);
  p.local[kBearShinFL].rotation = turn(55.0f * (1.0f - left));
  p.local[kBearShinFR].rotation = turn(55.0f * (1.0f - right));
  p.local[kBearHead].rotation = turn(30.0f * up, 10.0f * (left - right));
}

void bearDeathBack(double t, Pose& p) {
  // The legs give and it rolls over onto its side.
  float buckle = ease(static_cast<float>(t / 0.3));
  float fall = ease(static_cast<float>((t - 0.2) / 0.7));
  p.local[kBearBody].rotation = turn(0.0f, 0.0f, -95.0f * fall);
  p.local[kBearBody].offset = {0.5f * fall, -0.2f * buckle - 0.28f * fall, 0.0f};
  for (int leg : {kBearLegFL, kBearLegFR}) p.local[leg].rotation = turn(-20.0f * fall);
  for (int shin : {kBearShinFL, kBearShinFR}) p.local[shin].rotation = turn(60.0f * buckle * (1.0f - fall) + 20.0f * fall);
  for (int leg : {kBearLegBL, kBearLegBR}) p.local[leg].rotation = turn(25.0f * fall);
  for (int shin : {kBearShinBL, kBearShinBR}) p.local[shin].rotation = turn(-50.0f * buckle * (1.0f - fall) - 10.0f * fall);
  p.local[kBearHead].rotation = turn(15.0f * fall, 0.0f, 20.0f * fall);
}

// --- people ---

void humanIdle(double t, Pose& p) {
  float breath = cycle(t, 3.2);
  p.local[kHumanBody].offset = {0.0f, 0.006f * breath, 0.0f};
  p.local[kHumanArmL].rotation = turn(2.0f * breath, 0.0f, -4.0f);
  p.local[kHumanArmR].rotation = turn(2.0f * breath, 0.0f, 4.0f);
  p.local[kHumanHead].rotation = turn(0.0f, 8.0f * cycle(t, 6.4));
}

void humanStride(double t, Pose& p, double period, float legs, float arms, float lean, float bob) {
  float s = cycle(t, period);
  p.local[kHumanLegL].rotation = turn(-legs * s);
  p.local[kHumanLegR].rotation = turn(legs * s);
  // Arms swing against the legs on their side.
  p.local[kHumanArmL].rotation = turn(arms * s, 0.0f, -5.0f);
  p.local[kHumanArmR].rotation = turn(-arms * s, 0.0f, 5.0f);
  p.local[kHumanBody].rotation = turn(lean);
  p.local[kHumanBody].offset = {0.0f, bob * std::fabs(cycle(t, period, 0.5f * kPi)), 0.0f};
}

void humanWalk(double t, Pose& p) { humanStride(t, p, 1.1, 26.0f, 20.0f, 2.0f, 0.03f); }
void humanRun(double t, Pose& p) { humanStride(t, p, 0.65, 48.0f, 42.0f, 12.0f, 0.07f); }

void humanBoxing(double t, Pose& p) {
  // Guard up, a punch from each side in turn.
  float left = std::fmax(0.0f, cycle(t, 0.8)), right = std::fmax(0.0f, -cycle(t, 0.8));
  p.local[kHumanArmL].rotation = turn(-70.0f - 25.0f * left, 0.0f, 10.0f * (1.0f - left));
  p.local[kHumanArmR].rotation = turn(-70.0f - 25.0f * right, 0.0f, -10.0f * (1.0f - right));
  p.local[kHumanBody].rotation = turn(8.0f, 12.0f * (left - right));
  p.local[kHumanLegL].rotation = turn(-12.0f);
  p.local[kHumanLegR].rotation = turn(10.0f);
}

void humanDeathBack(double t, Pose& p) {
  // A step back, then flat on the back.
  float fall = ease(static_cast<float>(t / 0.9));
  p.local[kHumanBody].rotation = turn(-88.0f * fall);
  p.local[kHumanBody].offset = {0.0f, -0.78f * fall, -0.25f * fall};
  p.local[kHumanArmL].rotation = turn(-40.0f * fall, 0.0f, -50.0f * fall);
  p.local[kHumanArmR].rotation = turn(-40.0f * fall, 0.0f, 50.0f * fall);
  p.local[kHumanLegL].rotation = turn(-8.0f * fall);
  p.local[kHumanLegR].rotation = turn(-14.0f * fall);
  p.local[kHumanHead].rotation = turn(-15.0f * fall);
}

void humanJump(double t, Pose& p) {
  float x = static_cast<float>(t / 1.0);
  float air = std::fmax(0.0f, std::sin(std::fmin(x, 1.0f) * kPi));
  p.local[kHumanBody].offset = {0.0f, 0.45f * air, 0.0f};
  p.local[kHumanLegL].rotation = turn(-35.0f * air);
  p.local[kHumanLegR].rotation = turn(-25.0f * air);
  p.local[kHumanArmL].rotation = turn(-150.0f * air, 0.0f, -10.0f);
  p.local[kHumanArmR].rotation = turn(-150.0f * air, 0.0f, 10.0f);
}

std::vector<Clip> deerClips() {
  return {
      {"Idle", 3.0, WrapMode::Loop, deerIdle},  {"Walk", 1.0, WrapMode::Loop, deerWalk},
      {"Run", 0.55, WrapMode::Loop, deerRun},   {"Look", 2.0, WrapMode::Once, deerLook},
      {"Eat", 2.5, WrapMode::Loop, deerEat},    {"Death", 1.0, WrapMode::ClampForever, deerDeath}};
}

std::vector<Clip> bearClips() {
  return {
      {"Idle", 3.4, WrapMode::Loop, bearIdle},
      {"Walk", 1.2, WrapMode::Loop, bearWalk},
      {"Run", 0.6, WrapMode::Loop, bearRun},
      {"Attack Boxing", 0.8, WrapMode::Loop, bearStrike},
      {"Death Back", 0.9, WrapMode::ClampForever, bearDeathBack}};
}

std::vector<Clip> humanClips() {
  return {
      {"Idle", 3.2, WrapMode::Loop, humanIdle},
      {"Walk", 1.1, WrapMode::Loop, humanWalk},
      {"Run", 0.65, WrapMode::Loop, humanRun},
      {"Attack Boxing", 0.8, WrapMode::Loop, humanBoxing},
      {"Death Back", 0.9, WrapMode::ClampForever, humanDeathBack},
      {"Jump", 1.0, WrapMode::Once, humanJump}};
}

}  // namespace

void registerRigs(Registry& registry) {
  RigLibrary& rigs = registry.library<RigLibrary>();
  // Clips are looked for in this order by a state machine without a rig: the people's before the
  // bear's, whose clips share their names.
  auto with = [](Rig rig, std::vector<Clip> clips) {
    rig.clips = std::move(clips);
    return rig;
  };
  rigs.add(with(deerRig(), deerClips()), "ui");
  rigs.add(with(humanRig(), humanClips()), "ui");
  rigs.add(with(bearRig(), bearClips()));
  for (const char* mesh : {"deer", "stag", "roe"}) rigs.useForMesh(mesh, "deer");
  rigs.useForMesh("bear", "bear");
  for (const char* mesh : {"civilian", "hunter_sniper"}) rigs.useForMesh(mesh, "human");
}

}  // namespace bf
