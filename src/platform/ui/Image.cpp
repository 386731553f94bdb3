/*
 * Turns an image's rectangle, sprite and fill settings into textured triangles. Emit picks one of
 * three paths: nine quads at most for a sliced panel, one quad for a whole image, or a triangle
 * list for a partial fill. DrawRect first narrows the rectangle to the sprite's aspect, except for
 * sliced panels. BuildGeometry works in positions alone, and Emit derives the uvs from them
 * afterwards, so a cut image shows part of the sprite instead of squeezing it.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/ui/OverlayWriter.h"
#include "platform/ui/Sprites.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(Image);

void Image::Load(ContentReader& reader) {
  Graphic::Load(reader);
  std::string spriteName;
  if (reader.Read("sprite", spriteName)) {
    // An absent field leaves the sprite unset and the image plain, while a name that finds nothing
    // stops the load with an error.
    sprite = Sprites::Get(spriteName);
    if (!sprite) {
      throw ContentError(reader.Context().file, reader.Where() + "/sprite",
                         "no sprite \"" + spriteName + "\"");
    }
  }
  reader.ReadEnum("imageType", type, {"Simple", "Filled", "Sliced"});
  reader.ReadEnum("fillMethod", fillMethod, {"Horizontal", "Vertical", "Radial360"});
  if (reader.Read("fillOrigin", fillOrigin) && (fillOrigin < 0 || fillOrigin > 3)) {
    reader.Fail("fillOrigin must be 0 to 3");
  }
  reader.Read("fillAmount", fillAmount);
  reader.Read("fillClockwise", fillClockwise);
  reader.Read("preserveAspect", preserveAspect);
  reader.Read("sliceBorder", sliceBorder);
}

UiRect Image::DrawRect(const UiRect& rect) const {
  const Texture2D* tex = sprite.Get();
  // These tests keep both divisions below from meeting a zero height or aspect.
  if (!preserveAspect || !tex || tex->width <= 0 || tex->height <= 0 || rect.size.y <= 0) {
    return rect;
  }
  float aspect = static_cast<float>(tex->width) / static_cast<float>(tex->height);
  Vector2 size = rect.size;
  // The side with room to spare shrinks around the centre. A square sprite in a 200 by 100
  // rectangle at the origin has aspect 1, so the width drops to 100 and x runs from 50 to 150.
  if (size.x / size.y > aspect) {
    size.x = size.y * aspect;
  } else {
    size.y = size.x / aspect;
  }
  return UiRect{rect.Center() - size * 0.5f, size};
}

namespace {
void PushRect(std::vector<Vector2>& out, Vector2 lo, Vector2 hi) {
  out.insert(out.end(),
             {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {lo.x, lo.y}, {hi.x, hi.y}, {hi.x, lo.y}});
}

float Wrap360(float degrees) {
  // fmod keeps the sign of its input, so -90 stays -90 and needs the extra turn to become 270.
  float w = std::fmod(degrees, 360.0f);
  return w < 0 ? w + 360.0f : w;
}

// Where a ray from the centre at this angle leaves the rectangle.
Vector2 EdgePoint(const Vector2& center, const Vector2& half, float degrees) {
  float a = degrees * math::kDeg2Rad;
  Vector2 d{std::cos(a), std::sin(a)};
  // Distance along the ray to the vertical edges, and below it to the horizontal ones; the nearer
  // is where the ray leaves. A ray almost parallel to an edge gets a huge distance instead of a
  // division by zero.
  float tx = std::fabs(d.x) > 1e-6f ? half.x / std::fabs(d.x) : 1e30f;
  float ty = std::fabs(d.y) > 1e-6f ? half.y / std::fabs(d.y) : 1e30f;
  return center + d * std::min(tx, ty);
}
}  // namespace

void Image::BuildGeometry(const UiRect& rect, std::vector<Vector2>& out) const {
  UiRect r = DrawRect(rect);
  Vector2 lo = r.min, hi = r.Max();
  float fill = math::Clamp01(fillAmount);
  // Sliced images also count as one whole rectangle here.
  if (type != ImageType::Filled || fill >= 1.0f) {
    PushRect(out, lo, hi);
    return;
  }
  if (fill <= 0.0f) return;
  switch (fillMethod) {
    case FillMethod::Horizontal:
      // Origin 1 pins the far edge. With x from 0 to 200 and a fill of 0.25, it covers 150 to 200,
      // otherwise 0 to 50.
      if (fillOrigin == 1) {
        PushRect(out, {hi.x - r.size.x * fill, lo.y}, hi);
      } else {
        PushRect(out, lo, {lo.x + r.size.x * fill, hi.y});
      }
      return;
    case FillMethod::Vertical:
      if (fillOrigin == 1) {
        PushRect(out, {lo.x, hi.y - r.size.y * fill}, hi);
      } else {
        PushRect(out, lo, {hi.x, lo.y + r.size.y * fill});
      }
      return;
    case FillMethod::Radial360: {
      // Start angles indexed by fillOrigin, counted counter-clockwise from the right, which is why
      // a clockwise fill takes a negative direction.
      static constexpr float kStart[] = {-90.0f, 0.0f, 90.0f, 180.0f};
      float start = kStart[std::clamp(fillOrigin, 0, 3)];
      float dir = fillClockwise ? -1.0f : 1.0f;
      float sweep = fill * 360.0f;
      Vector2 c = r.Center(), half = r.size * 0.5f;
      // Angle of the upper right corner; the other three follow from it by mirroring.
      float corner = std::atan2(half.y, half.x) * math::kRad2Deg;
      // The fan needs every rectangle corner the sweep passes, in sweep order.
      float progress[4];
      int n = 0;
      for (float phi : {corner, 180.0f - corner, corner - 180.0f, -corner}) {
        // Degrees travelled from the start before the sweep meets this corner. For a square filled
        // clockwise from the bottom by 0.5, the sweep is 180 and the corners lie at 225, 135, 45
        // and 315, so 135 and 45 are kept and then sorted.
        float p = Wrap360(dir * (phi - start));
        if (p > 0.0f && p < sweep) progress[n++] = p;
      }
      for (int i = 1; i < n; ++i) {  // at most four: insertion sort
        for (int k = i; k > 0 && progress[k - 1] > progress[k]; --k)
          std::swap(progress[k - 1], progress[k]);
      }
      Vector2 prev = EdgePoint(c, half, start);
      // The extra round closes the fan at the end of the sweep, so n corners give n + 1 triangles.
      // Without the corners, a triangle would cut straight across them.
      for (int i = 0; i <= n; ++i) {
        float p = i < n ? progress[i] : sweep;
        Vector2 next = EdgePoint(c, half, start + dir * p);
        out.insert(out.end(), {c, prev, next});
        prev = next;
      }
      return;
    }
  }
}

void Image::Emit(OverlayWriter& out, const UiRect& rect, float alpha) {
  Color c = color;
  c.a *= alpha;
  // Past this point both sides are positive, which the divisions in uv rely on.
  if (c.a <= 0.0f || rect.size.x <= 0.0f || rect.size.y <= 0.0f) return;
  const Texture2D* tex = sprite.Get();
  UiRect r = DrawRect(rect);
  auto uv = [&](const Vector2& p) {
    // v is flipped: the bottom of the rectangle gets 1 and the top 0.
    return Vector2((p.x - r.min.x) / r.size.x, 1.0f - (p.y - r.min.y) / r.size.y);
  };
  // Without a usable sprite a sliced image falls through to the single quad below. Slicing takes
  // the full rect, so preserveAspect has no effect on it.
  if (type == ImageType::Sliced && tex && tex->width > 0 && tex->height > 0) {
    EmitSliced(out, rect, c);
    return;
  }
  if (type != ImageType::Filled || fillAmount >= 1.0f) {
    Vector2 lo = r.min, hi = r.Max();
    out.Quad(tex, out.Vertex(lo, {0, 1}, c), out.Vertex({lo.x, hi.y}, {0, 0}, c),
             out.Vertex(hi, {1, 0}, c), out.Vertex({hi.x, lo.y}, {1, 1}, c));
    return;
  }
  // BuildGeometry appends, so the previous triangles must go first; the member buffer keeps its
  // capacity between calls. It takes rect rather than r because it calls DrawRect itself.
  scratch_.clear();
  BuildGeometry(rect, scratch_);
  for (size_t i = 0; i + 2 < scratch_.size(); i += 3) {
    out.Triangle(tex, out.Vertex(scratch_[i], uv(scratch_[i]), c),
                 out.Vertex(scratch_[i + 1], uv(scratch_[i + 1]), c),
                 out.Vertex(scratch_[i + 2], uv(scratch_[i + 2]), c));
  }
}

void Image::EmitSliced(OverlayWriter& out, const UiRect& rect, const Color& c) const {
  // Emit has already checked that the sprite exists and has a positive size.
  const Texture2D* tex = sprite.Get();
  Vector2 texSize(static_cast<float>(tex->width), static_cast<float>(tex->height));
  Vector2 lo{sliceBorder.x, sliceBorder.y}, hi{sliceBorder.z, sliceBorder.w};
  // Borders wider than the rectangle shrink in proportion.
  for (int axis = 0; axis < 2; ++axis) {
    float sum = lo[axis] + hi[axis];
    // Borders of 30 and 30 in a width of 40 scale by 2/3 to 20 each, leaving the middle no width.
    if (sum > rect.size[axis] && sum > 0) {
      float k = rect.size[axis] / sum;
      lo[axis] *= k;
      hi[axis] *= k;
    }
  }
  float xs[4] = {rect.min.x, rect.min.x + lo.x, rect.Max().x - hi.x, rect.Max().x};
  float ys[4] = {rect.min.y, rect.min.y + lo.y, rect.Max().y - hi.y, rect.Max().y};
  // The uvs use the unshrunk borders, so a squeezed border still shows all of its pixels. A left
  // border of 16 in a 64 pixel texture ends at u 0.25.
  float us[4] = {0, sliceBorder.x / texSize.x, 1 - sliceBorder.z / texSize.x, 1};
  float vs[4] = {1, 1 - sliceBorder.y / texSize.y, sliceBorder.w / texSize.y,
                 0};  // rows from the top
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      // A zero border or a middle squeezed away leaves an empty cell, which needs no quad.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      out.Quad(tex, out.Vertex({xs[i], ys[j]}, {us[i], vs[j]}, c),
               out.Vertex({xs[i], ys[j + 1]}, {us[i], vs[j + 1]}, c),
               out.Vertex({xs[i + 1], ys[j + 1]}, {us[i + 1], vs[j + 1]}, c),
               out.Vertex({xs[i + 1], ys[j]}, {us[i + 1], vs[j]}, c));
    }
  }
}

}  // namespace scrap
