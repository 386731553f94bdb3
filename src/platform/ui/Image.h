// A coloured, optionally textured rectangle, with the filled modes used for bars and cooldowns.
#pragma once

#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Texture2D.h"
#include "platform/ui/Graphic.h"

namespace scrap {

/// Whether the image shows whole, cut by its fill amount, or as a nine-slice panel.
enum class ImageType : uint8_t { Simple, Filled, Sliced };
/// How a filled image is cut.
enum class FillMethod : uint8_t { Horizontal, Vertical, Radial360 };

/// An image (content field "imageType" for type, since "type" names the component). fillOrigin:
/// Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0 bottom, 1 right, 2 top, 3
/// left.
class Image : public Graphic {
 public:
  void Load(ContentReader& reader) override;
  void Emit(OverlayWriter& out, const UiRect& rect, float alpha) override;

  /// The texture drawn (none: plain colour). Textures belong to whoever made them.
  Ref<Texture2D> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  float fillAmount = 1.0f;
  bool fillClockwise = true;
  /// Keeps the sprite's aspect inside the rectangle.
  bool preserveAspect = false;
  /// Sliced: the sprite's border in texture pixels (left, bottom, right, top), drawn at that
  /// many reference units while the middle stretches (shrunk to fit a smaller rectangle).
  Vector4 sliceBorder{0.0f};

  /// The triangles (three points each, in the rectangle's space) that the image covers.
  void BuildGeometry(const UiRect& rect, std::vector<Vector2>& triangles) const;

 private:
  UiRect DrawRect(const UiRect& rect) const;
  void EmitSliced(OverlayWriter& out, const UiRect& rect, const Color& color) const;
  std::vector<Vector2> scratch_;
};

}  // namespace scrap
