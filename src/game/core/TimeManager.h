// Development aid: the Y key toggles slow motion.
#pragma once

#include "platform/Engine.h"

namespace scrap {

/// Pressing Y switches the time scale between 1 and 0.1 and keeps the physics step in
/// proportion, so slow motion stays smooth.
class TimeManager : public Component {
 public:
  /// Physics step length in seconds at time scale 1.
  float baseFixedTimeScale = 0.02f;

  void Load(ContentReader& reader) override;
  void Update() override;
};

}  // namespace scrap
