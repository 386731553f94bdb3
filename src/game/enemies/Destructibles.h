// The scene's active walls and barrels: what the state dump lists, and the queue that lets a
// chain of barrel blasts resolve one blast at a time instead of one inside the other.
#pragma once

#include <vector>

#include "platform/Engine.h"

namespace scrap {

class Wall;
class ExplosiveBarrel;

/// Scene state reached through Destructibles::Of(scene). Walls and barrels join it while
/// enabled; the first one to join adds the "destructibles" dump field.
class Destructibles : public SceneState {
 public:
  explicit Destructibles(Scene& scene);
  static Destructibles& Of(const Component& c);

  void Add(Wall* wall);
  void Remove(Wall* wall);
  void Add(ExplosiveBarrel* barrel);
  void Remove(ExplosiveBarrel* barrel);
  const std::vector<Ref<Wall>>& Walls() const { return walls_; }
  const std::vector<Ref<ExplosiveBarrel>>& Barrels() const { return barrels_; }

  /// A barrel's blast: run at once when no blast is resolving, else queued and run by the
  /// outermost one after its own, so a chain of any length never nests.
  void Blast(ExplosiveBarrel* barrel);
  bool Resolving() const { return resolving_; }

 private:
  nlohmann::json Dump() const;
  std::vector<Ref<Wall>> walls_;
  std::vector<Ref<ExplosiveBarrel>> barrels_;
  std::vector<Ref<ExplosiveBarrel>> pending_;
  bool resolving_ = false;
};

}  // namespace scrap
