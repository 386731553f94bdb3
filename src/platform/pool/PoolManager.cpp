/*
 * Reuses template instances: despawning switches an object off and lists it as free, and the next
 * spawn from that template takes it back before a new one is built. The entry under an object's
 * instance id holds its state, while the free and delayed lists hold bare ids that may be stale,
 * so an id is checked against its entry before it is used. Switching objects on or off runs
 * callbacks that can re-enter the pool, so entry pointers must not be kept across those calls.
 */
#include "platform/pool/PoolManager.h"

#include <algorithm>

#include "platform/engine/ContentError.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Template.h"

namespace scrap {

PoolManager::PoolManager(Scene& scene) : scene_(scene) {
  delayed_.reserve(64);
  delayedScratch_.reserve(64);
  scratch_.reserve(256);
}

PoolManager::~PoolManager() = default;

// May erase the entry it looks up, so it must not be called while iterating over entries_.
PoolManager::Entry* PoolManager::Live(uint64_t id) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return nullptr;
  if (!it->second.object) {
    entries_.erase(it);  // destroyed while pooled: forget it
    return nullptr;
  }
  return &it->second;
}

Transform* PoolManager::Holder() {
  // A holder that has since been destroyed reads as null here, and the pool falls back to its own.
  if (Transform* h = holder_.Get()) return h;
  if (!ownHolder_) {
    GameObject* go = scene_.CreateObject("Pool");
    go->SetActive(false);
    ownHolder_ = go;
  }
  holder_ = ownHolder_->transform();
  return holder_.Get();
}

void PoolManager::SetHolder(Transform* holder) {
  holder_ = holder;
}

GameObject* PoolManager::Spawn(const Template& source, const Vector3& position,
                               const Quaternion& rotation, Transform* parent) {
  auto freeList = free_.find(&source);
  // Takes the most recently despawned id first and drops stale ones on the way. With ids 4 and 9
  // listed and 9 destroyed, 9 is popped and skipped, then 4 is reused.
  while (freeList != free_.end() && !freeList->second.empty()) {
    const uint64_t id = freeList->second.back();
    freeList->second.pop_back();
    Entry* e = Live(id);
    if (!e || e->spawned || e->object->IsDestroyQueued()) continue;
    e->spawned = true;
    e->despawnAt = -1.0;
    GameObject* go = e->object.Get();
    Transform* t = go->transform();
    // The parent goes first because the position and rotation set below are in world space and
    // must hold under it.
    t->SetParent(parent, false);
    t->SetLocalScale(e->localScale);
    t->SetPositionAndRotation(position, rotation);
    go->SetActive(e->authoredActive);  // OnEnable may spawn or despawn: e is not used after
    return go;
  }

  GameObject* go = nullptr;
  try {
    go = source.BuildStaged(scene_, parent);
  } catch (const ContentError& e) {
    Log::Error(e.what());
    return nullptr;
  }
  // Known to the pool before its creation calls, so they already see it as spawned.
  entries_.insert_or_assign(
      go->InstanceId(),
      Entry{Ref<GameObject>(go), &source, go->transform()->LocalScale(), go->ActiveSelf()});
  // Posed before activation, so creation callbacks find the object where the caller wanted it.
  go->transform()->SetPositionAndRotation(position, rotation);
  scene_.Activate(go);
  return go;
}

void PoolManager::Despawn(GameObject* object, float delay) {
  if (!object) return;
  const uint64_t id = object->InstanceId();
  Entry* e = Live(id);
  if (!e) {
    Log::Warning("Pool: " + object->Name() + " was not spawned by the pool; destroying it");
    scene_.Destroy(object, delay);
    return;
  }
  if (!e->spawned) return;  // already back in the pool
  if (delay > 0) {
    // A negative despawnAt means nothing is pending, so a repeated call moves the time without
    // queuing the id twice. At game time 10, a delay of 5 queues the id for 15; a second call with
    // delay 2 only changes that to 12.
    if (e->despawnAt < 0) delayed_.push_back(id);
    e->despawnAt = scene_.Clock().gameTime + delay;
    return;
  }
  DespawnNow(id);
}

void PoolManager::DespawnNow(uint64_t id) {
  Entry* e = Live(id);
  if (!e || !e->spawned) return;
  // Cleared before the callbacks run, so a nested Despawn of the same object returns early.
  e->spawned = false;
  e->despawnAt = -1.0;
  Ref<GameObject> ref = e->object;
  // Disable callbacks run here and may spawn, despawn or destroy: look the entry up again after.
  ref->SetActive(false);
  e = Live(id);
  if (!e || e->spawned) return;
  GameObject* go = ref.Get();
  if (go->IsDestroyQueued()) {
    entries_.erase(id);
    return;
  }
  const Template* source = e->source;
  go->transform()->SetParent(Holder(), false);
  // Listed last, so a Spawn made inside the disable callbacks cannot be handed this object half
  // returned.
  free_[source].push_back(id);
}

void PoolManager::DespawnAll() {
  // The callbacks of one despawn may spawn more; those stay out.
  scratch_.clear();
  for (auto& [id, e] : entries_) {
    if (e.spawned && e.object) scratch_.push_back(id);
  }
  // In creation order, so runs replay the same way.
  std::sort(scratch_.begin(), scratch_.end());
  std::vector<uint64_t> ids;
  ids.swap(scratch_);  // a despawn callback may call DespawnAll again
  // An id that a callback has already despawned or destroyed is skipped by DespawnNow.
  for (uint64_t id : ids) DespawnNow(id);
  ids.clear();
  scratch_.swap(ids);
  Sweep();
}

bool PoolManager::IsSpawned(const GameObject* object) const {
  if (!object) return false;
  auto it = entries_.find(object->InstanceId());
  return it != entries_.end() && it->second.spawned && it->second.object.Get() == object;
}

void PoolManager::OnEndFrame() {
  if (!delayed_.empty()) {
    const double now = scene_.Clock().gameTime;
    delayedScratch_.clear();
    delayedScratch_.swap(delayed_);  // despawn callbacks may schedule more
    for (uint64_t id : delayedScratch_) {
      Entry* e = Live(id);
      if (!e || !e->spawned || e->despawnAt < 0) continue;  // cancelled
      if (e->despawnAt <= now) {
        DespawnNow(id);
      } else {
        // Not due yet, so it waits for another frame alongside anything the callbacks have just
        // scheduled.
        delayed_.push_back(id);
      }
    }
    delayedScratch_.clear();
  }
  if (entries_.size() >= sweepAt_) Sweep();
}

void PoolManager::Sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    it = it->second.object ? std::next(it) : entries_.erase(it);
  }
  for (auto& [source, ids] : free_) {
    std::erase_if(ids, [this](uint64_t id) { return entries_.find(id) == entries_.end(); });
  }
  // Doubling keeps sweeps rare as the pool grows: 100 remaining entries put the next one at 200,
  // while 20 leave it at the minimum of 64.
  sweepAt_ = std::max<size_t>(64, entries_.size() * 2);
}

void PoolManager::OnSceneShutdown() {
  entries_.clear();
  free_.clear();
  delayed_.clear();
}

int PoolManager::SpawnedCount() const {
  int n = 0;
  for (auto& [id, e] : entries_) n += e.spawned && e.object ? 1 : 0;
  return n;
}

void PoolManager::SpawnedObjects(std::vector<GameObject*>& out) const {
  for (auto& [id, e] : entries_) {
    if (e.spawned && e.object) out.push_back(e.object.Get());
  }
}

int PoolManager::FreeCount(const Template& source) const {
  auto it = free_.find(&source);
  if (it == free_.end()) return 0;
  int n = 0;
  // The list's size would count too many, since ids of destroyed objects stay listed until a spawn
  // or sweep drops them.
  for (uint64_t id : it->second) {
    auto e = entries_.find(id);
    n += e != entries_.end() && e->second.object && !e->second.spawned ? 1 : 0;
  }
  return n;
}

}  // namespace scrap
