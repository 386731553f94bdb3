// Sends a pooled effect back to the object pool once it has finished.
#pragma once

#include "platform/Engine.h"

namespace scrap {

/// On pooled effect templates: when the object's particle effect (children included) has
/// stopped and its last particle died, the object is despawned.
class ReturnToPoolFX : public Component {
 public:
  void Update() override;
};

}  // namespace scrap
