// The enemies as the script dump shows them: the active zombies and the pool's spawned counts.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "platform/Engine.h"

namespace scrap {

/// One per scene (content). Adds "zombies": [{state, hp, position, exploding}] and
/// "pool": {object name: spawned count} to every dump line.
class EnemyDump : public Component {
 public:
  void Awake() override;
  void OnDestroy() override;

  static nlohmann::json Zombies();
  static nlohmann::json PoolCounts();

 private:
  int zombiesHook_ = 0;
  int poolHook_ = 0;
  int moneyHook_ = 0;
};

}  // namespace scrap
