/*
 * Floats a body over the ground by casting a ray down on each physics step and pushing the body up
 * at the pad's position. OnEnable finds the body and lists the pad in a per-scene record,
 * OnDisable takes it off again, and FixedUpdate does the work in between. One dump field reports
 * the listed pads of that scene. The indicator colour and the ring effects follow the same
 * grounded result as the lift.
 */
#include "game/combat/Repulsor.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace scrap {

SCRAP_REGISTER_COMPONENT(Repulsor);

namespace {

// Every enabled pad of a scene, for the one dump field they share.
struct HoverPads : SceneState {
  std::vector<Ref<Repulsor>> pads;
  int dumpHook = 0;
};

nlohmann::json DumpPads(HoverPads& state) {
  nlohmann::json list = nlohmann::json::array();
  for (const Ref<Repulsor>& ref : state.pads) {
    const Repulsor* r = ref.Get();
    if (!r) continue;
    // Height is null with no ground in reach, as groundDistance then still holds the last hit.
    list.push_back({{"name", r->gameObject()->Name()},
                    {"grounded", r->grounded},
                    {"height", r->grounded ? nlohmann::json(r->groundDistance) : nlohmann::json()},
                    {"hoverHeight", r->hoverHeight}});
  }
  return list;
}

}  // namespace

void Repulsor::Load(ContentReader& r) {
  r.Read("hoverHeight", hoverHeight);
  r.Read("repulsorForce", repulsorForce);
  r.Read("yVeclotityMult", yVelocityMult);
  r.Read("rayOrigin", rayOrigin);
  r.Read("layer", layer);
  r.Read("indicatorRenderer", indicatorRenderer);
  r.Read("activeColor", activeColor);
  r.Read("inactiveColor", inactiveColor);
  r.Read("ringsFX", ringsFX);
}

void Repulsor::Awake() {
  maxRepulsorForce = repulsorForce;
  defaultHoverHeight = hoverHeight;
}

void Repulsor::OnEnable() {
  // The car's body, looked up each time the pad comes on (a pooled or rebuilt module may sit
  // under another car); a pad without one stays idle until it is enabled again.
  rb = gameObject()->GetComponentInParent<Rigidbody>();
  Scene* scene = gameObject()->GetScene();
  HoverPads& state = scene->State<HoverPads>();
  state.pads.emplace_back(this);
  // The first pad registers the dump for the scene; the hook keeps the state's address, not a
  // copy, so pads added later show up in it.
  if (!state.dumpHook) {
    HoverPads* s = &state;
    state.dumpHook = ScriptHooks::AddDump("hover", [s] { return DumpPads(*s); });
  }
}

void Repulsor::OnDisable() {
  Scene* scene = gameObject()->GetScene();
  HoverPads& state = scene->State<HoverPads>();
  std::erase_if(state.pads, [this](const Ref<Repulsor>& r) { return !r || r.Get() == this; });
  grounded = false;
}

void Repulsor::FixedUpdate() {
  Rigidbody* body = rb.Get();
  if (!body) return;
  const float dt = Time::FixedDeltaTime();
  Transform* origin = rayOrigin ? rayOrigin.Get() : transform();
  grounded = Physics::Raycast(origin->Position(), -origin->Up(), rayHit, hoverHeight, layer);
  if (grounded) {
    groundDistance = rayHit.distance;
    // The damping goes in before the lift and scales only y, so the driving speed is untouched.
    Vector3 v = body->Velocity();
    v.y *= yVelocityMult;
    body->SetVelocity(v);
    curVelocity = v;
    // With hoverHeight 4, a ground distance of 1 gives 0.75 of repulsorForce and a distance of 4
    // gives none.
    const float lift = repulsorForce * (1.0f - groundDistance / hoverHeight);
    body->AddForceAtPosition(transform()->Up() * lift, transform()->Position(),
                             ForceMode::Acceleration);
    // This can step a little past 0 or 1; Clamp01 below evens that out.
    if (colorLerper < 1.0f) colorLerper += dt;
    for (const Ref<ParticleSystem>& ref : ringsFX) {
      if (ParticleSystem* fx = ref.Get(); fx && !fx->IsPlaying()) fx->Play();
    }
  } else {
    if (colorLerper > 0.0f) colorLerper -= dt;
    for (const Ref<ParticleSystem>& ref : ringsFX) {
      if (ParticleSystem* fx = ref.Get(); fx && fx->IsPlaying()) fx->Stop();
    }
  }
  if (Renderer* r = indicatorRenderer.Get()) {
    const int index = r->sharedMaterials.size() > 1 ? 1 : 0;
    if (Material* m = r->GetMaterial(index))
      m->SetMainColor(scrap::Lerp(inactiveColor, activeColor, math::Clamp01(colorLerper)));
  }
}

float Repulsor::GetAngleNormalized(float angle) {
  // 270 gives -90 and 540 gives 180, while -270 stays -270.
  const float r = std::fmod(angle, 360.0f);
  return r > 180.0f ? r - 360.0f : r;
}

}  // namespace scrap
