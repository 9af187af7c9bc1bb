#include "platform/registry.h"
#include "platform/render.h"

namespace bf {

void registerRenderTypes(Registry& registry) {
  registry.component<MeshRenderer>("MeshRenderer")
      .field("mesh", &MeshRenderer::mesh)
      .field("color", &MeshRenderer::color);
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
  registry.component<PropScatter>("PropScatter")
      .field("kind", &PropScatter::kind)
      .field("count", &PropScatter::count)
      .field("seed", &PropScatter::seed)
      .field("layout", &PropScatter::layout)
      .field("center", &PropScatter::center)
      .field("radius", &PropScatter::radius)
      .field("innerRadius", &PropScatter::innerRadius)
      .field("clearCenter", &PropScatter::clearCenter)
      .field("clearRadius", &PropScatter::clearRadius)
      .field("lineStart", &PropScatter::lineStart)
      .field("lineEnd", &PropScatter::lineEnd)
      .field("minScale", &PropScatter::minScale)
      .field("maxScale", &PropScatter::maxScale)
      .field("color", &PropScatter::color)
      .field("maxSlope", &PropScatter::maxSlope);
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
      .field("weather", &SunLight::weather)
      .field("weatherAmount", &SunLight::weatherAmount);
}

}  // namespace bf
