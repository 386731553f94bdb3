// An endless, gentle scale pulse that draws the eye to a control.
#pragma once

#include "platform/Engine.h"

namespace scrap {

/// While enabled, scales its transform to 1.2 and back forever (1 s each way, InOutSine).
/// Disabling stops the pulse where it is.
class PulseScale : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace scrap
