// The shield's bubble around the car: raised and lowered through its material's cut-out, a
// trigger volume only while up, a rim glow that flashes on every hit and fades back.
#pragma once

#include <string>

#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Render.h"

namespace scrap {

/// On the shield bubble object. The calls are virtual so a test can stand in a recording one.
class ForceField : public Component {
 public:
  float raiseTime = 0.5f;
  float lowerTime = 0.5f;
  /// How far a hit lowers the rim's fresnel power.
  float impactGlowStrength = 1.0f;
  /// Sounds (names of the sound table; empty: silent): the bubble going up, a hit on it.
  std::string raiseSound;
  std::string hitSound;
  /// The bubble; its material carries "_CutoutFactor", "_Fresnel_Power" and "_EdgeSpread".
  Ref<MeshRenderer> rndr;
  /// The trigger volume (layer "ForceField"), enabled only while the shield is up.
  Ref<Collider> col;
  Ref<ParticleSystem> impactFX;

  float baseFresnelPower = 0;
  float lastFresnelPower = 0;
  /// Progress of the glow fade, 0 to 1; 1 while no fade runs.
  float fresnelLerpIndex = 1;
  float baseEdgeSpread = 0;
  float lastEdgeSpread = 0;
  Vector3 locationPoint{0};
  /// The bubble follows the car.
  bool isActive = false;

  /// Enemies whose collider is noticed this close to the centre are left alone.
  static constexpr float kMinHitDistance = 3.5f;
  /// Edge spread right after a hit.
  static constexpr float kImpactEdgeSpread = 0.08f;
  static constexpr int kImpactParticles = 3;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void LateUpdate() override;
  void OnTriggerEnter(Collider& other) override;

  /// Raises the bubble for duration seconds, then lowers it.
  void ShieldOn(float duration);
  void ShieldOff();
  /// Drops the bubble at once (the ability buttons were reset).
  void ShieldReset();
  /// Flash the bubble and emit impact particles at contactPos.
  virtual void PlayImpactEffect(const Vector3& contactPos);

  /// Up from ShieldOn until ShieldOff or ShieldReset: the collider is on.
  bool IsUp() const;
  float Cutout() const;

 private:
  Material* Mat() const;
  Sequence ShieldTimer(float duration);
  void TweenCutout(float to, float time, bool lowering);
  SequenceHandle timer_;
  int dumpHook_ = 0;
};

}  // namespace scrap
