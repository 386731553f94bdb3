// A mesh deformed by a skeleton of bone objects: bind poses, bone matrices, skinned bounds,
// and the current surface baked for effects.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/MathTypes.h"
#include "platform/engine/MeshData.h"
#include "platform/engine/Object.h"
#include "platform/render/Renderer.h"

namespace scrap {

class Transform;

/// The mesh (with up to four bone weights per vertex) is authored in this object's local space
/// with the skeleton in its authored pose; the bind poses are taken from that pose when the
/// object first wakes. The GPU skins it in the vertex shader from BoneMatrices(); bounds and
/// BakeMesh skin on the CPU when asked, so visibility works headless.
class SkinnedMeshRenderer : public MeshRenderer {
 public:
  /// Bones a mesh may use (the vertex shader's uniform array).
  static constexpr int kMaxBones = 48;

  /// One transform per bone index.
  std::vector<Ref<Transform>> bones;
  /// The skeleton's root (kept for scripts; bounds come from the bones).
  Ref<Transform> rootBone;

  void Load(ContentReader& reader) override;
  void Awake() override;
  bool WorldBounds(Vector3& min, Vector3& max) const override;

  /// Takes the bind poses from where the bones stand now relative to this object.
  void CaptureBindPoses();
  const std::vector<Matrix4>& BindPoses() const { return bindPoses_; }
  /// Per bone: mesh space to world at the bones' current poses (bone world × bind pose).
  /// Recomputed by each call.
  const std::vector<Matrix4>& UpdateBoneMatrices() const;
  /// The skinned surface now, in this object's local space (positions, normals, colours,
  /// uvs and triangles; no bone data). Reuses out's storage.
  void BakeMesh(MeshData& out) const;

 private:
  void PrepareBounds();
  std::vector<Matrix4> bindPoses_;
  mutable std::vector<Matrix4> skin_;
  // Per bone: the bind-space box of the vertices it moves (empty when it moves none).
  std::vector<Vector3> boneMin_, boneMax_;
  std::vector<bool> boneUsed_;
  const MeshData* boundsFor_ = nullptr;
  uint32_t boundsVersion_ = 0;
  bool bound_ = false;
};

}  // namespace scrap
