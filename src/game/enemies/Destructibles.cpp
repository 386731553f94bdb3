/*
 * Keeps the lists of a scene's enabled walls and barrels, reports them in the state dump and runs
 * barrel blasts from a queue. Entries are held by Ref, so one whose object is gone reads as null
 * and is skipped or swept out. A barrel's Explode hands the barrel to Blast, which calls back its
 * FinishExplosion.
 */
#include "game/enemies/Destructibles.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "game/enemies/ExplosiveBarrel.h"
#include "game/enemies/Wall.h"

namespace scrap {

namespace {
template <class T>
void AddOnce(std::vector<Ref<T>>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.emplace_back(item);
}
template <class T>
void RemoveWithDead(std::vector<Ref<T>>& list, T* item) {
  // Each removal also sweeps out entries whose object has died, so dead refs do not pile up in the
  // list.
  std::erase_if(list, [item](const Ref<T>& r) { return !r || r.Get() == item; });
}
nlohmann::json Position(const Transform* t) {
  const Vector3 p = t->Position();
  return {p.x, p.y, p.z};
}
}  // namespace

Destructibles::Destructibles(Scene& scene) {
  Scene::CurrentScope scope(&scene);
  ScriptHooks::AddDump("destructibles", [this] { return Dump(); });
}

Destructibles& Destructibles::Of(const Component& c) {
  return c.gameObject()->GetScene()->State<Destructibles>();
}

void Destructibles::Add(Wall* wall) {
  AddOnce(walls_, wall);
}
void Destructibles::Remove(Wall* wall) {
  RemoveWithDead(walls_, wall);
}
void Destructibles::Add(ExplosiveBarrel* barrel) {
  AddOnce(barrels_, barrel);
}
void Destructibles::Remove(ExplosiveBarrel* barrel) {
  RemoveWithDead(barrels_, barrel);
}

void Destructibles::Blast(ExplosiveBarrel* barrel) {
  pending_.emplace_back(barrel);
  // A nested call only queues: if barrel A's blast sets off B, B's Explode lands here while A is
  // still resolving, and the loop below reaches B once A is done.
  if (resolving_) return;
  resolving_ = true;
  // Blasts set off by a blast join the end of the list; each barrel is in it once, since a
  // barrel explodes once per spawn.
  for (size_t i = 0; i < pending_.size(); ++i) {
    // The loop goes by index and rereads the size because this call can append to pending_ and
    // move its storage. A barrel destroyed while waiting reads as null and is skipped.
    if (ExplosiveBarrel* b = pending_[i].Get()) b->FinishExplosion();
  }
  pending_.clear();
  resolving_ = false;
}

nlohmann::json Destructibles::Dump() const {
  nlohmann::json out = nlohmann::json::array();
  for (const Ref<Wall>& ref : walls_) {
    if (const Wall* w = ref.Get()) {
      out.push_back({{"kind", "wall"},
                     {"name", w->gameObject()->Name()},
                     {"hp", w->currentHitPoints},
                     {"broken", w->Broken()},
                     {"position", Position(w->transform())}});
    }
  }
  for (const Ref<ExplosiveBarrel>& ref : barrels_) {
    if (const ExplosiveBarrel* b = ref.Get()) {
      out.push_back({{"kind", "barrel"},
                     {"name", b->gameObject()->Name()},
                     {"hp", b->currentHitPoints},
                     {"broken", b->Exploded()},
                     {"position", Position(b->transform())}});
    }
  }
  return out;
}

}  // namespace scrap
