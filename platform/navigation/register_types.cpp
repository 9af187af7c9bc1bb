// Scene names of the navigation components and their fields.
#include "platform/navigation/navigation.h"
#include "platform/scene/registry.h"

namespace bf {

namespace {

// A bake setting as a field of the surface.
template <class M>
void setting(TypeBuilder<NavMeshSurface>& b, const char* name, M NavBakeSettings::*member) {
  // The settings sit one level down in the surface, so a pair of accessors reaches them through
  // the captured member pointer. M is deduced from that pointer, which lets the float settings and
  // the int ones (vertsPerPoly, tileSize) share this helper.
  b.property<M>(
      name, [member](const NavMeshSurface& s) { return s.settings.*member; },
      [member](NavMeshSurface& s, const M& v) { s.settings.*member = v; });
}

}  // namespace

void registerNavigationTypes(Registry& registry) {
  auto surface = registry.component<NavMeshSurface>("NavMeshSurface");
  // Read only while no mesh is held: once one is loaded, a new name here does not replace it.
  surface.field("bakedFile", &NavMeshSurface::bakedFile);
  // These values enter the hash that enabling compares with the baked file's. A file baked with
  // cellSize 0.4 on a surface that says 0.3 is refused as stale, so a setting left out of this
  // list would stay at its default and refuse bakes made with another value.
  setting(surface, "cellSize", &NavBakeSettings::cellSize);
  setting(surface, "cellHeight", &NavBakeSettings::cellHeight);
  setting(surface, "agentRadius", &NavBakeSettings::agentRadius);
  setting(surface, "agentHeight", &NavBakeSettings::agentHeight);
  setting(surface, "agentMaxClimb", &NavBakeSettings::agentMaxClimb);
  setting(surface, "agentMaxSlope", &NavBakeSettings::agentMaxSlope);
  setting(surface, "regionMinSize", &NavBakeSettings::regionMinSize);
  setting(surface, "regionMergeSize", &NavBakeSettings::regionMergeSize);
  setting(surface, "edgeMaxLen", &NavBakeSettings::edgeMaxLen);
  setting(surface, "edgeMaxError", &NavBakeSettings::edgeMaxError);
  setting(surface, "vertsPerPoly", &NavBakeSettings::vertsPerPoly);
  setting(surface, "detailSampleDist", &NavBakeSettings::detailSampleDist);
  setting(surface, "detailSampleMaxError", &NavBakeSettings::detailSampleMaxError);
  setting(surface, "tileSize", &NavBakeSettings::tileSize);
  // Getter only. It turns true as soon as a preload succeeds, before the surface is enabled, and
  // disabling does not clear it.
  surface.property<bool>("loaded", [](const NavMeshSurface& s) { return s.loaded(); });

  // Plain fields are read again at each navigation step, so a write takes hold at the next one.
  // Writing destination goes through SetDestination and drops its result; once the request is
  // accepted, reading it gives the snapped point on the ground, not the value written.
  registry.component<NavAgent>("NavAgent")
      .field("speed", &NavAgent::speed)
      .field("acceleration", &NavAgent::acceleration)
      .field("angularSpeed", &NavAgent::angularSpeed)
      .field("stoppingDistance", &NavAgent::stoppingDistance)
      .field("radius", &NavAgent::radius)
      .field("height", &NavAgent::height)
      .field("baseOffset", &NavAgent::baseOffset)
      .field("autoBraking", &NavAgent::autoBraking)
      .field("avoidance", &NavAgent::avoidance)
      .field("updateRotation", &NavAgent::updateRotation)
      .field("isStopped", &NavAgent::isStopped)
      .property<glm::vec3>(
          "destination", [](const NavAgent& a) { return a.destination(); },
          [](NavAgent& a, const glm::vec3& p) { a.SetDestination(p); })
      .property<bool>("pathPending", [](const NavAgent& a) { return a.pathPending(); })
      .property<bool>("hasPath", [](const NavAgent& a) { return a.hasPath(); })
      .property<bool>("isOnNavMesh", [](const NavAgent& a) { return a.isOnNavMesh(); })
      .property<float>("remainingDistance", [](const NavAgent& a) { return a.remainingDistance(); })
      .property<glm::vec3>("velocity", [](const NavAgent& a) { return a.velocity(); })
      .op("SetDestination", &NavAgent::SetDestination)
      .op("ResetPath", &NavAgent::ResetPath)
      .op("Warp", &NavAgent::Warp);
}

}  // namespace bf
