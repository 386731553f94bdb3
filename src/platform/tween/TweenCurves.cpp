#include "platform/tween/TweenCurves.h"

#include <algorithm>
#include <cmath>

namespace scrap::tween_detail {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Smooth step between two swing points: zero speed at both, like a pendulum's turn.
float Smooth(float u) {
  return 0.5f * (1.0f - std::cos(kPi * u));
}

uint32_t Mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

// Uniform in [-1, 1], a pure function of (seed, point, salt) so a shake needs no stored points.
float Signed(uint32_t seed, int point, uint32_t salt) {
  uint32_t h = Mix(seed ^ Mix(static_cast<uint32_t>(point) * 4u + salt + 0x9e3779b9u));
  return static_cast<float>(h) * (2.0f / 4294967296.0f) - 1.0f;
}

Vector3 SignedVector(uint32_t seed, int point, uint32_t salt) {
  return {Signed(seed, point, salt), Signed(seed, point, salt + 1), Signed(seed, point, salt + 2)};
}

// Unit direction of shake point i (1-based), restricted to the axes in mask.
Vector3 ShakeDirection(int i, const Vector3& mask, float randomness, uint32_t seed) {
  Vector3 dir = SignedVector(seed, 0, 0) * mask;
  float len = glm::length(dir);
  dir = len > 1e-4f ? dir / len : glm::normalize(mask);
  for (int k = 2; k <= i; ++k) {
    Vector3 back = -dir;
    float angle = randomness * Signed(seed, k, 3) * (kPi / 180.0f);
    Vector3 w = SignedVector(seed, k, 4);
    Vector3 side = w - glm::dot(w, back) * back;
    float sideLen = glm::length(side);
    Vector3 turned =
        sideLen > 1e-4f ? back * std::cos(angle) + side * (std::sin(angle) / sideLen) : back;
    turned *= mask;
    float tl = glm::length(turned);
    dir = tl > 1e-4f ? turned / tl : back;
  }
  return dir;
}

}  // namespace

float PunchCurve(float t, int vibrations, float elasticity) {
  if (!(t > 0.0f) || t >= 1.0f) return 0.0f;
  const int n = std::max(1, vibrations);
  const int segments = 2 * n;
  elasticity = std::clamp(elasticity, 0.0f, 1.0f);
  // Swing point j: odd points push out, even points swing back; amplitude decays linearly.
  auto point = [&](int j) -> float {
    if (j <= 0 || j >= segments) return 0.0f;
    float amplitude = static_cast<float>(segments - j) / static_cast<float>(segments - 1);
    return (j % 2 == 1) ? amplitude : -elasticity * amplitude;
  };
  float x = t * static_cast<float>(segments);
  int k = std::min(static_cast<int>(x), segments - 1);
  float u = x - static_cast<float>(k);
  float from = point(k), to = point(k + 1);
  // The first swing leaves at full speed: a punch is a hit, not a wind-up.
  float shape = k == 0 ? std::sin(u * kPi * 0.5f) : Smooth(u);
  return from + (to - from) * shape;
}

Vector3 ShakeOffset(float t, const Vector3& strength, int vibrations, float randomness,
                    bool fadeOut, uint32_t seed) {
  if (!(t > 0.0f) || t >= 1.0f) return Vector3{0};
  Vector3 mask{strength.x != 0 ? 1.0f : 0.0f, strength.y != 0 ? 1.0f : 0.0f,
               strength.z != 0 ? 1.0f : 0.0f};
  if (mask == Vector3{0}) return Vector3{0};
  const int n = std::max(1, vibrations);
  randomness = std::clamp(randomness, 0.0f, 180.0f);
  const int segments = n + 1;
  auto point = [&](int i) -> Vector3 {
    if (i <= 0 || i > n) return Vector3{0};
    float amplitude = fadeOut ? static_cast<float>(n + 1 - i) / static_cast<float>(n) : 1.0f;
    return strength * ShakeDirection(i, mask, randomness, seed) * amplitude;
  };
  float x = t * static_cast<float>(segments);
  int k = std::min(static_cast<int>(x), segments - 1);
  float u = x - static_cast<float>(k);
  Vector3 from = point(k), to = point(k + 1);
  return from + (to - from) * Smooth(u);
}

float JumpHeight(float t, float power, int jumps) {
  if (!(t > 0.0f) || t >= 1.0f) return 0.0f;
  float x = t * static_cast<float>(std::max(1, jumps));
  float u = x - std::floor(x);
  return power * 4.0f * u * (1.0f - u);
}

}  // namespace scrap::tween_detail
