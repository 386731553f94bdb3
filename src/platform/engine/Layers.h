// Names of the 32 object layers and the masks built from them.
#pragma once

#include <array>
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

/// The current scene's layer table. Each scene starts with the built-in names ("Default" = 0,
/// "Ignore Raycast" = 2, "UI" = 5); content (physics.json) names the rest; unnamed ones read as
/// "". Without a scene the built-in names answer and changes are dropped.
class Layers {
 public:
  using Table = std::array<std::string, 32>;

  static void SetName(int layer, std::string name);
  /// Replaces the whole table (loading the physics settings does).
  static void SetNames(const Table& names);
  /// Layer index by name, or -1.
  static int NameToLayer(std::string_view name);
  static const std::string& LayerToName(int layer);
  /// Mask of the named layers; unknown names are skipped.
  static LayerMask GetMask(std::initializer_list<std::string_view> names);
  /// The names every scene starts with.
  static const Table& BuiltIn();
};

}  // namespace scrap
