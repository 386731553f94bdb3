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
  for (Renderer* r : renderers) r->SetVisible(ComputeVisible(*r));
}

bool RenderWorld::ComputeVisible(const Renderer& renderer) const {
  Vector3 min, max;
  if (!renderer.WorldBounds(min, max)) return false;
  int layer = renderer.gameObject()->Layer();
  for (Camera* c : cameras) {
    if (c->cullingMask.Contains(layer) && c->SeesBox(min, max)) return true;
  }
  return false;
}

}  // namespace scrap
