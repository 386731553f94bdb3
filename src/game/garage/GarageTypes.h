// Mount types (the bits of a slot's placement mask) and module classes of the garage.
#pragma once

#include <cstdint>

#include "platform/Engine.h"

namespace scrap {

/// Where a module may be placed; single bits combined into slot masks.
enum class MountType : int32_t {
  None = 0,
  Middle = 1,
  Side = 2,
  Wheel = 4,
  Front = 8,
  Rear = 16,
  Top = 32,
  Core = 64,
};

/// The bit value of a mount type, for mask arithmetic.
constexpr int32_t Bits(MountType t) {
  return static_cast<int32_t>(t);
}

/// A module's class, which the upgrade offer maps to an offer kind.
enum class ClassType : int32_t { None = 0, Attack = 1, Defense = 2, Speed = 3, Body = 4 };

/// Mount types are written by name ("Wheel") or as their bit value.
template <>
struct ContentValue<MountType> {
  static void Parse(ContentReader& r, const nlohmann::json& v, MountType& out);
};

/// A placement mask: a list of mount type names, or the raw bits.
struct MountMask {
  int32_t bits = 0;
};
template <>
struct ContentValue<MountMask> {
  static void Parse(ContentReader& r, const nlohmann::json& v, MountMask& out);
};

}  // namespace scrap
