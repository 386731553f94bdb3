// How the value types a tween can drive (float, int, Vector2, Vector3, Color) map onto the
// four doubles a tween record computes with.
#pragma once

#include <cmath>
#include <type_traits>

#include "platform/engine/MathTypes.h"

namespace scrap::tween_detail {

/// Value type of a custom tween: decides rounding and how many components move.
enum class ValueKind : unsigned char { Float, Int, Vector2, Vector3, Color };

template <class T, class Enable = void>
struct ValueTraits;  // not specialised: this type cannot be tweened

template <>
struct ValueTraits<float> {
  static constexpr ValueKind kKind = ValueKind::Float;
  static glm::dvec4 ToVec(float v) { return {v, 0, 0, 0}; }
  static float FromVec(const glm::dvec4& v) { return static_cast<float>(v.x); }
};
template <>
struct ValueTraits<double> {
  static constexpr ValueKind kKind = ValueKind::Float;
  static glm::dvec4 ToVec(double v) { return {v, 0, 0, 0}; }
  static double FromVec(const glm::dvec4& v) { return v.x; }
};
/// Integers move through the reals and are rounded to the nearest on every write.
template <>
struct ValueTraits<int> {
  static constexpr ValueKind kKind = ValueKind::Int;
  static glm::dvec4 ToVec(int v) { return {v, 0, 0, 0}; }
  static int FromVec(const glm::dvec4& v) { return static_cast<int>(std::llround(v.x)); }
};
template <>
struct ValueTraits<Vector2> {
  static constexpr ValueKind kKind = ValueKind::Vector2;
  static glm::dvec4 ToVec(const Vector2& v) { return {v.x, v.y, 0, 0}; }
  static Vector2 FromVec(const glm::dvec4& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y)};
  }
};
template <>
struct ValueTraits<Vector3> {
  static constexpr ValueKind kKind = ValueKind::Vector3;
  static glm::dvec4 ToVec(const Vector3& v) { return {v.x, v.y, v.z, 0}; }
  static Vector3 FromVec(const glm::dvec4& v) { return Vector3(v); }
};
template <>
struct ValueTraits<Color> {
  static constexpr ValueKind kKind = ValueKind::Color;
  static glm::dvec4 ToVec(const Color& c) { return {c.r, c.g, c.b, c.a}; }
  static Color FromVec(const glm::dvec4& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z),
            static_cast<float>(v.w)};
  }
};

}  // namespace scrap::tween_detail
