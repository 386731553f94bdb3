// A raw Bullet world whose bodies fall asleep by the game's rule, for the raw-Bullet mirrors.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <vector>

#include "platform/physics/WorldImpl.h"

namespace scrap::bench {

/// Every body is given its bounds and filter with `Adopt` (after its mass is set) before it
/// enters the world.
struct SleepingWorld : btDiscreteDynamicsWorld {
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  std::vector<physics_detail::SleepFilter> filters;

  void Adopt(btRigidBody& body) {
    physics_detail::SetSleepBounds(physics_detail::CurrentSettings(), body);
    body.setUserIndex(static_cast<int>(filters.size()));
    filters.emplace_back();
  }
  void updateActivationState(btScalar dt) override {
    physics_detail::UpdateActivation(
        m_nonStaticRigidBodies, dt, physics_detail::CurrentSettings().sleepDelay,
        [this](btRigidBody& b) -> physics_detail::SleepFilter& {
          return filters[static_cast<size_t>(b.getUserIndex())];
        });
  }
};

}  // namespace scrap::bench
