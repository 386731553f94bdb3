// The pit stop at the start of every stage: the finish line of the stage before, then the spot
// where the car is held between attempts.
#pragma once

#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Render.h"

namespace scrap {

/// On the object with the finish trigger volume. Current between Init and Deactivate.
class PitStop : public Component {
 public:
  Ref<ParticleSystem> levitatFX;
  Ref<ParticleSystem> finishFX;
  /// The car is being held.
  bool carParkMode = false;
  float magnetForce = 50.0f;
  float torqueForce = 5000.0f;
  float currentMagnetForce = 0.0f;
  float currentTorqueForce = 0.0f;
  SequenceHandle delayedParkRoutine;
  /// Its own collider, the finish trigger volume.
  Ref<Collider> finishCollider;
  /// The finish flag; its material fades through "_Transparency".
  Ref<Renderer> flagRenderer;
  /// Optional road behind the pit stop for the waiting car, switched on only once this stage
  /// is current: while the car is still arriving it would stand out of a road that dips just
  /// before the pit stop.
  Ref<GameObject> apron;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void OnTriggerEnter(Collider& other) override;

  /// Its stage became current: switch the finish off, fade the flag and start holding the car.
  void Init(bool initial);
  void Deactivate();
  void CancelParking();
  void StartFX();
  void StopFX();
  void PlayFinishFX();
  void EnableFinishCollider();

 private:
  Sequence Park(bool initial);
  bool subscribed_ = false;
};

}  // namespace scrap
