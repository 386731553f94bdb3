// The tag by which everything that hurts or clears enemies recognises a zombie's collider.
#pragma once

namespace scrap {

/// One collider per zombie carries this tag: projectiles, the shield, explosions, spawn
/// activators and the cleanup volume look for it.
struct ZombieData {
  static constexpr const char* tag = "EnemyDamageReceiver";
};

}  // namespace scrap
