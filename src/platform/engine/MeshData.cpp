/*
 * Rebuilds smooth vertex normals from the triangle list and measures the box around the positions.
 */
#include "platform/engine/MeshData.h"

namespace scrap {

void MeshData::RecalculateNormals() {
  normals.assign(positions.size(), Vector3(0));
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const Vector3& a = positions[indices[i]];
    const Vector3& b = positions[indices[i + 1]];
    const Vector3& c = positions[indices[i + 2]];
    // The cross product is left unnormalized: its length is twice the triangle's area, so larger
    // triangles weigh more in a shared vertex normal.
    Vector3 n = glm::cross(b - a, c - a);
    normals[indices[i]] += n;
    normals[indices[i + 1]] += n;
    normals[indices[i + 2]] += n;
  }
  for (Vector3& n : normals) n = math::SafeNormalize(n);
  ++version;
}

void MeshData::Bounds(Vector3& min, Vector3& max) const {
  if (positions.empty()) {
    min = max = Vector3(0);
    return;
  }
  min = max = positions[0];
  for (const Vector3& p : positions) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
}

}  // namespace scrap
