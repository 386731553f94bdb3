// The scene's render state without any GPU: the registered cameras, lights, renderers and
// effects, the render settings, particle simulation, trail sampling and visibility.
#pragma once

#include <vector>

#include "platform/engine/Subsystem.h"
#include "platform/render/RenderSettings.h"

namespace scrap {

class Scene;
class Camera;
class Light;
class Renderer;
class TrailRenderer;
class ParticleSystem;
class IconRenderer;

/// The values behind RenderSettings.
struct RenderSettingsData {
  bool fog = true;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  FogMode fogMode = FogMode::Linear;
  float fogStart = 0;
  float fogEnd = 300;
  float fogDensity = 0.01f;
  Color ambient{0.2f, 0.2f, 0.2f, 1};
  std::shared_ptr<Material> skybox;
};

/// Installed on a scene on first use (any camera, light, renderer or effect enabling, or a
/// render settings call). Headless runs have only this; the GPU renderer reads it to draw.
class RenderWorld : public Subsystem {
 public:
  /// The scene's render world, added to it if it has none yet.
  static RenderWorld* Of(Scene* scene);
  /// Of(Scene::Current()); null without a scene.
  static RenderWorld* Current();

  int Order() const override { return 50; }
  /// Particles advance in scaled game time.
  void OnAnimate(float deltaTime) override;
  /// Trails record the frame's final positions; renderer visibility is recomputed.
  void OnCameras(float deltaTime) override;

  RenderSettingsData settings;
  std::vector<Camera*> cameras;
  std::vector<Light*> lights;
  std::vector<Renderer*> renderers;
  std::vector<TrailRenderer*> trails;
  std::vector<ParticleSystem*> particles;
  /// The window's icon renderer while one is attached; null headless.
  IconRenderer* icons = nullptr;

  /// Visibility for one renderer against the enabled cameras now.
  bool ComputeVisible(const Renderer& renderer) const;
  /// A window draws this scene's frames (the visibility pass runs every camera phase).
  bool DrawsFrames() const { return icons != nullptr; }

  template <class T>
  static void AddTo(std::vector<T*>& list, T* item) {
    for (T* t : list) {
      if (t == item) return;
    }
    list.push_back(item);
  }
  template <class T>
  static void RemoveFrom(std::vector<T*>& list, T* item) {
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i] == item) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }

 private:
  /// One enabled camera's culling data for this frame's visibility pass.
  struct CameraView {
    const Camera* camera;
    Matrix4 viewProjection;
  };
  bool VisibleTo(const Renderer& renderer, const std::vector<CameraView>& views) const;
  /// The enabled cameras' culling data now, kept in views_ (its storage is reused).
  void RefreshViews() const;

  Scene* scene_ = nullptr;
  std::vector<ParticleSystem*> scratch_;
  mutable std::vector<CameraView> views_;
};

}  // namespace scrap
