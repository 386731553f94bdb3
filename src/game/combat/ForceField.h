// The shield's bubble around the car. So far only the call walls and barrels make.
#pragma once

#include "platform/Engine.h"

namespace scrap {

/// On the shield bubble object. The calls are virtual so a test can stand in a recording one.
class ForceField : public Component {
 public:
  /// Flash the bubble and emit impact particles at contactPos.
  virtual void PlayImpactEffect(const Vector3& contactPos);
};

}  // namespace scrap
