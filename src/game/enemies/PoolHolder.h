// Marks the object under which pooled objects wait.
#pragma once

#include "platform/Engine.h"

namespace scrap {

/// One per scene, reached through Instance(); a second one destroys its own object. At creation
/// it becomes the pool's holder, so despawned objects wait below it.
class PoolHolder : public Component {
 public:
  static PoolHolder* Instance() { return Scene::CurrentSingleton<PoolHolder>(); }
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace scrap
