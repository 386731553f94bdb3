/*
 * Holds a material's shader choice and named properties, and turns JSON into materials. Properties
 * sit in small vectors searched by exact name, so a getter can fall back to a default when a name
 * is absent. A content field reaches Parse, which either builds a private material from an inline
 * object or asks MaterialLibrary for a file's shared one. Both routes fill the material through
 * LoadJson.
 */
#include "platform/render/Material.h"

#include <map>
#include <nlohmann/json.hpp>

#include "platform/engine/ContentLibrary.h"

namespace scrap {

namespace {
// Read in both directions, by ShaderName and ShaderFromName. A kind without a row here would be
// named "Lit" and could not be chosen from JSON.
constexpr std::pair<ShaderKind, std::string_view> kShaderNames[] = {
    {ShaderKind::Lit, "Lit"},
    {ShaderKind::Unlit, "Unlit"},
    {ShaderKind::Transparent, "Transparent"},
    {ShaderKind::Sky, "Sky"},
    {ShaderKind::SkyGradient, "SkyGradient"},
    {ShaderKind::ForceField, "ForceField"},
    {ShaderKind::Particle, "Particle"},
};

// The returned pointer aims into the vector, so it must not be kept across a SetProperty call that
// may append and reallocate.
template <class T>
const T* FindProperty(const std::vector<std::pair<std::string, T>>& list, std::string_view name) {
  for (auto& [n, v] : list) {
    if (n == name) return &v;
  }
  return nullptr;
}
// Overwrites an existing entry in place, so names stay unique and entries keep the order in which
// they were first set.
template <class T>
void SetProperty(std::vector<std::pair<std::string, T>>& list, std::string_view name,
                 const T& value) {
  for (auto& [n, v] : list) {
    if (n == name) {
      v = value;
      return;
    }
  }
  list.emplace_back(std::string(name), value);
}
}  // namespace

std::string_view ShaderName(ShaderKind kind) {
  for (auto& [k, n] : kShaderNames) {
    if (k == kind) return n;
  }
  return "Lit";
}

bool ShaderFromName(std::string_view name, ShaderKind& out) {
  for (auto& [k, n] : kShaderNames) {
    if (n == name) {
      out = k;
      return true;
    }
  }
  return false;
}

// The Object base is default-constructed instead of copied, giving the copy its own identity. The
// texture pointer is copied, so both materials share one texture.
Material::Material(const Material& other)
    : Object(),
      name(other.name),
      mainTexture(other.mainTexture),
      shader_(other.shader_),
      floats_(other.floats_),
      colors_(other.colors_) {}

// Leaves the Object base unassigned, so the target remains the same object while its contents
// change.
Material& Material::operator=(const Material& other) {
  if (this != &other) {
    name = other.name;
    mainTexture = other.mainTexture;
    shader_ = other.shader_;
    floats_ = other.floats_;
    colors_ = other.colors_;
  }
  return *this;
}

bool Material::IsTransparent() const {
  return shader_ == ShaderKind::Transparent || shader_ == ShaderKind::ForceField ||
         shader_ == ShaderKind::Particle;
}

float Material::GetFloat(std::string_view property) const {
  const float* v = FindProperty(floats_, property);
  return v ? *v : 0.0f;
}
void Material::SetFloat(std::string_view property, float value) {
  SetProperty(floats_, property, value);
}
Color Material::GetColor(std::string_view property) const {
  const Color* v = FindProperty(colors_, property);
  return v ? *v : Color::White();
}
void Material::SetColor(std::string_view property, const Color& value) {
  SetProperty(colors_, property, value);
}
bool Material::HasFloat(std::string_view property) const {
  return FindProperty(floats_, property) != nullptr;
}
bool Material::HasColor(std::string_view property) const {
  return FindProperty(colors_, property) != nullptr;
}

// Keys that are absent leave the current values alone. "color" is applied before "colors", so a
// "_Color" entry inside "colors" wins over the shorthand.
void Material::LoadJson(ContentReader& outer, const nlohmann::json& json) {
  if (!json.is_object()) outer.Fail("expected a material description object");
  ContentReader r(outer.Context(), json, outer.Where());
  r.Read("name", name);
  std::string shader;
  if (r.Read("shader", shader) && !ShaderFromName(shader, shader_)) {
    r.Fail("unknown shader \"" + shader + "\"");
  }
  Color main;
  if (r.Read("color", main)) SetMainColor(main);
  if (const nlohmann::json* f = r.Take("floats")) {
    if (!f->is_object()) r.Fail("\"floats\" must map property names to numbers");
    for (auto it = f->begin(); it != f->end(); ++it) {
      if (!it->is_number()) r.Fail("float property \"" + it.key() + "\" must be a number");
      SetFloat(it.key(), it->get<float>());
    }
  }
  if (const nlohmann::json* c = r.Take("colors")) {
    if (!c->is_object()) r.Fail("\"colors\" must map property names to colours");
    for (auto it = c->begin(); it != c->end(); ++it) {
      Color value;
      ContentValue<Color>::Parse(r, *it, value);
      SetColor(it.key(), value);
    }
  }
  r.CheckAllRead();
}

std::shared_ptr<Material> MaterialLibrary::Load(std::string_view path) {
  ContentLibrary* library = ContentLibrary::Current();
  if (!library)
    throw ContentError(std::string(path), "", "no content library to load a material from");
  // Weak entries: a material lives while a renderer (or the game) holds it, and a new content
  // library never sees another library's edited copy.
  static std::map<std::string, std::weak_ptr<Material>, std::less<>> cache;
  std::string key = library->Root().string() + "|" +
                    std::to_string(reinterpret_cast<uintptr_t>(library)) + "|" + std::string(path);
  if (auto it = cache.find(key); it != cache.end()) {
    // An expired entry falls through to a fresh load, which replaces it below.
    if (auto m = it->second.lock()) return m;
  }
  const nlohmann::json& json = library->GetData(path);
  auto material = std::make_shared<Material>();
  BuildContext ctx;
  ctx.library = library;
  ctx.file = std::string(path);
  // LoadJson makes its own reader over the real data, so this root only supplies the context and
  // an empty location.
  nlohmann::json empty = nlohmann::json::object();
  ContentReader root(ctx, empty, "");
  material->LoadJson(root, json);
  if (material->name.empty()) {
    std::string file(path);
    size_t slash = file.find_last_of('/');
    size_t dot = file.find_last_of('.');
    // For "materials/sky_day.json" the slash is at 9 and the dot at 17, giving substr(10, 7),
    // "sky_day". Without a slash, npos + 1 wraps to 0 and the arithmetic still holds. A dot in a
    // folder name is ignored.
    material->name = file.substr(
        slash == std::string::npos ? 0 : slash + 1,
        dot == std::string::npos || dot < slash + 1 ? std::string::npos : dot - slash - 1);
  }
  // Stored after loading has succeeded, so a file that throws leaves no new entry.
  cache[key] = material;
  return material;
}

void ContentValue<std::shared_ptr<Material>>::Parse(ContentReader& r, const nlohmann::json& v,
                                                    std::shared_ptr<Material>& out) {
  if (v.is_null()) {
    out.reset();
  } else if (v.is_string()) {
    // A fault in the material file is reported at the field that names it.
    try {
      out = MaterialLibrary::Load(v.get<std::string>());
    } catch (const ContentError& e) {
      r.Fail("material \"" + v.get<std::string>() + "\": " + e.what());
    }
  } else if (v.is_object()) {
    // Bypasses the cache: each inline description yields a separate material, and no name is
    // derived for it.
    out = std::make_shared<Material>();
    out->LoadJson(r, v);
  } else {
    r.Fail("expected the path of a material file or a material description");
  }
}

}  // namespace scrap
