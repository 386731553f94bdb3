// The cleanup volume below the road: what falls into it leaves the game.
#pragma once

#include "platform/Engine.h"
#include "platform/Physics.h"

namespace scrap {

/// On an object with a trigger collider. A zombie (by its tagged collider) goes back to the
/// pool whole, as does a pooled object or one of its pieces; a wall's chunk is switched off for
/// its wall to reassemble; anything else is destroyed.
class Eraser : public Component {
 public:
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace scrap
