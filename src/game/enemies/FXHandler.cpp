#include "game/enemies/FXHandler.h"

#include <nlohmann/json.hpp>

#include "game/combat/CarMotion.h"
#include "platform/Pool.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(FXHandler);

void FXHandler::Load(ContentReader& r) {
  r.Read("explosions", explosions);
  r.Read("ZombieDeathFXprefab", ZombieDeathFXprefab);
  r.Read("zombieFXParent", zombieFXParent);
}

void FXHandler::Awake() {
  Scene* scene = gameObject()->GetScene();
  if (scene->SingletonOf<FXHandler>()) {
    scene->Destroy(gameObject());
    return;
  }
  scene->SetSingleton(this);
}

void FXHandler::OnDestroy() {
  Scene* scene = gameObject()->GetScene();
  if (scene->SingletonOf<FXHandler>() == this) scene->SetSingleton<FXHandler>(nullptr);
}

ParticleSystem* FXHandler::GetExplosionFX(const Template& prefab) const {
  const auto& json = prefab.Json();
  auto name = json.find("name");
  if (name == json.end() || !name->is_string()) return nullptr;
  const std::string wanted = name->get<std::string>();
  for (const auto& fx : explosions) {
    if (fx && fx->gameObject()->Name() == wanted) return fx.Get();
  }
  return nullptr;
}

ParticleSystem* FXHandler::ZombieDeathFX(Renderer& skinnedMesh, float spreadMult,
                                         float carVelocityMult, int burstCount) {
  const Template* source = ZombieDeathFXprefab.Get();
  if (!source) return nullptr;
  // Where the zombie stands: the burst is emitted from its surface there.
  const Vector3 at = skinnedMesh.transform()->Position();
  // In the renderer's pose, so the baked surface sits in the effect's own space.
  GameObject* go =
      Pool::Spawn(*source, at, skinnedMesh.transform()->Rotation(), zombieFXParent.Get());
  ParticleSystem* ps = go ? go->GetComponent<ParticleSystem>() : nullptr;
  if (!ps) return nullptr;
  ps->SetBurstCount(0, burstCount);
  ps->main.emitterVelocity = CarMotion::Velocity() * carVelocityMult;
  ps->material = skinnedMesh.SharedMaterial();
  ps->main.startSpeedMultiplier = spreadMult;
  ps->shape.shape = ParticleShape::Mesh;
  if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(&skinnedMesh)) {
    // The surface as it is posed now (a ragdoll's limbs where they flew), in the renderer's
    // space, which the burst shares.
    std::shared_ptr<MeshData>& mesh = baked_[ps->gameObject()->InstanceId()];
    if (!mesh) mesh = std::make_shared<MeshData>();
    skinned->BakeMesh(*mesh);
    ++mesh->version;
    ps->shape.meshRenderer = nullptr;
    ps->shape.mesh = mesh;
  } else if (auto* plain = dynamic_cast<MeshRenderer*>(&skinnedMesh)) {
    ps->SetShapeMeshRenderer(plain);
  }
  ps->Play();
  return ps;
}

}  // namespace scrap
