// The object pool: spawn a template with or without a parent, despawn now or after a delay,
// despawn everything; despawned objects are deactivated and reused.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Template.h"
#include "platform/pool/PoolManager.h"

namespace scrap {

/// Static access to the object pool of the current scene (added on first use).
class Pool {
 public:
  /// An instance of source at the world position and rotation, under parent when given.
  static GameObject* Spawn(const Template& source, const Vector3& position,
                           const Quaternion& rotation, Transform* parent = nullptr);
  /// Back to the pool now, or after delay seconds of game time.
  static void Despawn(GameObject* object, float delay = 0.0f);
  /// Every spawned object back to the pool.
  static void DespawnAll();
  /// True while object is out of the pool.
  static bool IsSpawned(const GameObject* object);
  /// The current scene's pool, or null without a scene.
  static PoolManager* Manager();
};

}  // namespace scrap
