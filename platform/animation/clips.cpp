// The engine's rig library, its user-interface rig, and the sampling of poses: a clip is a
// function of time that turns the parts of a rig about their pivots.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/animation/animation.h"
#include "platform/scene/engine.h"
#include "platform/scene/registry.h"

namespace bf {

namespace {

constexpr float kPi = glm::pi<float>();

// --- user-interface elements ---

void uiPulse(double t, Pose& p) {
  // Swells from 1.0 to 1.08 and back over 1.2 seconds: at t = 0.6 the cosine is -1, so the scale
  // is 1 + 0.04 * 2. It starts and ends at 1.0, so the loop has no jump.
  p.local[0].scale = 1.0f + 0.04f * (1.0f - std::cos(static_cast<float>(t / 1.2) * 2.0f * kPi));
}

void uiStill(double, Pose&) {}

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
  // Read the product from right to left: the pivot goes to the origin, the part is scaled and
  // turned there, then it moves back with its offset added. A point at the pivot therefore lands
  // at pivot + offset whatever the rotation or scale.
  auto about = [](const PartPose& p, glm::vec3 pivot) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), p.offset + pivot);
    m = m * glm::mat4_cast(p.rotation);
    if (p.scale != 1.0f) m = glm::scale(m, glm::vec3(p.scale));
    return glm::translate(m, -pivot);
  };
  const size_t n = rig->parts.size();
  model[0] = about(local[0], rig->parts[0].pivot);
  // Parts come after the part they hang from.
  for (size_t i = 1; i < n; ++i) {
    const RigPart& part = rig->parts[i];
    // The parent's matrix must already be the one of this pass, so a parent's index has to be
    // lower than its child's.
    model[i] = model[part.parent] * about(local[i], part.pivot);
  }
}

const Rig& uiRig() {
  static const Rig rig{
      "ui",
      {{"rect", {0.0f, 0.0f, 0.0f}}},
      {{"Pulse", 1.2, WrapMode::Loop, uiPulse}, {"Still", 1.0, WrapMode::Loop, uiStill}}};
  return rig;
}

RigLibrary::RigLibrary() {
  rigs_.push_back(&uiRig());
  names_.push_back(uiRig().name);
}

void RigLibrary::add(Rig rig, std::string_view before) {
  if (find(rig.name)) throw std::logic_error("a second rig named \"" + rig.name + "\"");
  auto at = names_.end();
  if (!before.empty()) {
    at = std::find(names_.begin(), names_.end(), before);
    if (at == names_.end())
      throw std::logic_error("rig \"" + rig.name + "\" is to go before \"" + std::string(before) +
                             "\", which is no rig");
  }
  // Kept as an index because it serves two vectors: rigs_ and names_ must stay in the same order.
  // With no `before` it is the end, so the rig is appended.
  const auto offset = at - names_.begin();
  owned_.push_back(std::make_unique<Rig>(std::move(rig)));
  // The rig lives on the heap, so this pointer and those in meshes_ stay valid when owned_ grows.
  rigs_.insert(rigs_.begin() + offset, owned_.back().get());
  names_.insert(names_.begin() + offset, owned_.back()->name);
}

void RigLibrary::useForMesh(std::string mesh, std::string_view rig) {
  const Rig* r = find(rig);
  if (!r)
    throw std::logic_error("mesh \"" + mesh + "\" is to use rig \"" + std::string(rig) +
                           "\", which is no rig");
  meshes_[std::move(mesh)] = r;
}

const Rig* RigLibrary::find(std::string_view name) const {
  for (const Rig* r : rigs_) {
    if (r->name == name) return r;
  }
  return nullptr;
}

const Rig* RigLibrary::forMesh(std::string_view mesh) const {
  auto it = meshes_.find(mesh);
  return it == meshes_.end() ? nullptr : it->second;
}

// When several rigs have a clip of this name, the first in library order wins, so the `before`
// given to add() can change the result.
const Clip* RigLibrary::clipOfAnyRig(std::string_view name) const {
  for (const Rig* r : rigs_) {
    if (const Clip* c = findClip(*r, name)) return c;
  }
  return nullptr;
}

const RigLibrary& rigsOf(const Component& component) {
  return component.engine().registry().library<RigLibrary>();
}

const std::vector<Clip>& clipsOf(const Rig& rig) {
  return rig.clips;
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
    t = std::fmod(time, clip.length);
    // fmod keeps the sign of the time: -0.3 in a clip of 1.2 gives -0.3, which becomes 0.9.
    if (t < 0.0) t += clip.length;
  } else {
    t = std::fmin(std::fmax(time, 0.0), clip.length);
  }
  // Clears what an earlier sample left, so a clip need only set the parts it moves. Only the local
  // poses are reset here; the model matrices wait for compose().
  out.setRest();
  if (clip.sample) clip.sample(t, out);
}

}  // namespace bf
