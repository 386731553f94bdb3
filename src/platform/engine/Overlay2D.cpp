/*
 * Appends quads as four vertices and six indices, extending the last draw command where possible.
 */
#include "platform/engine/Overlay2D.h"

namespace scrap {

void Overlay2D::AddQuad(const Vector2& min, const Vector2& max, const Vector2& uvMin,
                        const Vector2& uvMax, const Color& color, const Texture2D* texture) {
  uint32_t base = static_cast<uint32_t>(vertices.size());
  // uvMax.y goes to the bottom edge, so v runs downwards while y runs up.
  vertices.push_back({{min.x, min.y}, {uvMin.x, uvMax.y}, color});
  vertices.push_back({{max.x, min.y}, {uvMax.x, uvMax.y}, color});
  vertices.push_back({{max.x, max.y}, {uvMax.x, uvMin.y}, color});
  vertices.push_back({{min.x, max.y}, {uvMin.x, uvMin.y}, color});
  // A clipped command is not extended, because the new quad would inherit its clip rectangle.
  if (commands.empty() || commands.back().texture != texture || commands.back().clip) {
    commands.push_back({texture, static_cast<uint32_t>(indices.size()), 0, false, Vector4(0)});
  }
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
  commands.back().indexCount += 6;
}

}  // namespace scrap
