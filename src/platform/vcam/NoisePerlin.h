// Camera shake: smooth pseudo-random position and rotation offsets added to a virtual camera's
// pose, scaled by an amplitude gain that game code turns up and down.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"

namespace scrap {

/// Perlin-style noise on the virtual camera of the same object.
class NoisePerlin : public Component {
 public:
  /// Multiplies every amplitude; 0 switches the noise off.
  float amplitudeGain = 1.0f;
  /// Multiplies every frequency.
  float frequencyGain = 1.0f;
  /// World-unit amplitude per axis at gain 1, and its frequency in Hz.
  Vector3 positionAmplitude{0.1f, 0.1f, 0.0f};
  float positionFrequency = 1.0f;
  /// Degrees per axis at gain 1, and its frequency in Hz.
  Vector3 rotationAmplitude{1.0f, 1.0f, 0.5f};
  float rotationFrequency = 1.0f;

  void Load(ContentReader& reader) override;
  /// Advances the noise clock.
  void Advance(float deltaTime) { time_ += deltaTime * frequencyGain; }
  Vector3 PositionOffset() const;
  Quaternion RotationOffset() const;

 private:
  float time_ = 0.0f;
};

}  // namespace scrap
