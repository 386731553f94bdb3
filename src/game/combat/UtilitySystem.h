// A utility module on the car: the shield generator raising its bubble or the jet booster
// pushing the car, each for a set time from its ability button.
#pragma once

#include "game/core/GameTypes.h"
#include "platform/Engine.h"
#include "platform/Render.h"

namespace scrap {

class CarController;
class ForceField;

/// On a utility module's object. The calls are virtual so a test can stand in a recording one.
class UtilitySystem : public Component {
 public:
  UtilityType utilityType = UtilityType::Shield;
  AbilityType abilityType = AbilityType::ForceField;
  /// Ability duration and the cooldown the button runs afterwards, in seconds.
  float duration = 5;
  float cooldown = 15;
  /// Boost acceleration (units/s², mass-independent); doubled during the first seconds.
  float boosterForce = 50;
  /// The shield bubble, built (without parent) when a shield module is created.
  TemplateRef shieldPrefab;
  /// The module's own effect, playing while the ability runs.
  Ref<ParticleSystem> utilityFX;
  /// The bubble's component (shield only).
  Ref<ForceField> forceField;

  /// How long the doubled boost lasts at the start of a full-length boost.
  static constexpr float kDoubleForceSeconds = 2.0f;
  /// The garage's test run when the module is placed.
  static constexpr float kTestRunSeconds = 2.0f;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  void FixedUpdate() override;

  /// Runs the ability for overrideDuration seconds (0: its own duration).
  virtual void Activate(float overrideDuration);
  /// The button was reset: stop a running ability.
  virtual void StopAbility();
  /// The garage shows what the module does when it is placed.
  void TestRun();
  /// The booster's push, one acceleration per physics step until timeLeft runs out.
  Sequence TurboBoost(float timeLeft);

  bool IsBoosting() const { return boostRoutine_.IsRunning(); }

 private:
  CarController* Car() const;
  void EndBoost();
  SequenceHandle boostRoutine_;
  /// The acceleration the running boost gives at the next physics step (0: none).
  float boostPush_ = 0.0f;
};

}  // namespace scrap
