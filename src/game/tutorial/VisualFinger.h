// A finger image under the pointer while it is pressed, so recordings and demos show touches.
#pragma once

#include "platform/Engine.h"

namespace scrap {

class Image;

/// The newest one is the instance. Shows fingerImg at the primary pointer while it is down.
class VisualFinger : public Component {
 public:
  Ref<Image> fingerImg;

  static VisualFinger* Instance();

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  /// Hides the finger.
  void TurnOffHand();
};

}  // namespace scrap
