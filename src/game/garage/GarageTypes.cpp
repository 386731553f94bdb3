/*
 * Reads mount types and placement masks from content JSON, each written as names or as a number.
 * Both parsers look names up in one shared table; a single type must equal one entry, while a mask
 * ORs entries together. Input that fits neither form is reported through the reader's Fail.
 */
#include "game/garage/GarageTypes.h"

#include <nlohmann/json.hpp>
#include <string_view>

namespace scrap {

namespace {
struct Named {
  std::string_view name;
  MountType type;
};
constexpr Named kMountNames[] = {{"None", MountType::None},   {"Middle", MountType::Middle},
                                 {"Side", MountType::Side},   {"Wheel", MountType::Wheel},
                                 {"Front", MountType::Front}, {"Rear", MountType::Rear},
                                 {"Top", MountType::Top},     {"Core", MountType::Core}};

// Matching is exact, including case, and out keeps its old value when no name fits.
bool Lookup(std::string_view name, MountType& out) {
  for (const Named& n : kMountNames) {
    if (n.name == name) {
      out = n.type;
      return true;
    }
  }
  return false;
}
}  // namespace

void ContentValue<MountType>::Parse(ContentReader& r, const nlohmann::json& v, MountType& out) {
  if (v.is_string()) {
    if (!Lookup(v.get<std::string>(), out))
      r.Fail("unknown mount type \"" + v.get<std::string>() + "\"");
    return;
  }
  if (!v.is_number_integer()) r.Fail("expected a mount type name");
  int bits = v.get<int>();
  // Comparing with whole entries refuses combinations: 6 (Side and Wheel) matches none, while 0 is
  // accepted as None.
  for (const Named& n : kMountNames) {
    if (Bits(n.type) == bits) {
      out = n.type;
      return;
    }
  }
  r.Fail("a module has exactly one mount type bit");
}

void ContentValue<MountMask>::Parse(ContentReader& r, const nlohmann::json& v, MountMask& out) {
  if (v.is_number_integer()) {
    int bits = v.get<int>();
    // 127 is all seven mount bits from 1 to 64 together.
    if (bits < 0 || bits > 127) r.Fail("mask bits must lie in 0-127");
    out.bits = bits;
    return;
  }
  if (!v.is_array()) r.Fail("expected a list of mount type names or the mask bits");
  // The list replaces any earlier mask: "Side" and "Wheel" give 2 | 4 = 6, and an empty list gives
  // 0.
  out.bits = 0;
  for (const auto& e : v) {
    MountType t;
    if (!e.is_string() || !Lookup(e.get<std::string>(), t)) r.Fail("expected mount type names");
    out.bits |= Bits(t);
  }
}

}  // namespace scrap
