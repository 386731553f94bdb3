// Triangle geometry on the CPU: what procedural shapes and the road extrusion produce, and what
// the renderer, the mesh collider and the navigation builder consume.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"

namespace scrap {

/// An indexed triangle list. Bump version after editing so consumers re-upload or rebuild.
class MeshData : public Object {
 public:
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;   // empty or one per position
  std::vector<Vector2> uvs;       // empty or one per position
  std::vector<Color> colors;      // empty or one per position
  std::vector<uint32_t> indices;  // three per triangle, counter-clockwise seen from the front
  // Skinned meshes only: up to four bones per vertex (empty or one per position), the weights
  // summing to 1.
  std::vector<glm::u8vec4> boneIndices;
  std::vector<Vector4> boneWeights;
  uint32_t version = 1;

  int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
  void Clear() {
    positions.clear();
    normals.clear();
    uvs.clear();
    colors.clear();
    indices.clear();
    boneIndices.clear();
    boneWeights.clear();
    ++version;
  }
  /// Smooth vertex normals from the triangles.
  void RecalculateNormals();
  /// Axis-aligned bounds of the positions (min, max); zero for an empty mesh.
  void Bounds(Vector3& min, Vector3& max) const;
};

}  // namespace scrap
