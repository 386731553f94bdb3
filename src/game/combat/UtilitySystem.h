// A utility module on the car (shield generator or jet booster). So far only what the ability
// button reads and calls.
#pragma once

#include "game/core/GameTypes.h"
#include "platform/Engine.h"

namespace scrap {

/// On a utility module's object. The calls are virtual so a test can stand in a recording one.
class UtilitySystem : public Component {
 public:
  UtilityType utilityType = UtilityType::Shield;
  AbilityType abilityType = AbilityType::ForceField;
  /// Ability duration and the cooldown the button runs afterwards, in seconds.
  float duration = 5;
  float cooldown = 15;

  /// Runs the ability for overrideDuration seconds (0: its own duration).
  virtual void Activate(float overrideDuration);
  /// The button was reset: stop a running ability.
  virtual void StopAbility();
};

}  // namespace scrap
