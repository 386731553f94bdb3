// A raw Bullet world whose bodies fall asleep by the game's rule, for the raw-Bullet mirrors.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <vector>

#include "platform/physics/WorldImpl.h"

namespace scrap::bench {

/// Give each body its bounds with `Adopt` (after its mass is set), before it enters the world.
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
        m_nonStaticRigidBodies, dt,
        [this](btRigidBody& b) -> physics_detail::SleepFilter* {
          const int i = b.getUserIndex();
          return i >= 0 && static_cast<size_t>(i) < filters.size() ? &filters[static_cast<size_t>(i)]
                                                                 : nullptr;
        });
  }
};

}  // namespace scrap::bench
