/*
 * Extrudes profiles along a spline into a mesh shared with the renderer and collider on the same
 * object. Stale compares the current inputs with those saved at the last build, and EnsureBuilt
 * rebuilds when they differ. RebuildImmediate lets BuildChannel append one channel after another
 * to mesh_ and notes where each starts. From those ranges it derives a collision mesh when some
 * channel does not collide and, with a positive tolerance, a navigation mesh with fewer rings.
 * ShareWithConsumers comes last and hands over the pointers.
 */
#include "platform/spline/SplineMesh.h"

#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(SplineMesh);

void ContentValue<SplineMesh::Channel>::Parse(ContentReader& r, const nlohmann::json& v,
                                              SplineMesh::Channel& out) {
  out = SplineMesh::Channel();
  if (!v.is_object()) r.Fail("expected a channel object");
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& f = it.key();
    if (f == "name") {
      ContentValue<std::string>::Parse(r, *it, out.name);
    } else if (f == "count") {
      ContentValue<int>::Parse(r, *it, out.count);
      if (out.count < 0) r.Fail("a channel's count must not be negative");
    } else if (f == "subdivisions") {
      ContentValue<int>::Parse(r, *it, out.subdivisions);
      if (out.subdivisions < 1) r.Fail("a channel's subdivisions must be at least 1");
    } else if (f == "clipFrom") {
      ContentValue<double>::Parse(r, *it, out.clipFrom);
    } else if (f == "clipTo") {
      ContentValue<double>::Parse(r, *it, out.clipTo);
    } else if (f == "profile") {
      ContentValue<std::vector<Vector2>>::Parse(r, *it, out.profile);
      if (out.profile.size() < 2) r.Fail("a profile needs at least two points");
    } else if (f == "offset") {
      ContentValue<Vector2>::Parse(r, *it, out.offset);
    } else if (f == "scale") {
      ContentValue<Vector2>::Parse(r, *it, out.scale);
    } else if (f == "uvScale") {
      ContentValue<Vector2>::Parse(r, *it, out.uvScale);
    } else if (f == "color") {
      ContentValue<Color>::Parse(r, *it, out.color);
    } else if (f == "collide") {
      ContentValue<bool>::Parse(r, *it, out.collide);
    } else {
      r.Fail("unknown channel field \"" + f + "\"");
    }
  }
}

void SplineMesh::Load(ContentReader& reader) {
  reader.Read("spline", spline);
  reader.Read("channels", channels);
  reader.Read("layerName", layerName);
  reader.Read("autoUpdate", autoUpdate);
  // The negated test also rejects NaN, which would differ from itself in Stale and so force a
  // rebuild on each check.
  if (reader.Read("navigationTolerance", navigationTolerance) && !(navigationTolerance >= 0)) {
    reader.Fail("navigationTolerance must not be negative");
  }
}

void SplineMesh::Awake() {
  int layer = Layers::NameToLayer(layerName);
  if (layer >= 0) gameObject()->SetLayer(layer);
  EnsureBuilt();
  // Needed even after EnsureBuilt: without a spline the rebuild returns before it shares, and a
  // mesh that is up to date is not rebuilt at all.
  ShareWithConsumers();
}

void SplineMesh::LateUpdate() {
  if (autoUpdate) EnsureBuilt();
}

// The returned reference holds until the channels vector next grows or shrinks. Later edits
// through it are noticed, as Stale compares the channels with the built copy.
SplineMesh::Channel& SplineMesh::AddChannel(std::string name) {
  channels.push_back(Channel{});
  channels.back().name = std::move(name);
  dirty_ = true;
  return channels.back();
}

SplineComputer* SplineMesh::GetSpline() const {
  if (SplineComputer* s = spline.Get()) return s;
  return gameObject() ? gameObject()->GetComponentInParent<SplineComputer>() : nullptr;
}

bool SplineMesh::Stale() const {
  if (dirty_ || channels != builtChannels_ || navigationTolerance != builtTolerance_) return true;
  const SplineComputer* s = GetSpline();
  if (s != builtSpline_) return true;
  if (!s) return false;
  if (s->Version() != builtVersion_) return true;
  // This is the spline's pose relative to the object. Moving both together keeps the product,
  // rounding aside, and the mesh stands; moving one alone makes it stale.
  return transform()->WorldToLocalMatrix() * s->transform()->LocalToWorldMatrix() != builtRelative_;
}

void SplineMesh::EnsureBuilt() {
  if (Stale()) RebuildImmediate();
}

void SplineMesh::RebuildImmediate() {
  dirty_ = false;
  // The inputs are recorded before the spline is looked up, so a build without a spline counts as
  // done too: the mesh stays empty and Stale answers false until something changes.
  builtChannels_ = channels;
  builtTolerance_ = navigationTolerance;
  mesh_->Clear();
  SplineComputer* s = GetSpline();
  builtSpline_ = s;
  if (!s) return;
  builtVersion_ = s->Version();
  Matrix4 toLocal = transform()->WorldToLocalMatrix();
  builtRelative_ = toLocal * s->transform()->LocalToWorldMatrix();
  rings_.clear();  // the spline may have changed since the last build
  std::vector<size_t> firstVertex, firstIndex;
  for (const Channel& c : channels) {
    firstVertex.push_back(mesh_->positions.size());
    firstIndex.push_back(mesh_->indices.size());
    BuildChannel(*s, c, toLocal);
  }
  // The derived meshes copy ranges of mesh_, so they wait for the last channel. Sharing comes
  // after them because the collision mesh may have just been created or dropped.
  BuildCollisionMesh(firstVertex, firstIndex);
  BuildNavigationMesh(firstVertex);
  ShareWithConsumers();
}

void SplineMesh::BuildCollisionMesh(const std::vector<size_t>& firstVertex,
                                    const std::vector<size_t>& firstIndex) {
  bool all =
      std::all_of(channels.begin(), channels.end(), [](const Channel& c) { return c.collide; });
  if (all) {
    // The collider may still point to the mesh freed here, so ShareWithConsumers must follow to
    // give it mesh_ instead.
    collisionMesh_.reset();
    return;
  }
  if (!collisionMesh_) collisionMesh_ = std::make_unique<MeshData>();
  MeshData& out = *collisionMesh_;
  out.Clear();
  for (size_t i = 0; i < channels.size(); ++i) {
    if (!channels[i].collide) continue;
    const size_t v0 = firstVertex[i],
                 v1 = i + 1 < channels.size() ? firstVertex[i + 1] : mesh_->positions.size();
    const size_t i0 = firstIndex[i],
                 i1 = i + 1 < channels.size() ? firstIndex[i + 1] : mesh_->indices.size();
    // Turns an index into mesh_ into one into the packed copy. The subtraction may wrap, and the
    // unsigned addition below wraps back: with v0 = 40 and out empty, index 43 becomes 3.
    const uint32_t shift = static_cast<uint32_t>(out.positions.size()) - static_cast<uint32_t>(v0);
    out.positions.insert(out.positions.end(), mesh_->positions.begin() + static_cast<long>(v0),
                         mesh_->positions.begin() + static_cast<long>(v1));
    for (size_t k = i0; k < i1; ++k) out.indices.push_back(mesh_->indices[k] + shift);
  }
}

void SplineMesh::BuildNavigationMesh(const std::vector<size_t>& firstVertex) {
  if (!(navigationTolerance > 0)) {
    navigationMesh_.reset();
    return;
  }
  if (!navigationMesh_) navigationMesh_ = std::make_unique<MeshData>();
  MeshData& out = *navigationMesh_;
  out.Clear();
  // A longer triangle only saves work up to a point; the search stays short.
  constexpr int kMaxSpan = 32;
  const float tolerance2 = navigationTolerance * navigationTolerance;
  std::vector<int> kept;
  for (size_t i = 0; i < channels.size(); ++i) {
    const Channel& c = channels[i];
    if (!c.collide) continue;
    const size_t v0 = firstVertex[i],
                 v1 = i + 1 < channels.size() ? firstVertex[i + 1] : mesh_->positions.size();
    const size_t perRing = (c.profile.size() - 1) * 2;
    if (v1 <= v0 || perRing == 0 || (v1 - v0) % perRing != 0) continue;
    const int rings = static_cast<int>((v1 - v0) / perRing);
    const Vector3* p = mesh_->positions.data() + v0;
    auto ring = [&](int k) { return p + static_cast<size_t>(k) * perRing; };
    // Every ring between a and b lies within the tolerance of the straight line from ring a to
    // ring b, vertex by vertex (the rings are evenly spaced along the road).
    auto straight = [&](int a, int b) {
      for (int k = a + 1; k < b; ++k) {
        const float t = static_cast<float>(k - a) / static_cast<float>(b - a);
        for (size_t j = 0; j < perRing; ++j) {
          const Vector3 d = ring(k)[j] - glm::mix(ring(a)[j], ring(b)[j], t);
          if (glm::dot(d, d) > tolerance2) return false;
        }
      }
      return true;
    };
    kept.assign(1, 0);
    // From each kept ring, b advances while the next ring still passes, up to 32 steps.
    // Neighbouring rings need no test, so each round gains at least one ring and the last ring is
    // kept. A straight road of 71 rings keeps 0, 32, 64 and 70.
    for (int a = 0; a < rings - 1;) {
      int b = a + 1;
      while (b + 1 < rings && b + 1 - a <= kMaxSpan && straight(a, b + 1)) ++b;
      kept.push_back(b);
      a = b;
    }
    const uint32_t base = static_cast<uint32_t>(out.positions.size());
    for (int k : kept) out.positions.insert(out.positions.end(), ring(k), ring(k) + perRing);
    for (size_t k = 0; k + 1 < kept.size(); ++k) {
      for (size_t e = 0; e < perRing / 2; ++e) {
        const uint32_t a0 = base + static_cast<uint32_t>(k * perRing + e * 2), a1 = a0 + 1;
        const uint32_t b0 = a0 + static_cast<uint32_t>(perRing), b1 = b0 + 1;
        out.indices.insert(out.indices.end(), {a0, b0, a1, a1, b0, b1});
      }
    }
  }
}

void SplineMesh::ShareWithConsumers() {
  // The road is drawn and driven on: a renderer and a collider on the same object use the
  // extruded mesh itself (the collider its colliding part) and pick up every rebuild through
  // its version.
  if (auto* renderer = gameObject()->GetComponent<MeshRenderer>();
      renderer && renderer->mesh != mesh_) {
    renderer->mesh = mesh_;
  }
  MeshData* collision = collisionMesh_ ? collisionMesh_.get() : mesh_.get();
  if (auto* collider = gameObject()->GetComponent<MeshCollider>();
      collider && collider->Mesh() != collision) {
    collider->SetMesh(collision);
  }
}

void SplineMesh::BuildChannel(const SplineComputer& s, const Channel& c, const Matrix4& toLocal) {
  if (s.PointCount() < 2 || c.profile.size() < 2 || c.count < 1) return;
  double from = std::clamp(c.clipFrom, 0.0, 1.0), to = std::clamp(c.clipTo, 0.0, 1.0);
  if (to <= from) return;
  const int subdivisions = std::max(1, c.subdivisions);
  // One ring more than there are steps, to close the far end: count 10 with subdivisions 4 gives
  // 41. Both factors are at least 1 here, so the division by rings - 1 below is never by zero.
  const int rings = c.count * subdivisions + 1;
  const size_t edges = c.profile.size() - 1;
  const float start = s.CalculateLength(0.0, from);
  const float length = s.CalculateLength(from, to);
  // Normals need the inverse transpose to stay perpendicular to the surface when the object is
  // scaled unevenly.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(toLocal)));

  // u across the profile by its own length, so the texture does not stretch at corners.
  std::vector<float> u(c.profile.size(), 0.0f);
  for (size_t i = 1; i < c.profile.size(); ++i) {
    u[i] = u[i - 1] + glm::distance(c.profile[i], c.profile[i - 1]);
  }
  // u.back() keeps the total until the loop reaches it last, so the values share one divisor.
  // Running lengths 0, 1 and 4 become 0, 0.25 and 1, times uvScale.x; a profile of zero length
  // gets 0 throughout.
  for (float& x : u) x = u.back() > 0 ? x / u.back() * c.uvScale.x : 0.0f;

  // A channel with the same ring count and clip range as the last one sampled reuses its samples.
  // The test does not look at the spline, which is why RebuildImmediate clears rings_ first.
  if (static_cast<int>(rings_.size()) != rings || ringsFrom_ != from || ringsTo_ != to) {
    rings_.resize(static_cast<size_t>(rings));
    for (int k = 0; k < rings; ++k) {
      // Rings are spaced by distance, not percent, so they stay even where control points are not:
      // from 10 over a length of 40, five rings fall at 10, 20, 30, 40 and 50. The ends use from
      // and to directly, free of rounding in Travel.
      float d = start + length * static_cast<float>(k) / static_cast<float>(rings - 1);
      double percent = k == 0 ? from : (k == rings - 1 ? to : s.Travel(0.0, d));
      rings_[static_cast<size_t>(k)] = s.Evaluate(percent);
    }
    ringsFrom_ = from;
    ringsTo_ = to;
  }

  const uint32_t base = static_cast<uint32_t>(mesh_->positions.size());
  // Neighbouring edges do not share vertices, so each has its own normal and profile corners stay
  // sharp. Four profile points make three edges and six vertices per ring. BuildNavigationMesh
  // relies on this layout, so change both together.
  const size_t perRing = edges * 2;
  const size_t vertices = mesh_->positions.size() + perRing * static_cast<size_t>(rings);
  mesh_->positions.reserve(vertices);
  mesh_->normals.reserve(vertices);
  mesh_->uvs.reserve(vertices);
  mesh_->colors.reserve(vertices);
  mesh_->indices.reserve(mesh_->indices.size() + static_cast<size_t>(rings - 1) * edges * 6);
  for (int k = 0; k < rings; ++k) {
    const SplineSample& smp = rings_[static_cast<size_t>(k)];
    Vector3 right = smp.Right();
    // v grows by uvScale.y per count step, not per ring: with subdivisions 4, ring 6 lies at 1.5
    // times uvScale.y.
    float v = static_cast<float>(k) / static_cast<float>(subdivisions) * c.uvScale.y;
    Color color{smp.color.r * c.color.r, smp.color.g * c.color.g, smp.color.b * c.color.b,
                smp.color.a * c.color.a};
    auto place = [&](const Vector2& p) {
      // The offset is added after scaling, so neither the scale nor the sample's size affects it:
      // x 2, scale 1.5, size 2 and offset 1 give 7.
      float x = p.x * c.scale.x * smp.size + c.offset.x;
      float y = p.y * c.scale.y * smp.size + c.offset.y;
      return smp.position + right * x + smp.up * y;
    };
    for (size_t e = 0; e < edges; ++e) {
      Vector3 a = place(c.profile[e]), b = place(c.profile[e + 1]);
      // Facing: the edge swept forward; left-to-right edges face up.
      Vector3 n = math::SafeNormalize(glm::cross(smp.forward, b - a));
      Vector3 nl = math::SafeNormalize(normalMatrix * n);
      mesh_->positions.push_back(Vector3(toLocal * Vector4(a, 1.0f)));
      mesh_->positions.push_back(Vector3(toLocal * Vector4(b, 1.0f)));
      mesh_->normals.push_back(nl);
      mesh_->normals.push_back(nl);
      mesh_->uvs.push_back({u[e], v});
      mesh_->uvs.push_back({u[e + 1], v});
      mesh_->colors.push_back(color);
      mesh_->colors.push_back(color);
    }
  }
  for (int k = 0; k + 1 < rings; ++k) {
    for (size_t e = 0; e < edges; ++e) {
      // With six vertices per ring, k = 1 and e = 2 put a0 at base + 10 and b0 at base + 16, the
      // same corner one ring further on.
      uint32_t a0 = base + static_cast<uint32_t>(static_cast<size_t>(k) * perRing + e * 2);
      uint32_t a1 = a0 + 1;
      uint32_t b0 = a0 + static_cast<uint32_t>(perRing);
      uint32_t b1 = b0 + 1;
      mesh_->indices.insert(mesh_->indices.end(), {a0, b0, a1, a1, b0, b1});
    }
  }
}

}  // namespace scrap
