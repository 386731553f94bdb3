/*
 * Implements scalar helpers, colour blending and the conversions between quaternions, Euler angles
 * and directions. The functions depend on their arguments alone and share no state. Rotation
 * builders pass their input through SafeNormalize, which turns a near-zero vector into zero
 * instead of dividing by its length. Angles go in and out in degrees and become radians only
 * around the trigonometric calls.
 */
#include "platform/engine/MathTypes.h"

#include <algorithm>
#include <cmath>

#include <glm/gtx/quaternion.hpp>

namespace scrap {

Color Lerp(const Color& a, const Color& b, float t) {
  t = math::Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

bool SameColor(const Color& a, const Color& b) {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da < 9.99999944e-11f;
}

namespace math {

float Clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
float Clamp01(float v) {
  return Clamp(v, 0.0f, 1.0f);
}
float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}
float LerpUnclamped(float a, float b, float t) {
  return a + (b - a) * t;
}
float InverseLerp(float a, float b, float v) {
  // Equal ends give 0 instead of a division by zero. Descending ranges work too: InverseLerp(10,
  // 0, 2.5) is -7.5 / -10 = 0.75.
  return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

bool Approximately(float a, float b) {
  // The tolerance is a millionth of the larger magnitude but at least 8e-6: near 1000 it is 0.001,
  // below 8 the floor applies.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
}

float WrapDegrees(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  // A tiny negative remainder plus 360 rounds to exactly 360 in float, which must become 0. An
  // ordinary case: -90 gives 270.
  if (d >= 360.0f) d -= 360.0f;
  return d;
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  return glm::angleAxis(degrees * kDeg2Rad, SafeNormalize(axis));
}

Quaternion Euler(const Vector3& degrees) {
  // A quaternion product applies its rightmost factor first, hence z, x, y; EulerAngles inverts
  // this same order.
  return AngleAxis(degrees.y, Up) * AngleAxis(degrees.x, Right) * AngleAxis(degrees.z, Forward);
}

Vector3 EulerAngles(const Quaternion& qIn) {
  Quaternion q = glm::normalize(qIn);
  // Rotation matrix entries for R = Ry * Rx * Rz.
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  // For this rotation order the entry equals -sin(pitch). Rounding can push it past 1, so it is
  // clamped before asin.
  const float m12 = 2.0f * (y * z - w * x);  // row 1, column 2
  float sinX = Clamp(-m12, -1.0f, 1.0f);
  float ax, ay, az;
  if (std::fabs(sinX) < 0.99999f) {
    ax = std::asin(sinX);
    ay = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    az = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
  } else {
    // Gimbal lock: pitch is ±90°, fold all of the remaining rotation into yaw.
    ax = sinX > 0 ? kPi / 2 : -kPi / 2;
    ay = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    az = 0.0f;
  }
  return {WrapDegrees(ax * kRad2Deg), WrapDegrees(ay * kRad2Deg), WrapDegrees(az * kRad2Deg)};
}

Quaternion LookRotation(const Vector3& forwardIn, const Vector3& upIn) {
  Vector3 forward = SafeNormalize(forwardIn);
  if (glm::dot(forward, forward) == 0.0f) return Quaternion(1, 0, 0, 0);
  Vector3 right = glm::cross(upIn, forward);
  if (glm::dot(right, right) < 1e-12f) {
    // Up parallel to forward: pick any perpendicular right.
    right = glm::cross(std::fabs(forward.y) < 0.99f ? Up : Right, forward);
  }
  right = glm::normalize(right);
  Vector3 up = glm::cross(forward, right);
  glm::mat3 m(right, up, forward);  // columns
  return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
  Vector3 f = SafeNormalize(from), t = SafeNormalize(to);
  float d = glm::dot(f, t);
  if (d >= 1.0f - 1e-6f) return Quaternion(1, 0, 0, 0);
  if (d <= -1.0f + 1e-6f) {
    // Opposite directions leave the axis of the half turn open. The cross with Right vanishes when
    // f lies along x, so Up steps in.
    Vector3 axis = glm::cross(Right, f);
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Up, f);
    return glm::angleAxis(kPi, glm::normalize(axis));
  }
  return glm::rotation(f, t);
}

float Angle(const Quaternion& a, const Quaternion& b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped.
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  // Rotations less than about 0.16 degrees apart read as 0.
  return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

float Angle(const Vector3& a, const Vector3& b) {
  float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (denom < 1e-15f) return 0.0f;
  return std::acos(Clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
  float len = glm::length(v);
  return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
  Vector3 d = target - current;
  float len = glm::length(d);
  if (len <= maxDelta || len == 0.0f) return target;
  return current + d / len * maxDelta;
}

Vector3 SafeNormalize(const Vector3& v) {
  float len2 = glm::dot(v, v);
  return len2 > 1e-20f ? v / std::sqrt(len2) : Vector3(0);
}

Vector3 SafeNormalize(const Vector3& v, float minLength) {
  const float len = glm::length(v);
  return len > minLength ? v / len : Vector3(0);
}

}  // namespace math
}  // namespace scrap
