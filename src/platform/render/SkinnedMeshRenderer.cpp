/*
 * Deforms a mesh by up to four weighted bones per vertex. Load splits the bone lists from the mesh
 * data and checks them, and a bind pose per bone is captured before anything moves.
 * UpdateBoneMatrices combines those poses with the bones' current transforms into matrices from
 * the renderer's bind space to the world. WorldBounds and BakeMesh both build on these matrices,
 * which live in one buffer that each update overwrites. A mesh without bone data is treated as a
 * rigid one.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Primitives.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(SkinnedMeshRenderer);

namespace {

// The bone data of a mesh object: one list of up to four entries per vertex each.
void ReadBoneData(ContentReader& mr, size_t vertices, size_t boneCount, MeshData& mesh) {
  std::vector<std::vector<int>> indices;
  std::vector<std::vector<float>> weights;
  bool hasIndices = mr.Read("boneIndices", indices);
  bool hasWeights = mr.Read("boneWeights", weights);
  if (!hasIndices && !hasWeights) return;
  if (!hasIndices || !hasWeights) mr.Fail("boneIndices and boneWeights come together");
  // The loop below indexes both lists by vertex without further checks, so it depends on Fail not
  // returning.
  if (indices.size() != vertices || weights.size() != vertices)
    mr.Fail("boneIndices and boneWeights need one entry per position");
  mesh.boneIndices.resize(vertices);
  mesh.boneWeights.resize(vertices);
  for (size_t v = 0; v < vertices; ++v) {
    const std::string at = "vertex " + std::to_string(v) + ": ";
    if (indices[v].size() != weights[v].size() || indices[v].empty() || indices[v].size() > 4)
      mr.Fail(at + "one to four bones, as many indices as weights");
    // Slots beyond the listed bones keep index 0 and weight 0, and the code that reads them skips
    // weights of 0.
    glm::u8vec4 idx(0);
    Vector4 w(0);
    float sum = 0;
    for (size_t k = 0; k < indices[v].size(); ++k) {
      int b = indices[v][k];
      if (b < 0 || static_cast<size_t>(b) >= boneCount)
        mr.Fail(at + "bone index " + std::to_string(b) + " is not in \"bones\"");
      float wk = weights[v][k];
      // Written as a negated comparison so that NaN is rejected too.
      if (!(wk >= 0)) mr.Fail(at + "weights must not be below 0");
      // The index is stored in one byte, so kMaxBones must not be raised above 256.
      idx[static_cast<int>(k)] = static_cast<uint8_t>(b);
      w[static_cast<int>(k)] = wk;
      sum += wk;
    }
    if (!(sum > 0)) mr.Fail(at + "the weights add up to 0");
    mesh.boneIndices[v] = idx;
    // Weights are scaled to add up to 1, so 2 and 6 are stored as 0.25 and 0.75.
    mesh.boneWeights[v] = w / sum;
  }
}


}  // namespace

void SkinnedMeshRenderer::Load(ContentReader& reader) {
  // Calls the base of MeshRenderer directly, because the mesh field needs the special handling
  // below.
  Renderer::Load(reader);
  reader.Read("bones", bones);
  reader.Read("rootBone", rootBone);
  // Bind poses from the authored pose, once the bone paths are resolved and before anything
  // (an animator waking first) moves a bone.
  reader.Context().fixups.push_back([this] { CaptureBindPoses(); });
  if (bones.size() > static_cast<size_t>(kMaxBones))
    reader.Fail("at most " + std::to_string(kMaxBones) + " bones in \"bones\"");
  const nlohmann::json* m = reader.Take("mesh");
  if (!m) return;
  // The bone lists ride in the mesh object; the rest is an ordinary mesh.
  nlohmann::json plain = *m;
  nlohmann::json boneFields = nlohmann::json::object();
  // A mesh value that is not an object has no bone lists to split off and goes through unchanged.
  if (plain.is_object()) {
    for (const char* f : {"boneIndices", "boneWeights"}) {
      if (auto it = plain.find(f); it != plain.end()) {
        boneFields[f] = *it;
        plain.erase(it);
      }
    }
  }
  // The reader looks values up by key, so the stripped mesh is wrapped in an object under its
  // usual name.
  nlohmann::json wrapper = nlohmann::json::object();
  wrapper["mesh"] = std::move(plain);
  ContentReader outer(reader.Context(), wrapper, reader.Where());
  outer.Read("mesh", mesh);
  if (boneFields.empty()) return;
  // The parsed mesh may be a shared primitive: give this renderer its own copy.
  auto own = std::make_shared<MeshData>();
  // The bone arrays are left out because ReadBoneData fills them next. A new vertex array in
  // MeshData has to be copied here as well.
  own->positions = mesh->positions;
  own->normals = mesh->normals;
  own->uvs = mesh->uvs;
  own->colors = mesh->colors;
  own->indices = mesh->indices;
  mesh = std::move(own);
  ContentReader mr(reader.Context(), boneFields, reader.Where() + "/mesh");
  ReadBoneData(mr, mesh->positions.size(), bones.size(), *mesh);
}

void SkinnedMeshRenderer::Awake() {
  // Covers a renderer whose bind poses were not captured by the fixup in Load.
  if (!bound_) CaptureBindPoses();
}

void SkinnedMeshRenderer::CaptureBindPoses() {
  bound_ = true;
  const Matrix4& self = transform()->LocalToWorldMatrix();
  bindPoses_.assign(bones.size(), Matrix4(1));
  for (size_t i = 0; i < bones.size(); ++i) {
    // Maps the renderer's local space to the bone's at capture time. With the renderer at x 1 and
    // the bone at x 3 this is a shift of -2; if the bone then moves to 4, a vertex at local 2 goes
    // from world 3 to world 4. Bones that do not resolve keep the identity.
    if (Transform* b = bones[i].Get()) bindPoses_[i] = glm::inverse(b->LocalToWorldMatrix()) * self;
  }
  skin_.resize(bones.size());
}

// The returned buffer is reused by the next call. bindPoses_ and skin_ are sized at capture, so
// bones must not grow afterwards without a new capture.
const std::vector<Matrix4>& SkinnedMeshRenderer::UpdateBoneMatrices() const {
  if (!bound_) const_cast<SkinnedMeshRenderer*>(this)->CaptureBindPoses();
  const Matrix4& self = transform()->LocalToWorldMatrix();
  for (size_t i = 0; i < bones.size(); ++i) {
    const Transform* b = bones[i].Get();
    // A bone that is gone leaves its vertices riding on the renderer.
    skin_[i] = b ? b->LocalToWorldMatrix() * bindPoses_[i] : self;
  }
  return skin_;
}

// Builds one box per bone around the undeformed vertices it influences; a vertex with three
// weighted bones enters three boxes. The boxes do not depend on the pose, so they are rebuilt only
// when the mesh or its version changes.
void SkinnedMeshRenderer::PrepareBounds() {
  boundsFor_ = mesh.get();
  boundsVersion_ = mesh->version;
  size_t n = bones.size();
  boneMin_.assign(n, Vector3(0));
  boneMax_.assign(n, Vector3(0));
  boneUsed_.assign(n, false);
  for (size_t v = 0; v < mesh->positions.size(); ++v) {
    for (int k = 0; k < 4; ++k) {
      if (mesh->boneWeights[v][k] <= 0) continue;
      size_t b = mesh->boneIndices[v][k];
      if (b >= n) continue;
      const Vector3& p = mesh->positions[v];
      if (!boneUsed_[b]) {
        boneMin_[b] = boneMax_[b] = p;
        boneUsed_[b] = true;
      } else {
        math::Encapsulate(boneMin_[b], boneMax_[b], p);
      }
    }
  }
}

bool SkinnedMeshRenderer::WorldBounds(Vector3& min, Vector3& max) const {
  if (!mesh || mesh->positions.empty()) return false;
  if (bones.empty() || mesh->boneWeights.size() != mesh->positions.size())
    return MeshRenderer::WorldBounds(min, max);
  if (boundsFor_ != mesh.get() || boundsVersion_ != mesh->version)
    const_cast<SkinnedMeshRenderer*>(this)->PrepareBounds();
  // Each skinned vertex is a blend of its bones' images of it, so it lies inside the union of
  // the boxes each bone carries.
  const std::vector<Matrix4>& skin = UpdateBoneMatrices();
  bool any = false;
  for (size_t b = 0; b < skin.size(); ++b) {
    // An unused bone still has a zero-sized box at the origin, which would stretch the result if
    // it were included.
    if (!boneUsed_[b]) continue;
    for (int i = 0; i < 8; ++i) {
      Vector3 p((i & 1) ? boneMax_[b].x : boneMin_[b].x, (i & 2) ? boneMax_[b].y : boneMin_[b].y,
                (i & 4) ? boneMax_[b].z : boneMin_[b].z);
      Vector3 w(skin[b] * Vector4(p, 1));
      if (!any) {
        min = max = w;
        any = true;
      } else {
        math::Encapsulate(min, max, w);
      }
    }
  }
  return any;
}

// Writes the current pose in the renderer's local space. The target must not be this renderer's
// own mesh, because its arrays are overwritten while the source is still being read.
void SkinnedMeshRenderer::BakeMesh(MeshData& out) const {
  if (!mesh) {
    out.Clear();
    return;
  }
  const MeshData& src = *mesh;
  size_t n = src.positions.size();
  out.positions.resize(n);
  out.normals.resize(src.normals.size());
  out.uvs.assign(src.uvs.begin(), src.uvs.end());
  out.colors.assign(src.colors.begin(), src.colors.end());
  out.indices.assign(src.indices.begin(), src.indices.end());
  out.boneIndices.clear();
  out.boneWeights.clear();
  // Tells caches that compare versions, such as the bounds above, that the content has changed.
  ++out.version;
  bool skinned = !bones.empty() && src.boneWeights.size() == n;
  if (!skinned) {
    out.positions.assign(src.positions.begin(), src.positions.end());
    out.normals.assign(src.normals.begin(), src.normals.end());
    return;
  }
  const std::vector<Matrix4>& skin = UpdateBoneMatrices();
  // The skin matrices end in world space, so this brings the result back. For a missing bone the
  // two cancel out and the vertex keeps its source position.
  Matrix4 toLocal = glm::inverse(transform()->LocalToWorldMatrix());
  for (size_t v = 0; v < n; ++v) {
    Matrix4 m(0);
    for (int k = 0; k < 4; ++k) {
      float w = src.boneWeights[v][k];
      if (w > 0) m += skin[src.boneIndices[v][k]] * w;
    }
    m = toLocal * m;
    out.positions[v] = Vector3(m * Vector4(src.positions[v], 1));
    if (v < src.normals.size()) {
      // Only the 3x3 part is used, as a direction must not be translated. Blending and scale
      // change the length, so the normal is normalised again, and one that collapses to zero falls
      // back to the source normal.
      Vector3 nrm = glm::mat3(m) * src.normals[v];
      float len = glm::length(nrm);
      out.normals[v] = len > 0 ? nrm / len : src.normals[v];
    }
  }
}

}  // namespace scrap
