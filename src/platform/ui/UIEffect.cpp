#include "platform/ui/UIEffect.h"

#include <algorithm>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/Overlay2D.h"
#include "platform/ui/EffectTextures.h"
#include "platform/ui/Image.h"
#include "platform/ui/OverlayWriter.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(UIEffect);

void UIEffect::Load(ContentReader& reader) {
  reader.Read("effectFactor", effectFactor);
  reader.Read("desaturation", desaturation);
  reader.Read("darkness", darkness);
}

Color UIEffect::Apply(const Color& c) const {
  float f = math::Clamp01(effectFactor);
  float grey = f * math::Clamp01(desaturation);
  float keep = 1.0f - f * math::Clamp01(darkness);
  float l = effect_textures::Luminance(c.r, c.g, c.b);
  return Color((c.r + (l - c.r) * grey) * keep, (c.g + (l - c.g) * grey) * keep,
               (c.b + (l - c.b) * grey) * keep, c.a);
}

void UIEffect::AfterEmit(OverlayWriter& out, Graphic& graphic, const UiRect&, float,
                         const EmittedRange& range) {
  if (effectFactor <= 0.0f) return;
  Overlay2D& overlay = out.Target();
  for (size_t i = range.firstVertex; i < overlay.vertices.size(); ++i) {
    overlay.vertices[i].color = Apply(overlay.vertices[i].color);
  }
  float grey = math::Clamp01(effectFactor) * math::Clamp01(desaturation);
  // Only sprites can carry colour of their own (glyphs are white masks).
  if (grey <= 0.0f || !dynamic_cast<Image*>(&graphic)) return;
  // Vertex colours cannot grey a coloured texture; repeat its triangles with a greyscale copy
  // of the sprite on top at the grey amount, which mixes the two exactly for opaque pixels.
  size_t indexEnd = overlay.indices.size();
  size_t commandEnd = overlay.commands.size();
  for (size_t k = 0; k < commandEnd; ++k) {
    OverlayCommand cmd = overlay.commands[k];  // copied: Triangle below appends commands
    size_t lo = std::max<size_t>(cmd.firstIndex, range.firstIndex);
    size_t hi = std::min<size_t>(cmd.firstIndex + cmd.indexCount, indexEnd);
    if (lo >= hi) continue;
    const Texture2D* greyTex = effect_textures::Greyscale(cmd.texture);
    if (!greyTex) continue;
    for (size_t i = lo; i + 2 < hi; i += 3) {
      if (overlay.vertices[overlay.indices[i]].uv.x < kUntexturedUv * 0.5f) continue;  // plain
      OverlayVertex v[3];
      for (int j = 0; j < 3; ++j) {
        v[j] = overlay.vertices[overlay.indices[i + static_cast<size_t>(j)]];
        v[j].color.a *= grey;
      }
      out.Triangle(greyTex, v[0], v[1], v[2]);
    }
  }
}

}  // namespace scrap
