// The scene's lighting environment: fog, ambient light and the sky material.
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/render/Material.h"

namespace scrap {

/// How fog thickens with distance.
enum class FogMode { Linear, Exponential, ExponentialSquared };

/// The render settings of the current scene, reachable statically. They exist headless too, so
/// game code can set sky and fog without a renderer.
class RenderSettings {
 public:
  static bool Fog();
  static void SetFog(bool enabled);
  static Color FogColor();
  static void SetFogColor(const Color& color);
  static FogMode GetFogMode();
  static void SetFogMode(FogMode mode);
  /// Linear fog starts at fogStart and is total at fogEnd (world units from the camera).
  static float FogStartDistance();
  static float FogEndDistance();
  static void SetFogDistances(float start, float end);
  static float FogDensity();
  static void SetFogDensity(float density);
  static Color AmbientLight();
  static void SetAmbientLight(const Color& color);
  /// The sky drawn behind everything; null clears to the camera's background colour.
  static std::shared_ptr<Material> Skybox();
  static void SetSkybox(std::shared_ptr<Material> material);
};

/// Applies render settings from a scene file when it wakes (one per scene).
class SceneRenderSettings : public Component {
 public:
  bool fog = true;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  FogMode fogMode = FogMode::Linear;
  float fogStartDistance = 0;
  float fogEndDistance = 300;
  float fogDensity = 0.01f;
  Color ambientLight{0.2f, 0.2f, 0.2f, 1};
  std::shared_ptr<Material> skybox;

  void Load(ContentReader& reader) override;
  void Awake() override;
};

}  // namespace scrap
