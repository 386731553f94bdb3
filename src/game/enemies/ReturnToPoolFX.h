// Sends a pooled effect back to the object pool once it has finished.
#pragma once

#include "platform/Engine.h"
#include "platform/Render.h"

namespace scrap {

/// On pooled effect templates: when the object's particle effect (children included) has
/// stopped and its last particle died, the object is despawned.
class ReturnToPoolFX : public Component {
 public:
  void Awake() override;
  void Update() override;

 private:
  Ref<ParticleSystem> effect_;
};

}  // namespace scrap
