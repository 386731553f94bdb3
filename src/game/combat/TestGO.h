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
  /// The development key bound to Launch (content: a key name such as "G"); none by default.
  Key launchKey = Key::None;

  void Load(ContentReader& reader) override;
  void Update() override;

  /// The car undocks and drives, the game camera takes over.
  void Launch();
};

}  // namespace scrap
