// The self-driving player car: engine force and top speed from the installed engines, the drive
// of every wheel on the ground, hover and body alignment, weight, docking and the stall check.
#pragma once

#include <vector>

#include "game/car/Wheel.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Render.h"

namespace scrap {

class CarPart;

/// On the car body, which carries the main rigid body. Registers itself as MainManager's
/// carController at creation.
class CarController : public Component {
 public:
  std::vector<Wheel> wheels;
  std::vector<Ref<Transform>> wheelsBase;
  /// Every part under moduleHolder.
  std::vector<Ref<CarPart>> parts;
  /// The parts with integrity above 0.
  std::vector<Ref<CarPart>> destructibleParts;
  float engineForce = 100.0f;
  float maxSpeed = 10.0f;
  /// What the wheel and body rays count as ground.
  LayerMask groundLayer = LayerMask::Everything();
  /// Surfaces whose continuing contact throws sparks (content: layer names).
  LayerMask sparkLayers = LayerMask::Nothing();
  float centerOfMassOffset = 0.2f;
  float slowDeathTime = 5.0f;
  float slowDeathMinSpeed = 0.5f;
  Ref<Rigidbody> mainRB;
  float baseDrag = 0.0f;
  float baseAngularDrag = 0.0f;
  float baseMaxSpeed = 0.0f;
  bool isMoving = false;
  bool isDead = false;
  /// Parent of every module object of the car.
  Ref<Transform> moduleHolder;
  Ref<ParticleSystem> bodyBlockDeadFX;
  Ref<ParticleSystem> gumBallFX;
  Ref<ParticleSystem> sparksFX;
  Vector3 localVelocity{0};
  float forwardVelocity = 0.0f;
  bool boostMode = false;
  Vector3 sparksFXpos{0};
  int32_t hoversCount = 0;
  float slowDeathTimer = 0.0f;
  SequenceHandle slowCheckRoutine;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnDestroy() override;
  /// The car as the script dump shows it.
  nlohmann::json Dump() const;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

  void UpdateEnginePower();
  void UpdateWheels();
  /// Starts the weight sequence: mass and centre of mass follow the installed parts.
  void RecalculateWeight();
  /// Collects the parts under the module holder (inactive ones too when resetPrepare).
  void UpdateParts(bool resetPrepare);

  float GetVelocity() const { return forwardVelocity; }
  float GetMaxSpeed() const { return maxSpeed; }

  // Docking and attempts.
  void Dock();
  void UndockAndGo();
  void DockFinish();
  void ResetCar();
  void ResetVelocity();
  void ToggleEngine() { isMoving = !isMoving; }
  void SwitchInterpolation(bool enable);
  /// Starts the blow-up sequence, unless one is already running or the car is dead.
  void StartBlowUp();

  // Damage.
  /// A blow at position: pushes the body back (by forceMult, or by its own forward speed when
  /// forceMult is 0 or less) and down, and damages the nearest part (half during the boost).
  void Impact(const Vector3& position, float damage, float forceMult);
  /// The nearest part's GetHit, and a light camera shake.
  void DamagePart(const Vector3& limbPos, float damage);
  /// The nearest destructible part still on the car; the earlier one in the list on a tie.
  CarPart* GetClosestPart(const Vector3& pos) const;
  /// The car ran into a zombie (body or wheel); the zombie's extra hit joins with zombies.
  void ZombieCollision(const Collision& collision);
  void OnCollisionEnter(const Collision& collision) override;
  void OnCollisionStay(const Collision& collision) override;
  void OnCollisionExit(const Collision& collision) override;
  /// The running blow-up sequence, if any.
  SequenceHandle blowUpRoutine;

 private:
  int zombieLayer_ = -1;
  int dumpHook_ = 0;
  int blowUpCommand_ = 0;
  int AddBlowUpCommand();
  Sequence Weight();
  Sequence SlowCheck();
  Sequence BlowUp();
  void CalculateWheelRotation(Wheel& wheel, float speed);
  bool subscribed_ = false;
};

}  // namespace scrap
