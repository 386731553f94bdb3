#include "platform/vcam/NoisePerlin.h"

#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(NoisePerlin);

namespace {
// Smooth 1D gradient noise in about [-1, 1]: gradients at integer points from a hash.
float Gradient(int i) {
  uint32_t h = static_cast<uint32_t>(i) * 0x27d4eb2du;
  h ^= h >> 15;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  return static_cast<float>(h & 0xFFFF) / 32767.5f - 1.0f;
}

float Noise1D(float x) {
  int i = static_cast<int>(std::floor(x));
  float f = x - static_cast<float>(i);
  float a = Gradient(i) * f;
  float b = Gradient(i + 1) * (f - 1.0f);
  float u = f * f * f * (f * (f * 6 - 15) + 10);
  return 2.0f * (a + (b - a) * u);  // the raw range is about ±0.5
}

// Different channels read the noise far apart so they do not move together.
Vector3 Channels(float t, float seed) {
  return {Noise1D(t + seed), Noise1D(t + seed + 31.7f), Noise1D(t + seed + 67.3f)};
}
}  // namespace

void NoisePerlin::Load(ContentReader& r) {
  r.Read("amplitudeGain", amplitudeGain);
  r.Read("frequencyGain", frequencyGain);
  r.Read("positionAmplitude", positionAmplitude);
  r.Read("positionFrequency", positionFrequency);
  r.Read("rotationAmplitude", rotationAmplitude);
  r.Read("rotationFrequency", rotationFrequency);
}

Vector3 NoisePerlin::PositionOffset() const {
  if (amplitudeGain == 0.0f) return Vector3(0);
  return Channels(time_ * positionFrequency, 0.0f) * positionAmplitude * amplitudeGain;
}

Quaternion NoisePerlin::RotationOffset() const {
  if (amplitudeGain == 0.0f) return Quaternion(1, 0, 0, 0);
  Vector3 deg = Channels(time_ * rotationFrequency, 113.0f) * rotationAmplitude * amplitudeGain;
  return math::Euler(deg);
}

}  // namespace scrap
