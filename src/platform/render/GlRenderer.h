// The GLES 3.0 drawing of a scene's render world (internal to the window layer; needs a current
// GL context, and its GL names are plain unsigned integers so no GL header leaks out).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Window.h"
#include "platform/engine/Layers.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/MeshData.h"
#include "platform/engine/Object.h"
#include "platform/engine/Texture2D.h"

namespace scrap {

class Scene;
class Material;
class MeshRenderer;
class SkinnedMeshRenderer;
class RenderWorld;
class Overlay2D;
class Template;
struct RenderSettingsData;

/// Draws frames into its own framebuffer (so screenshots read the last frame at any time) and
/// blits that to the window on Present.
class GlRenderer {
 public:
  GlRenderer() = default;
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// Compiles the shaders and makes the buffers; false with the reason in error.
  bool Init(std::string& error);
  /// Draws the scene: every enabled camera, then the 2D overlay.
  void RenderScene(Scene& scene, int width, int height);
  /// Copies the last frame to the window's framebuffer.
  void BlitToWindow(int width, int height);
  bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height);
  bool RenderIcon(Scene& scene, const Template& source, int size, Texture2D& out);
  const RenderStats& Stats() const { return stats_; }

 private:
  struct View {
    Matrix4 view{1}, proj{1}, viewProj{1};
    Vector3 position{0};
    LayerMask mask;
  };
  struct LightParams {
    Vector3 direction{0, -1, 0};
    Vector3 color{0};
    Vector3 ambient{0.2f};
    Color fogColor;
    Vector4 fog{0};  // mode (0 none, 1 linear, 2 exp, 3 exp²), start, end, density
  };
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    unsigned boneVbo = 0;  // bone indices and weights of a skinned mesh
    int indexCount = 0;
    uint32_t version = 0;
    int64_t bytes = 0;  // of its buffers' storage
    Ref<MeshData> source;
  };
  struct GpuTexture {
    unsigned id = 0;
    uint32_t version = 0;
    int width = 0, height = 0;  // of the storage made for it
    PixelFormat format = PixelFormat::Rgba8;
    bool smooth = true;
    uint64_t lastDrawn = 0;  // the frame that last bound it
    Ref<Texture2D> source;
  };
  struct Program {
    unsigned id = 0;
    int uniforms[24];
  };
  struct Target {
    unsigned fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
  };
  struct Transparent {
    float distance;
    int kind;  // 0 mesh, 1 line, 2 trail, 3 particles, 4 skinned mesh
    const void* item;
    int order;
  };
  struct StreamVertex {
    Vector3 position;
    Vector2 uv;
    Color color;
  };

  bool ResizeTarget(Target& t, int width, int height);
  void FreeTarget(Target& t);
  void DrawView(RenderWorld& world, const View& view, const LightParams& light, bool clearColor,
                const Color& background, const std::shared_ptr<Material>& sky);
  void DrawSky(const View& view, const Material& sky);
  void DrawSkinned(const View& view, const LightParams& light, const SkinnedMeshRenderer& renderer,
                   const Material& material);
  void DrawMeshBatch(const View& view, const LightParams& light, const MeshData& mesh,
                     const Material& material, const float* matrices, int count);
  void DrawRibbon(const View& view, const LightParams& light, const std::vector<Vector3>& points,
                  const std::vector<float>& params, const struct RibbonStyle& style,
                  const Material* material);
  void DrawParticles(const View& view, const LightParams& light, const class ParticleSystem& ps);
  void DrawStream(const View& view, const LightParams& light, const Material* material,
                  bool softDot);
  void DrawOverlay(const Overlay2D& overlay, int width, int height);
  void SetMaterialUniforms(const Program& p, const Material& m, const View& view,
                           const LightParams& light);
  GpuMesh* MeshFor(const MeshData& mesh);
  unsigned TextureFor(const Texture2D* texture);
  void CollectGarbage();
  void FreeMesh(GpuMesh& m);
  void FreeTexture(GpuTexture& t);
  LightParams LightFor(RenderWorld& world, bool fogOn) const;

  Program mesh_, skinned_, sky_, stream_, overlay_;
  Target frame_;
  unsigned instanceVbo_ = 0, streamVao_ = 0, streamVbo_ = 0, streamIbo_ = 0;
  unsigned overlayVao_ = 0, overlayVbo_ = 0, overlayIbo_ = 0, emptyVao_ = 0, white_ = 0;
  size_t instanceCapacity_ = 0, streamVertexCapacity_ = 0, streamIndexCapacity_ = 0;
  size_t overlayVertexCapacity_ = 0, overlayIndexCapacity_ = 0;
  std::unordered_map<uint64_t, GpuMesh> meshes_;
  std::unordered_map<uint64_t, GpuTexture> textures_;
  int64_t textureStorages_ = 0;
  int64_t meshBytes_ = 0, textureBytes_ = 0;  // storage held by meshes_ and textures_
  std::vector<float> instanceData_;
  std::vector<StreamVertex> streamVertices_;
  std::vector<uint32_t> streamIndices_;
  std::vector<Transparent> transparent_;
  struct Opaque {
    const Material* material;
    const MeshData* mesh;
    const MeshRenderer* renderer;
  };
  std::vector<Opaque> opaque_;
  struct SkinnedDraw {
    const Material* material;
    const SkinnedMeshRenderer* renderer;
  };
  std::vector<SkinnedDraw> skinnedDraws_;
  std::vector<class Camera*> cameras_;
  std::vector<Vector3> points_;
  std::vector<float> params_;
  std::vector<size_t> keep_;
  RenderStats stats_;
  uint64_t frames_ = 0;
};

}  // namespace scrap
