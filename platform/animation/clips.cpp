// The rigs of the game's meshes and their clips, all procedural: a clip is a function of time
// that turns the parts of a rig about their pivots. Pivots match the joints of the meshes in
// platform/gfx/meshes.cpp (a deer's hips and neck, a person's hips, shoulders and neck).
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/animation.h"

namespace bf {

namespace {

constexpr float kPi = glm::pi<float>();

// The values index Pose::local, so they must keep the order of the parts in deerRig(), and
// likewise for people in humanRig(). The body must be 0, because compose() hangs the other parts
// on it.
enum DeerPart { kDeerBody, kDeerHead, kDeerLegFL, kDeerLegFR, kDeerLegBL, kDeerLegBR };
enum HumanPart { kHumanBody, kHumanHead, kHumanArmL, kHumanArmR, kHumanLegL, kHumanLegR };

// Built once at first use. clipsOf() recognises a rig by its address, so callers must pass this
// object on and not a copy.
const Rig& deerRig() {
  static const Rig rig{"deer",
                       {{"body", {0.0f, 1.05f, 0.0f}},
                        {"head", {0.0f, 1.22f, 0.44f}},
                        {"legFL", {-0.13f, 1.0f, 0.36f}},
                        {"legFR", {0.13f, 1.0f, 0.36f}},
                        {"legBL", {-0.13f, 1.0f, -0.44f}},
                        {"legBR", {0.13f, 1.0f, -0.44f}}}};
  return rig;
}

// Body and legs share the height 0.95, so the body turns at the hips and compose() carries the
// legs along.
const Rig& humanRig() {
  static const Rig rig{"human",
                       {{"body", {0.0f, 0.95f, 0.0f}},
                        {"head", {0.0f, 1.52f, 0.0f}},
                        {"armL", {-0.25f, 1.47f, 0.0f}},
                        {"armR", {0.25f, 1.47f, 0.0f}},
                        {"legL", {-0.11f, 0.95f, 0.0f}},
                        {"legR", {0.11f, 0.95f, 0.0f}}}};
  return rig;
}

// Degrees about x (pitch: positive swings a hanging limb backwards and a head down), y (yaw:
// positive to the right) and z (roll: positive tips the top to the left).
glm::quat turn(float pitch, float yaw = 0.0f, float roll = 0.0f) {
  // The rightmost factor acts first: roll, then pitch, then yaw. Yaw therefore turns about the
  // upright axis of the parent however far the part is pitched.
  return glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) *
         glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0)) *
         glm::angleAxis(glm::radians(roll), glm::vec3(0, 0, 1));
}

// A sine from -1 to 1 with the phase in radians. A looping clip meets itself without a jump when
// its length is a whole number of periods.
float cycle(double t, double period, float phase = 0.0f) {
  return std::sin(static_cast<float>(t / period) * 2.0f * kPi + phase);
}

// Clamps to 0..1 and starts and ends with no speed: 0.25 gives 0.15625, 0.5 gives 0.5. Times
// outside the range hold the end value, which lets clips chain several of these.
float ease(float x) {
  x = std::fmin(std::fmax(x, 0.0f), 1.0f);
  return x * x * (3.0f - 2.0f * x);
}

// --- user-interface elements ---

void uiPulse(double t, Pose& p) {
  // Starts at scale 1, reaches 1.08 at 0.6 s and is back at 1 at 1.2 s, the clip's length, so it
  // does not go below the rest size.
  p.local[0].scale = 1.0f + 0.04f * (1.0f - std::cos(static_cast<float>(t / 1.2) * 2.0f * kPi));
}

// Leaves the rest pose that sampleClip() has just set.
void uiStill(double, Pose&) {}

// --- deer ---

void deerWalk(double t, Pose& p) {
  const double period = 1.0;
  float s = cycle(t, period);
  // Diagonal pairs step together.
  p.local[kDeerLegFL].rotation = turn(24.0f * s);
  p.local[kDeerLegBR].rotation = turn(24.0f * s);
  p.local[kDeerLegFR].rotation = turn(-24.0f * s);
  p.local[kDeerLegBL].rotation = turn(-24.0f * s);
  // fabs turns one sine into two rises per stride, one for each diagonal pair, and keeps the body
  // from sinking below its rest height.
  p.local[kDeerBody].offset = {0.0f, 0.02f * std::fabs(cycle(t, period, 0.8f)), 0.0f};
  p.local[kDeerHead].rotation = turn(4.0f * cycle(t, period * 0.5, 0.5f));
}

void deerRun(double t, Pose& p) {
  const double period = 0.55;
  // The hind legs swing with the opposite sign, so the phase of 1.2 puts them pi - 1.2, about 1.94
  // radians, behind the front ones: some 0.17 s of the 0.55 s cycle.
  float s = cycle(t, period), lag = cycle(t, period, 1.2f);
  // A bound: front legs together, hind legs together a little behind.
  p.local[kDeerLegFL].rotation = turn(-42.0f * s);
  p.local[kDeerLegFR].rotation = turn(-36.0f * s);
  p.local[kDeerLegBL].rotation = turn(40.0f * lag);
  p.local[kDeerLegBR].rotation = turn(34.0f * lag);
  p.local[kDeerBody].rotation = turn(6.0f * s);
  p.local[kDeerBody].offset = {0.0f, 0.08f * std::fabs(cycle(t, period, 0.6f)), 0.0f};
  p.local[kDeerHead].rotation = turn(-10.0f + 6.0f * s);
}

void deerIdle(double t, Pose& p) {
  p.local[kDeerBody].offset = {0.0f, 0.008f * cycle(t, 3.0), 0.0f};
  p.local[kDeerHead].rotation = turn(3.0f * cycle(t, 3.0, 1.0f), 6.0f * cycle(t, 6.0));
}

void deerLook(double t, Pose& p) {
  // Head up, a look to the left, then to the right, then back.
  float up = ease(static_cast<float>(t / 0.4)) * (1.0f - ease(static_cast<float>((t - 1.6) / 0.4)));
  // Multiplied by up below, so the yaw is zero at both ends of the clip whatever the sine does. At
  // 0.5 s up is 1 and the yaw reaches its full 40 degrees.
  float side = 40.0f * std::sin(static_cast<float>(t / 2.0) * 2.0f * kPi);
  p.local[kDeerHead].rotation = turn(-18.0f * up, side * up);
}

void deerEat(double t, Pose& p) {
  float chew = 3.0f * cycle(t, 0.5);
  p.local[kDeerHead].rotation = turn(72.0f + chew, 4.0f * cycle(t, 2.5));
  p.local[kDeerLegFL].rotation = turn(-6.0f);
  p.local[kDeerLegFR].rotation = turn(-6.0f);
  p.local[kDeerBody].rotation = turn(3.0f);
}

void deerDeath(double t, Pose& p) {
  // Knees give, then the deer rolls onto its side and lies there.
  float buckle = ease(static_cast<float>(t / 0.35));
  // Starts at 0.25 s, before the buckle ends at 0.35 s, so the two overlap, and ends at 1.0 s, the
  // length of the clip, whose last pose is held.
  float fall = ease(static_cast<float>((t - 0.25) / 0.75));
  p.local[kDeerBody].rotation = turn(0.0f, 0.0f, 88.0f * fall);
  // At the end the body has sunk by 0.25 + 0.52 = 0.77, which brings its pivot from 1.05 down to
  // 0.28.
  p.local[kDeerBody].offset = {-0.72f * fall, -0.25f * buckle - 0.52f * fall, 0.0f};
  // The buckled angle fades out as the fall goes on: with both at 1 the first term is zero and the
  // front legs rest at -12 degrees, the hind ones at 15.
  for (int leg : {kDeerLegFL, kDeerLegFR})
    p.local[leg].rotation = turn(-30.0f * buckle * (1.0f - fall) - 12.0f * fall);
  for (int leg : {kDeerLegBL, kDeerLegBR})
    p.local[leg].rotation = turn(25.0f * buckle * (1.0f - fall) + 15.0f * fall);
  p.local[kDeerHead].rotation = turn(20.0f * fall, 0.0f, -25.0f * fall);
}

// --- people ---

void humanIdle(double t, Pose& p) {
  float breath = cycle(t, 3.2);
  p.local[kHumanBody].offset = {0.0f, 0.006f * breath, 0.0f};
  p.local[kHumanArmL].rotation = turn(2.0f * breath, 0.0f, -4.0f);
  p.local[kHumanArmR].rotation = turn(2.0f * breath, 0.0f, 4.0f);
  // The period is twice the clip's 3.2 s, so one pass covers half a wave, from 0 to 8 degrees and
  // back to 0, and the loop still meets.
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

// The periods here must equal the lengths of "Walk" and "Run" in humanClips(), or the loops would
// jump.
void humanWalk(double t, Pose& p) { humanStride(t, p, 1.1, 26.0f, 20.0f, 2.0f, 0.03f); }
void humanRun(double t, Pose& p) { humanStride(t, p, 0.65, 48.0f, 42.0f, 12.0f, 0.07f); }

void humanBoxing(double t, Pose& p) {
  // Guard up, a punch from each side in turn.
  float left = std::fmax(0.0f, cycle(t, 0.8)), right = std::fmax(0.0f, -cycle(t, 0.8));
  // Each fist owns half the 0.8 s cycle, since fmax cuts off the other half. A punch takes the arm
  // from -70 to -95 degrees and its roll from 10 to 0.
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
  // Lowers the hip pivot from 0.95 to 0.17 as the body tips over.
  p.local[kHumanBody].offset = {0.0f, -0.78f * fall, -0.25f * fall};
  p.local[kHumanArmL].rotation = turn(-40.0f * fall, 0.0f, -50.0f * fall);
  p.local[kHumanArmR].rotation = turn(-40.0f * fall, 0.0f, 50.0f * fall);
  p.local[kHumanLegL].rotation = turn(-8.0f * fall);
  p.local[kHumanLegR].rotation = turn(-14.0f * fall);
  p.local[kHumanHead].rotation = turn(-15.0f * fall);
}

void humanJump(double t, Pose& p) {
  float x = static_cast<float>(t / 1.0);
  // Half a sine, so the jump peaks at 0.5 s with 0.45 of height. The outer fmax removes the tiny
  // negative value that the sine of a rounded pi can give.
  float air = std::fmax(0.0f, std::sin(std::fmin(x, 1.0f) * kPi));
  p.local[kHumanBody].offset = {0.0f, 0.45f * air, 0.0f};
  p.local[kHumanLegL].rotation = turn(-35.0f * air);
  p.local[kHumanLegR].rotation = turn(-25.0f * air);
  p.local[kHumanArmL].rotation = turn(-150.0f * air, 0.0f, -10.0f);
  p.local[kHumanArmR].rotation = turn(-150.0f * air, 0.0f, 10.0f);
}

// These tables are static and do not change, so a Clip pointer taken from them can be kept.
const std::vector<Clip>& uiClips() {
  static const std::vector<Clip> clips = {{"Pulse", 1.2, WrapMode::Loop, uiPulse},
                                          {"Still", 1.0, WrapMode::Loop, uiStill}};
  return clips;
}

const std::vector<Clip>& deerClips() {
  static const std::vector<Clip> clips = {
      {"Idle", 3.0, WrapMode::Loop, deerIdle},  {"Walk", 1.0, WrapMode::Loop, deerWalk},
      {"Run", 0.55, WrapMode::Loop, deerRun},   {"Look", 2.0, WrapMode::Once, deerLook},
      {"Eat", 2.5, WrapMode::Loop, deerEat},    {"Death", 1.0, WrapMode::ClampForever, deerDeath}};
  return clips;
}

const std::vector<Clip>& humanClips() {
  static const std::vector<Clip> clips = {
      {"Idle", 3.2, WrapMode::Loop, humanIdle},
      {"Walk", 1.1, WrapMode::Loop, humanWalk},
      {"Run", 0.65, WrapMode::Loop, humanRun},
      {"Attack Boxing", 0.8, WrapMode::Loop, humanBoxing},
      {"Death Back", 0.9, WrapMode::ClampForever, humanDeathBack},
      {"Jump", 1.0, WrapMode::Once, humanJump}};
  return clips;
}

}  // namespace

int Rig::part(std::string_view n) const {
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].name == n) return static_cast<int>(i);
  }
  return -1;
}

void Pose::setRest() {
  local.fill(PartPose{});
}

void Pose::compose() {
  if (!rig) return;
  // Read from right to left: the pivot goes to the origin, the part is scaled and turned there,
  // then moved back with its offset. The pivot itself ends at pivot + offset.
  auto about = [](const PartPose& p, glm::vec3 pivot) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), p.offset + pivot);
    m = m * glm::mat4_cast(p.rotation);
    if (p.scale != 1.0f) m = glm::scale(m, glm::vec3(p.scale));
    return glm::translate(m, -pivot);
  };
  const size_t n = rig->parts.size();
  // The body must be first, since each other part is multiplied by its matrix; that is how the
  // head and legs follow a fall. The rig needs at least one part.
  model[0] = about(local[0], rig->parts[0].pivot);
  for (size_t i = 1; i < n; ++i) model[i] = model[0] * about(local[i], rig->parts[i].pivot);
}

const Rig& uiRig() {
  static const Rig rig{"ui", {{"rect", {0.0f, 0.0f, 0.0f}}}};
  return rig;
}

const Rig* findRig(std::string_view name) {
  if (name == "deer") return &deerRig();
  if (name == "human") return &humanRig();
  if (name == "ui") return &uiRig();
  return nullptr;
}

const Rig* rigForMesh(std::string_view mesh) {
  if (mesh == "deer") return &deerRig();
  if (mesh == "civilian" || mesh == "hunter_sniper") return &humanRig();
  return nullptr;
}

// Each name must be known to findRig(), whose result is used unchecked in the searches over all
// rigs. The order decides which rig wins for a clip name that several share.
const std::vector<std::string>& rigNames() {
  static const std::vector<std::string> names = {"deer", "human", "ui"};
  return names;
}

// What is neither the deer nor the interface rig gets the human clips, so a new rig needs a branch
// of its own here.
const std::vector<Clip>& clipsOf(const Rig& rig) {
  if (&rig == &deerRig()) return deerClips();
  if (&rig == &uiRig()) return uiClips();
  return humanClips();
}

const Clip* clipOfAnyRig(std::string_view name) {
  for (const std::string& r : rigNames()) {
    if (const Clip* c = findClip(*findRig(r), name)) return c;
  }
  return nullptr;
}

const Clip* findClip(const Rig& rig, std::string_view name) {
  for (const Clip& c : clipsOf(rig)) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

void sampleClip(const Clip& clip, double time, Pose& out) {
  double t = time;
  if (clip.wrap == WrapMode::Loop) {
    // fmod keeps the sign of time, so -0.3 with a length of 1.0 gives -0.3 and then 0.7. A time
    // equal to the length gives 0.
    t = std::fmod(time, clip.length);
    if (t < 0.0) t += clip.length;
  } else {
    // Once and ClampForever are sampled alike: both hold the last pose after the end.
    t = std::fmin(std::fmax(time, 0.0), clip.length);
  }
  // Clips write only the parts they move, so without this a part would keep the turn of whatever
  // was sampled into the pose before.
  out.setRest();
  if (clip.sample) clip.sample(t, out);
}

}  // namespace bf
