// The zombie death burst and the scene's shared explosion effects.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Engine.h"
#include "platform/Render.h"

namespace scrap {

/// One per scene, reached through Instance(); a second one destroys its own object.
class FXHandler : public Component {
 public:
  /// Explosion effects placed in the scene, found by their template's name.
  std::vector<Ref<ParticleSystem>> explosions;
  TemplateRef ZombieDeathFXprefab;
  Ref<Transform> zombieFXParent;

  static FXHandler* Instance() { return Scene::CurrentSingleton<FXHandler>(); }

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnDestroy() override;

  /// The first of explosions whose object has the name of prefab's root object, or null.
  ParticleSystem* GetExplosionFX(const Template& prefab) const;
  /// Plays a death burst from the surface of a zombie's mesh in its material: burstCount
  /// particles, start speed × spreadMult, carried on by the car's velocity × carVelocityMult.
  /// The burst, or null.
  ParticleSystem* ZombieDeathFX(Renderer& skinnedMesh, float spreadMult, float carVelocityMult,
                                int burstCount);

 private:
  // One baked surface per burst object, reused by its next burst.
  std::unordered_map<uint64_t, std::shared_ptr<MeshData>> baked_;
};

}  // namespace scrap
