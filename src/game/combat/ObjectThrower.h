// A zombie that carries a barrel between its hands and, on the throw frame of its animation,
// hurls a loose copy of it at the point where the car will be.
#pragma once

#include "platform/Anim.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Render.h"

namespace scrap {

/// On a zombie's root, beside its Zombie and Animator.
class ObjectThrower : public Component, public AnimationEventReceiver {
 public:
  /// The carried object's body (a barrel, kept kinematic in the hands).
  Ref<Rigidbody> objectToThrowRB;
  Ref<Transform> leftHand;
  Ref<Transform> rightHand;
  /// Throw speed, units/s.
  float throwForceMult = 1.0f;
  /// Spin given at the throw (angular velocity change).
  Vector3 torqueVector{0};
  /// Fetched before the first frame; not drawn.
  Ref<LineRenderer> lineRenderer;

  /// Steps the aim search looks ahead at most (a throw slower than the car's escape).
  static constexpr int kMaxAimSteps = 5000;

  void Load(ContentReader& reader) override;
  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnAnimationEvent(std::string_view function) override;

  /// Throws a loose copy of the carried object at the car; nothing once it was thrown.
  void Throw();
  /// Where the car's cabin will be when a straight throw from the hands gets closest to it.
  Vector3 CalculatePredictedVector() const;
  /// The aim search: from held (the carried object, whose body is at bodyPos), throwing at
  /// speed, a target at target moving with velocity, in steps of dt.
  static Vector3 PredictAim(const Vector3& held, const Vector3& bodyPos, const Vector3& target,
                            const Vector3& velocity, float speed, float dt);

 private:
  GameObject* Carried() const;
};

}  // namespace scrap
