/*
 * Keeps enabled drawables in their engine's liveDrawables, hands that list out in scene order, and
 * registers the render components' fields and checks. Enabling and disabling edit the list and
 * move liveDrawablesChanges. DrawOrder::of compares that counter and the hierarchy's structure
 * epoch with the values it last saw, and sorts again when either differs.
 */
#include <algorithm>

#include "platform/scene/engine.h"
#include "platform/drawables/mesh.h"
#include "platform/scene/registry.h"
#include "platform/drawables/drawables.h"

namespace bf {

// Covers a drawable destroyed while still listed, which would leave a dangling pointer in the
// list. The engine must still exist then; after an onDisable this does nothing.
Drawable::~Drawable() {
  unlist();
}

void Drawable::onEnable() {
  // A repeated enable must not list the drawable twice, or DrawOrder would return it twice.
  if (listedIn_) return;
  listedIn_ = &engine();
  listedIn_->liveDrawables.push_back(this);
  // A counter, not the list's size, marks the change: one drawable leaving and another arriving
  // keeps the size but must still cause a new sort.
  ++listedIn_->liveDrawablesChanges;
}

void Drawable::onDisable() {
  unlist();
}

void Drawable::unlist() {
  if (!listedIn_) return;
  std::erase(listedIn_->liveDrawables, static_cast<Component*>(this));
  ++listedIn_->liveDrawablesChanges;
  listedIn_ = nullptr;
}

namespace {

// Where a component stands in scene order: its object's indices among siblings from the root
// down, then its place on the object. An ancestor's path is a prefix of its descendants', so it
// comes first.
struct SceneOrder {
  // The third child of the second root has the path {1, 2}, which sorts after {1} and before {1,
  // 3}.
  std::vector<uint32_t> path;
  uint32_t component = 0;
  bool operator<(const SceneOrder& o) const {
    if (path != o.path)
      return std::lexicographical_compare(path.begin(), path.end(), o.path.begin(), o.path.end());
    // Equal paths mean the same object, so the place on the object decides.
    return component < o.component;
  }
};

template <class List, class T>
uint32_t indexIn(const List& list, const T* item) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == item) return static_cast<uint32_t>(i);
  }
  // An item that is not in the list gets the list's size and so sorts after the items that are.
  return static_cast<uint32_t>(list.size());
}

SceneOrder sceneOrderOf(const Engine& engine, const Component& c) {
  SceneOrder key;
  key.component = indexIn(c.object().components(), &c);
  for (const GameObject* o = &c.object(); o; o = o->parent()) {
    key.path.push_back(o->parent() ? indexIn(o->parent()->children(), o)
                                   : indexIn(engine.roots(), o));
  }
  // The climb collected indices from the object up to its root; comparison needs the root's index
  // first.
  std::reverse(key.path.begin(), key.path.end());
  return key;
}

}  // namespace

// The reference is to a member that the next re-sort overwrites, so callers should not keep it
// across changes to the scene.
const std::vector<const Drawable*>& DrawOrder::of(const Engine& engine) {
  // Drawables come and go through the list; objects change places only through a hierarchy
  // change, which moves the structure epoch.
  if (engine_ == &engine && changes_ == engine.liveDrawablesChanges &&
      epoch_ == GameObject::structureEpoch())
    return ordered_;
  engine_ = &engine;
  changes_ = engine.liveDrawablesChanges;
  epoch_ = GameObject::structureEpoch();
  // Keys are built once per drawable before sorting, because each takes a linear search among
  // siblings at every level up to the root.
  std::vector<std::pair<SceneOrder, const Drawable*>> keyed;
  keyed.reserve(engine.liveDrawables.size());
  // The downcast relies on the list holding nothing but Drawables, which is what onEnable puts
  // there.
  for (Component* c : engine.liveDrawables)
    keyed.push_back({sceneOrderOf(engine, *c), static_cast<const Drawable*>(c)});
  std::sort(keyed.begin(), keyed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  ordered_.clear();
  for (const auto& [key, d] : keyed) ordered_.push_back(d);
  return ordered_;
}

namespace {

std::string unknownMesh(const gfx::MeshLibrary& meshes, const std::string& name) {
  std::string known;
  for (const std::string& n : meshes.names()) known += (known.empty() ? "" : ", ") + n;
  return "\"" + name + "\" is not one of the game's meshes (" + known + ")";
}

}  // namespace

void registerRenderTypes(Registry& registry) {
  auto mesh = registry.component<MeshRenderer>("MeshRenderer")
                  .field("mesh", &MeshRenderer::mesh)
                  .field("color", &MeshRenderer::color);
  // The meshes of the registry the types are in: a component may be checked before it is on an
  // engine.
  const gfx::MeshLibrary& meshes = registry.library<gfx::MeshLibrary>();
  // A check returns an empty string for a valid component and the message otherwise. It holds the
  // library by reference, so the library must outlive the registered types. A MeshRenderer may
  // leave its mesh empty.
  mesh.info().validate = [&meshes](const Component& c) {
    const auto& m = static_cast<const MeshRenderer&>(c).mesh;
    return m.empty() || meshes.has(m) ? std::string() : "mesh: " + unknownMesh(meshes, m);
  };
  registry.component<Terrain>("Terrain")
      .field("seed", &Terrain::seed)
      .field("size", &Terrain::size)
      .field("resolution", &Terrain::resolution)
      .field("heightScale", &Terrain::heightScale)
      .field("noiseScale", &Terrain::noiseScale)
      .field("rimHeight", &Terrain::rimHeight)
      .field("flatCenter", &Terrain::flatCenter)
      .field("flatRadius", &Terrain::flatRadius)
      .field("waterLevel", &Terrain::waterLevel)
      .field("lakeCenter", &Terrain::lakeCenter)
      .field("lakeRadius", &Terrain::lakeRadius)
      .field("grassColor", &Terrain::grassColor)
      .field("dryColor", &Terrain::dryColor)
      .field("heatherColor", &Terrain::heatherColor)
      .field("rockColor", &Terrain::rockColor)
      .field("snowColor", &Terrain::snowColor)
      .field("snowLine", &Terrain::snowLine)
      .field("snowCover", &Terrain::snowCover)
      .field("waterColor", &Terrain::waterColor);
  auto scatter = registry.component<PropScatter>("PropScatter");
  scatter.field("kind", &PropScatter::kind)
      .field("count", &PropScatter::count)
      .field("seed", &PropScatter::seed)
      .field("layout", &PropScatter::layout)
      .field("center", &PropScatter::center)
      .field("radius", &PropScatter::radius)
      .field("innerRadius", &PropScatter::innerRadius)
      .field("clearFrom", &PropScatter::clearFrom)
      .field("clearCenter", &PropScatter::clearCenter)
      .field("clearRadius", &PropScatter::clearRadius)
      .field("lineStart", &PropScatter::lineStart)
      .field("lineEnd", &PropScatter::lineEnd)
      .field("minScale", &PropScatter::minScale)
      .field("maxScale", &PropScatter::maxScale)
      .field("color", &PropScatter::color)
      .field("maxSlope", &PropScatter::maxSlope);
  scatter.info().validate = [&meshes](const Component& c) {
    const auto& p = static_cast<const PropScatter&>(c);
    // Unlike MeshRenderer's mesh, an empty kind gets no exemption and is looked up like other
    // names.
    if (!meshes.has(p.kind)) return "kind: " + unknownMesh(meshes, p.kind);
    if (p.layout != "random" && p.layout != "line")
      return "layout: \"" + p.layout + "\" is neither random nor line";
    // Equal scales pass and give one fixed size; 0.8 to 1.2 passes, while a minimum of 0 or 1.2 to
    // 0.8 is refused.
    if (p.minScale <= 0.0f || p.maxScale < p.minScale)
      return std::string("minScale and maxScale: need 0 < minScale <= maxScale");
    return std::string();
  };
  registry.component<SunLight>("SunLight")
      .field("direction", &SunLight::direction)
      .field("color", &SunLight::color)
      .field("ambientColor", &SunLight::ambientColor)
      .field("fogColor", &SunLight::fogColor)
      .field("fogDensity", &SunLight::fogDensity)
      .field("fogStart", &SunLight::fogStart)
      .field("fogEnd", &SunLight::fogEnd)
      .field("skyTop", &SunLight::skyTop)
      .field("skyHorizon", &SunLight::skyHorizon)
      .field("sunSize", &SunLight::sunSize)
      .field("sunColor", &SunLight::sunColor)
      .field("stars", &SunLight::stars)
      .field("clouds", &SunLight::clouds)
      .field("cloudColor", &SunLight::cloudColor)
      .field("weather", &SunLight::weather)
      .field("weatherAmount", &SunLight::weatherAmount);
}

}  // namespace bf
