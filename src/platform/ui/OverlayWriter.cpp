/*
 * Builds the overlay's vertices, indices and draw commands. Triangle and Quad both call Begin
 * first, which extends the last command or opens a new one, then append their geometry and raise
 * that command's index count. Fewer commands result when neighbours share a clip and a texture.
 */
#include "platform/ui/OverlayWriter.h"

namespace scrap {

// Must run before the indices are added, because a new command records the current index count as
// its start.
void OverlayWriter::Begin(const Texture2D* texture) {
  auto& cmds = overlay_.commands;
  bool sameClip =
      !cmds.empty() && cmds.back().clip == clip_ && (!clip_ || cmds.back().clipRect == clipRect_);
  // A plain run followed by texture A becomes one command with A; a later texture B opens another.
  if (sameClip && (cmds.back().texture == texture || !texture || !cmds.back().texture)) {
    // Untextured vertices ignore the texture, so a plain run takes the next texture on.
    if (texture) cmds.back().texture = texture;
  } else {
    cmds.push_back({texture, static_cast<uint32_t>(overlay_.indices.size()), 0, clip_,
                    clip_ ? clipRect_ : Vector4(0)});
  }
}

void OverlayWriter::Triangle(const Texture2D* texture, const OverlayVertex& a,
                             const OverlayVertex& b, const OverlayVertex& c) {
  Begin(texture);
  // Indices address the whole vertex list, so they are offset by its present size.
  uint32_t base = static_cast<uint32_t>(overlay_.vertices.size());
  bool plain = !texture;
  overlay_.vertices.push_back(plain ? Plain(a) : a);
  overlay_.vertices.push_back(plain ? Plain(b) : b);
  overlay_.vertices.push_back(plain ? Plain(c) : c);
  for (uint32_t i : {0u, 1u, 2u}) overlay_.indices.push_back(base + i);
  overlay_.commands.back().indexCount += 3;
}

void OverlayWriter::Quad(const Texture2D* texture, const OverlayVertex& bl, const OverlayVertex& tl,
                         const OverlayVertex& tr, const OverlayVertex& br) {
  Begin(texture);
  uint32_t base = static_cast<uint32_t>(overlay_.vertices.size());
  bool plain = !texture;
  overlay_.vertices.push_back(plain ? Plain(bl) : bl);
  // Stored around the outline as bl, br, tr, tl, so the two triangles share the bl to tr diagonal.
  overlay_.vertices.push_back(plain ? Plain(br) : br);
  overlay_.vertices.push_back(plain ? Plain(tr) : tr);
  overlay_.vertices.push_back(plain ? Plain(tl) : tl);
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) overlay_.indices.push_back(base + i);
  overlay_.commands.back().indexCount += 6;
}

}  // namespace scrap
