// Vector, quaternion and colour types of the game, with the rotation helpers the game uses.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace scrap {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Vector2Int = glm::ivec2;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

/// An RGBA colour with components in [0, 1].
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  Vector4 ToVector() const { return {r, g, b, a}; }
  static Color FromVector(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }
};

/// Linear blend of two colours, t clamped to [0, 1].
Color Lerp(const Color& a, const Color& b, float t);
/// Colours count as equal when the squared differences of r, g, b and a sum below 1e-10.
bool SameColor(const Color& a, const Color& b);

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline constexpr Vector3 Forward{0, 0, 1};
inline constexpr Vector3 Up{0, 1, 0};
inline constexpr Vector3 Right{1, 0, 0};

float Clamp(float v, float lo, float hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
bool Approximately(float a, float b);
/// Angle in degrees wrapped into [0, 360).
float WrapDegrees(float degrees);

/// Rotation from Euler angles in degrees, applied about z, then x, then y (the component-engine
/// convention: roll, pitch, yaw).
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) {
  return Euler(Vector3{x, y, z});
}
/// Euler angles in degrees, each in [0, 360), such that Euler(EulerAngles(q)) == q.
Vector3 EulerAngles(const Quaternion& q);
/// Rotation whose local +z looks along forward and whose local +y is as close to up as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up);
/// Rotation by angle degrees about axis.
Quaternion AngleAxis(float degrees, const Vector3& axis);
/// Rotation that turns from onto to along the shortest arc.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
/// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
/// Angle in degrees between two directions.
float Angle(const Vector3& a, const Vector3& b);
/// Vector scaled to length maxLength when it is longer.
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
/// Unit vector, or zero for a (near) zero vector.
Vector3 SafeNormalize(const Vector3& v);
/// The shortest offset the game takes a direction from (hits, pushes, throws, steering).
inline constexpr float kDirectionCutoff = 0.00001f;
/// Unit vector, or zero when v is no longer than minLength.
Vector3 SafeNormalize(const Vector3& v, float minLength);
/// Grows the box [min, max] to hold p.
inline void Encapsulate(Vector3& min, Vector3& max, const Vector3& p) {
  min = glm::min(min, p);
  max = glm::max(max, p);
}

}  // namespace math
}  // namespace scrap
