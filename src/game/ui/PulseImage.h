// An endless colour pulse of an image between its own colour and a target colour.
#pragma once

#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap {

/// Before its first frame, tweens its own image's colour to colorTo and back forever.
class PulseImage : public Component {
 public:
  Color colorTo{1.0f, 1.0f, 1.0f, 1.0f};
  float pulseTime = 0.3f;
  Ref<Image> image;

  void Load(ContentReader& reader) override;
  void Start() override;
};

}  // namespace scrap
