// A destructible wall across the road: one mesh and one trigger while intact, pre-cut chunks
// flung from the blast when the car, the shield or area damage breaks it.
#pragma once

#include <vector>

#include "game/enemies/EnemyInterfaces.h"
#include "platform/Engine.h"
#include "platform/Nav.h"
#include "platform/Physics.h"

namespace scrap {

/// On the root of a wall template, beside its trigger collider and navigation obstacle. The
/// chunks are the rigid bodies below fracturedParent, kinematic and hidden until the break.
class Wall : public Component, public IDestructible, public IModifiable, public ITargetable {
 public:
  float currentHitPoints = 0.0f;
  float currentDamage = 0.0f;
  Ref<Transform> fracturedParent;
  Ref<Transform> mesh;
  Ref<Collider> col;
  std::vector<Ref<Rigidbody>> chunks;
  std::vector<Vector3> chunkPositions;
  std::vector<Quaternion> chunkRotations;
  float hitPoints = 15.0f;
  float hitDamage = 30.0f;
  int moneyReward = 0;
  Ref<NavObstacle> obstacle;
  Ref<Transform> targetPoint;

  /// A broken wall goes back to the pool this long after the break.
  static constexpr float kDespawnDelay = 5.0f;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter(Collider& other) override;

  void DealDamage(float damage) override;
  void ApplyMult(float hpMult, float damageMult) override;
  Transform* TargetPoint() override;

  /// Breaks the wall: hides the intact one, throws the chunks and pays the reward. A broken
  /// wall does not break again until it is restored.
  void Explode(const Vector3& additionalForce);
  /// Back to intact: mesh, trigger and obstacle on, full health, chunks hidden in place.
  void Restore();
  void SaveChunksPositions();
  void RestoreChunkPositions();
  bool Broken() const { return broken_; }
  /// The blast origin the chunks fly from.
  Vector3 BlastOrigin() const;

 private:
  Sequence ApplyMultLater(float hpMult, float damageMult);
  bool broken_ = false;
  bool subscribed_ = false;
};

}  // namespace scrap
