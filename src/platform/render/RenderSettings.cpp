/*
 * Offers fog, ambient light and skybox as global settings, and lets a scene's content set them.
 * The static accessors go through Data, which looks up the current render world on every call, so
 * they follow a change of world. SceneRenderSettings reads its fields in Load and writes them in
 * Awake to the world of its own scene, whichever world is current.
 */
#include "platform/render/RenderSettings.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/render/RenderWorld.h"

namespace scrap {

namespace {
// Without a scene the settings still read and write somewhere harmless.
RenderSettingsData& Data() {
  // Static, so values set without a world can be read back later; they are not carried over when a
  // world appears.
  static RenderSettingsData fallback;
  RenderWorld* w = RenderWorld::Current();
  return w ? w->settings : fallback;
}
}  // namespace

bool RenderSettings::Fog() {
  return Data().fog;
}
void RenderSettings::SetFog(bool enabled) {
  Data().fog = enabled;
}
Color RenderSettings::FogColor() {
  return Data().fogColor;
}
void RenderSettings::SetFogColor(const Color& color) {
  Data().fogColor = color;
}
FogMode RenderSettings::GetFogMode() {
  return Data().fogMode;
}
void RenderSettings::SetFogMode(FogMode mode) {
  Data().fogMode = mode;
}
float RenderSettings::FogStartDistance() {
  return Data().fogStart;
}
float RenderSettings::FogEndDistance() {
  return Data().fogEnd;
}
void RenderSettings::SetFogDistances(float start, float end) {
  Data().fogStart = start;
  Data().fogEnd = end;
}
float RenderSettings::FogDensity() {
  return Data().fogDensity;
}
void RenderSettings::SetFogDensity(float density) {
  Data().fogDensity = density;
}
Color RenderSettings::AmbientLight() {
  return Data().ambient;
}
void RenderSettings::SetAmbientLight(const Color& color) {
  Data().ambient = color;
}
std::shared_ptr<Material> RenderSettings::Skybox() {
  return Data().skybox;
}
void RenderSettings::SetSkybox(std::shared_ptr<Material> material) {
  Data().skybox = std::move(material);
}

void SceneRenderSettings::Load(ContentReader& reader) {
  reader.Read("fog", fog);
  reader.Read("fogColor", fogColor);
  reader.ReadEnum("fogMode", fogMode, {"Linear", "Exponential", "ExponentialSquared"});
  reader.Read("fogStartDistance", fogStartDistance);
  reader.Read("fogEndDistance", fogEndDistance);
  reader.Read("fogDensity", fogDensity);
  reader.Read("ambientLight", ambientLight);
  reader.Read("skybox", skybox);
}

// Copies every field once, so settings absent from the content overwrite the world's values with
// the component's own. Later changes to the component do not reach the world; use the
// RenderSettings setters for those.
void SceneRenderSettings::Awake() {
  RenderWorld* w = RenderWorld::Of(gameObject()->GetScene());
  RenderSettingsData& d = w->settings;
  d.fog = fog;
  d.fogColor = fogColor;
  d.fogMode = fogMode;
  d.fogStart = fogStartDistance;
  d.fogEnd = fogEndDistance;
  d.fogDensity = fogDensity;
  d.ambient = ambientLight;
  d.skybox = skybox;
}

SCRAP_REGISTER_COMPONENT(SceneRenderSettings);

}  // namespace scrap
