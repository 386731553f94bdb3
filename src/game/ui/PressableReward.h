// One selectable card of the finish window's choice.
#pragma once

#include "platform/Engine.h"

namespace scrap {

/// On a choice card: a press picks the card, by its index among its siblings.
class PressableReward : public Component {
 public:
  void OnPointerDown(const PointerEventData& data) override;
};

}  // namespace scrap
