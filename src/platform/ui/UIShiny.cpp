/*
 * Draws a moving highlight over an Image as up to three vertical strips: fade in, core and fade
 * out. Update advances a timer, Location turns it into sweep progress, Band turns that into a
 * place on the rectangle, and AfterEmit adds the quads after the graphic's own.
 */
#include "platform/ui/UIShiny.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/Time.h"
#include "platform/ui/EffectTextures.h"
#include "platform/ui/Image.h"
#include "platform/ui/OverlayWriter.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(UIShiny);

void UIShiny::Load(ContentReader& reader) {
  reader.Read("width", width);
  reader.Read("softness", softness);
  reader.Read("brightness", brightness);
  reader.Read("duration", duration);
  reader.Read("loopDelay", loopDelay);
  if (duration < 0 || loopDelay < 0 || width < 0) {
    reader.Fail("width, duration and loopDelay must not be negative");
  }
}

void UIShiny::OnEnable() {
  elapsed_ = 0.0f;
}

void UIShiny::Update() {
  // The fields are public and can turn negative after Load, hence the clamping.
  float cycle = std::max(duration, 0.0f) + std::max(loopDelay, 0.0f);
  elapsed_ += Time::UnscaledDeltaTime();
  // The remainder is kept so the rhythm does not drift: with a cycle of 3 s, 3.1 becomes 0.1.
  if (cycle > 0.0f && elapsed_ >= cycle) elapsed_ = std::fmod(elapsed_, cycle);
}

float UIShiny::Location() const {
  if (duration <= 0.0f) return elapsed_ <= 0.0f ? 0.0f : -1.0f;
  return elapsed_ <= duration ? elapsed_ / duration : -1.0f;
}

bool UIShiny::Band(const UiRect& rect, float& center, float& halfWidth) const {
  float t = Location();
  if (t < 0.0f || rect.size.x <= 0.0f) return false;
  halfWidth = 0.5f * math::Clamp01(width) * rect.size.x;
  if (halfWidth <= 0.0f) return false;
  // From fully left of the image to fully right of it.
  center = rect.min.x - halfWidth + t * (rect.size.x + 2.0f * halfWidth);
  return true;
}

void UIShiny::AfterEmit(OverlayWriter& out, Graphic& graphic, const UiRect& rect, float alpha,
                        const EmittedRange&) {
  auto* image = dynamic_cast<Image*>(&graphic);
  float peak = math::Clamp01(brightness) * alpha;
  float center = 0, half = 0;
  if (!image || peak <= 0.0f || rect.size.y <= 0.0f || !Band(rect, center, half)) return;
  const Texture2D* mask = effect_textures::AlphaMask(image->sprite.Get());
  // At softness 1 the core is 0, so the middle strip has no width and is skipped below.
  float core = half * (1.0f - math::Clamp01(softness));
  const float xs[4] = {center - half, center - core, center + core, center + half};
  const float as[4] = {0.0f, peak, peak, 0.0f};
  float lo = rect.min.x, hi = rect.Max().x, y0 = rect.min.y, y1 = rect.Max().y;
  auto uvAt = [&](float x, float y) {
    return Vector2((x - rect.min.x) / rect.size.x, 1.0f - (y - rect.min.y) / rect.size.y);
  };
  for (int s = 0; s < 3; ++s) {
    // Strips are clipped to the rectangle, so the band never spills past the image's sides.
    float x0 = std::max(xs[s], lo), x1 = std::min(xs[s + 1], hi);
    if (x1 <= x0) continue;
    float span = xs[s + 1] - xs[s];
    auto alphaAt = [&](float x) {
      // Alpha is read from the unclipped strip, so clipping leaves the gradient unchanged. A
      // fade-in from -7.5 to 5 cut at 0 starts at 0.6 of the peak.
      return span > 0.0f ? as[s] + (as[s + 1] - as[s]) * (x - xs[s]) / span : as[s];
    };
    Color c0(1, 1, 1, alphaAt(x0)), c1(1, 1, 1, alphaAt(x1));
    out.Quad(mask, out.Vertex({x0, y0}, uvAt(x0, y0), c0), out.Vertex({x0, y1}, uvAt(x0, y1), c0),
             out.Vertex({x1, y1}, uvAt(x1, y1), c1), out.Vertex({x1, y0}, uvAt(x1, y0), c1));
  }
}

}  // namespace scrap
