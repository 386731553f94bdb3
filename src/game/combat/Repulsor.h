// The hover module: a wheel that floats. Each physics step it looks down for ground and lifts
// the car with a spring-like push that is strongest close to the ground.
#pragma once

#include <vector>

#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Render.h"

namespace scrap {

/// On a hover wheel object below the car body; the car reads its hover height when it
/// collects its wheels.
class Repulsor : public Component {
 public:
  /// The car's body, found among the parents before the first step.
  Ref<Rigidbody> rb;
  Vector3 curVelocity{0};
  RaycastHit rayHit;
  /// Ray length and hover scale, in units.
  float hoverHeight = 4.0f;
  /// Lift acceleration at zero height (units/s², mass-independent).
  float repulsorForce = 0.0f;
  /// Factor on the body's vertical velocity every step over ground (1: undamped).
  float yVelocityMult = 1.0f;
  /// Origin and orientation of the ground ray (the pad itself when unset).
  Ref<Transform> rayOrigin;
  LayerMask layer = LayerMask::Everything();
  float maxRepulsorForce = 0.0f;
  float defaultHoverHeight = 0.0f;
  /// 0 to 1: how far the indicator has turned to activeColor.
  float colorLerper = 0.0f;
  /// Shows the indicator colour: its second material when it has two, else its only one.
  Ref<Renderer> indicatorRenderer;
  Color activeColor = Color::White();
  Color inactiveColor = Color::White();
  std::vector<Ref<ParticleSystem>> ringsFX;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

  /// angle's remainder by 360 (sign kept), less 360 above 180.
  static float GetAngleNormalized(float angle);

  /// Over ground in the last step; the ground distance then.
  bool grounded = false;
  float groundDistance = 0.0f;
};

}  // namespace scrap
