// Shakes the game camera when an effect starts, so a blast is felt as well as seen.
#pragma once

#include "platform/Engine.h"

namespace scrap {

/// On a pooled effect template: every spawn shakes the game camera once.
class ExplosionShake : public Component {
 public:
  float intensity = 3.0f;
  float duration = 0.4f;

  void Load(ContentReader& reader) override;
  void OnEnable() override;
};

}  // namespace scrap
