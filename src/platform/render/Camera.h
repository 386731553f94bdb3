// A perspective camera: its projection, world-to-screen and screen-to-ray conversions.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Layers.h"
#include "platform/engine/MathTypes.h"
#include "platform/render/Ray.h"

namespace scrap {

class Renderer;

/// Looks along its transform's +z. Screen points are window pixels with the origin at the
/// bottom left (the Screen size), so they match pointer positions and the UI overlay.
class Camera : public Component {
 public:
  /// Vertical field of view in degrees.
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  /// Higher depth draws later; the renderer draws the highest-depth enabled camera last.
  float depth = 0.0f;
  /// Used when there is no sky material.
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  /// Layers this camera draws.
  LayerMask cullingMask = LayerMask(0xffffffffu);

  void Load(ContentReader& reader) override;
  void OnEnable() override;
  void OnDisable() override;

  /// The enabled camera tagged "MainCamera", else the first enabled camera; null if none.
  static Camera* Main();

  /// Width / height of the screen (or of the target while rendering an icon).
  float Aspect() const;
  Matrix4 ViewMatrix() const;
  Matrix4 ProjectionMatrix() const;
  Matrix4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

  /// x, y in screen pixels (bottom-left origin); z the distance in front of the camera along
  /// its view axis (negative behind it).
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  /// x, y in [0, 1] across the screen; z as above.
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  /// The world point at screen x, y and distance z in front of the camera.
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  /// The ray from the camera through a screen point.
  Ray ScreenPointToRay(const Vector2& screen) const;

  /// True if the world box (min, max) is at least partly inside the view volume.
  bool SeesBox(const Vector3& min, const Vector3& max) const;
  /// Whether a world box may show through a view-projection matrix (not all corners beyond one
  /// clip plane).
  static bool BoxInClip(const Matrix4& viewProjection, const Vector3& min, const Vector3& max);

  /// Overrides the screen size used for the projection (icon rendering); 0 uses Screen.
  void SetTargetSize(int width, int height) {
    targetWidth_ = width;
    targetHeight_ = height;
  }
  int PixelWidth() const;
  int PixelHeight() const;

 private:
  int targetWidth_ = 0, targetHeight_ = 0;
};

/// The one directional light: its transform's +z is the direction light travels.
class Light : public Component {
 public:
  Color color{1, 0.96f, 0.9f, 1};
  float intensity = 1.0f;

  void Load(ContentReader& reader) override;
  void OnEnable() override;
  void OnDisable() override;

  /// The direction light travels in world space.
  Vector3 Direction() const;
  /// The light the renderer uses: the most recently enabled one; null if none.
  static Light* Main();
};

}  // namespace scrap
