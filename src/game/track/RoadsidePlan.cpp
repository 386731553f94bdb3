/*
 * Turns the roadside JSON into a checked table, plans where props stand along one road, and builds
 * the mesh of a kind in a theme's colours. Parsing goes kinds, layers, themes, because layers
 * refer to kinds by name and themes must supply the tones the kinds use. PlanRoadside and
 * BuildRoadsideMesh rely on those checks when they look up names. Planning touches no scene
 * objects and draws its randomness from the given seed, so equal input gives an equal plan.
 */
#include "game/track/RoadsidePlan.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/Render.h"

namespace scrap {

namespace {

using json = nlohmann::json;

// Throws and is marked noreturn, so the code after a failed check can count on the value being
// good.
[[noreturn]] void Bad(const std::string& file, const std::string& where, const std::string& why) {
  throw ContentError(file, where, why);
}

// A missing key gives the fallback, while a present value of the wrong type is an error instead of
// being silently replaced.
float Number(const json& o, const char* key, float fallback, const std::string& file,
             const std::string& where) {
  auto it = o.find(key);
  if (it == o.end()) return fallback;
  if (!it->is_number() || !std::isfinite(it->get<double>()))
    Bad(file, where + "." + key, "must be a number");
  return it->get<float>();
}

Vector3 Vec(const json& o, const char* key, Vector3 fallback, const std::string& file,
            const std::string& where) {
  auto it = o.find(key);
  if (it == o.end()) return fallback;
  if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
      !(*it)[2].is_number())
    Bad(file, where + "." + key, "must be [x, y, z]");
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

Color Hex(const json& v, const std::string& file, const std::string& where) {
  // Anything but a string becomes empty text and fails the length check below.
  const std::string s = v.is_string() ? v.get<std::string>() : "";
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (s.size() != 7 || s[0] != '#') Bad(file, where, "must be a colour \"#RRGGBB\"");
  float c[3];
  for (int i = 0; i < 3; ++i) {
    // Each channel takes two digits after the '#': for i = 1 these are s[3] and s[4]. "#FF8000"
    // gives 1, 128/255 (about 0.5) and 0.
    const int hi = digit(s[1 + 2 * i]), lo = digit(s[2 + 2 * i]);
    if (hi < 0 || lo < 0) Bad(file, where, "must be a colour \"#RRGGBB\"");
    c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Color(c[0], c[1], c[2], 1.0f);
}

// A missing key means an empty list: a theme then leaves nothing out, and a layer places nothing.
std::vector<std::string> Names(const json& o, const char* key, const std::string& file,
                               const std::string& where) {
  std::vector<std::string> out;
  auto it = o.find(key);
  if (it == o.end()) return out;
  if (!it->is_array()) Bad(file, where + "." + key, "must be a list of names");
  for (const json& n : *it) {
    if (!n.is_string()) Bad(file, where + "." + key, "must be a list of names");
    out.push_back(n.get<std::string>());
  }
  return out;
}

// Every triangle gets its own corners and its face's normal: the low-poly look.
void Facet(MeshData& m) {
  std::vector<Vector3> positions, normals;
  std::vector<uint32_t> indices;
  // The bound drops a trailing index group of fewer than three.
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vector3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                  c = m.positions[m.indices[i + 2]];
    Vector3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    // A triangle with almost no area has no usable normal; it gets straight up instead of a
    // division by nearly zero.
    n = len > 1e-8f ? n / len : Vector3(0, 1, 0);
    for (const Vector3& p : {a, b, c}) {
      indices.push_back(static_cast<uint32_t>(positions.size()));
      positions.push_back(p);
      normals.push_back(n);
    }
  }
  m.positions = std::move(positions);
  m.normals = std::move(normals);
  m.indices = std::move(indices);
  // These arrays were matched to the old shared vertices and no longer fit the new count;
  // BuildRoadsideMesh writes its own colours afterwards.
  m.uvs.clear();
  m.colors.clear();
}

}  // namespace

// The index is what a placement stores as its kind, so the order of kinds must not change while
// plans or cached meshes use it.
int RoadsideTable::KindIndex(const std::string& name) const {
  for (size_t i = 0; i < kinds.size(); ++i)
    if (kinds[i].name == name) return static_cast<int>(i);
  return -1;
}

// Needs a "default" entry, which ParseRoadsideTable insists on; in a table without one, at()
// throws. The result refers into the table and lives only as long as its themes do.
const RoadsideTheme& RoadsideTable::ThemeFor(const std::string& skyName) const {
  auto it = themes.find(skyName);
  return it != themes.end() ? it->second : themes.at("default");
}

RoadsideTable ParseRoadsideTable(const json& j, const std::string& file) {
  RoadsideTable t;
  if (!j.is_object()) Bad(file, "", "must be an object");
  t.awayDirection = Vec(j, "awayDirection", t.awayDirection, file, "");
  t.roadClearance = Number(j, "roadClearance", t.roadClearance, file, "");
  t.garageClearance = Number(j, "garageClearance", t.garageClearance, file, "");
  // Fractions are cut off by the cast, so 12.9 means 12.
  t.maxPropsPerRoad = static_cast<int>(Number(j, "maxPropsPerRoad", 400, file, ""));
  t.poolSize = static_cast<int>(Number(j, "poolSize", 800, file, ""));
  if (t.poolSize < 0 || t.poolSize > 20000) Bad(file, "poolSize", "must be from 0 to 20000");

  auto kinds = j.find("kinds");
  if (kinds == j.end() || !kinds->is_object()) Bad(file, "kinds", "must be an object");
  // nlohmann::json keeps object keys sorted, so kinds are numbered by name and not by their order
  // in the file.
  for (const auto& [name, k] : kinds->items()) {
    const std::string where = "kinds." + name;
    RoadsideKind kind;
    kind.name = name;
    // find on a value that is not an object returns end(), so testing is_object afterwards is
    // early enough.
    auto parts = k.find("parts");
    if (!k.is_object() || parts == k.end() || !parts->is_array() || parts->empty())
      Bad(file, where + ".parts", "must be a list of parts");
    for (size_t i = 0; i < parts->size(); ++i) {
      const json& p = (*parts)[i];
      const std::string pw = where + ".parts[" + std::to_string(i) + "]";
      RoadsidePart part;
      part.shape = p.value("shape", std::string("Box"));
      if (part.shape != "Box" && part.shape != "Cylinder" && part.shape != "Sphere")
        Bad(file, pw + ".shape", "must be Box, Cylinder or Sphere");
      part.size = Vec(p, "size", part.size, file, pw);
      part.offset = Vec(p, "offset", part.offset, file, pw);
      part.rotation = Vec(p, "rotation", part.rotation, file, pw);
      part.shade = Number(p, "shade", 1, file, pw);
      // The tone has no fallback. Whether it exists is checked further down, against each theme.
      auto tone = p.find("tone");
      if (tone == p.end() || !tone->is_string()) Bad(file, pw + ".tone", "must name a tone");
      part.tone = tone->get<std::string>();
      kind.parts.push_back(part);
    }
    t.kinds.push_back(std::move(kind));
  }

  auto layers = j.find("layers");
  if (layers == j.end() || !layers->is_array()) Bad(file, "layers", "must be a list");
  for (size_t i = 0; i < layers->size(); ++i) {
    const json& l = (*layers)[i];
    const std::string where = "layers[" + std::to_string(i) + "]";
    RoadsideLayer layer;
    layer.name = l.value("name", std::string());
    layer.minDistance = Number(l, "minDistance", layer.minDistance, file, where);
    layer.maxDistance = Number(l, "maxDistance", layer.maxDistance, file, where);
    layer.spacing = Number(l, "spacing", layer.spacing, file, where);
    layer.scaleMin = Number(l, "scaleMin", 1, file, where);
    layer.scaleMax = Number(l, "scaleMax", 1, file, where);
    // The spacing is the step of the walk in PlanRoadside; at zero its inner loop would never get
    // past a stretch of road.
    if (layer.spacing < 0.5f) Bad(file, where + ".spacing", "must be at least 0.5");
    if (layer.maxDistance < layer.minDistance)
      Bad(file, where + ".maxDistance", "must not be below minDistance");
    layer.kinds = Names(l, "kinds", file, where);
    // Unknown names are refused here so that PlanRoadside never gets -1 from KindIndex and uses it
    // as an index.
    for (const std::string& k : layer.kinds)
      if (t.KindIndex(k) < 0) Bad(file, where + ".kinds", "no kind named \"" + k + "\"");
    t.layers.push_back(std::move(layer));
  }

  auto themes = j.find("themes");
  if (themes == j.end() || !themes->is_object() || !themes->contains("default"))
    Bad(file, "themes", "must be an object with a \"default\" theme");
  for (const auto& [name, th] : themes->items()) {
    const std::string where = "themes." + name;
    RoadsideTheme theme;
    auto tones = th.find("tones");
    if (!th.is_object() || tones == th.end() || !tones->is_object())
      Bad(file, where + ".tones", "must be an object of colours");
    for (const auto& [tone, c] : tones->items())
      theme.tones[tone] = Hex(c, file, where + ".tones." + tone);
    theme.without = Names(th, "without", file, where);
    theme.density = Number(th, "density", 1, file, where);
    // Each theme must define the tones of all kinds, even those it lists under "without".
    for (const RoadsideKind& k : t.kinds)
      for (const RoadsidePart& p : k.parts)
        if (!theme.tones.count(p.tone))
          Bad(file, where + ".tones", "no tone \"" + p.tone + "\" (used by " + k.name + ")");
    t.themes[name] = std::move(theme);
  }
  return t;
}

// Walks the road once per layer, dropping a candidate every spacing metres and keeping those clear
// of the road and the garage. Distances are measured on the ground plane, ignoring height.
// Clearance is tested against the road's sample points and not the lines between them, so the
// samples must lie close together compared with roadClearance.
std::vector<RoadsidePlacement> PlanRoadside(const RoadsideTable& table, const RoadsideTheme& theme,
                                            const std::vector<Vector3>& road, uint32_t seed,
                                            const Vector3* garage) {
  std::vector<RoadsidePlacement> out;
  if (road.size() < 2) return out;
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float clearance2 = table.roadClearance * table.roadClearance;
  auto clearOfGarage = [&](const Vector3& p) {
    if (!garage) return true;
    const Vector3 d(p.x - garage->x, 0, p.z - garage->z);
    return glm::dot(d, d) >= table.garageClearance * table.garageClearance;
  };
  auto clearOfRoad = [&](const Vector3& p) {
    for (const Vector3& r : road) {
      const Vector3 d(p.x - r.x, 0, p.z - r.z);
      if (glm::dot(d, d) < clearance2) return false;
    }
    return true;
  };

  for (const RoadsideLayer& layer : table.layers) {
    std::vector<int> kinds;
    for (const std::string& k : layer.kinds)
      if (std::find(theme.without.begin(), theme.without.end(), k) == theme.without.end())
        kinds.push_back(table.KindIndex(k));
    // Skipping here also protects the modulo by kinds.size() below.
    if (kinds.empty()) continue;
    // Density divides the spacing: 12 at density 2 gives a prop every 6, and at density 0 the
    // floor of 0.05 gives one every 240.
    const float spacing = layer.spacing / std::max(0.05f, theme.density);
    float carried = unit(random) * spacing;  // where along the road the first prop stands
    for (size_t i = 0; i + 1 < road.size(); ++i) {
      Vector3 forward = road[i + 1] - road[i];
      // Flattened so that spacing counts ground distance. A step with almost no ground length has
      // no direction and is skipped.
      forward.y = 0;
      const float length = glm::length(forward);
      if (length < 1e-4f) continue;
      forward /= length;
      // The perpendicular on the ground: a road along +z gives +x. It is flipped when it points
      // against awayDirection, so props stand on the side of the road facing that way.
      Vector3 side(forward.z, 0, -forward.x);
      if (glm::dot(side, table.awayDirection) < 0) side = -side;
      while (carried <= length) {
        // Ends the whole plan, not just this layer, so layers earlier in the table have first
        // claim on the limit.
        if (static_cast<int>(out.size()) >= table.maxPropsPerRoad) return out;
        const Vector3 base = road[i] + forward * carried;
        // Jitter keeps the rows from reading as a grid.
        const float distance =
            layer.minDistance + (layer.maxDistance - layer.minDistance) * unit(random);
        // Shifts a prop by at most a quarter of the spacing either way: up to 3 for a spacing of
        // 12.
        const float along = (unit(random) - 0.5f) * spacing * 0.5f;
        RoadsidePlacement p;
        p.kind = kinds[static_cast<size_t>(random() % kinds.size())];
        p.position = base + side * distance + forward * along;
        // Props stand at the height of sample i, since forward is flat; the height is not blended
        // towards the next sample.
        p.position.y = base.y;
        // A road along +z has yaw 0; the random part turns the prop by up to 15 degrees either
        // way.
        p.yaw = math::kRad2Deg * std::atan2(forward.x, forward.z) + (unit(random) - 0.5f) * 30.0f;
        p.scale = layer.scaleMin + (layer.scaleMax - layer.scaleMin) * unit(random);
        // A rejected spot is not tried again. Its random numbers are already drawn, so the
        // rejection does not change the draws for the next candidate. Layers that begin at
        // garageClearance or farther from the road skip the garage test: with a clearance of 30, a
        // layer starting at 40 is not tested.
        if (clearOfRoad(p.position) &&
            (layer.minDistance >= table.garageClearance || clearOfGarage(p.position)))
          out.push_back(p);
        carried += spacing;
      }
      // Carries the rest into the next step so the spacing runs on across samples. With spacing 6,
      // carried 2 and length 10, props fall at 2 and 8, carried reaches 14, and the next one
      // stands 4 into the following step.
      carried -= length;
    }
  }
  return out;
}

// Joins the parts into one mesh with the colour stored per vertex, which lets kinds and themes
// share a single material.
std::shared_ptr<MeshData> BuildRoadsideMesh(const RoadsideKind& kind, const RoadsideTheme& theme) {
  auto mesh = std::make_shared<MeshData>();
  for (const RoadsidePart& part : kind.parts) {
    MeshData piece;
    if (part.shape == "Cylinder") {
      primitives::Cylinder(piece, 0.5f, 1.0f, 7);
    } else if (part.shape == "Sphere") {
      primitives::Sphere(piece, 0.5f, 4, 7);
    } else {
      primitives::Box(piece, Vector3(1));
    }
    const Quaternion q = math::Euler(part.rotation);
    auto it = theme.tones.find(part.tone);
    // The magenta shows only when a theme lacks the tone, which cannot happen for a theme and kind
    // from the same parsed table.
    Color c = it != theme.tones.end() ? it->second : Color(1, 0, 1, 1);
    c = Color(c.r * part.shade, c.g * part.shade, c.b * part.shade, 1.0f);
    // Taken before this part's vertices are added, because its indices count from zero and have to
    // be moved past those of earlier parts.
    const uint32_t base = static_cast<uint32_t>(mesh->positions.size());
    Facet(piece);
    for (size_t i = 0; i < piece.positions.size(); ++i) {
      // Scaled first, then rotated, then moved, so size follows the part's own axes and offset the
      // prop's.
      mesh->positions.push_back(part.offset + q * (piece.positions[i] * part.size));
      // Normals are divided by the size so they stay perpendicular to stretched faces: (0.7, 0.7,
      // 0) under size (2, 1, 1) becomes (0.35, 0.7, 0) before normalizing. No component of size
      // may therefore be zero.
      mesh->normals.push_back(glm::normalize(q * (piece.normals[i] / part.size)));
      mesh->colors.push_back(c);
    }
    for (uint32_t idx : piece.indices) mesh->indices.push_back(base + idx);
  }
  return mesh;
}

}  // namespace scrap
