// A shader choice plus named float and colour properties; copyable so a level can blend its own
// working copy of a shared sky, and an Object so tweens can hold a weak reference to it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/ContentReader.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"
#include "platform/engine/Texture2D.h"

namespace scrap {

/// The built-in shaders. Each reads the properties listed beside it.
enum class ShaderKind {
  Lit,          ///< "_Color" × vertex colour × texture, lit by the light, fogged.
  Unlit,        ///< "_Color" × vertex colour × texture, fogged.
  Transparent,  ///< Lit and alpha blended; alpha = "_Color".a × (1 − "_Transparency").
  Sky,          ///< Vertical gradient: "_SkyColor1" above, "_SkyColor2" at the horizon,
                ///< "_SkyColor3" below; "_HorizonSharpness" shapes the blend.
  SkyGradient,  ///< Two-colour gradient: "_Color1" at the bottom, "_Color2" at the top.
  ForceField,   ///< Blended rim glow: "_Color", "_Fresnel_Power", "_EdgeSpread", "_CutoutFactor"
                ///< (0 fully shown, 1 fully cut away).
  Particle,     ///< Unlit, blended, vertex colour × "_Color" × texture (soft round dot when no
                ///< texture).
};

/// The content name of a shader ("Lit", "Sky" ...), and back.
std::string_view ShaderName(ShaderKind kind);
bool ShaderFromName(std::string_view name, ShaderKind& out);

/// A material: a shader and its properties. Properties not set read as 0 (floats) or white
/// (colours), so scripts can blend between materials that do not set every property.
class Material : public Object {
 public:
  Material() = default;
  explicit Material(ShaderKind shader) : shader_(shader) {}
  /// A full copy: shader, name, texture and every property (a new object for Refs).
  Material(const Material& other);
  Material& operator=(const Material& other);

  std::string name;
  /// Optional texture multiplied into the colour (sprites on quads, particle dots).
  std::shared_ptr<Texture2D> mainTexture;

  ShaderKind Shader() const { return shader_; }
  void SetShader(ShaderKind shader) { shader_ = shader; }
  /// True when the shader blends: drawn after the opaque objects, far to near.
  bool IsTransparent() const;

  float GetFloat(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, const Color& value);
  bool HasFloat(std::string_view property) const;
  bool HasColor(std::string_view property) const;
  bool HasProperty(std::string_view property) const {
    return HasFloat(property) || HasColor(property);
  }

  /// Shorthand for "_Color".
  Color GetMainColor() const { return GetColor("_Color"); }
  void SetMainColor(const Color& c) { SetColor("_Color", c); }

  const std::vector<std::pair<std::string, float>>& Floats() const { return floats_; }
  const std::vector<std::pair<std::string, Color>>& Colors() const { return colors_; }

  /// Reads a material description (see docs/architecture-render.md); throws ContentError.
  void LoadJson(ContentReader& reader, const nlohmann::json& json);

 private:
  ShaderKind shader_ = ShaderKind::Lit;
  std::vector<std::pair<std::string, float>> floats_;
  std::vector<std::pair<std::string, Color>> colors_;
};

/// Shared materials loaded from content/materials/, one instance per file while something holds
/// it, so changing a shared material changes every renderer using it.
class MaterialLibrary {
 public:
  /// The material at a content path ("materials/sky_day.json"); throws ContentError.
  static std::shared_ptr<Material> Load(std::string_view path);
};

/// Fields naming a material: a content path ("materials/road.json"), an inline description
/// object (a material of its own), or null.
template <>
struct ContentValue<std::shared_ptr<Material>> {
  static void Parse(ContentReader& r, const nlohmann::json& v, std::shared_ptr<Material>& out);
};

}  // namespace scrap
