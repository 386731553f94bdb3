// Derived copies of sprites that UI effects draw with: a greyscale copy and a white alpha mask.
#pragma once

#include "platform/engine/Texture2D.h"

namespace scrap::effect_textures {

/// A greyscale copy of source (luminance in rgb, same alpha), or null when source is already
/// grey (the built-in shapes, the glyph atlas) or null. Made once per source and version.
const Texture2D* Greyscale(const Texture2D* source);
/// A copy of source with white rgb and its alpha (the shape to shine inside), or source itself
/// when it is already white. Null for a null source.
const Texture2D* AlphaMask(const Texture2D* source);
/// Luminance weights used for desaturation (Rec. 601).
inline float Luminance(float r, float g, float b) {
  return 0.299f * r + 0.587f * g + 0.114f * b;
}

}  // namespace scrap::effect_textures
