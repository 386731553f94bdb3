// Names of the 32 object layers and the masks built from them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace scrap {

/// A set of layers, one bit per layer.
struct LayerMask {
  uint32_t value = 0xFFFFFFFFu;
  constexpr LayerMask() = default;
  constexpr explicit LayerMask(uint32_t v) : value(v) {}
  constexpr bool Contains(int layer) const {
    return layer >= 0 && layer < 32 && (value >> layer) & 1u;
  }
  static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
  static constexpr LayerMask Nothing() { return LayerMask(0u); }
  bool operator==(const LayerMask&) const = default;
};

/// The layer table. Content (physics.json) names the layers; unnamed ones read as "".
class Layers {
 public:
  static void SetName(int layer, std::string name);
  /// Layer index by name, or -1.
  static int NameToLayer(std::string_view name);
  static const std::string& LayerToName(int layer);
  /// Mask of the named layers; unknown names are skipped.
  static LayerMask GetMask(std::initializer_list<std::string_view> names);
  /// Back to the built-in names only ("Default" = 0, "Ignore Raycast" = 2, "UI" = 5).
  static void Reset();
};

}  // namespace scrap
