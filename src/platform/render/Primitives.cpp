/*
 * Generates vertex and index lists for simple solids and hands them out by name, by screen size or
 * from JSON. The builders empty the target mesh and then append to it; the round ones describe a
 * half outline and let Lathe sweep it about y. Shared caches one live mesh per name and registers
 * the round ones in g_lodSets, where LevelOfDetail later recognises them by pointer and swaps in a
 * coarser copy. The JSON parser at the end resolves a string through Shared and builds a new,
 * checked mesh from an object.
 */
#include "platform/render/Primitives.h"

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace scrap::primitives {

namespace {
// Grows the three arrays together so that one index addresses position, normal and uv alike, and
// returns that index for use in Tri.
uint32_t Vertex(MeshData& m, const Vector3& p, const Vector3& n, const Vector2& uv) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
  return static_cast<uint32_t>(m.positions.size() - 1);
}
// The order of a, b and c decides the facing: the builders pass them counter-clockwise as seen
// from the visible side.
void Tri(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
  m.indices.insert(m.indices.end(), {a, b, c});
}
// Lathe and Cap append to what is there, so a builder calls this before them; calling it between
// them would drop the parts already made.
void Begin(MeshData& m) {
  m.Clear();
}
// A ring strip between latitudes of a body of revolution about y; rows of (segments + 1)
// vertices so the uv seam stays clean.
void Lathe(MeshData& m, const std::vector<Vector2>& profile, const std::vector<Vector2>& normals,
           int segments) {
  // Not always zero in principle: offsetting by the vertices already present lets a lathe follow
  // other parts in the same mesh.
  uint32_t base = static_cast<uint32_t>(m.positions.size());
  int rows = static_cast<int>(profile.size());
  for (int r = 0; r < rows; ++r) {
    // Runs to segments inclusive: the last vertex repeats the first one's position but has u = 1
    // instead of 0. Without it the last strip would squeeze the whole texture backwards into one
    // segment.
    for (int s = 0; s <= segments; ++s) {
      float a = 2.0f * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
      float c = std::cos(a), sn = std::sin(a);
      Vector3 p(profile[r].x * c, profile[r].y, profile[r].x * sn);
      Vector3 n = math::SafeNormalize(Vector3(normals[r].x * c, normals[r].y, normals[r].x * sn));
      // The v coordinate follows the row number, not the distance along the outline, and needs at
      // least two rows because it divides by rows - 1.
      Vertex(m, p, n, {static_cast<float>(s) / segments, static_cast<float>(r) / (rows - 1)});
    }
  }
  uint32_t stride = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r + 1 < rows; ++r) {
    for (int s = 0; s < segments; ++s) {
      uint32_t a = base + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(s);
      uint32_t b = a + stride;
      // Rows climb in y and angles turn from +x towards +z, so this winding faces outwards.
      Tri(m, a, b, a + 1);
      Tri(m, a + 1, b, b + 1);
    }
  }
}
// A fan around a centre vertex. The rim gets its own vertices with a vertical normal instead of
// reusing those of Lathe, which keeps the edge between wall and cap sharply shaded.
void Cap(MeshData& m, float radius, float y, bool up, int segments) {
  Vector3 n(0, up ? 1.0f : -1.0f, 0);
  uint32_t centre = Vertex(m, {0, y, 0}, n, {0.5f, 0.5f});
  uint32_t first = static_cast<uint32_t>(m.positions.size());
  for (int s = 0; s <= segments; ++s) {
    float a = 2.0f * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
    Vertex(m, {radius * std::cos(a), y, radius * std::sin(a)}, n,
           {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  for (int s = 0; s < segments; ++s) {
    uint32_t a = first + static_cast<uint32_t>(s);
    // Angles turn from +x towards +z, and z × x = +y, so the upward cap has to take the rim
    // backwards (a + 1 before a) and the downward cap forwards.
    if (up) {
      Tri(m, centre, a + 1, a);
    } else {
      Tri(m, centre, a, a + 1);
    }
  }
}
}  // namespace

void Box(MeshData& m, const Vector3& size) {
  Begin(m);
  Vector3 h = size * 0.5f;
  const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& n : normals) {
    // Two axes spanning the face, ordered so (u × v) = n keeps the winding outward.
    Vector3 u = std::abs(n.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    Vector3 v = glm::cross(n, u);
    u = glm::cross(v, n);
    uint32_t base = static_cast<uint32_t>(m.positions.size());
    const Vector2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const Vector2& c : corners) {
      // The corner is found on a cube reaching from -1 to 1, then scaled per axis. With size (2,
      // 4, 6), h is (1, 2, 3), and the first corner of the +x face, (1, -1, -1), lands at (1, -2,
      // -3).
      Vector3 p = (n + u * c.x + v * c.y) * h;
      Vertex(m, p, n, {(c.x + 1) * 0.5f, (c.y + 1) * 0.5f});
    }
    Tri(m, base, base + 1, base + 2);
    Tri(m, base, base + 2, base + 3);
  }
}

void Cylinder(MeshData& m, float radius, float height, int segments) {
  Begin(m);
  float h = height * 0.5f;
  Lathe(m, {{radius, -h}, {radius, h}}, {{1, 0}, {1, 0}}, segments);
  Cap(m, radius, h, true, segments);
  Cap(m, radius, -h, false, segments);
}

void Sphere(MeshData& m, float radius, int rings, int segments) {
  Begin(m);
  std::vector<Vector2> profile, normals;
  for (int r = 0; r <= rings; ++r) {
    // Latitude from -90° to +90°, south pole first, since Lathe's winding expects rows that climb
    // in y. The pole rows shrink to a point but keep segments + 1 vertices, so each has its own u.
    float phi = -0.5f * math::kPi + math::kPi * static_cast<float>(r) / static_cast<float>(rings);
    Vector2 n(std::cos(phi), std::sin(phi));
    profile.push_back(n * radius);
    normals.push_back(n);
  }
  Lathe(m, profile, normals, segments);
}

void Capsule(MeshData& m, float radius, float height, int rings, int segments) {
  Begin(m);
  // Half the length of the straight wall: height 2 and radius 0.5 give 0.5. A height below twice
  // the radius clamps to 0, which leaves a sphere taller than the requested height.
  float half = std::max(0.0f, height * 0.5f - radius);
  std::vector<Vector2> profile, normals;
  for (int r = 0; r <= rings; ++r) {  // lower hemisphere
    float phi =
        -0.5f * math::kPi + 0.5f * math::kPi * static_cast<float>(r) / static_cast<float>(rings);
    Vector2 n(std::cos(phi), std::sin(phi));
    profile.push_back(n * radius + Vector2(0, -half));
    normals.push_back(n);
  }
  // Starts again at the equator, so that latitude has two rows, at -half and +half. The strip
  // Lathe puts between them is the straight wall, and no separate cylinder is needed.
  for (int r = 0; r <= rings; ++r) {  // upper hemisphere
    float phi = 0.5f * math::kPi * static_cast<float>(r) / static_cast<float>(rings);
    Vector2 n(std::cos(phi), std::sin(phi));
    profile.push_back(n * radius + Vector2(0, half));
    normals.push_back(n);
  }
  Lathe(m, profile, normals, segments);
}

void Plane(MeshData& m, float size, int subdivisions) {
  Begin(m);
  // At least one cell, which also keeps the divisions by n valid. The default 10 gives 11 × 11 =
  // 121 vertices and 200 triangles.
  int n = std::max(1, subdivisions);
  for (int z = 0; z <= n; ++z) {
    for (int x = 0; x <= n; ++x) {
      float u = static_cast<float>(x) / n, v = static_cast<float>(z) / n;
      Vertex(m, {(u - 0.5f) * size, 0, (v - 0.5f) * size}, {0, 1, 0}, {u, v});
    }
  }
  uint32_t stride = static_cast<uint32_t>(n + 1);
  for (int z = 0; z < n; ++z) {
    for (int x = 0; x < n; ++x) {
      uint32_t a = static_cast<uint32_t>(z) * stride + static_cast<uint32_t>(x);
      Tri(m, a, a + stride, a + 1);
      Tri(m, a + 1, a + stride, a + stride + 1);
    }
  }
}

void Quad(MeshData& m, float size) {
  Begin(m);
  float h = size * 0.5f;
  Vector3 n(0, 0, -1);
  Vertex(m, {-h, -h, 0}, n, {0, 0});
  Vertex(m, {h, -h, 0}, n, {1, 0});
  Vertex(m, {h, h, 0}, n, {1, 1});
  Vertex(m, {-h, h, 0}, n, {0, 1});
  // Seen from −z (the front), counter-clockwise.
  Tri(m, 0, 2, 1);
  Tri(m, 0, 3, 2);
}

namespace {
void RegisterShared(std::string_view name, const std::shared_ptr<MeshData>& mesh);
}  // namespace

std::shared_ptr<MeshData> Shared(std::string_view name) {
  // Weak entries let a mesh die with its last user; the next request then finds an expired entry,
  // builds a new mesh and overwrites it. "Box" and "Cube" are separate keys and so yield two
  // separate meshes.
  static std::map<std::string, std::weak_ptr<MeshData>, std::less<>> cache;
  if (auto it = cache.find(name); it != cache.end()) {
    if (auto m = it->second.lock()) return m;
  }
  auto mesh = std::make_shared<MeshData>();
  if (name == "Box" || name == "Cube") {
    Box(*mesh);
  } else if (name == "Cylinder") {
    Cylinder(*mesh);
  } else if (name == "Sphere") {
    Sphere(*mesh);
  } else if (name == "Capsule") {
    Capsule(*mesh);
  } else if (name == "Plane") {
    Plane(*mesh);
  } else if (name == "Quad") {
    Quad(*mesh);
  } else {
    return nullptr;
  }
  cache[std::string(name)] = mesh;
  // Must happen on every rebuild, as the new mesh has to replace the expired one in its LodSet.
  // Names without a set, such as "Box", pass through unchanged.
  RegisterShared(name, mesh);
  return mesh;
}

namespace {

/// A shared round shape and its coarser copies (made when it is first drawn small).
struct LodSet {
  const char* name;
  const MeshData* full = nullptr;  // the shared mesh these belong to (compared, never read)
  std::weak_ptr<MeshData> owner;   // whether that mesh is still alive
  // Strong references in a global, so the raw pointers LevelOfDetail returns stay valid even after
  // the full mesh is gone and rebuilt.
  std::shared_ptr<MeshData> coarse[2];
};

LodSet g_lodSets[] = {{"Sphere"}, {"Capsule"}, {"Cylinder"}};

// Screen fractions below which the coarser copies are drawn. A sphere 10 % of a 1920-pixel
// screen high (192 px) drawn with 14 segments has outline edges of about 40 px; below 3 %
// (58 px) 8 segments give about 20 px.
constexpr float kLod1Below = 0.10f;
constexpr float kLod2Below = 0.03f;

// Fills both levels at once. The radius and height repeat the builders' default arguments and must
// change with them, or a shape would change size when its level switches. The final branch takes
// any other name as a cylinder, so a new entry in g_lodSets needs a branch here.
void BuildCoarse(LodSet& set) {
  const std::string_view name = set.name;
  for (int level = 0; level < 2; ++level) {
    auto m = std::make_shared<MeshData>();
    const bool fine = level == 0;
    if (name == "Sphere") {
      Sphere(*m, 0.5f, fine ? 8 : 5, fine ? 14 : 8);
    } else if (name == "Capsule") {
      Capsule(*m, 0.5f, 2.0f, fine ? 4 : 2, fine ? 14 : 8);
    } else {
      Cylinder(*m, 0.5f, 2.0f, fine ? 14 : 8);
    }
    set.coarse[level] = std::move(m);
  }
}

void RegisterShared(std::string_view name, const std::shared_ptr<MeshData>& mesh) {
  for (LodSet& set : g_lodSets) {
    if (name != set.name) continue;
    set.full = mesh.get();
    set.owner = mesh;
  }
}

}  // namespace

const MeshData* LevelOfDetail(const MeshData* mesh, float screenFraction) {
  if (!mesh || screenFraction >= kLod1Below) return mesh;
  for (LodSet& set : g_lodSets) {
    // A set whose mesh has died still holds the old address, so a pointer match counts only while
    // the owner lives.
    if (set.full != mesh || set.owner.expired()) continue;
    if (!set.coarse[0]) BuildCoarse(set);
    // For a sphere, 0.05 picks the 14-segment copy and 0.02 the 8-segment one; exactly 0.10 has
    // already returned the full mesh.
    return set.coarse[screenFraction < kLod2Below ? 1 : 0].get();
  }
  return mesh;
}

}  // namespace scrap::primitives

namespace scrap {

void ContentValue<std::shared_ptr<MeshData>>::Parse(ContentReader& r, const nlohmann::json& v,
                                                    std::shared_ptr<MeshData>& out) {
  if (v.is_null()) {
    out.reset();
    return;
  }
  if (v.is_string()) {
    out = primitives::Shared(v.get<std::string>());
    if (!out)
      r.Fail("unknown mesh \"" + v.get<std::string>() +
             "\" (Box, Cylinder, Sphere, Capsule, Plane, Quad)");
    return;
  }
  if (!v.is_object()) r.Fail("expected a shape name or a mesh object");
  ContentReader m(r.Context(), v, r.Where());
  // Each inline object gets its own mesh, unlike a shape name, which shares one between fields. It
  // reaches out only at the end, after the checks.
  auto mesh = std::make_shared<MeshData>();
  m.Require("positions", mesh->positions);
  m.Require("indices", mesh->indices);
  m.Read("normals", mesh->normals);
  m.Read("uvs", mesh->uvs);
  m.Read("colors", mesh->colors);
  m.CheckAllRead();
  size_t n = mesh->positions.size();
  if (mesh->indices.size() % 3 != 0) m.Fail("indices must come in threes");
  for (uint32_t i : mesh->indices) {
    // Indices count from zero: with 4 positions, 3 is the last valid one.
    if (i >= n) m.Fail("index " + std::to_string(i) + " is past the last position");
  }
  // The optional arrays may be absent, but a partial one is refused because all of them are
  // addressed by the same index.
  if ((!mesh->normals.empty() && mesh->normals.size() != n) ||
      (!mesh->uvs.empty() && mesh->uvs.size() != n) ||
      (!mesh->colors.empty() && mesh->colors.size() != n)) {
    m.Fail("normals, uvs and colors need one entry per position");
  }
  if (mesh->normals.empty()) mesh->RecalculateNormals();
  out = mesh;
}

}  // namespace scrap
