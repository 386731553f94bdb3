// The object pool: instances of templates that are deactivated and kept when despawned, and
// reused by the next spawn of the same template.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Subsystem.h"

namespace scrap {

class Scene;
class Template;

/// Spawns template instances, reusing despawned ones. A despawned object is deactivated (its
/// components get OnDisable and their sequences end) and parented under the holder; spawning
/// re-parents, re-poses and activates it, so OnEnable runs again. Start runs only once per
/// instance, as for any object that is deactivated and activated again.
class PoolManager : public Subsystem {
 public:
  explicit PoolManager(Scene& scene);
  ~PoolManager() override;
  PoolManager(const PoolManager&) = delete;
  PoolManager& operator=(const PoolManager&) = delete;

  /// Runs the delayed despawns that are due.
  void OnEndFrame() override;
  void OnSceneShutdown() override;

  /// An instance of source at the world position and rotation, child of parent (a root when
  /// null): a despawned one of the same template if there is one, else a new one. Null, with
  /// an error in the log, when the template does not build.
  GameObject* Spawn(const Template& source, const Vector3& position, const Quaternion& rotation,
                    Transform* parent = nullptr);
  /// Returns object to the pool now, or after delay seconds of game time. A pending delayed
  /// despawn is replaced by a later call and cancelled when the object is despawned or spawned
  /// again first. An object the pool did not spawn is destroyed, with a warning.
  void Despawn(GameObject* object, float delay = 0.0f);
  /// Despawns every object currently spawned by the pool.
  void DespawnAll();
  /// True while object is out of the pool (spawned and not yet despawned).
  bool IsSpawned(const GameObject* object) const;

  /// Where despawned objects wait. By default a hidden inactive root object named "Pool".
  /// Objects already despawned stay under the previous holder.
  void SetHolder(Transform* holder);
  Transform* Holder();

  /// Objects currently spawned.
  int SpawnedCount() const;
  /// Appends every object currently spawned to out (in no particular order).
  void SpawnedObjects(std::vector<GameObject*>& out) const;
  /// Despawned instances of source ready for reuse.
  int FreeCount(const Template& source) const;

 private:
  struct Entry {
    Ref<GameObject> object;
    const Template* source;
    Vector3 localScale;       // the template's, restored at every reuse
    bool authoredActive;      // the template root's own active flag, likewise
    double despawnAt = -1.0;  // game time of a pending delayed despawn, or negative
    bool spawned = true;
  };
  Entry* Live(uint64_t id);
  void DespawnNow(uint64_t id);
  void Sweep();

  Scene& scene_;
  std::unordered_map<uint64_t, Entry> entries_;  // by instance id: addresses get reused
  std::unordered_map<const Template*, std::vector<uint64_t>> free_;
  std::vector<uint64_t> delayed_, delayedScratch_, scratch_;
  Ref<Transform> holder_;
  Ref<GameObject> ownHolder_;
  size_t sweepAt_ = 64;
};

}  // namespace scrap
