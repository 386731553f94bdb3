// How mount types and placement masks are written in content.
#pragma once

#include <cstdint>

#include "game/core/GameTypes.h"
#include "platform/Engine.h"

namespace scrap {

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
