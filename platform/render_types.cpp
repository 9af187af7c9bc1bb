/*
 * Makes the renderer's scene components known to the registry, with the names under which data may
 * set their fields. The scene loader looks up component types and field keys there, so
 * registration has to come before a scene that uses them is built. The two validate functions run
 * later, after the loader has set the fields; an empty string accepts the component and a message
 * refuses the whole document.
 */
#include "platform/gfx/mesh.h"
#include "platform/registry.h"
#include "platform/render.h"

namespace bf {

namespace {

// Lists the known names in the message, so that a misspelling can be corrected from the log alone.
std::string unknownMesh(const std::string& name) {
  std::string known;
  // The separator depends on whether anything is in the list yet, so two names give "deer, pine"
  // with no comma at either end.
  for (const std::string& n : gfx::meshNames()) known += (known.empty() ? "" : ", ") + n;
  return "\"" + name + "\" is not one of the game's meshes (" + known + ")";
}

}  // namespace

void registerRenderTypes(Registry& registry) {
  // The strings are the keys used in scene files; renaming one makes files that still use the old
  // key fail as an unknown field.
  auto mesh = registry.component<MeshRenderer>("MeshRenderer")
                  .field("mesh", &MeshRenderer::mesh)
                  .field("color", &MeshRenderer::color);
  // The loader puts the file, the object's path and the type name before this text, so it need
  // only name the field and the trouble.
  mesh.info().validate = [](const Component& c) {
    // The cast holds because this check is stored with MeshRenderer's own type entry.
    const auto& m = static_cast<const MeshRenderer&>(c).mesh;
    // An empty name passes, so a MeshRenderer may be left without a mesh; || binds tighter than
    // ?:, so both tests choose the empty string.
    return m.empty() || gfx::isMeshName(m) ? std::string() : "mesh: " + unknownMesh(m);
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
  // Kept in a variable because the type's info is needed again below to attach the check.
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
  scatter.info().validate = [](const Component& c) {
    const auto& p = static_cast<const PropScatter&>(c);
    // Unlike MeshRenderer's mesh, an empty kind gets no exemption here and has to pass isMeshName
    // too.
    if (!gfx::isMeshName(p.kind)) return "kind: " + unknownMesh(p.kind);
    if (p.layout != "random" && p.layout != "line")
      return "layout: \"" + p.layout + "\" is neither random nor line";
    // Equal limits are allowed, so 1 and 1 give copies of one size. The message is wrapped in
    // std::string because a lambda without a stated return type needs the same type from each
    // return.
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
