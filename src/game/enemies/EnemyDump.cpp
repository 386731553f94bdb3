/*
 * Feeds the script dump three values: the active zombies, the spawned object counts by name and
 * the zombie money paid in the current scene. Awake registers a callback for each and keeps its id
 * for OnDestroy to remove. The callbacks capture nothing, so they read the state at the time of
 * the dump and do not depend on this component.
 */
#include "game/enemies/EnemyDump.h"

#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "game/enemies/Zombie.h"
#include "platform/Pool.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(EnemyDump);

void EnemyDump::Awake() {
  zombiesHook_ = ScriptHooks::AddDump("zombies", [] { return Zombies(); });
  poolHook_ = ScriptHooks::AddDump("pool", [] { return PoolCounts(); });
  moneyHook_ = ScriptHooks::AddDump("zombieMoney", [] {
    const Scene* scene = Scene::Current();
    return scene ? Zombie::MoneyPaid(*scene) : 0;
  });
}

void EnemyDump::OnDestroy() {
  // An id of 0 stands for no hook, and the reset below makes a second call do nothing.
  if (zombiesHook_) ScriptHooks::Remove(zombiesHook_);
  if (poolHook_) ScriptHooks::Remove(poolHook_);
  if (moneyHook_) ScriptHooks::Remove(moneyHook_);
  zombiesHook_ = poolHook_ = moneyHook_ = 0;
}

nlohmann::json EnemyDump::Zombies() {
  nlohmann::json out = nlohmann::json::array();
  for (const Zombie* z : Zombie::Active()) {
    const Vector3 p = z->MainPosition();
    out.push_back({{"state", ZombieStateName(z->currentState)},
                   {"hp", z->currentHP},
                   {"position", {p.x, p.y, p.z}},
                   {"exploding", z->isExploding}});
  }
  return out;
}

nlohmann::json EnemyDump::PoolCounts() {
  nlohmann::json out = nlohmann::json::object();
  PoolManager* pool = Pool::Manager();
  // Without a pool manager the field is an empty object, not null.
  if (!pool) return out;
  std::vector<GameObject*> spawned;
  pool->SpawnedObjects(spawned);
  std::map<std::string, int> counts;  // sorted, so dumps compare line by line
  for (GameObject* go : spawned) ++counts[go->Name()];
  for (auto& [name, n] : counts) out[name] = n;
  return out;
}

}  // namespace scrap
