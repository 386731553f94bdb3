// Development aid: a control that starts a drive at once, skipping the garage flow.
#pragma once

#include <vector>

#include "platform/Engine.h"
#include "platform/Render.h"

namespace scrap {

/// On a development control; Launch is bound to it.
class TestGO : public Component {
 public:
  /// Switched off at the launch (the garage's props).
  std::vector<Ref<GameObject>> turnOff;
  /// Switched on at the launch.
  Ref<GameObject> turnOn;
  /// The waiting car's float effect, stopped at the launch.
  Ref<ParticleSystem> levitateFX;

  void Load(ContentReader& reader) override;

  /// The car undocks and drives, the game camera takes over.
  void Launch();
};

}  // namespace scrap
