// Procedural meshes (box, cylinder, sphere, capsule, plane, quad) and how content names them.
#pragma once

#include <memory>
#include <string_view>

#include "platform/engine/ContentReader.h"
#include "platform/engine/MeshData.h"

namespace scrap {

/// Builders for the standard shapes, centred on the origin with outward normals and uvs. Sizes
/// follow the usual editor primitives: a unit cube, a cylinder and capsule of radius 0.5 and
/// height 2 along y, a sphere of radius 0.5, a 10 × 10 plane facing +y, a unit quad facing −z.
namespace primitives {
void Box(MeshData& out, const Vector3& size = Vector3(1));
void Cylinder(MeshData& out, float radius = 0.5f, float height = 2.0f, int segments = 24);
void Sphere(MeshData& out, float radius = 0.5f, int rings = 12, int segments = 24);
void Capsule(MeshData& out, float radius = 0.5f, float height = 2.0f, int rings = 6,
             int segments = 24);
void Plane(MeshData& out, float size = 10.0f, int subdivisions = 10);
void Quad(MeshData& out, float size = 1.0f);

/// The shared mesh of a shape by name ("Box" or "Cube", "Cylinder", "Sphere", "Capsule",
/// "Plane", "Quad"); null for an unknown name. Shared meshes are not meant to be edited.
std::shared_ptr<MeshData> Shared(std::string_view name);

/// The mesh to draw for mesh when it covers screenFraction of the view's height: a coarser
/// copy of a shared round shape (sphere, capsule, cylinder) when it is small on screen, else
/// mesh itself. Level 0 is the full mesh, 1 and 2 coarser ones.
const MeshData* LevelOfDetail(const MeshData* mesh, float screenFraction);
}  // namespace primitives

/// Fields naming a mesh: a shape name ("Sphere"), an inline object with "positions", "indices"
/// and optional "normals" / "uvs" / "colors", or null. The game builds other meshes in code.
template <>
struct ContentValue<std::shared_ptr<MeshData>> {
  static void Parse(ContentReader& r, const nlohmann::json& v, std::shared_ptr<MeshData>& out);
};

}  // namespace scrap
