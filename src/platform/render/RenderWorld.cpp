#include "platform/render/RenderWorld.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

namespace scrap {

RenderWorld* RenderWorld::Of(Scene* scene) {
  if (!scene) return nullptr;
  if (auto* w = scene->GetSubsystem<RenderWorld>()) return w;
  RenderWorld* w = scene->AddSubsystem<RenderWorld>();
  w->scene_ = scene;
  return w;
}

RenderWorld* RenderWorld::Current() {
  return Of(Scene::Current());
}

void RenderWorld::OnAnimate(float deltaTime) {
  // A copy: a finishing effect may not change the list, but keep the loop safe regardless.
  scratch_.assign(particles.begin(), particles.end());
  for (ParticleSystem* p : scratch_) p->Simulate(deltaTime);
}

void RenderWorld::OnCameras(float) {
  double now = scene_ ? scene_->Clock().gameTime : 0.0;
  for (TrailRenderer* t : trails) t->Sample(now);
  // Headless, nothing draws: visibility is answered on demand (Renderer::IsVisible).
  if (!DrawsFrames()) return;
  // Each camera's matrices once per frame, not once per renderer.
  RefreshViews();
  for (Renderer* r : renderers) r->SetVisible(VisibleTo(*r, views_));
}

void RenderWorld::RefreshViews() const {
  views_.clear();
  for (Camera* c : cameras) {
    if (c->IsActiveAndEnabled()) views_.push_back({c, c->ViewProjectionMatrix()});
  }
}

bool RenderWorld::ComputeVisible(const Renderer& renderer) const {
  RefreshViews();
  return VisibleTo(renderer, views_);
}

bool RenderWorld::VisibleTo(const Renderer& renderer, const std::vector<CameraView>& views) const {
  Vector3 min, max;
  if (!renderer.WorldBounds(min, max)) return false;
  int layer = renderer.gameObject()->Layer();
  for (const CameraView& v : views) {
    if (v.camera->cullingMask.Contains(layer) && Camera::BoxInClip(v.viewProjection, min, max))
      return true;
  }
  return false;
}

}  // namespace scrap
